#pragma once
// A trailer: a body on ray-cast wheels (no engine) that couples to a truck by a ball
// joint, its kingpin held at the truck's hitch.
//
// - Each time the trailer becomes active with `coupleWhenActivated`, it lines up behind
//   its truck (`truck`, or the first active truck) with the kingpin on the hitch and
//   couples: a trailer chosen from a menu appears on the truck it belongs to.
// - Couple: couples where it stands, when the kingpin is within `couplingReach` of the
//   hitch (it is brought onto the hitch; the trailer's turn stays as it is).
// - Uncouple: frees it; a trailer that is not coupled ignores the call.
// Coupled, it brakes as hard as its truck does; uncoupled, it stands on its parking brake
// and its nose on its own colliders.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "platform/vehicles/RayCastWheels.h"

namespace zav {

class TruckController;
class RigidBody;

class Trailer : public Component {
public:
    Ref<TruckController> truck;   // empty: the first active truck
    Vec3 kingpin{0, 1.2f, 4.0f};  // the coupling point, in the trailer's local frame
    bool coupleWhenActivated = true;
    float couplingReach = 2.0f;
    float parkingBrakeForce = 4000;
    float brakeForce = 6000;  // per wheel, at the truck's full brake
    std::vector<VehicleWheel> wheels;
    SuspensionSettings suspension;
    uint32_t groundMask = 0;  // 0: every layer but the trailer's own

    bool coupled = false;  // state

    void Couple();
    void Uncouple();

    void onEnabled() override;
    void onStarted() override;
    void onDisabled() override;
    void onPhysicsStep() override;
    void onUpdate() override;

private:
    bool attach(bool lineUp);
};

}  // namespace zav
