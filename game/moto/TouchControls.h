#pragma once
// Riding by touch. Five on-screen buttons (MobileButtonHandler: forward, backward, left,
// right, wheelie) or an analogue stick feed the bike controller's inputs through
// MobileController, each physics step, together with the keyboard's axes and the wheelie
// key, so every way of riding drives the same inputs. MobileSwitch swaps the arrows for the
// stick and back. MotoPerfectMouseLook turns the bike camera's look pivot by dragging a
// finger over the look area (or by moving the mouse where there is no touch).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/ui/UIRect.h"
#include "platform/moto/BikeCameraInputs.h"

namespace zav {

class MotoController;

class MobileButtonHandler : public Component {
public:
    int buttonPressed = 0;
    bool isPressed = false;
    int direction = 0;

    // Takes the pointer events of its own object (added when missing).
    void onStarted() override;
    void OnPointerDown();
    void OnPointerUp();
};

// An on-screen stick: a finger (or the mouse) pressed inside its rectangle drags `value`
// within the unit circle, `radius` canvas pixels from the centre being full travel; it
// springs back to (0, 0) when let go or hidden. `knob`, when set, is moved to show it.
class AnalogStick : public Component {
public:
    float radius = 100;
    Ref<SceneObject> knob;
    Vec2 value;
    bool held = false;

    void onUpdate() override;
    void onDisabled() override;

private:
    void dragTo(Vec2 screenPoint);
    void letGo();
    int finger_ = -1;  // the touch that holds it; -2 the mouse
};

class MobileController : public Component {
public:
    Ref<MotoController> motoController;
    Ref<MobileButtonHandler> forward, backward, left, right, wheelie;
    Ref<AnalogStick> analogico;  // optional: steers with x, throttles with y

    void onStarted() override;
    void onPhysicsStep() override;

    // One axis step: towards 2 x instruction at the sensitivity, back to 0 at the gravity.
    float MobileInput(float instruction, float& value, float sensitivity, float gravity, bool isRaw) const;

private:
    int pressed(const Ref<MobileButtonHandler>& b) const { return b ? b->buttonPressed : 0; }
};

class MobileSwitch : public Component {
public:
    std::vector<Ref<SceneObject>> setas;
    Ref<SceneObject> analogico;

    void AtivarSetas();
    void AtivarAnalogico();
};

// Shows the on-screen drive controls only where the player plays by touch, or when the
// preference "ControlesNaTela" is 1; keyboard and controller drive the same inputs anyway.
// Hidden, each object keeps the active flag it had, so the layout switch's choice between
// the arrows and the stick comes back with them.
class TouchOnly : public Component {
public:
    std::vector<Ref<SceneObject>> objects;

    void onStarted() override;
    void onUpdate() override { apply(); }

private:
    void apply();
    bool shown_ = true;
    std::vector<char> wasActive_;
};

class MotoPerfectMouseLook : public Component, public CameraLookState {
public:
    Ref<UIRect> touchAreaImage;
    Vec2 _mouseAbsolute;
    Vec2 _smoothMouse;
    Vec2 clampInDegrees{360, 180};
    Vec2 sensitivity{2, 2};
    Vec2 smoothing{3, 3};
    Vec2 targetDirection;
    bool movement = false;
    bool autoRotate = false;
    bool _isTouching = false;

    void onStarted() override;
    void onLateUpdate() override;
    void ProcessInput(Vec2 delta);

    bool lookMoving() const override { return movement; }
};

}  // namespace zav
