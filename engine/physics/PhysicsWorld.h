#pragma once
// The physics backend: rigid bodies, colliders, joints, ray and sphere casts,
// and trigger and collision reports. The solver behind it stays in the
// PhysicsWorld parts behind PhysicsWorldImpl.h; nothing here needs its headers.
//
// Axes and units are the engine's: Y up, Z forward, left-handed, metres,
// seconds, kilograms. Rotations are Quats.
//
// Everything is named by small ids (index + generation). An id of a removed
// thing stays harmless: queries on it return defaults, changes are ignored.
//
// One step, `step(dt)`:
//   1. drag scales each body's velocity: v *= 1 / (1 + drag * dt), and the
//      same for the angular velocity with the angular drag (before this step's
//      forces and gravity act); the angular velocity is clamped to the body's
//      maximum; every body's velocity is noted for collision reports;
//   2. the solver integrates forces, gravity and contacts over dt (one step,
//      no interpolation); forces added since the last step act during it only;
//   3. the angular velocity is clamped again;
//   4. trigger enter/leave and collision enter/exit reports are appended to
//      events(), exactly once per pair of colliders, sorted by collider ids.
// Bodies at rest fall asleep and are left out of steps 1 to 3 until woken (see
// sleeping()). Two worlds fed the same calls in the same order produce the same bytes.
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace zav {

struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no body
    explicit operator bool() const { return generation != 0; }
    bool operator==(const BodyId&) const = default;
};
struct ColliderId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ColliderId&) const = default;
};
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const JointId&) const = default;
};
struct MaterialId {
    uint32_t index = 0;  // 0 is the default material, which always exists
    uint32_t generation = 0;
    bool operator==(const MaterialId&) const = default;
};

struct Pose {
    Vec3 position;
    Quat rotation;
    constexpr Pose() = default;
    constexpr Pose(Vec3 p, Quat r = {}) : position(p), rotation(r) {}
};

inline constexpr float kUnlimited = std::numeric_limits<float>::infinity();
inline constexpr int kLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// How a force or torque is applied.
enum class ForceMode {
    Force,           // newtons over the coming step (mass matters)
    Impulse,         // newton-seconds at once (mass matters)
    Acceleration,    // metres per second squared over the coming step (mass ignored)
    VelocityChange,  // metres per second at once (mass ignored)
};

// Axes frozen in world space: a frozen axis neither moves nor is moved.
namespace freeze {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t PositionX = 1, PositionY = 2, PositionZ = 4;
inline constexpr uint8_t RotationX = 8, RotationY = 16, RotationZ = 32;
inline constexpr uint8_t Position = PositionX | PositionY | PositionZ;
inline constexpr uint8_t Rotation = RotationX | RotationY | RotationZ;
inline constexpr uint8_t All = Position | Rotation;
}  // namespace freeze

struct BodyDesc {
    Pose pose;  // of the visible object; the centre of mass sits at pose * centerOfMass
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    float maxAngularVelocity = kUnlimited;  // radians per second
    bool gravityOn = true;
    bool kinematic = false;
    uint8_t frozen = freeze::None;
    int layer = 0;
    void* user = nullptr;
};

// Friction and bounce of a surface. Two touching surfaces use the averages of
// their values; the static friction pair applies while the contact point barely
// slides (below kStickSpeed), the dynamic pair otherwise.
struct SurfaceMaterial {
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
};

// Shapes, in the collider's own frame (its object's frame), offset by `center`.
struct BoxShape {
    Vec3 size{1, 1, 1};  // full edge lengths
    Vec3 center;
    constexpr BoxShape() = default;
    constexpr BoxShape(Vec3 s, Vec3 c = {}) : size(s), center(c) {}
};
struct SphereShape {
    float radius = 0.5f;
    Vec3 center;
    constexpr SphereShape() = default;
    constexpr SphereShape(float r, Vec3 c = {}) : radius(r), center(c) {}
};
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int axis = 1;         // 0 X, 1 Y, 2 Z
    Vec3 center;
    constexpr CapsuleShape() = default;
    constexpr CapsuleShape(float r, float h, int a = 1, Vec3 c = {}) : radius(r), height(h), axis(a), center(c) {}
};
// A fixed triangle mesh (static colliders only). A triangle's front face is the
// side from which its vertices run clockwise; rays pass through back faces.
struct MeshShape {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};
// A grid of heights (static colliders only). Sample (i, j) stands at
// (i * spacing.x, heights[j * samplesX + i], j * spacing.z) in the collider's frame.
struct HeightFieldShape {
    int samplesX = 0;
    int samplesZ = 0;
    Vec3 spacing{1, 1, 1};  // y is unused
    std::vector<float> heights;
};
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape, MeshShape, HeightFieldShape>;

