/*
 * Registers the canvas's layout resolution and draw order as component fields.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Registry.h"

namespace zav {

ZAV_COMPONENT(Canvas) {
    t.field("referenceResolution", &Canvas::referenceResolution);
    t.field("sortOrder", &Canvas::sortOrder);
}

}  // namespace zav
