#pragma once
// Physics for game code: ray and sphere casts into a world's colliders, and the
// world-wide settings (gravity, which layers meet).
//
// Queries see colliders where the last physics step (or a teleport) left them,
// and skip trigger volumes unless asked.
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class World;
class Project;
class Collider;
class RigidBody;

struct RayHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Ref<Collider> collider;
    Ref<RigidBody> rigidBody;  // empty for a collider without a body
};

class Physics {
public:
    static bool raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance = kUnlimited,
                        uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    static bool raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, RayHit& hit,
                        uint32_t layerMask = kAllLayers, bool hitTriggers = false);
    // A sphere of `radius` swept from origin along direction; hit.distance is how far it got.
    static bool sphereCast(World& world, Vec3 origin, float radius, Vec3 direction, RayHit& hit,
                           float maxDistance = kUnlimited, uint32_t layerMask = kAllLayers, bool hitTriggers = false);

    static Vec3 gravity(World& world);
    static void setGravity(World& world, Vec3 g);
    static void setLayersCollide(World& world, int a, int b, bool collide);
    static bool layersCollide(World& world, int a, int b);

    // Applies the project's "physics" settings:
    //   "physics": {"gravity": [0, -9.81, 0],
    //               "ignoreCollisions": [["Vehicles", "Characters"], ...]}
    // Layers are named as in the project's layer slots. Throws ProjectError on
    // an unknown layer name or a malformed entry.
    static void configure(World& world, const Project& project);

    // The world's physics backend (created on first use).
    static PhysicsWorld& backend(World& world);
};

}  // namespace zav
