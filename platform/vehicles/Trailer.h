#pragma once
// A trailer: a body on ray-cast wheels (no engine) that couples to a truck by a ball
// joint, its kingpin held at the truck's hitch. Coupling brings the kingpin onto the
// hitch when it is within `couplingReach` and leaves the trailer's turn as it is;
// Uncouple frees it, and a trailer that is not coupled ignores the call. Uncoupled, the
// trailer stands on its parking brake.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "platform/vehicles/RayCastWheels.h"

namespace zav {

class TruckController;
class RigidBody;

class Trailer : public Component {
public:
    Ref<TruckController> truck;   // empty: the first active truck found at start
    Vec3 kingpin{0, 1.2f, 4.0f};  // the coupling point, in the trailer's local frame
    bool coupleAtStart = true;
    float couplingReach = 2.0f;
    float parkingBrakeForce = 4000;
    std::vector<VehicleWheel> wheels;
    SuspensionSettings suspension;
    uint32_t groundMask = 0;  // 0: every layer but the trailer's own

    bool coupled = false;  // state

    void Couple();
    void Uncouple();

    void onStarted() override;
    void onPhysicsStep() override;
    void onUpdate() override;
};

}  // namespace zav
