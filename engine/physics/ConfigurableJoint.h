#pragma once
// The wheel joint: holds the rigid body on this object (the wheel) to
// `connectedBody` (the frame) at `anchor`, letting it turn about `axis` only.
// Anchor and axis are in this object's local axes; where the anchor sits on the
// connected body is taken from how the two stand when the joint is made. Setting
// the axis turns the joint frame as the two bodies are turned now (which is how a
// steered wheel is turned) and leaves the anchor points where they are.
#include "engine/physics/Joint.h"

namespace zav {

class ConfigurableJoint : public Joint {
public:
    Vec3 axis{1, 0, 0};

    // The joint turns about the new axis, its frame taken from how the bodies are turned now.
    void setAxis(Vec3 a);

protected:
    JointId make(PhysicsWorld& backend, BodyId own, BodyId connected) const override;
};

}  // namespace zav
