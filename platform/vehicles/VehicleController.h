#pragma once
// The vehicle package's controllers, on a vehicle's root object beside its RigidBody:
//
// - VehicleController: a car or truck body on ray-cast wheels. While it is controllable
//   and the player's vehicle (see VehicleSceneManager), the axes drive it: "Horizontal"
//   steers, "Vertical" throttles forward, and against the motion brakes, then reverses
//   once nearly stopped; "Space" holds the hand brake. Not controllable, it stands
//   braked. The engine burns `fuel` while it runs; an empty tank stops it, and it starts
//   again only with fuel (StartEngine, or throttle when `autoStartEngine`).
// - TruckController: a vehicle with a hitch that trailers couple to.
// - BoatController: a vehicle kind without wheels that floats on a WaterPlane: buoyancy
//   at its float points, water drag, a propeller at the stern and a rudder.
// - WaterPlane: a flat water surface at its object's height.
//
// A physics step allocates nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "platform/vehicles/RayCastWheels.h"

namespace zav {

class RigidBody;
class VehicleSceneManager;

class VehicleController : public Component {
public:
    // --- authored ---
    bool controllable = false;
    bool engineRunning = false;
    bool autoStartEngine = true;  // throttle starts a stopped engine that has fuel
    float fuel = 60;              // litres
    float fuelCapacity = 60;
    float fuelPerSecond = 0.05f;  // burnt at full throttle; a tenth of it idling
    float engineForce = 9000;     // newtons at the driven wheels, at full throttle from rest
    float maxSpeed = 30;          // units per second forward
    float maxReverseSpeed = 6;
    float brakeForce = 6000;      // newtons per braked wheel
    float maxSteerAngle = 35;     // degrees, at rest
    float highSpeedSteerAngle = 8;  // degrees, at maxSpeed
    float steerSpeed = 120;       // degrees per second the wheels turn
    std::vector<VehicleWheel> wheels;
    SuspensionSettings suspension;
    uint32_t groundMask = 0;      // layers the wheels stand on; 0: every layer but the vehicle's own
    Ref<SceneObject> driverView;  // optional: where the first-person camera sits

    // --- state ---
    float inputSteer = 0;     // -1..1
    float inputThrottle = 0;  // -1..1
    bool handBrake = false;
    float steerAngle = 0;     // degrees, of the steered wheels
    float speed = 0;          // units per second along the vehicle's forward axis
    float brakeInput = 0;     // 0..1: how hard it brakes this step (a towed trailer brakes with it)

    void StartEngine();
    void StopEngine();
    // Registers this vehicle as the player's, makes it controllable and starts its engine.
    void MakePlayerVehicle();

    RigidBody* body() const;
    // Whether the axes reach this vehicle now.
    bool receivesInput() const;

    void onStarted() override;
    void onPhysicsStep() override;
    void onUpdate() override;

protected:
    // One physics step of this kind of vehicle, after the inputs are read.
    virtual void simulate(RigidBody& rb, float dt);
    void burnFuel(float dt);
    uint32_t wheelMask() const;

private:
    Ref<VehicleSceneManager> manager_;  // found (or made) at start
};

class TruckController : public VehicleController {
public:
    // Where a trailer's kingpin sits, in the truck's local frame.
    Vec3 hitchPoint{0, 1.2f, -1.5f};
};

// A flat water surface at its object's height, reaching everywhere.
class WaterPlane : public Component {
public:
    float density = 1;  // scales the buoyancy of what floats on it
    float height() const;
};

class BoatController : public VehicleController {
public:
    Ref<WaterPlane> water;         // empty: the first water plane found at start
    std::vector<Vec3> floatPoints;  // local; empty: four corners of `hullSize` at its bottom
    Vec3 hullSize{2.4f, 1.0f, 6.0f};
    float floatDepth = 0.35f;      // how deep the float points sit at rest
    float waterDamping = 2.5f;     // vertical damping of each float point, per second
    float forwardDrag = 0.3f;      // per second, along the hull
    float sideDrag = 3.0f;         // per second, across the hull (the keel)
    float turnTorque = 12000;      // newton-metres of the rudder at full steer
    float turnDamping = 2.0f;      // of the yaw rate, per second, in the water

    // --- state ---
    int pointsInWater = 0;

    void onStarted() override;

protected:
    void simulate(RigidBody& rb, float dt) override;
};

}  // namespace zav
