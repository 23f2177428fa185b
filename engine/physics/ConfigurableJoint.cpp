#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace zav {

JointId ConfigurableJoint::make(PhysicsWorld& backend, BodyId own, BodyId connected) const {
    return backend.createWheelJoint(own, connected, anchor, axis);
}

void ConfigurableJoint::setAxis(Vec3 a) {
    axis = a;
    PhysicsScene* s = scene();
    if (!s) return;
    s->settle();
    if (!jointId()) return;
    // The frame follows how the bodies are turned now, including turns made by code this step.
    if (auto* own = object().getComponent<RigidBody>()) s->teleportIfMoved(*own);
    if (auto* other = connectedBody.get()) s->teleportIfMoved(*other);
    s->backend().setJointAxis(jointId(), a);
}

ZAV_COMPONENT(ConfigurableJoint) {
    jointFields(t);
    t.field("axis", &ConfigurableJoint::axis);
}

}  // namespace zav
