/*
 * Passes a click on only when canClick() allows it, handing onClick the button itself, and
 * registers the button's fields and click operation.
 */
#include "engine/ui/Button.h"

#include "engine/core/Registry.h"

namespace zav {

bool Button::click() {
    if (!canClick()) return false;
    onClick.raise(this);
    return true;
}

ZAV_COMPONENT(Button) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.field("image", &Button::image);
    t.field("label", &Button::label);
    t.op("click", &Button::click);
}

}  // namespace zav
