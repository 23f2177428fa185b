/*
 * Turns SDL events into script commands for the coming frame. Keys, clicks, pointer events and
 * touches are appended to commands_ as handle() meets them, while axis and mouse motion commands
 * wait for finishFrame(), which therefore belongs after the frame's last event. The on-screen
 * mouse position and buttons take another way and are written straight into Input by
 * applyPointerState(). Keyboard and controller buttons meet in key(), which holds one up or down
 * state per name. The UI focus sits in front of both: while it is set it can take Return, A, B and
 * the left stick away from the game.
 */
#include "app/desktop/InputMapper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/desktop/UiLayout.h"
#include "engine/core/Input.h"
#include "engine/ui/Button.h"

namespace zav::desktop {

using cli::CommandKind;
using cli::ScriptCommand;

// Letters and digits go by keycode, so they follow the player's keyboard layout; the other keys go
// by scancode, their physical place. An empty result makes handle() drop the key.
std::string keyName(const SDL_Keysym& k) {
    SDL_Keycode c = k.sym;
    if (c >= SDLK_a && c <= SDLK_z) return std::string(1, static_cast<char>('A' + (c - SDLK_a)));
    if (c >= SDLK_0 && c <= SDLK_9) return std::string(1, static_cast<char>('0' + (c - SDLK_0)));
    switch (k.scancode) {
        case SDL_SCANCODE_RETURN: return "Return";
        case SDL_SCANCODE_KP_ENTER: return "KeypadEnter";
        case SDL_SCANCODE_ESCAPE: return "Escape";
        case SDL_SCANCODE_SPACE: return "Space";
        case SDL_SCANCODE_TAB: return "Tab";
        case SDL_SCANCODE_BACKSPACE: return "Backspace";
        case SDL_SCANCODE_LSHIFT: return "LeftShift";
        case SDL_SCANCODE_RSHIFT: return "RightShift";
        case SDL_SCANCODE_LCTRL: return "LeftControl";
        case SDL_SCANCODE_RCTRL: return "RightControl";
        case SDL_SCANCODE_LALT: return "LeftAlt";
        case SDL_SCANCODE_RALT: return "RightAlt";
        case SDL_SCANCODE_UP: return "UpArrow";
        case SDL_SCANCODE_DOWN: return "DownArrow";
        case SDL_SCANCODE_LEFT: return "LeftArrow";
        case SDL_SCANCODE_RIGHT: return "RightArrow";
        default: break;
    }
    if (k.scancode >= SDL_SCANCODE_F1 && k.scancode <= SDL_SCANCODE_F12) {
        int n = 1 + (k.scancode - SDL_SCANCODE_F1);
        if (n == 3 || n == 11 || n == 12) return {};  // the overlay, full screen, screenshot
        return "F" + std::to_string(n);
    }
    return {};
}

InputMapper::InputMapper() { commands_.reserve(64); }

// pads_ owns the handles that handle() opened, and copying is deleted, so each is closed once. The
// mapper has to go before SDL's controller subsystem is shut down.
InputMapper::~InputMapper() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
}

void InputMapper::emit(CommandKind kind, std::string nameOrPath) {
    ScriptCommand c;
    c.kind = kind;
    // Keys and axes travel in the command's name, everything else sent through here in its path.
    if (kind == CommandKind::KeyDown || kind == CommandKind::KeyUp || kind == CommandKind::Axis) c.name = std::move(nameOrPath);
    else c.path = std::move(nameOrPath);
    commands_.push_back(std::move(c));
}

void InputMapper::key(const std::string& name, bool down) {
    // Only changes are sent. A name not seen before counts as up, so a release without a press
    // sends nothing and a second press of a held key is swallowed.
    auto it = held_.find(name);
    bool was = it != held_.end() && it->second;
    if (was == down) return;
    held_[name] = down;
    emit(down ? CommandKind::KeyDown : CommandKind::KeyUp, name);
}

void InputMapper::pointerPress(int pointer, float x, float y, const UiLayout& layout) {
    UiHit h = layout.hit({x, y});
    if (!h.target) return;
    // The two records are independent: an element with pointer events gets its PointerDown at
    // once, while a clickable button is only remembered until the release decides about the click.
    // One object can be in both.
    if (h.pointer) {
        emit(CommandKind::PointerDown, h.target->path());
        heldElements_[pointer] = Ref<SceneObject>(h.target);
    }
    if (h.button && h.button->canClick()) pressed_[pointer] = Ref<SceneObject>(h.target);
}

