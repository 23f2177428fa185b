/*
 * Creates the backend's ball joint between two bodies at `anchor` and registers the shared joint
 * fields.
 */
#include "engine/physics/BallJoint.h"

#include "engine/core/Registry.h"
#include "engine/physics/RigidBody.h"

namespace zav {

JointId BallJoint::make(PhysicsWorld& backend, BodyId own, BodyId connected) const {
    return backend.createBallJoint(own, connected, anchor);
}

ZAV_COMPONENT(BallJoint) { jointFields(t); }

}  // namespace zav
