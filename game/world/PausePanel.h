#pragma once
// Opens the pause panel with the Escape key (the desktop also sends it for a controller's
// B when no button has the focus) and closes it with the same key: opening shows `panel`
// and pauses through `menu`, closing hides it and resumes. The panel's own buttons are
// bound in the scene.
#include <string>

#include "engine/core/Component.h"
#include "game/world/MenuControl.h"

namespace zav {

class PausePanel : public Component {
public:
    Ref<SceneObject> panel;
    Ref<MenuControl> menu;
    std::string key = "Escape";

    void onUpdate() override;
    void Open();
    void Close();
    void Toggle();
    bool isOpen() const;
};

}  // namespace zav