void InputMapper::pointerRelease(int pointer, float x, float y, const UiLayout& layout) {
    UiHit h = layout.hit({x, y});
    Ref<SceneObject> was;
    // Taken out before any return below, so that a release over empty space also ends the pressed
    // look that isPressed() reports.
    if (auto it = pressed_.find(pointer); it != pressed_.end()) {
        was = it->second;
        pressed_.erase(it);
    }
    // The release goes to the element this pointer pressed, wherever it lifts.
    if (auto it = heldElements_.find(pointer); it != heldElements_.end()) {
        // This copy keeps the reference usable after its map entry is erased.
        Ref<SceneObject> held = it->second;
        heldElements_.erase(it);
        if (SceneObject* o = held.get()) emit(CommandKind::PointerUp, o->path());
    } else if (h.target && h.pointer) {
        emit(CommandKind::PointerUp, h.target->path());
    }
    if (!h.target) return;
    // A click needs the press and the release on the same object, and a button that can still be
    // clicked now. Pressing one button, sliding to another and lifting there clicks neither.
    // PointerUp has already been queued by this point.
    if (h.button && was && was.get() == h.target && h.button->canClick()) emit(CommandKind::Click, h.target->path());
}

namespace {
// The buttons a click at their centre would press, in drawing order.
std::vector<const UiElement*> focusable(const UiLayout& layout) {
    std::vector<const UiElement*> out;
    for (const UiElement& e : layout.elements()) {
        if (!e.button || !e.button->canClick()) continue;
        // Testing the centre leaves out a button that something else covers there, so the focus
        // can't reach what a click at that spot would miss.
        UiHit h = layout.hit({(e.left + e.right) / 2, (e.top + e.bottom) / 2});
        if (h.target == e.object) out.push_back(&e);
    }
    return out;
}
}  // namespace

// Checks the focus against the current layout on each call. focus_ may still be set when its
// button has gone or been disabled, and the answer is then null, so a set focus_ alone doesn't
// mean there is something to press.
SceneObject* InputMapper::focused(const UiLayout& layout) const {
    if (!focus_) return nullptr;
    for (const UiElement* e : focusable(layout))
        if (e->object == focus_.get()) return e->object;
    return nullptr;
}

void InputMapper::moveFocus(const UiLayout& layout, int dx, int dy, int step) {
    std::vector<const UiElement*> all = focusable(layout);
    if (all.empty()) return;
    const UiElement* from = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (focus_ && all[i]->object == focus_.get()) from = all[i], at = i;
    // With no usable focus the first move only places it: on the last button for a backward step,
    // on the first for everything else, d-pad directions included.
    if (!from) {
        focus_ = step < 0 ? all.back()->object : all.front()->object;
        return;
    }
    if (step != 0) {
        const size_t n = all.size();
        // Adding n - 1 steps back without going below zero in unsigned arithmetic: with 4 buttons
        // and at = 0, (0 + 3) % 4 gives 3, the last one.
        focus_ = all[(at + (step > 0 ? 1 : n - 1)) % n]->object;
        return;
    }
    // The nearest button that way, a sideways offset counting twice.
    const float fx = (from->left + from->right) / 2, fy = (from->top + from->bottom) / 2;
    const UiElement* best = nullptr;
    float bestCost = 0;
    for (const UiElement* e : all) {
        float ex = (e->left + e->right) / 2 - fx, ey = (e->top + e->bottom) / 2 - fy;
        // The distance along the chosen direction. Buttons behind, or level to within a pixel, are
        // skipped, and if none remains the focus stays put.
        float along = ex * static_cast<float>(dx) + ey * static_cast<float>(dy);
        if (e == from || along <= 1) continue;
        float across = std::fabs(ex * static_cast<float>(dy) - ey * static_cast<float>(dx));
        // Moving right, a button 100 across and 30 down costs 100 + 2 * 30 = 160 and loses to one
        // 150 straight ahead, which costs 150. On a tie the one drawn earlier wins.
        float cost = along + 2 * across;
        if (!best || cost < bestCost) best = e, bestCost = cost;
    }
    if (best) focus_ = best->object;
}

// Sends a Click alone, with no PointerDown or PointerUp around it. The result tells the caller
// whether the press was used up or should go on as a key.
bool InputMapper::pressFocus(const UiLayout& layout) {
    SceneObject* target = focused(layout);
    if (!target) return false;
    emit(CommandKind::Click, target->path());
    return true;
}

