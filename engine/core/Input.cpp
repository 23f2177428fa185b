/*
 * Turns key, axis, touch and mouse reports into state the game can query by name. Setters keep the
 * held state and raise an edge flag when it flips; the queries find entries by linear search.
 * endFrame has to run after the frame's readers, since it drops edges, touches and mouse motion
 * but leaves held keys and axis values.
 */
#include "engine/core/Input.h"

namespace zav {

Input::Input() {
    keys_.reserve(32);
    axes_.reserve(8);
    touches_.reserve(10);
}

Input::KeyState* Input::findKey(std::string_view name) {
    for (auto& k : keys_)
        if (k.name == name) return &k;
    return nullptr;
}

const Input::KeyState* Input::findKey(std::string_view name) const {
    for (auto& k : keys_)
        if (k.name == name) return &k;
    return nullptr;
}

void Input::setKey(std::string_view name, bool down) {
    KeyState* k = findKey(name);
    if (!k) {
        keys_.push_back({std::string(name)});
        // Taken after the push, because growing the vector can move its entries.
        k = &keys_.back();
    }
    // Repeated down reports raise no second edge. A press and release within one frame leaves both
    // down and up set, with held false.
    if (down && !k->held) k->down = true;
    if (!down && k->held) k->up = true;
    k->held = down;
}

void Input::setAxis(std::string_view name, float value) {
    for (auto& a : axes_)
        if (a.name == name) {
            a.value = clamp(value, -1.0f, 1.0f);
            return;
        }
    axes_.push_back({std::string(name), clamp(value, -1.0f, 1.0f)});
}

void Input::addTouch(const Touch& touch) { touches_.push_back(touch); }

void Input::setMouseButton(int b, bool down) {
    if (b < 0 || b >= 3) return;
    if (down && !mouseButtons_[b]) mouseDown_[b] = true;
    if (!down && mouseButtons_[b]) mouseUp_[b] = true;
    mouseButtons_[b] = down;
}

void Input::endFrame() {
    for (auto& k : keys_) k.down = k.up = false;
    for (int i = 0; i < 3; ++i) mouseDown_[i] = mouseUp_[i] = false;
    touches_.clear();
    mouseDelta_ = {};
}

// Held keys vanish without an up edge; mouse position and screen size stay.
void Input::clear() {
    keys_.clear();
    axes_.clear();
    touches_.clear();
    mouseDelta_ = {};
    for (int i = 0; i < 3; ++i) mouseButtons_[i] = mouseDown_[i] = mouseUp_[i] = false;
}

bool Input::key(std::string_view name) const {
    auto* k = findKey(name);
    return k && k->held;
}
bool Input::keyDown(std::string_view name) const {
    auto* k = findKey(name);
    return k && k->down;
}
bool Input::keyUp(std::string_view name) const {
    auto* k = findKey(name);
    return k && k->up;
}

float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return mouseDelta_.x;
    if (name == "Mouse Y") return mouseDelta_.y;
    for (auto& a : axes_)
        if (a.name == name) return a.value;
    return 0.0f;
}

}  // namespace zav
