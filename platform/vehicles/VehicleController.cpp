/*
 * Runs road vehicles and boats through one physics step: take the input, measure the forward
 * speed, burn fuel, then call simulate. For road vehicles simulate turns that state into a wheel
 * command; BoatController has its own, which applies lift, drag, push and turning torque to the
 * body. The order matters, because simulate reads the inputs, speed and engine state settled just
 * before it. The scene manager's registered vehicle decides who gets the player's input.
 */
#include "platform/vehicles/VehicleController.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicles/VehicleScene.h"

namespace zav {

RigidBody* VehicleController::body() const { return object().getComponent<RigidBody>(); }

// As long as no vehicle is registered, or before onStarted has set the manager, being controllable
// is enough. Once one is registered, the others stop reading input even if they are controllable.
bool VehicleController::receivesInput() const {
    if (!controllable) return false;
    const VehicleSceneManager* m = manager_.get();
    return !m || !m->registeredVehicle || m->registeredVehicle.get() == this;
}

// With an empty tank the call does nothing, and the engine stays as it was.
void VehicleController::StartEngine() {
    if (fuel > 0) engineRunning = true;
}

void VehicleController::StopEngine() { engineRunning = false; }

void VehicleController::MakePlayerVehicle() {
    VehicleSceneManager::of(world()).registerPlayerVehicle(*this);
    controllable = true;
    StartEngine();
}

void VehicleController::onStarted() {
    manager_ = &VehicleSceneManager::of(world());
    if (!body()) log::error("VehicleController on " + object().name + ": no RigidBody on the vehicle; it will not move.");
}

uint32_t VehicleController::wheelMask() const {
    // The default mask is every layer but the vehicle's own, so the wheel rays pass through its
    // colliders: layer 3 clears bit 3 alone. The & 31 keeps the shift within 32 bits, beyond which
    // it is undefined.
    return groundMask != 0 ? groundMask : ~(1u << (static_cast<unsigned>(object().layer()) & 31u));
}

void VehicleController::burnFuel(float dt) {
    if (!engineRunning) return;
    // Idling burns a tenth of the full rate and half throttle 0.1 + 0.45 = 0.55 of it; reverse
    // costs the same as forward.
    float rate = fuelPerSecond * (0.1f + 0.9f * std::fabs(inputThrottle));
    fuel -= rate * dt;
    if (fuel <= 0) {
        fuel = 0;
        engineRunning = false;
    }
}

void VehicleController::onPhysicsStep() {
    RigidBody* rb = body();
    if (!rb) return;
    float dt = world().time().fixedDelta;
    if (receivesInput()) {
        Input& in = world().input();
        inputSteer = clamp(in.axis("Horizontal"), -1, 1);
        inputThrottle = clamp(in.axis("Vertical"), -1, 1);
        handBrake = in.key("Space");
        if (autoStartEngine && !engineRunning && inputThrottle != 0) StartEngine();
    } else {
        inputSteer = 0;
        inputThrottle = 0;
        // A controllable vehicle that is merely not the registered one is left free to roll; the
        // hand brake holds those that are not controllable.
        handBrake = !controllable;  // parked
    }
    // Signed: negative when rolling backwards, which simulate relies on to tell braking from
    // driving.
    speed = dot(rb->velocity(), transform().forward());
    burnFuel(dt);
    simulate(*rb, dt);
}

void VehicleController::simulate(RigidBody& rb, float dt) {
    // The lock narrows quickly as speed builds: full lock at 15 m/s would roll any car.
    float speedShare = std::sqrt(clamp01(std::fabs(speed) / std::fmax(maxSpeed, 0.1f)));
    // Because of the square root, a quarter of maxSpeed already gives a share of 0.5, halfway
    // between the two steering limits.
    float steerLimit = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) * speedShare;
    steerAngle = moveTowards(steerAngle, inputSteer * steerLimit, steerSpeed * dt);

