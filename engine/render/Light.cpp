#include "engine/render/Light.h"

#include "engine/core/Registry.h"

namespace zav {

ZAV_COMPONENT(Light) {
    // "type" names the component in a scene file, so the kind of light is "lightType".
    t.field("lightType", &Light::type);
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
    t.field("range", &Light::range);
    t.field("spotAngle", &Light::spotAngle);
    t.field("shadows", &Light::shadows);
}

}  // namespace zav
