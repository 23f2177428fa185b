#pragma once
// Wheels made of ray casts: each wheel casts a ray from its mount point down along
// the body's up axis; where the ray finds ground within the suspension's reach, a
// spring and damper push the body up at the mount, and the tyre's grip pushes at the
// contact point against sliding sideways, with the drive and the brake along the
// wheel's heading. The grip of one tyre is capped by its load times `friction`.
//
// One set serves the driven vehicles and the trailers, which have wheels but no
// engine. Everything here works on the wheels' own storage: a step allocates nothing.
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace zav {

class RigidBody;
class World;

struct VehicleWheel {
    // --- authored ---
    Vec3 position;                // the mount point, in the body's local frame
    float radius = 0.4f;
    bool steer = false;           // turned by the steering
    bool drive = false;           // pushed by the engine
    bool brake = true;            // held by the brake
    Ref<SceneObject> visual;      // optional: placed on the suspension and spun

    // --- state ---
    bool grounded = false;
    float compression = 0;        // 0 (fully out) .. 1 (fully in)
    float suspensionLength = 0;   // from the mount to the wheel's centre
    float steerAngle = 0;         // degrees
    float spin = 0;               // degrees, for the visual wheel
    Vec3 contactPoint;
    Vec3 contactNormal{0, 1, 0};
    float load = 0;               // the spring's push, newtons
};

struct SuspensionSettings {
    float distance = 0.3f;   // travel of the suspension, world units
    float spring = 35000;    // newtons per unit of compression
    float damper = 4500;     // newtons per unit per second
    float friction = 1.2f;   // the tyres' grip against their load
    float sideGrip = 0.9f;   // 0..1: share of a wheel's sideways slide taken out each step
    float rollingResistance = 0.015f;  // share of the load slowing a free wheel
    // Where the grip pushes: 0 at the wheel's centre, 1 at the height of the centre of
    // mass. Higher keeps a tall vehicle from rolling over in hard turns.
    float gripHeight = 0.7f;
};

// What drives the wheels this step.
struct WheelCommand {
    float steerAngle = 0;   // degrees, for the steered wheels
    float driveForce = 0;   // newtons along the heading, shared by the driven wheels
    float brakeForce = 0;   // newtons, per braked wheel, against its rolling
};

// One physics step of the wheels on `body`. `layerMask` is what the rays hit: leave the
// vehicle's own layer out of it, or the rays find the vehicle's own colliders.
void stepWheels(World& world, RigidBody& body, std::vector<VehicleWheel>& wheels, const SuspensionSettings& s,
                const WheelCommand& command, float dt, uint32_t layerMask);

// Places the visual wheels on their suspension (each frame, after physics moved the body).
void placeWheelVisuals(const SceneObject& bodyObject, std::vector<VehicleWheel>& wheels);

int groundedWheels(const std::vector<VehicleWheel>& wheels);

}  // namespace zav
