/*
 * Turns touch, mouse and keyboard input into the values that drive the bike and the look camera.
 * Buttons and the stick only hold their current state; the physics step of the controller adds
 * them up with the keyboard's axes and writes smoothed axes, raw throttle and wheelie flag into
 * MotoController. Two further components decide which on-screen controls are visible. The look
 * camera works apart from these, gathering smoothed drags into angles around a base direction.
 */
#include "game/moto/TouchControls.h"

#include <cmath>

#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
// Euler X and Y of a rotation, 0..360.
Vec2 pitchAndYaw(const Quat& q) {
    const Vec3 e = q.eulerAngles();
    return {e.x, e.y};
}
}  // namespace

// --- the buttons -----------------------------------------------------------------------------

void MobileButtonHandler::onStarted() {
    auto* events = object().getComponent<PointerEvents>();
    // Reuses the object's PointerEvents if it has one, so listeners added by others keep working.
    if (!events) events = &object().addComponent<PointerEvents>();
    // The listeners go through a handle because they can outlive this component, and a destroyed
    // one must not be called.
    Ref<MobileButtonHandler> self(this);
    events->onPointerDown.addListener([self] {
        if (auto* b = self.get()) b->OnPointerDown();
    });
    events->onPointerUp.addListener([self] {
        if (auto* b = self.get()) b->OnPointerUp();
    });
}

void MobileButtonHandler::OnPointerDown() {
    isPressed = true;
    // The button reports its own signed direction while held and 0 otherwise, which lets opposite
    // buttons be added together.
    buttonPressed = direction;
}

void MobileButtonHandler::OnPointerUp() {
    buttonPressed = 0;
    isPressed = false;
}

// --- the stick -------------------------------------------------------------------------------

void AnalogStick::onUpdate() {
    const Input& input = world().input();
    const Vec2 screen = input.screenSize();
    // finger_ is -1 with nothing held, -2 while the mouse drags, and otherwise the id of the touch
    // that took the stick. That finger keeps it until it is lifted, even outside the stick's area.
    if (finger_ == -1) {
        // Only a touch that begins on the stick takes it; a finger sliding in from elsewhere does
        // not.
        for (const Touch& t : input.touches())
            if (t.phase == TouchPhase::Began && ui::containsScreenPoint(object(), t.position, screen)) {
                finger_ = t.fingerId;
                held = true;
                break;
            }
        // The mouse is considered only with no touches at all, so a touch that the platform also
        // reports as a click cannot take the stick twice.
        if (finger_ == -1 && input.touchCount() == 0 && input.mouseButtonDown(0) &&
            ui::containsScreenPoint(object(), input.mousePosition(), screen)) {
            finger_ = -2;
            held = true;
        }
        if (finger_ == -1) return;
    }
    // A grab made above falls through to here, so the stick already has a value in the frame of
    // the press.
    if (finger_ == -2) {
        if (!input.mouseButton(0)) return letGo();
        return dragTo(input.mousePosition());
    }
    for (const Touch& t : input.touches())
        if (t.fingerId == finger_) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) return letGo();
            return dragTo(t.position);
        }
}

void AnalogStick::dragTo(Vec2 screenPoint) {
    const Vec2 screen = world().input().screenSize();
    const Vec2 p = ui::screenToCanvas(object(), screenPoint, screen);
    const Vec2 centre = ui::rectOf(object(), screen).center();
    // The offset from the centre in units of radius: with a radius of 50, an offset of (30, 40)
    // gives (0.6, 0.8). A radius of 0 or less gives no deflection instead of a division by zero.
    Vec2 v = (p - centre) * (radius > 0 ? 1.0f / radius : 0.0f);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Only longer offsets are shortened, so a light push stays light: (60, 80) at radius 50 has
    // length 2 and also becomes (0.6, 0.8).
    if (length > 1) v = v * (1.0f / length);
    value = v;
    // The knob follows the limited value, not the finger, and so stays within the radius.
    if (SceneObject* k = knob.get())
        if (auto* r = k->getComponent<UIRect>()) r->anchoredPosition = v * radius;
}

void AnalogStick::letGo() {
    finger_ = -1;
    held = false;
    value = {};
    if (SceneObject* k = knob.get())
        if (auto* r = k->getComponent<UIRect>()) r->anchoredPosition = {};
}

// A stick hidden in mid-drag would otherwise keep its finger and its value until it is shown
// again.
void AnalogStick::onDisabled() { letGo(); }

// --- the inputs --------------------------------------------------------------------------------

void MobileController::onStarted() {
    motoController = object().getComponent<MotoController>();
    if (!motoController)
        World::logError(&object(), "MobileController", "no MotoController on this object: the touch controls drive nothing");
    const struct {
        const Ref<MobileButtonHandler>& ref;
        const char* name;
    } buttons[] = {{forward, "forward"}, {backward, "backward"}, {left, "left"}, {right, "right"}, {wheelie, "wheelie"}};
    for (const auto& b : buttons)
        if (!b.ref)
            World::logError(&object(), "MobileController",
                            std::string("the ") + b.name + " button is not set: it reads as released");
}

