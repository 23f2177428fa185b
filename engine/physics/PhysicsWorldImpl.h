#pragma once
// The solver glue behind PhysicsWorld, shared by its parts and private to them:
//   PhysicsWorld.cpp      the world, layers and the step
//   PhysicsBodies.cpp     bodies, mass, centre of mass, forces
//   PhysicsColliders.cpp  colliders, shapes, triggers' own objects, materials
//   PhysicsJoints.cpp     joints between two bodies
//   PhysicsContacts.cpp   contact materials, trigger and collision reports
//   PhysicsQueries.cpp    ray and sphere casts, exact for the primitive shapes
// A new kind of joint is a JointRec kind with its solver constraint, made in
// PhysicsJoints.cpp. Wheels that ride on ray casts (a vehicle body on suspension
// rays rather than wheel bodies) belong in a file of their own beside these,
// stepped from preTick and casting through the queries' own code.
// Nothing outside engine/physics includes this file.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace zav {

// The engine's axes pass through unchanged: the solver's maths is component-wise.
inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline btTransform bt(const Pose& p) { return btTransform(bt(p.rotation), bt(p.position)); }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline Pose toPose(const btTransform& t) { return {toVec(t.getOrigin()), toQuat(t.getRotation())}; }
inline btTransform offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), bt(v)); }

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

inline constexpr float kMinMass = 1e-7f;
// A body moving slower than these for the solver's deactivation time (2 s) sleeps
// with the rest of its island: low enough that a coasting vehicle never does.
inline constexpr float kSleepSpeed = 0.02f;         // m/s
inline constexpr float kSleepAngularSpeed = 0.02f;  // rad/s
inline constexpr float kDefaultBoxMargin = 0.04f;

struct MaterialRec {
    uint32_t generation = 1;
    bool alive = true;
    SurfaceMaterial values;
};

struct ColliderRec {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool alive = false;
    int body = -1;  // owning body slot, -1 standing alone
    Shape shape;    // kept: mesh and height-field data are read in place by the solver
    Pose pose;
    bool trigger = false;
    bool enabled = true;
    int layer = 0;
    uint32_t material = 0;
    void* user = nullptr;

    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    Vec3 shapeOffset;  // where the solver shape's origin sits in the collider's frame
    // A collider standing alone, or a trigger (always its own object, following its body).
    std::unique_ptr<btRigidBody> object;
    bool inWorld = false;
    int childIndex = -1;  // in the body's compound, when solid and enabled

    bool solidOnBody() const { return body >= 0 && !trigger; }
};

struct BodyRec {
    uint32_t slot = 0;
    uint32_t generation = 0;
    bool alive = false;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    float mass = 1;
    float drag = 0;
    float angularDrag = 0;
    float maxAngularVelocity = kUnlimited;
    bool gravityOn = true;
    bool kinematic = false;
    uint8_t frozen = 0;
    int layer = 0;
    void* user = nullptr;
    Vec3 com;  // local centre of mass, the offset between the visible frame and the solver's
    bool comExplicit = false;
    Vec3 inertia{1, 1, 1};
    std::vector<uint32_t> colliders;  // slots, in creation order
    std::vector<uint32_t> joints;     // slots of the joints that hold it
    // Its contact manifolds as the last report found them; read only while none
    // has been let go since (PhysicsWorld::Impl::manifoldsStale).
    std::vector<btPersistentManifold*> manifolds;
    Vec3 stepStartVelocity;
    bool awakeThisStep = true;  // simulated in the last step (it may have fallen asleep at its end)
};

enum class JointKind : uint8_t {
    Wheel,  // btGeneric6DofSpring2Constraint: no relative movement, free about the frame's X
    Ball,   // btPoint2PointConstraint: the two anchor points held together, every rotation free
};