void InputMapper::controllerButton(SDL_GameControllerButton button, bool down, const UiLayout& layout) {
    const char* name = nullptr;
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            // The d-pad acts on the press and never reaches key(), so the game sees no key from
            // it.
            if (down)
                moveFocus(layout, button == SDL_CONTROLLER_BUTTON_DPAD_RIGHT ? 1 : button == SDL_CONTROLLER_BUTTON_DPAD_LEFT ? -1 : 0,
                          button == SDL_CONTROLLER_BUTTON_DPAD_DOWN ? 1 : button == SDL_CONTROLLER_BUTTON_DPAD_UP ? -1 : 0, 0);
            return;
        case SDL_CONTROLLER_BUTTON_A:
            // The press decides and the release follows it, even if the focus changed in between.
            // If the release looked at the focus afresh, a Return sent down could be left held
            // once a button gained the focus.
            if (down ? (focusPressA_ = pressFocus(layout)) : std::exchange(focusPressA_, false)) return;
            name = "Return";
            break;
        case SDL_CONTROLLER_BUTTON_Y: name = "R"; break;
        case SDL_CONTROLLER_BUTTON_X: name = "D"; break;
        case SDL_CONTROLLER_BUTTON_B:
            // With a focus, B goes back to the game (the focus is let go); without one it is Escape.
            if (down ? (focusDropB_ = focused(layout) != nullptr) : std::exchange(focusDropB_, false)) {
                focus_ = {};
                return;
            }
            name = "Escape";
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = "LeftShift"; break;
        default: return;
    }
    key(name, down);
}

void InputMapper::handle(const SDL_Event& e, const UiLayout& layout, float ppp, int width, int height) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // key() would ignore a repeat anyway, but Tab and Return act before reaching it:
            // holding them would run through the buttons or click again and again.
            if (e.key.repeat) return;
            if (e.key.keysym.scancode == SDL_SCANCODE_TAB) {
                if (e.type == SDL_KEYDOWN) moveFocus(layout, 0, 0, (e.key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
                return;
            }
            if (e.key.keysym.scancode == SDL_SCANCODE_RETURN || e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) {
                bool down = e.type == SDL_KEYDOWN;
                // When returnPressesFocus is false, pressFocus() isn't called at all and Return
                // goes on to the game as a key.
                if (down ? (focusPressReturn_ = returnPressesFocus && pressFocus(layout)) : std::exchange(focusPressReturn_, false)) return;
            }
            std::string name = keyName(e.key.keysym);
            if (!name.empty()) key(name, e.type == SDL_KEYDOWN);
            return;
        }
        case SDL_MOUSEMOTION:
            // SDL can also report a finger as a mouse. The finger events below already handle it,
            // so these copies are dropped here and for the buttons.
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            mouse_[0] = static_cast<float>(e.motion.x) * ppp;
            mouse_[1] = static_cast<float>(e.motion.y) * ppp;
            // Motion stays in SDL's window units, without the pixel scale the position gets, and
            // adds up until finishFrame() sends it.
            motion_[0] += static_cast<float>(e.motion.xrel);
            motion_[1] -= static_cast<float>(e.motion.yrel);  // up is positive for the game
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouse_[0] = static_cast<float>(e.button.x) * ppp;
            mouse_[1] = static_cast<float>(e.button.y) * ppp;
            // SDL numbers the middle button before the right one; here left is 0, right 1 and
            // middle 2. Other buttons give -1 and change only the position.
            int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
            if (b >= 0) mouseButtons_[b] = down;
            if (b != 0) return;
            focus_ = {};
            if (down) pointerPress(-1, mouse_[0], mouse_[1], layout);
            else pointerRelease(-1, mouse_[0], mouse_[1], layout);
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window. With a height of 720, a
            // finger at 0.25 is 180 pixels from the top, which the hit test uses, and 540 from the
            // bottom, which the command carries.
            float x = e.tfinger.x * static_cast<float>(width), y = e.tfinger.y * static_cast<float>(height);
            ScriptCommand c;
            c.kind = CommandKind::Touch;
            c.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            c.position = {x, static_cast<float>(height) - y};
            c.delta = {e.tfinger.dx * static_cast<float>(width), -e.tfinger.dy * static_cast<float>(height)};
            commands_.push_back(c);
            focus_ = {};
            // Keeping the low 31 bits makes the id non-negative, so no finger can be taken for the
            // mouse, which is pointer -1.
            int finger = static_cast<int>(e.tfinger.fingerId & 0x7fffffff);
            if (e.type == SDL_FINGERDOWN) pointerPress(finger, x, y, layout);
            else if (e.type == SDL_FINGERUP) pointerRelease(finger, x, y, layout);
            return;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // On arrival `which` is a device index, on removal an instance id. Keying pads_ by
            // instance id is what lets the removal find its entry.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            return;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            return;
        case SDL_CONTROLLERAXISMOTION: {
            // While a button has the focus, the left stick moves it as the d-pad does: one step
            // for each push past half way (let back near the middle before the next).
            const int axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? 1 : -1;
            if (axis < 0) return;
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            int& step = stickStep_[axis];
            const int was = step;
            // Between 0.3 and 0.5 the old step stays: 0.6 gives 1, falling to 0.4 keeps 1, and
            // only below 0.3 can the same direction count again. This is tracked without a focus
            // too, so a stick already pushed doesn't jump when one appears.
            if (v > 0.5f) step = 1;
            else if (v < -0.5f) step = -1;
            else if (std::fabs(v) < 0.3f) step = 0;
            // padAxis() looks at focus_ alone, so a focus whose button has gone must be cleared
            // here for the stick to return to the game.
            if (focus_ && !focused(layout)) focus_ = {};
            if (step != 0 && step != was && focus_) moveFocus(layout, axis == 0 ? step : 0, axis == 1 ? step : 0, 0);
            return;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controllerButton(static_cast<SDL_GameControllerButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN, layout);
            return;
        default: return;
    }
}