// Moves value in place and returns it. Raw takes twice the instruction at once. Otherwise an
// instruction of 1 with sensitivity 3 adds 3 per second, reaching the limit of 1 from rest in a
// third of a second; with no instruction the value falls back at gravity per second.
float MobileController::MobileInput(float instruction, float& value, float sensitivity, float gravity, bool isRaw) const {
    const float dt = world().time().unscaledDelta;
    const float m = 2 * instruction;
    if (isRaw) value = m;
    else if (m != 0) value = clamp(value + sensitivity * 0.5f * m * dt, -1.0f, 1.0f);
    else value = (value >= 0 ? 1.0f : -1.0f) * clamp01(std::fabs(value) - dt * gravity);
    return value;
}

void MobileController::onPhysicsStep() {
    MotoController* moto = motoController.get();
    if (!moto) return;
    const Input& input = world().input();
    const AnalogStick* stick = analogico.get();
    // A stick that is missing or hidden counts as centred, so a layout switched off cannot steer.
    const Vec2 s = stick && stick->isActiveAndEnabled() ? stick->value : Vec2{};
    const int w = pressed(wheelie);
    // The arrows' values add up; the stick and the keyboard's axes add to them, so the stick
    // layout and a keyboard ride the same way as the arrows.
    // The raw throttle keeps each source's own scale: twice the touch instruction, and the
    // keyboard's axis as it is (as the controller reads it without touch controls).
    const float keyboardSteer = input.axis("Horizontal"), keyboardDrive = input.axis("Vertical");
    // The values are simply added, so left and right need directions of opposite sign; holding
    // both then cancels out. The same goes for forward and backward below.
    const float steer = static_cast<float>(pressed(left) + pressed(right)) + s.x + keyboardSteer;
    // A wheelie button with a positive direction also counts as one full step of throttle, so it
    // pulls without the forward button.
    const float throttle = static_cast<float>(pressed(forward) + (w > 0 ? 1 : 0));
    const float touchDrive = static_cast<float>(pressed(backward)) + throttle + s.y;
    MobileInput(steer, moto->customSteerAxis, moto->steerControls.x, moto->steerControls.y, false);
    MobileInput(touchDrive + keyboardDrive, moto->customAccelerationAxis, 1, 1, false);
    // Lean gets the same input and rates as steering, so both respond alike.
    MobileInput(steer, moto->customLeanAxis, moto->steerControls.x, moto->steerControls.y, false);
    moto->rawCustomAccelerationAxis = 2 * touchDrive + keyboardDrive;
    moto->wheelieInput = w != 0 || input.key("LeftShift");
}

// --- the layouts -------------------------------------------------------------------------------

void MobileSwitch::AtivarSetas() {
    for (const Ref<SceneObject>& o : setas)
        if (o) o->setActive(true);
    if (analogico) analogico->setActive(false);
}

void MobileSwitch::AtivarAnalogico() {
    for (const Ref<SceneObject>& o : setas)
        if (o) o->setActive(false);
    if (analogico) analogico->setActive(true);
}

void TouchOnly::onStarted() {
    // Must come before apply, which indexes this list. Objects count as active until a hide
    // records otherwise.
    wasActive_.assign(objects.size(), 1);
    apply();
}

void TouchOnly::apply() {
    // The preference shows the controls on a device without a touch screen when it is 1.
    const bool show = world().input().touchScreen() || Preferences::getInt("ControlesNaTela", 0) == 1;
    // Needed for more than speed: hiding a second time would record the already hidden objects as
    // inactive, and they would never come back.
    if (show == shown_) return;
    shown_ = show;
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* o = objects[i].get();
        if (!o) continue;
        if (!show) wasActive_[i] = o->activeSelf();
        // Brings back only what was active when it was hidden, so the layout the player did not
        // choose stays off.
        o->setActive(show && wasActive_[i]);
    }
}

// --- the look camera ---------------------------------------------------------------------------

void MotoPerfectMouseLook::onStarted() { targetDirection = pitchAndYaw(transform().localRotation()); }

void MotoPerfectMouseLook::onLateUpdate() {
    const Input& input = world().input();
    Vec2 delta;
    if (input.touchCount() == 0) {
        delta = {input.axis("Mouse X"), input.axis("Mouse Y")};
    } else {
        // Only the first touch in the list can turn the camera.
        const Touch& t = input.touches().front();
        UIRect* area = touchAreaImage.get();
        if (area && ui::containsScreenPoint(area->object(), t.position, input.screenSize())) {
            switch (t.phase) {
                case TouchPhase::Began: _isTouching = true; break;
                case TouchPhase::Moved:
                    // Movement counts only after a touch has begun inside the area, so a finger
                    // dragged in from a button does not turn the view.
                    if (_isTouching) delta = t.deltaPosition * 0.1f;
                    break;
                case TouchPhase::Ended:
                case TouchPhase::Cancelled: _isTouching = false; break;
                case TouchPhase::Stationary: break;
            }
        }
    }
    // Runs with a zero delta too, so that the smoothing can fade out and the view can come to
    // rest.
    ProcessInput(delta);
}

