#pragma once
// Press and release of the pointer (mouse button or touch) on an interface
// element: the scene's bindings run first, then code listeners. A press is
// delivered only while the component is active and enabled.
//
// A press holds the element until its release, and the release goes to the element
// that got the press, wherever the pointer lifts: a `pointerUp` sent to an element
// that is not held while another one of its world is (the finger slid off it) goes to
// the one held most recently. An element hidden, disabled or destroyed while held is
// released at that moment (its onPointerUp runs), so nothing stays pressed behind a
// panel that went away. A release with nothing held goes to the element it was sent to.
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zav {

class PointerEvents : public Component {
public:
    SceneEvent onPointerDown;
    SceneEvent onPointerUp;

    void pointerDown();
    void pointerUp();

    // True from a press until its release.
    bool held() const { return held_; }

    void onDisabled() override;

private:
    void release();
    bool held_ = false;
};

}  // namespace zav