    WheelCommand cmd;
    cmd.steerAngle = steerAngle;
    float throttle = engineRunning ? inputThrottle : 0.0f;
    // This tests the raw input, not the engine's throttle, so the brakes work with the engine off.
    // Below 0.5 m/s the pedal stops braking and drives the other way, which lets the vehicle
    // change direction.
    bool againstMotion = (inputThrottle > 0 && speed < -0.5f) || (inputThrottle < 0 && speed > 0.5f);
    if (againstMotion) {
        cmd.brakeForce = brakeForce * std::fabs(inputThrottle);
    } else if (throttle > 0) {
        // The force fades in a straight line to zero at maxSpeed, so half speed leaves half the
        // force. Rolling slightly backwards clamps to the full force.
        cmd.driveForce = engineForce * throttle * (1.0f - clamp01(speed / std::fmax(maxSpeed, 0.1f)));
    } else if (throttle < 0) {
        // The throttle is negative here and so is the force; reverse gets at most 60% of
        // engineForce.
        cmd.driveForce = engineForce * 0.6f * throttle * (1.0f - clamp01(-speed / std::fmax(maxReverseSpeed, 0.1f)));
    }
    if (handBrake) cmd.brakeForce = brakeForce;
    // A coupled trailer reads this share and scales its own brake force by it, so it must be set
    // on each step, including to zero.
    brakeInput = brakeForce > 0 ? cmd.brakeForce / brakeForce : 0.0f;
    stepWheels(world(), rb, wheels, suspension, cmd, dt, wheelMask());
}

void VehicleController::onUpdate() { placeWheelVisuals(object(), wheels); }

// --- water ---------------------------------------------------------------------------------

float WaterPlane::height() const { return transform().position().y; }

