#pragma once
// A ball joint: holds the rigid body on this object to `connectedBody` at
// `anchor` (this object's local axes), leaving every rotation about that point
// free. A trailer on a truck's hitch is one; disabling the component uncouples it.
#include "engine/physics/Joint.h"

namespace zav {

class BallJoint : public Joint {
protected:
    JointId make(PhysicsWorld& backend, BodyId own, BodyId connected) const override;
};

}  // namespace zav