struct ColliderDesc {
    ColliderDesc() = default;
    ColliderDesc(Shape s, const Pose& p = {}) : shape(std::move(s)), pose(p) {}

    Shape shape;
    // Relative to the body's visible frame, or in the world for a collider without a body.
    Pose pose;
    bool trigger = false;
    bool enabled = true;
    // A collider on a body takes the body's layer unless it is a trigger.
    int layer = 0;
    MaterialId material;
    void* user = nullptr;
};

struct QueryHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    ColliderId collider;
    BodyId body;        // none for a collider without a body
    void* user = nullptr;  // the collider's
};

enum class ContactEventType : uint8_t { TriggerEnter, TriggerLeave, CollisionEnter, CollisionExit };

// One report. `a` has the lower collider id. For collisions, relativeVelocity
// is velocity(a's body) - velocity(b's body) as they were at the start of the
// step (before the solver turned them), and normal points from b towards a.
struct ContactEvent {
    ContactEventType type;
    ColliderId a, b;
    BodyId bodyA, bodyB;
    void* userA = nullptr;  // the colliders' user pointers, as they were when reported
    void* userB = nullptr;
    Vec3 relativeVelocity;
    Vec3 point;
    Vec3 normal;
};

class PhysicsWorld {
public:
    // Contacts sliding slower than this (m/s) use the static friction pair.
    static constexpr float kStickSpeed = 0.05f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void setGravity(Vec3 g);
    Vec3 gravity() const;

    // --- layers: bit b of row a says whether layer a meets layer b ---------------------------
    void setLayersCollide(int a, int b, bool collide);  // keeps the matrix symmetric
    bool layersCollide(int a, int b) const;
    uint32_t layerMask(int layer) const;  // the row

    // --- stepping ----------------------------------------------------------------------------
    void step(float dt);
    // Reports since the last clearEvents(), in the order they happened.
    std::span<const ContactEvent> events() const;
    void clearEvents();

    // --- bodies ------------------------------------------------------------------------------
    BodyId createBody(const BodyDesc& desc);
    // Also removes its colliders (leave/exit reports for their open pairs) and joints.
    void destroyBody(BodyId id);
    bool alive(BodyId id) const;
    void* user(BodyId id) const;
    // A dynamic body that was at rest long enough sleeps: it is not simulated, and it
    // slept through the whole last step (nothing of it moved). It wakes when something
    // touches it, when code sets its velocity, placement, mass, centre of mass or
    // settings, adds a force, a joint or a collider to it, or changes or removes
    // what it rests on, and with the rest of any group of bodies jointed to it.
    bool sleeping(BodyId id) const;

    Pose pose(BodyId id) const;
    // Teleports: no sweep, no push, no velocity change.
    void setPose(BodyId id, const Pose& pose);
    // A kinematic body moves to `pose` during the next step, pushing what it meets.
    void moveKinematic(BodyId id, const Pose& pose);

    Vec3 velocity(BodyId id) const;
    void setVelocity(BodyId id, Vec3 v);
    Vec3 angularVelocity(BodyId id) const;  // radians per second, world axes
    void setAngularVelocity(BodyId id, Vec3 w);
    // Velocity of a world point fixed to the body.
    Vec3 pointVelocity(BodyId id, Vec3 worldPoint) const;

    float mass(BodyId id) const;
    void setMass(BodyId id, float mass);
    float drag(BodyId id) const;
    void setDrag(BodyId id, float drag);
    float angularDrag(BodyId id) const;
    void setAngularDrag(BodyId id, float drag);
    float maxAngularVelocity(BodyId id) const;
    void setMaxAngularVelocity(BodyId id, float radiansPerSecond);
    bool gravityOn(BodyId id) const;
    void setGravityOn(BodyId id, bool on);
    bool kinematic(BodyId id) const;
    void setKinematic(BodyId id, bool on);
    uint8_t frozen(BodyId id) const;
    void setFrozen(BodyId id, uint8_t axes);
    int layer(BodyId id) const;
    void setLayer(BodyId id, int layer);

