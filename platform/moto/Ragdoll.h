#pragma once
// The rider's ragdoll: the root of a template of bodies hung on joints (hips at
// the root, chest, head and limbs below it, each a rigid body with a collider
// and a ball joint to its parent part at the point where they meet). The
// template stays inactive where the rider sits; the crash status copies it there
// and activates the copy, which then falls as one jointed body. When the copy
// starts, every body in it takes the velocity of `inheritVelocityFrom` (the
// bike), so the rider flies on at the bike's speed instead of stopping dead in
// the air.
//
// The ball joints hold the parts together; the ragdoll itself keeps each part
// within `jointLimit` degrees of how it stood against its parent part in the
// template (a knee or a neck does not turn round), each physics step, by taking
// out the parts' relative spin past the limit and turning them back a little.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

namespace zav {

class RigidBody;

class Ragdoll : public Component {
public:
    Ref<SceneObject> inheritVelocityFrom;
    float jointLimit = 50;  // degrees each part may turn from its template pose against its parent part

    void onStarted() override;
    void onPhysicsStep() override;

    // The bodies of the ragdoll, this object's included.
    int bodyCount() const;
    // The mean position of its bodies (where the camera should look).
    Vec3 centre() const;

private:
    struct Limb {
        Ref<RigidBody> part, parent;
        Quat rest;  // the part's rotation in the parent's axes, as the template stands
        float partShare = 0.5f, parentShare = 0.5f;  // of a correction, by the other's mass
    };
    std::vector<Limb> limbs_;
};

}  // namespace zav