void BoatController::onStarted() {
    VehicleController::onStarted();
    if (!water) water = world().findFirst<WaterPlane>();
    if (!water) log::error("BoatController on " + object().name + ": no WaterPlane in the scene; the boat will not float.");
    if (floatPoints.empty()) {
        // Without authored points the boat floats on its hull's four corners, level with its
        // origin: a hull 2 wide and 6 long gives x of ±1 and z of ±3.
        float x = hullSize.x * 0.5f, z = hullSize.z * 0.5f;
        floatPoints = {{-x, 0, z}, {x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
    }
}

void BoatController::simulate(RigidBody& rb, float dt) {
    steerAngle = moveTowards(steerAngle, inputSteer * maxSteerAngle, steerSpeed * dt);
    // Reset before the early return, so a boat without water does not keep an old count.
    pointsInWater = 0;
    if (!water || floatPoints.empty()) return;
    const float surface = water->height();
    const Transform& t = transform();
    const float g = std::fabs(Physics::gravity(world()).y);
    const float share = rb.mass / static_cast<float>(floatPoints.size());
    // Each point carries its share of the weight when it sits floatDepth under the surface.
    for (Vec3 local : floatPoints) {
        Vec3 p = t.transformPoint(local);
        float depth = surface - p.y;
        if (depth <= 0) continue;
        ++pointsInWater;
        // At density 1, a point at floatDepth carries exactly its share and one at half that depth
        // carries half. The cap of 3 limits the upward throw after a deep plunge.
        float lift = share * g * water->density * std::fmin(depth / std::fmax(floatDepth, 0.01f), 3.0f);
        // Opposes vertical motion both ways, so a fast rising point can be pulled down; without it
        // the boat would keep bobbing.
        float damping = -share * waterDamping * rb.pointVelocity(p).y;
        rb.addForceAtPosition(Vec3(0, lift + damping, 0), p);
    }
    if (pointsInWater == 0) return;
    // Scales drag, push and turning by the points under water: two of four give half.
    float wet = static_cast<float>(pointsInWater) / static_cast<float>(floatPoints.size());

    // Water drag in the hull's frame, flattened onto the water.
    Vec3 forward = projectOnPlane(t.forward(), Vec3::up());
    // A hull pointing straight up or down has no heading on the water, so it gets only the lift
    // already applied.
    if (forward.sqrMagnitude() < 1e-6f) return;
    forward = forward.normalized();
    Vec3 side = cross(Vec3::up(), forward);
    Vec3 v = rb.velocity();
    float along = dot(v, forward), across = dot(v, side);
    // Multiplying by the mass makes heavy and light boats lose speed at the same rate.
    rb.addForce((forward * (-along * forwardDrag) + side * (-across * sideDrag)) * rb.mass * wet);

    // Propeller and rudder.
    float throttle = engineRunning ? inputThrottle : 0.0f;
    float top = throttle >= 0 ? maxSpeed : maxReverseSpeed;
    float push = engineForce * throttle * (1.0f - clamp01(std::fabs(along) / std::fmax(top, 0.1f)));
    rb.addForce(forward * push * wet);
    // The rudder keeps 0.3 of its effect at rest and reaches all of it at 3.5 m/s, as 0.3 + 3.5 /
    // 5 = 1. Moving astern faster than 0.5 m/s flips the turn.
    float rudder = clamp01(0.3f + std::fabs(along) / 5.0f) * (along < -0.5f ? -1.0f : 1.0f);
    float yawRate = rb.angularVelocity().y;
    float steer = maxSteerAngle > 0 ? steerAngle / maxSteerAngle : 0.0f;
    // The steering angle enters as a share of full lock, and the second term works against the
    // present yaw rate, so the turn settles instead of building up.
    rb.addTorque(Vec3(0, steer * turnTorque * rudder * wet - yawRate * turnDamping * rb.mass * wet, 0));
}

ZAV_COMPONENT(VehicleController) {
    t.field("controllable", &VehicleController::controllable);
    t.field("engineRunning", &VehicleController::engineRunning);
    t.field("autoStartEngine", &VehicleController::autoStartEngine);
    t.field("fuel", &VehicleController::fuel);
    t.field("fuelCapacity", &VehicleController::fuelCapacity);
    t.field("fuelPerSecond", &VehicleController::fuelPerSecond);
    t.field("engineForce", &VehicleController::engineForce);
    t.field("maxSpeed", &VehicleController::maxSpeed);
    t.field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
    t.field("brakeForce", &VehicleController::brakeForce);
    t.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    t.field("highSpeedSteerAngle", &VehicleController::highSpeedSteerAngle);
    t.field("steerSpeed", &VehicleController::steerSpeed);
    t.field("wheels", &VehicleController::wheels);
    t.field("suspension", &VehicleController::suspension);
    t.field("groundMask", &VehicleController::groundMask);
    t.field("driverView", &VehicleController::driverView);
    t.state("inputSteer", &VehicleController::inputSteer);
    t.state("inputThrottle", &VehicleController::inputThrottle);
    t.state("handBrake", &VehicleController::handBrake);
    t.state("steerAngle", &VehicleController::steerAngle);
    t.state("speed", &VehicleController::speed);
    t.state("brakeInput", &VehicleController::brakeInput);
    t.op("StartEngine", &VehicleController::StartEngine);
    t.op("StopEngine", &VehicleController::StopEngine);
    t.op("MakePlayerVehicle", &VehicleController::MakePlayerVehicle);
}

ZAV_COMPONENT(TruckController) {
    t.base("VehicleController");
    t.field("hitchPoint", &TruckController::hitchPoint);
}

ZAV_COMPONENT(WaterPlane) { t.field("density", &WaterPlane::density); }

ZAV_COMPONENT(BoatController) {
    t.base("VehicleController");
    t.field("water", &BoatController::water);
    t.field("floatPoints", &BoatController::floatPoints);
    t.field("hullSize", &BoatController::hullSize);
    t.field("floatDepth", &BoatController::floatDepth);
    t.field("waterDamping", &BoatController::waterDamping);
    t.field("forwardDrag", &BoatController::forwardDrag);
    t.field("sideDrag", &BoatController::sideDrag);
    t.field("turnTorque", &BoatController::turnTorque);
    t.field("turnDamping", &BoatController::turnDamping);
    t.state("pointsInWater", &BoatController::pointsInWater);
}

}  // namespace zav