    // The centre of mass in the body's local axes. Until set, it is the
    // volume-weighted centre of the body's solid colliders (recomputed when they
    // change). Setting it never moves the visible object.
    Vec3 centerOfMass(BodyId id) const;
    void setCenterOfMass(BodyId id, Vec3 local);
    void resetCenterOfMass(BodyId id);
    Vec3 worldCenterOfMass(BodyId id) const;
    // Principal moments in the body's axes, from the solid colliders (uniform
    // density, about the automatic centre of mass; an explicit centre does not change it).
    Vec3 inertia(BodyId id) const;

    void addForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(BodyId id, Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    // --- colliders ---------------------------------------------------------------------------
    // On `body`, or standing alone in the world when body is none. Throws
    // std::invalid_argument for a shape that cannot be built (a mesh index out of
    // range, a height field without enough samples, a mesh or height field on a body).
    ColliderId createCollider(BodyId body, const ColliderDesc& desc);
    void destroyCollider(ColliderId id);
    bool alive(ColliderId id) const;
    void* user(ColliderId id) const;
    BodyId body(ColliderId id) const;
    bool enabled(ColliderId id) const;
    void setEnabled(ColliderId id, bool on);
    bool trigger(ColliderId id) const;
    void setTrigger(ColliderId id, bool on);
    void setShape(ColliderId id, const Shape& shape);
    // Relative to the body, or in the world for a collider without a body.
    void setColliderPose(ColliderId id, const Pose& pose);
    void setColliderLayer(ColliderId id, int layer);
    void setColliderMaterial(ColliderId id, MaterialId material);

    MaterialId createMaterial(const SurfaceMaterial& m);
    void setMaterial(MaterialId id, const SurfaceMaterial& m);
    SurfaceMaterial material(MaterialId id) const;
    // Colliders that used it fall back to the default material.
    void destroyMaterial(MaterialId id);

    // --- joints ------------------------------------------------------------------------------
    // Every joint holds `owner` to `connected`. `anchor` is in the owner's local
    // axes; the matching point on the connected body is taken from the two
    // bodies' poses when the joint is made. The two bodies no longer collide with
    // each other while it exists. A joint goes with either of its bodies; none is
    // made (an empty id) for a missing body or a body jointed to itself.
    //
    // The wheel joint: no relative movement, free rotation about `axis` (owner's axes) only.
    JointId createWheelJoint(BodyId owner, BodyId connected, Vec3 anchor = {}, Vec3 axis = Vec3::right());
    // The ball joint: the two anchor points stay together, every rotation about them is free.
    JointId createBallJoint(BodyId owner, BodyId connected, Vec3 anchor);
    // Removing a joint that is gone already does nothing.
    void destroyJoint(JointId id);
    bool alive(JointId id) const;
    // A wheel joint's new axis (in the owner's axes): the joint frame turns as
    // the two bodies are turned now; the anchor point on each body stays where it
    // was made. Cheap and allocation-free, fine to call every step. Other joints
    // have no axis: this leaves them alone, and jointAxis gives (0, 0, 0).
    void setJointAxis(JointId id, Vec3 axis);
    Vec3 jointAxis(JointId id) const;

    // --- queries -------------------------------------------------------------------------------
    // The closest hit along the ray within maxDistance (kUnlimited for no limit)
    // on a collider whose layer is in layerMask. A ray starting inside a
    // collider does not hit it. Boxes, spheres and capsules are met exactly,
    // whatever their size; meshes and height fields triangle by triangle.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, QueryHit* hit, uint32_t layerMask = kAllLayers,
                 bool hitTriggers = false) const;
    // The same for a sphere swept along the ray; distance is how far its centre
    // travelled, and point is where it touches the collider. A sphere that starts
    // touching or inside a box, sphere or capsule does not hit it.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit,
                    uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

    // How often the solver's memory came from the heap, in the whole process.
    // Its small blocks are kept for reuse (except in sanitizer builds, where
    // `pooled` is false), so steady steps add nothing here.
    struct HeapStats {
        uint64_t heapAllocations = 0;
        bool pooled = false;
    };
    static HeapStats backendHeapStats();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zav
