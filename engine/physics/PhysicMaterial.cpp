/*
 * Exposes a surface's friction and bounce to the component registry and, on destruction, has the
 * linked scene forget the material; one with no scene linked needs no clean-up.
 */
#include "engine/physics/PhysicMaterial.h"

#include "engine/core/Registry.h"
#include "engine/physics/PhysicsScene.h"

namespace zav {

void PhysicMaterial::onDestroyed() {
    if (link_.scene) link_.scene->forget(*this);
}

ZAV_COMPONENT(PhysicMaterial) {
    t.field("dynamicFriction", &PhysicMaterial::dynamicFriction);
    t.field("staticFriction", &PhysicMaterial::staticFriction);
    t.field("bounciness", &PhysicMaterial::bounciness);
}

}  // namespace zav
