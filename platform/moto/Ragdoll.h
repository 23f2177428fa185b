#pragma once
// The rider's ragdoll: the root of a template of bodies hung on joints (hips at
// the root, chest, head and limbs below it, each a rigid body with a collider
// and a joint to its parent part). The template stays inactive where the rider
// sits; the crash status copies it there and activates the copy, which then
// falls as loose bodies. When the copy starts, every body in it takes the
// velocity of `inheritVelocityFrom` (the bike), so the rider flies on at the
// bike's speed instead of stopping dead in the air.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class Ragdoll : public Component {
public:
    Ref<SceneObject> inheritVelocityFrom;

    void onStarted() override;

    // The bodies of the ragdoll, this object's included.
    int bodyCount() const;
    // The mean position of its bodies (where the camera should look).
    Vec3 centre() const;
};

}  // namespace zav
