#pragma once
// Press and release of the pointer (mouse button or touch) on an interface
// element: the scene's bindings run first, then code listeners. Delivered only
// while the component is active and enabled. Nothing pairs a release with a
// press: a release is reported on the element under the pointer.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zav {

class PointerEvents : public Component {
public:
    SceneEvent onPointerDown;
    SceneEvent onPointerUp;

    void pointerDown();
    void pointerUp();
};

}  // namespace zav
