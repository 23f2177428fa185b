#include "engine/ui/PointerEvents.h"

#include "engine/core/Registry.h"

namespace zav {

void PointerEvents::pointerDown() {
    if (isActiveAndEnabled()) onPointerDown.raise(this);
}

void PointerEvents::pointerUp() {
    if (isActiveAndEnabled()) onPointerUp.raise(this);
}

ZAV_COMPONENT(PointerEvents) {
    t.field("onPointerDown", &PointerEvents::onPointerDown);
    t.field("onPointerUp", &PointerEvents::onPointerUp);
    t.op("pointerDown", &PointerEvents::pointerDown);
    t.op("pointerUp", &PointerEvents::pointerUp);
}

}  // namespace zav
