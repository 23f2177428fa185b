#include "engine/ui/PointerEvents.h"

#include <vector>

#include "engine/core/Registry.h"

namespace zav {

namespace {
// The held elements of every world, oldest press first. Short (one per finger), and only
// presses and releases change it.
std::vector<Ref<PointerEvents>>& heldElements() {
    static std::vector<Ref<PointerEvents>> held;
    return held;
}
void forget(const PointerEvents* p) {
    auto& held = heldElements();
    for (size_t i = held.size(); i-- > 0;)
        if (!held[i] || held[i].get() == p) held.erase(held.begin() + static_cast<long>(i));
}
}  // namespace

void PointerEvents::pointerDown() {
    if (!isActiveAndEnabled()) return;
    if (!held_) {
        held_ = true;
        heldElements().emplace_back(this);
    }
    onPointerDown.raise(this);
}

void PointerEvents::pointerUp() {
    if (!held_) {
        // Lifted over this element after pressing another one: that one is released.
        auto& held = heldElements();
        for (size_t i = held.size(); i-- > 0;)
            if (PointerEvents* other = held[i].get(); other && other != this && &other->world() == &world()) {
                other->release();
                return;
            }
        if (isActiveAndEnabled()) onPointerUp.raise(this);
        return;
    }
    release();
}

void PointerEvents::release() {
    held_ = false;
    forget(this);
    onPointerUp.raise(this);
}

void PointerEvents::onDisabled() {
    if (held_) release();
}

ZAV_COMPONENT(PointerEvents) {
    t.field("onPointerDown", &PointerEvents::onPointerDown);
    t.field("onPointerUp", &PointerEvents::onPointerUp);
    t.property("held", [](const PointerEvents& p) { return p.held(); });
    t.op("pointerDown", &PointerEvents::pointerDown);
    t.op("pointerUp", &PointerEvents::pointerUp);
}

}  // namespace zav