struct JointRec {
    uint32_t generation = 0;
    bool alive = false;
    JointKind kind = JointKind::Wheel;
    int owner = -1;
    int connected = -1;
    Vec3 anchor;
    Vec3 axis;
    Pose frameOwner;      // the joint frame in each body's visible frame (a ball joint uses the positions)
    Pose frameConnected;
    std::unique_ptr<btTypedConstraint> constraint;
};

// An open contact between two colliders; a < b by slot.
struct PairRec {
    uint64_t key;
    uint32_t a, b;
    uint32_t order;  // position of the manifold, to break ties deterministically
    bool trigger;
    Vec3 point, normal;
};

inline Vec3 shapeCenter(const Shape& s) {
    if (auto* b = std::get_if<BoxShape>(&s)) return b->center;
    if (auto* sp = std::get_if<SphereShape>(&s)) return sp->center;
    if (auto* c = std::get_if<CapsuleShape>(&s)) return c->center;
    return {};
}

inline float shapeVolume(const Shape& s) {
    if (auto* b = std::get_if<BoxShape>(&s)) return std::fabs(b->size.x * b->size.y * b->size.z);
    if (auto* sp = std::get_if<SphereShape>(&s)) return 4.0f / 3.0f * kPi * sp->radius * sp->radius * sp->radius;
    if (auto* c = std::get_if<CapsuleShape>(&s)) {
        float r = c->radius, cyl = std::max(0.0f, c->height - 2 * r);
        return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
    }
    return 0;
}

inline btVector3 velocityAt(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    return rb ? rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// A slot of a record table for a new record: a freed one first, else a new one at the end.
// `fresh` becomes the record, one generation past the slot's last, so stale ids stay stale.
template <class Rec>
Rec& claimSlot(std::vector<std::unique_ptr<Rec>>& table, std::vector<uint32_t>& freeSlots, Rec fresh, uint32_t& slot) {
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slot = uint32_t(table.size());
        table.push_back(std::make_unique<Rec>());
    }
    Rec& r = *table[slot];
    uint32_t generation = r.generation + 1;
    r = std::move(fresh);
    r.generation = generation;
    r.alive = true;
    return r;
}

// The contact callback that mixes the two surfaces' materials (one per process;
// it finds each world's tables through the objects' user pointers).
bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int);

// The dispatcher, which marks the bodies' manifold lists stale whenever it lets
// a manifold go (pairs ending in a step, objects leaving the world, a body's
// pairs cleaned after its shape changed).
struct ContactDispatcher : btCollisionDispatcher {
    bool& stale;
    ContactDispatcher(btCollisionConfiguration* c, bool& s) : btCollisionDispatcher(c), stale(s) {}
    void releaseManifold(btPersistentManifold* m) override {
        stale = true;
        btCollisionDispatcher::releaseManifold(m);
    }
};

// The broadphase's test for a new pair: the layers' groups and masks, as the solver's own
// test, and never two colliders standing alone. Those never move on their own and sleep for
// good, so the solver would only drop their pair again, every step: the city's static
// colliders resting on the ground slab would cost a pair each, every step.
struct OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !(oa && ob && oa->isStaticObject() && ob->isStaticObject());
    }
};

struct PhysicsWorld::Impl {
    bool manifoldsStale = true;  // before the dispatcher, which refers to it
    OverlapFilter overlapFilter;  // before the broadphase, which refers to it
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<ContactDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<uint32_t> freeBodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<uint32_t> freeColliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<uint32_t> freeJoints;
    std::vector<MaterialRec> materials{MaterialRec{}};

    uint32_t matrix[kLayerCount];
    Vec3 gravity{0, -9.81f, 0};

    std::vector<ContactEvent> events;
    std::vector<PairRec> pairs;    // open after the last step, sorted by key
    std::vector<PairRec> current;  // scratch for the step being reported

    Impl();
    ~Impl();