void MotoPerfectMouseLook::ProcessInput(Vec2 delta) {
    // A smoothing of 0 or less means none: the goal is taken at once.
    auto smooth = [](float current, float d, float gain, float by) {
        if (!(by > 0)) return d * gain;
        // The goal is enlarged by the smoothing factor and approached by its inverse. A delta of 1
        // with gain 2 and smoothing 3 moves 2 in this frame, then 1.33, 0.89 and so on, adding up
        // to 6.
        const float goal = d * gain * by;
        return current + (goal - current) * clamp01(1.0f / by);
    };
    _smoothMouse = {smooth(_smoothMouse.x, delta.x, sensitivity.x, smoothing.x),
                    smooth(_smoothMouse.y, delta.y, sensitivity.y, smoothing.y)};
    _mouseAbsolute += _smoothMouse;

    // At rest with autoRotate the current rotation becomes the new base and the gathered angles
    // are dropped. Whatever else turns the camera is thus left alone, and the next drag starts
    // from there.
    if (_smoothMouse.x * _smoothMouse.x + _smoothMouse.y * _smoothMouse.y < 1e-10f && autoRotate) {
        targetDirection = pitchAndYaw(transform().localRotation());
        movement = false;
        _mouseAbsolute = {};
        return;
    }
    movement = true;
    // The limit is the whole arc around the base direction: 90 allows 45 degrees to each side, and
    // 360 or more means no limit.
    if (clampInDegrees.x < 360) _mouseAbsolute.x = clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
    if (clampInDegrees.y < 360) _mouseAbsolute.y = clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

    const Quat base = Quat::euler(targetDirection.x, targetDirection.y, 0);
    Transform& t = transform();
    // Pitch turns about the base's own right axis. The sign is flipped because a negative pitch
    // raises the view.
    t.setLocalRotation(Quat::angleAxis(-_mouseAbsolute.y, base * Vec3::right()) * base);
    // Must follow the line above: the up direction is converted with the rotation just set, so
    // that yaw turns about the upright axis and does not roll the view.
    t.setLocalRotation(t.localRotation() * Quat::angleAxis(_mouseAbsolute.x, t.inverseTransformDirection(Vec3::up())));
}

ZAV_COMPONENT(MobileButtonHandler) {
    t.state("buttonPressed", &MobileButtonHandler::buttonPressed);
    t.state("isPressed", &MobileButtonHandler::isPressed);
    t.field("direction", &MobileButtonHandler::direction);
    t.op("OnPointerDown", &MobileButtonHandler::OnPointerDown);
    t.op("OnPointerUp", &MobileButtonHandler::OnPointerUp);
}

ZAV_COMPONENT(AnalogStick) {
    t.field("radius", &AnalogStick::radius);
    t.field("knob", &AnalogStick::knob);
    t.state("value", &AnalogStick::value);
    t.state("held", &AnalogStick::held);
}

ZAV_COMPONENT(MobileController) {
    t.state("motoController", &MobileController::motoController);
    t.field("forward", &MobileController::forward);
    t.field("backward", &MobileController::backward);
    t.field("left", &MobileController::left);
    t.field("right", &MobileController::right);
    t.field("wheelie", &MobileController::wheelie);
    t.field("analogico", &MobileController::analogico);
}

ZAV_COMPONENT(TouchOnly) { t.field("objects", &TouchOnly::objects); }

ZAV_COMPONENT(MobileSwitch) {
    t.field("setas", &MobileSwitch::setas);
    t.field("analogico", &MobileSwitch::analogico);
    t.op("AtivarSetas", &MobileSwitch::AtivarSetas);
    t.op("AtivarAnalogico", &MobileSwitch::AtivarAnalogico);
}

ZAV_COMPONENT(MotoPerfectMouseLook) {
    t.field("touchAreaImage", &MotoPerfectMouseLook::touchAreaImage);
    t.state("_mouseAbsolute", &MotoPerfectMouseLook::_mouseAbsolute);
    t.state("_smoothMouse", &MotoPerfectMouseLook::_smoothMouse);
    t.field("clampInDegrees", &MotoPerfectMouseLook::clampInDegrees);
    t.field("sensitivity", &MotoPerfectMouseLook::sensitivity);
    t.field("smoothing", &MotoPerfectMouseLook::smoothing);
    t.state("targetDirection", &MotoPerfectMouseLook::targetDirection);
    t.state("movement", &MotoPerfectMouseLook::movement);
    t.field("autoRotate", &MotoPerfectMouseLook::autoRotate);
    t.state("_isTouching", &MotoPerfectMouseLook::_isTouching);
}

}  // namespace zav
