#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace zav {

void ConfigurableJoint::onEnabled() { PhysicsScene::of(world()).enable(*this); }
void ConfigurableJoint::onDisabled() {
    if (link_.scene) link_.scene->disable(*this);
}

void ConfigurableJoint::setAxis(Vec3 a) {
    axis = a;
    if (!link_.scene) return;
    link_.scene->settle();
    if (!link_.id) return;
    // The frame follows how the bodies are turned now, including turns made by code this step.
    if (auto* own = object().getComponent<RigidBody>()) link_.scene->teleportIfMoved(*own);
    if (auto* other = connectedBody.get()) link_.scene->teleportIfMoved(*other);
    link_.scene->backend().setJointAxis(link_.id, a);
}

ZAV_COMPONENT(ConfigurableJoint) {
    t.field("connectedBody", &ConfigurableJoint::connectedBody);
    t.field("anchor", &ConfigurableJoint::anchor);
    t.field("axis", &ConfigurableJoint::axis);
}

}  // namespace zav