    // --- lookup -------------------------------------------------------------------------------
    BodyRec* body(BodyId id) const {
        if (id.index >= bodies.size()) return nullptr;
        BodyRec* r = bodies[id.index].get();
        return r->alive && r->generation == id.generation ? r : nullptr;
    }
    ColliderRec* collider(ColliderId id) const {
        if (id.index >= colliders.size()) return nullptr;
        ColliderRec* r = colliders[id.index].get();
        return r->alive && r->generation == id.generation ? r : nullptr;
    }
    JointRec* joint(JointId id) const {
        if (id.index >= joints.size()) return nullptr;
        JointRec* r = joints[id.index].get();
        return r->alive && r->generation == id.generation ? r : nullptr;
    }
    BodyId bodyId(int slot) const {
        return slot < 0 ? BodyId{} : BodyId{uint32_t(slot), bodies[slot]->generation};
    }
    ColliderId colliderId(uint32_t slot) const { return {slot, colliders[slot]->generation}; }
    const SurfaceMaterial& materialOf(uint32_t slot) const {
        const ColliderRec& c = *colliders[slot];
        return materials[c.material < materials.size() ? c.material : 0].values;
    }

    uint32_t groupOf(int layer) const { return 1u << (layer & 31); }
    uint32_t maskOf(int layer) const { return matrix[layer & 31]; }

    // --- poses --------------------------------------------------------------------------------
    // The solver's body frame sits at the centre of mass: solver = visible * T(com).
    Pose visiblePose(const BodyRec& b) const {
        btTransform t = b.rb->getWorldTransform() * offset(-b.com);
        return toPose(t);
    }
    btTransform solverTransform(const BodyRec& b, const Pose& visible) const { return bt(visible) * offset(b.com); }
    // A collider's solver transform: in its body's solver frame for compound children,
    // in the world otherwise.
    btTransform colliderLocal(const ColliderRec& c) const { return bt(c.pose) * offset(c.shapeOffset); }

    void placeTrigger(ColliderRec& c, const btTransform& bodyVisible) {
        btTransform t = bodyVisible * colliderLocal(c);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        if (c.inWorld) world->updateSingleAabb(c.object.get());
    }
    void placeTriggers(BodyRec& b) {
        btTransform visible = b.rb->getWorldTransform() * offset(-b.com);
        for (uint32_t s : b.colliders) {
            ColliderRec& c = *colliders[s];
            if (c.trigger) placeTrigger(c, visible);
        }
    }

