#pragma once
// A pressable button. A click (the desktop pointer releasing over it, a script's
// `click PATH`, or code) runs the scene's onClick bindings and then the listeners
// that code added, in that order, but only while the button is interactable and
// active and enabled; a click on a hidden or disabled button does nothing.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zav {

class Button : public Component {
public:
    bool interactable = true;
    SceneEvent onClick;
    std::string image;  // sprite drawn behind the caption; empty: a plain rectangle
    std::string label;  // caption

    // True when the click was delivered.
    bool click();
    bool canClick() const { return interactable && isActiveAndEnabled(); }
};

}  // namespace zav
