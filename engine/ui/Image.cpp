/*
 * Registers the fields of both flat graphics; a Panel has only its colour.
 */
#include "engine/ui/Image.h"

#include "engine/core/Registry.h"

namespace zav {

ZAV_COMPONENT(Image) {
    t.field("sprite", &Image::sprite);
    t.field("color", &Image::color);
}

ZAV_COMPONENT(Panel) { t.field("color", &Panel::color); }

}  // namespace zav