    // --- bodies -------------------------------------------------------------------------------
    void addBodyToWorld(BodyRec& b) { world->addRigidBody(b.rb.get(), int(groupOf(b.layer)), int(maskOf(b.layer))); }
    void readdBody(BodyRec& b) {
        wakeTouching(b.rb.get());
        world->removeRigidBody(b.rb.get());
        addBodyToWorld(b);
        wake(b);
    }
    void applyFactors(BodyRec& b) {
        btVector3 lin(b.frozen & freeze::PositionX ? 0 : 1, b.frozen & freeze::PositionY ? 0 : 1,
                      b.frozen & freeze::PositionZ ? 0 : 1);
        btVector3 ang(b.frozen & freeze::RotationX ? 0 : 1, b.frozen & freeze::RotationY ? 0 : 1,
                      b.frozen & freeze::RotationZ ? 0 : 1);
        b.rb->setLinearFactor(lin);
        b.rb->setAngularFactor(ang);
        b.rb->setLinearVelocity(b.rb->getLinearVelocity() * lin);
        b.rb->setAngularVelocity(b.rb->getAngularVelocity() * ang);
    }
    void applyGravity(BodyRec& b) { b.rb->setGravity(b.gravityOn ? bt(gravity) : btVector3(0, 0, 0)); }
    void applyMass(BodyRec& b) {
        if (b.kinematic) {
            b.rb->setMassProps(0, btVector3(0, 0, 0));
            // setMassProps(0) marks the object static; a kinematic body is not.
            b.rb->setCollisionFlags((b.rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                    btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            b.rb->setMassProps(b.mass, bt(b.inertia));
        }
        b.rb->updateInertiaTensor();
    }

    void rebuildCompound(BodyRec& b);
    void updateMassProperties(BodyRec& b);
    void moveCenterOfMass(BodyRec& b, Vec3 com);
    void shiftContacts(BodyRec& b, const btVector3& shift);  // by `shift` in the body's axes

    // --- sleeping -----------------------------------------------------------------------------
    // Wakes a body (and so its island); kinematic bodies never sleep.
    void wake(BodyRec& b) {
        if (!b.kinematic) b.rb->activate();
    }
    // Wakes every body touching `o` (before it moves away or leaves), or whose bounds
    // overlap it (after it came), so that nothing sleeps on what changed under it.
    void wakeTouching(const btCollisionObject* o);
    void wakeOverlapping(const btCollisionObject* o);

    // --- joints -------------------------------------------------------------------------------
    // Each kind of joint keeps its frames (or pivots) in the bodies' visible
    // frames; these hand them to the solver, which works at the centres of mass.
    void refreshJointFrames(int bodySlot);
    void applyJointFrames(JointRec& j);
    // A record for a new joint between two live bodies, its connected anchor taken from how they stand.
    JointRec& newJoint(JointKind kind, BodyRec& owner, BodyRec& connected, Vec3 anchor, uint32_t& slot);

    // --- colliders ----------------------------------------------------------------------------
    void buildShape(ColliderRec& c, const Shape& shape);
    // The collider's own solver object, for a collider standing alone or a trigger
    // (a trigger on a body follows the body and is not touched by it nor by its
    // other own-object colliders). dropTriggerObject undoes it.
    void makeTriggerObject(ColliderRec& c);
    void dropTriggerObject(ColliderRec& c);
    void attach(ColliderRec& c);  // puts an enabled collider into the world
    void detach(ColliderRec& c);  // takes it out, ending its open pairs

    // --- queries ------------------------------------------------------------------------------
    // A sphere of `radius` (0: a ray) swept from `origin` along the unit `direction`.
    struct Probe {
        btVector3 origin, direction;
        float length = 0;
        float radius = 0;
        uint32_t mask = kAllLayers;
        bool triggers = false;
    };
    struct CastHit {
        float distance = std::numeric_limits<float>::infinity();
        btVector3 point, normal;  // on the collider's surface, in the world
        int slot = -1;            // the collider's
    };
    // The nearest hit of the probe on any collider it may meet, exact for boxes,
    // spheres and capsules. Allocation-free; fine to call many times a step.
    bool cast(const Probe& probe, CastHit& best) const;
    // Against one primitive collider whose solver shape stands at `at`; keeps the nearer hit.
    bool castAgainst(const Probe& probe, const ColliderRec& c, const btTransform& at, CastHit& best) const;
    // Against a mesh or height field, along the solver's own path.
    bool castAgainstSolid(const Probe& probe, const ColliderRec& c, CastHit& best) const;
    bool query(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit, uint32_t layerMask,
               bool hitTriggers) const;

    // --- stepping, contacts and reports -------------------------------------------------------
    void preTick(float dt);
    void postTick();
    void report();
    void endPairs(uint32_t slot);
    int colliderAt(const btCollisionObject* o, int childIndex) const;
    bool isDynamicBody(int bodySlot) const { return bodySlot >= 0 && !bodies[bodySlot]->kinematic; }

    void emit(ContactEventType type, const PairRec& p, Vec3 relativeVelocity) {
        ContactEvent e;
        e.type = type;
        e.a = colliderId(p.a);
        e.b = colliderId(p.b);
        e.bodyA = bodyId(colliders[p.a]->body);
        e.bodyB = bodyId(colliders[p.b]->body);
        e.userA = colliders[p.a]->user;
        e.userB = colliders[p.b]->user;
        e.relativeVelocity = relativeVelocity;
        e.point = p.point;
        e.normal = p.normal;
        events.push_back(e);
    }
};

}  // namespace zav