// Among the connected controllers the value furthest from the middle wins, so an idle one doesn't
// hold back the one in use.
float InputMapper::padAxis(int which) const {
    auto norm = [](Sint16 v) {
        float f = std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f);
        if (std::fabs(f) < kStickDeadZone) return 0.0f;
        // Rescaled so that the value grows from 0 at the edge of the dead zone without a jump:
        // 0.575 becomes (0.575 - 0.15) / 0.85 = 0.5, and full tilt is still 1.
        return std::copysign((std::fabs(f) - kStickDeadZone) / (1 - kStickDeadZone), f);
    };
    float best = 0;
    for (auto& [id, pad] : pads_) {
        float v;
        // While a button has the focus the stick moves the focus, not the game.
        const bool stickFree = !focus_;
        if (which == 0) {
            v = stickFree ? norm(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX)) : 0.0f;
        } else {
            // SDL counts stick down as positive, the game's axis up, hence the minus. The triggers
            // keep working while the stick serves the focus.
            float stick = stickFree ? -norm(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY)) : 0.0f;
            float triggers = norm(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) -
                             norm(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
            v = std::fabs(triggers) > std::fabs(stick) ? triggers : stick;
        }
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

void InputMapper::finishFrame(float dt) {
    auto heldKey = [&](const char* n) {
        auto it = held_.find(n);
        return it != held_.end() && it->second;
    };
    // Opposite keys held together cancel out to 0.
    const float target[2] = {
        // Steering is the arrows' alone: D is the uncouple key, and a key that both steers and
        // uncouples drops the trailer whenever the truck turns right.
        static_cast<float>(heldKey("RightArrow") - heldKey("LeftArrow")),
        static_cast<float>((heldKey("UpArrow") || heldKey("W")) - (heldKey("DownArrow") || heldKey("S"))),
    };
    static const char* const names[2] = {"Horizontal", "Vertical"};
    for (int i = 0; i < 2; ++i) {
        float& v = keyboardAxis_[i];
        if (target[i] != 0 && v * target[i] < 0) v = 0;  // turning back starts from the middle
        float step = kAxisRate * dt;
        // Landing exactly on the target avoids overshooting and lets the value settle, so the
        // comparison with sent_ goes quiet. At dt = 0.02 the step is 0.06 and a held key reaches 1
        // in the 17th frame.
        if (std::fabs(target[i] - v) <= step) v = target[i];
        else v += target[i] > v ? step : -step;
        float pad = padAxis(i);
        float value = std::fabs(pad) > std::fabs(v) ? pad : v;
        // Only changes are sent, including the one back to 0; the game has to keep the last value
        // in between.
        if (value != sent_[i]) {
            ScriptCommand c;
            c.kind = CommandKind::Axis;
            c.name = names[i];
            c.value = value;
            commands_.push_back(c);
            sent_[i] = value;
        }
    }
    if (motion_[0] != 0 || motion_[1] != 0) {
        ScriptCommand c;
        c.kind = CommandKind::Mouse;
        c.position = {motion_[0], motion_[1]};
        commands_.push_back(c);
        motion_[0] = motion_[1] = 0;
    }
}

void InputMapper::applyPointerState(Input& input, const UiLayout& layout, int height) const {
    // mouse_ counts from the top, as the layout's hit test does; the game counts from the bottom,
    // so only this copy is flipped.
    input.setMousePosition({mouse_[0], static_cast<float>(height) - mouse_[1]});
    for (int b = 0; b < 3; ++b)
        if (input.mouseButton(b) != mouseButtons_[b]) input.setMouseButton(b, mouseButtons_[b]);
    input.setPointerOverUI(layout.hit({mouse_[0], mouse_[1]}).overUI);
}

// Compares object identity. A button stays pressed while the pointer slides off it, until that
// pointer is released.
bool InputMapper::isPressed(const SceneObject& object) const {
    for (auto& [pointer, ref] : pressed_)
        if (ref.get() == &object) return true;
    return false;
}

}  // namespace zav::desktop
