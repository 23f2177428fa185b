#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

namespace zav {

namespace {

// The engine's axes pass through unchanged: the solver's maths is component-wise.
btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform bt(const Pose& p) { return btTransform(bt(p.rotation), bt(p.position)); }
Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat toQuat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Pose toPose(const btTransform& t) { return {toVec(t.getOrigin()), toQuat(t.getRotation())}; }
btTransform offset(Vec3 v) { return btTransform(btQuaternion::getIdentity(), bt(v)); }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr float kMinMass = 1e-7f;
constexpr float kDefaultBoxMargin = 0.04f;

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
    Vec3 stepStartVelocity;
};

struct JointRec {
    uint32_t generation = 0;
    bool alive = false;
    int owner = -1;
    int connected = -1;
    Vec3 anchor;
    Vec3 axis;
    bool anchored = false;  // frameConnected.position is set (once, when the joint is made)
    Pose frameOwner;      // the joint frame in each body's visible frame
    Pose frameConnected;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
};

// An open contact between two colliders; a < b by slot.
struct PairRec {
    uint64_t key;
    uint32_t a, b;
    uint32_t order;  // position of the manifold, to break ties deterministically
    bool trigger;
    Vec3 point, normal;
};

Vec3 shapeCenter(const Shape& s) {
    if (auto* b = std::get_if<BoxShape>(&s)) return b->center;
    if (auto* sp = std::get_if<SphereShape>(&s)) return sp->center;
    if (auto* c = std::get_if<CapsuleShape>(&s)) return c->center;
    return {};
}

float shapeVolume(const Shape& s) {
    if (auto* b = std::get_if<BoxShape>(&s)) return std::fabs(b->size.x * b->size.y * b->size.z);
    if (auto* sp = std::get_if<SphereShape>(&s)) return 4.0f / 3.0f * kPi * sp->radius * sp->radius * sp->radius;
    if (auto* c = std::get_if<CapsuleShape>(&s)) {
        float r = c->radius, cyl = std::max(0.0f, c->height - 2 * r);
        return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
    }
    return 0;
}

}  // namespace

struct PhysicsWorld::Impl {
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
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
        world->removeRigidBody(b.rb.get());
        addBodyToWorld(b);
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
    void refreshJointFrames(int bodySlot);
    void applyJointFrames(JointRec& j);

    // --- colliders ----------------------------------------------------------------------------
    void buildShape(ColliderRec& c, const Shape& shape);
    void attach(ColliderRec& c);  // puts an enabled collider into the world
    void detach(ColliderRec& c);  // takes it out, ending its open pairs
    void endPairs(uint32_t slot);

    // --- stepping -----------------------------------------------------------------------------
    void preTick(float dt);
    void postTick();
    void report();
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

// --- materials: one process-wide contact callback, reading each world's own tables --------------

namespace {

int colliderSlotOf(const btCollisionObjectWrapper* w) {
    // The innermost shape with an index is the collider's (a compound child, or a
    // mesh whose triangle is the leaf).
    for (; w; w = w->m_parent)
        if (w->getCollisionShape()->getUserIndex() >= 0) return w->getCollisionShape()->getUserIndex();
    return -1;
}

btVector3 velocityAt(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    return rb ? rb->getVelocityInLocalPoint(p - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

bool onContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
    auto* impl = static_cast<const PhysicsWorld::Impl*>(w0->getCollisionObject()->getUserPointer());
    if (!impl) return false;
    int s0 = colliderSlotOf(w0), s1 = colliderSlotOf(w1);
    static const SurfaceMaterial kDefault;
    const SurfaceMaterial& m0 = s0 >= 0 ? impl->materialOf(uint32_t(s0)) : kDefault;
    const SurfaceMaterial& m1 = s1 >= 0 ? impl->materialOf(uint32_t(s1)) : kDefault;

    btVector3 slip = velocityAt(w0->getCollisionObject(), cp.getPositionWorldOnA()) -
                     velocityAt(w1->getCollisionObject(), cp.getPositionWorldOnB());
    slip -= cp.m_normalWorldOnB * slip.dot(cp.m_normalWorldOnB);
    bool sticking = slip.length2() < PhysicsWorld::kStickSpeed * PhysicsWorld::kStickSpeed;
    cp.m_combinedFriction = sticking ? 0.5f * (m0.staticFriction + m1.staticFriction)
                                     : 0.5f * (m0.dynamicFriction + m1.dynamicFriction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

void preTickCallback(btDynamicsWorld* w, btScalar dt) {
    static_cast<PhysicsWorld::Impl*>(w->getWorldUserInfo())->preTick(dt);
}
void postTickCallback(btDynamicsWorld* w, btScalar) {
    static_cast<PhysicsWorld::Impl*>(w->getWorldUserInfo())->postTick();
}

}  // namespace

void installSolverMemory();  // SolverMemory.cpp

PhysicsWorld::Impl::Impl() {
    installSolverMemory();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(bt(gravity));
    // Static colliders keep their boxes; the ones moved by code are refreshed when moved.
    world->setForceUpdateAllAabbs(false);
    // Resolve every penetration by split impulse: with the default threshold a
    // resting box drifts and its contact flickers.
    world->getSolverInfo().m_splitImpulse = 1;
    world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    world->setInternalTickCallback(preTickCallback, this, true);
    world->setInternalTickCallback(postTickCallback, this, false);
    gContactAddedCallback = onContactAdded;
    std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
    events.reserve(256);
    pairs.reserve(256);
    current.reserve(256);
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j->constraint) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c->object && c->inWorld) world->removeRigidBody(c->object.get());
    for (auto& b : bodies)
        if (b->alive) world->removeRigidBody(b->rb.get());
    joints.clear();
    colliders.clear();
    bodies.clear();
    world.reset();
}

// --- bodies --------------------------------------------------------------------------------------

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


void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (uint32_t s : b.colliders) {
        ColliderRec& c = *colliders[s];
        c.childIndex = -1;
        if (c.trigger || !c.enabled || !c.btShape) continue;
        c.childIndex = compound.getNumChildShapes();
        compound.addChildShape(offset(-b.com) * colliderLocal(c), c.btShape.get());
    }
    if (b.rb->getBroadphaseHandle()) {
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), dispatcher.get());
        world->updateSingleAabb(b.rb.get());
    }
}

void PhysicsWorld::Impl::updateMassProperties(BodyRec& b) {
    // Uniform density over the solid colliders: mass shares by volume.
    float total = 0;
    for (uint32_t s : b.colliders) {
        const ColliderRec& c = *colliders[s];
        if (c.childIndex >= 0) total += shapeVolume(c.shape);
    }
    Vec3 autoCom;
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (total > 0) {
        for (uint32_t s : b.colliders) {
            const ColliderRec& c = *colliders[s];
            if (c.childIndex >= 0) autoCom += (c.pose.rotation * c.shapeOffset + c.pose.position) * (shapeVolume(c.shape) / total);
        }
        for (uint32_t s : b.colliders) {
            const ColliderRec& c = *colliders[s];
            if (c.childIndex < 0) continue;
            float m = b.mass * shapeVolume(c.shape) / total;
            btVector3 local;
            c.btShape->calculateLocalInertia(m, local);
            btMatrix3x3 r(bt(c.pose.rotation));
            btMatrix3x3 own = r.scaled(local) * r.transpose();
            btVector3 d = bt(c.pose.rotation * c.shapeOffset + c.pose.position - autoCom);
            // Parallel axes: m (|d|^2 E - d d^T).
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                              -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                              -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
            for (int i = 0; i < 3; ++i) tensor[i] += own[i] + shift[i] * m;
        }
        b.inertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
    } else {
        b.inertia = Vec3::one() * (b.mass / 6.0f);  // a unit cube's
    }
    // Keep every principal moment positive so the solver never divides by zero.
    for (int i = 0; i < 3; ++i) b.inertia[i] = std::max(b.inertia[i], b.mass * 1e-6f);
    if (!b.comExplicit) moveCenterOfMass(b, autoCom);
    applyMass(b);
}

void PhysicsWorld::Impl::shiftContacts(BodyRec& b, const btVector3& shift) {
    const btCollisionObject* o = b.rb.get();
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        bool first = m->getBody0() == o, second = m->getBody1() == o;
        if (!first && !second) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            btManifoldPoint& p = m->getContactPoint(k);
            if (first) p.m_localPointA -= shift;
            if (second) p.m_localPointB -= shift;
        }
    }
}

void PhysicsWorld::Impl::moveCenterOfMass(BodyRec& b, Vec3 com) {
    if (com == b.com) return;
    btTransform visible = b.rb->getWorldTransform() * offset(-b.com);
    // The material keeps moving as before: the new centre's velocity differs by w x R(c_new - c_old).
    if (!b.kinematic) {
        btVector3 shift = visible.getBasis() * bt(com - b.com);
        b.rb->setLinearVelocity(b.rb->getLinearVelocity() + b.rb->getAngularVelocity().cross(shift));
    }
    Vec3 old = b.com;
    b.com = com;
    btCompoundShape& compound = *b.compound;
    for (uint32_t s : b.colliders) {
        const ColliderRec& c = *colliders[s];
        if (c.childIndex >= 0) compound.updateChildTransform(c.childIndex, offset(-com) * colliderLocal(c), false);
    }
    compound.recalculateLocalAabb();
    btTransform from = b.rb->getInterpolationWorldTransform() * offset(-old);
    b.rb->setCenterOfMassTransform(visible * offset(com));
    // A kinematic body derives its velocity from where it was: shift that too.
    if (b.kinematic) b.rb->setInterpolationWorldTransform(from * offset(com));
    // The body's cached contact points are kept in its solver frame, which has
    // just moved by (com - old) while the visible shape stayed: carry them
    // over. Left as they were, every contact would read as a fresh penetration
    // (or gap) as large as the shift, and the solver answers that with a kick.
    // Carrying them (rather than dropping the pairs) keeps the contacts and
    // allocates nothing, which matters when this runs every step.
    shiftContacts(b, bt(com - old));
    if (b.rb->getBroadphaseHandle()) world->updateSingleAabb(b.rb.get());
    refreshJointFrames(int(b.slot));
}

// --- joints --------------------------------------------------------------------------------------

void PhysicsWorld::Impl::applyJointFrames(JointRec& j) {
    const BodyRec& a = *bodies[j.owner];
    const BodyRec& b = *bodies[j.connected];
    btTransform inA = offset(-a.com) * bt(j.frameOwner);
    btTransform inB = offset(-b.com) * bt(j.frameConnected);
    j.constraint->setFrames(inA, inB);
}

void PhysicsWorld::Impl::refreshJointFrames(int bodySlot) {
    for (auto& j : joints)
        if (j->alive && (j->owner == bodySlot || j->connected == bodySlot)) applyJointFrames(*j);
}

// --- colliders -----------------------------------------------------------------------------------

void PhysicsWorld::Impl::buildShape(ColliderRec& c, const Shape& shape) {
    c.shape = shape;
    c.meshData.reset();
    c.shapeOffset = shapeCenter(shape);
    if (auto* box = std::get_if<BoxShape>(&c.shape)) {
        btVector3 half = bt(Vec3{std::fabs(box->size.x), std::fabs(box->size.y), std::fabs(box->size.z)} * 0.5f);
        half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
        auto s = std::make_unique<btBoxShape>(half);
        // The margin lies inside the box; small boxes need a smaller one.
        s->setMargin(std::min(kDefaultBoxMargin, 0.2f * half[half.minAxis()]));
        c.btShape = std::move(s);
    } else if (auto* sphere = std::get_if<SphereShape>(&c.shape)) {
        c.btShape = std::make_unique<btSphereShape>(std::max(1e-4f, std::fabs(sphere->radius)));
    } else if (auto* cap = std::get_if<CapsuleShape>(&c.shape)) {
        float r = std::max(1e-4f, std::fabs(cap->radius));
        float cyl = std::max(0.0f, std::fabs(cap->height) - 2 * r);
        if (cap->axis == 0)
            c.btShape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (cap->axis == 2)
            c.btShape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
            c.btShape = std::make_unique<btCapsuleShape>(r, cyl);
    } else if (auto* mesh = std::get_if<MeshShape>(&c.shape)) {
        if (c.body >= 0) throw std::invalid_argument("a mesh collider cannot be on a rigid body");
        if (mesh->indices.size() < 3 || mesh->indices.size() % 3 != 0)
            throw std::invalid_argument("a mesh collider needs whole triangles");
        for (uint32_t i : mesh->indices)
            if (i >= mesh->vertices.size())
                throw std::invalid_argument("mesh index " + std::to_string(i) + " is out of range (" +
                                            std::to_string(mesh->vertices.size()) + " vertices)");
        for (Vec3 v : mesh->vertices)
            if (!finite(v)) throw std::invalid_argument("a mesh vertex is not a finite number");
        btIndexedMesh part;
        part.m_numTriangles = int(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = int(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        c.meshData = std::make_unique<btTriangleIndexVertexArray>();
        c.meshData->addIndexedMesh(part, PHY_INTEGER);
        c.btShape = std::make_unique<btBvhTriangleMeshShape>(c.meshData.get(), true);
    } else if (auto* hf = std::get_if<HeightFieldShape>(&c.shape)) {
        if (c.body >= 0) throw std::invalid_argument("a height field cannot be on a rigid body");
        if (hf->samplesX < 2 || hf->samplesZ < 2)
            throw std::invalid_argument("a height field needs at least 2 x 2 samples");
        if (hf->heights.size() != size_t(hf->samplesX) * size_t(hf->samplesZ))
            throw std::invalid_argument("a height field of " + std::to_string(hf->samplesX) + " x " +
                                        std::to_string(hf->samplesZ) + " samples has " +
                                        std::to_string(hf->heights.size()) + " heights");
        float lo = hf->heights[0], hi = hf->heights[0];
        for (float h : hf->heights) {
            if (!std::isfinite(h)) throw std::invalid_argument("a height is not a finite number");
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        auto s = std::make_unique<btHeightfieldTerrainShape>(hf->samplesX, hf->samplesZ, hf->heights.data(), lo, hi, 1,
                                                             false);
        s->setLocalScaling(btVector3(hf->spacing.x, 1, hf->spacing.z));
        // The solver centres the grid on its bounds; our origin is sample (0, 0) at height 0.
        c.shapeOffset = {0.5f * float(hf->samplesX - 1) * hf->spacing.x, 0.5f * (lo + hi),
                         0.5f * float(hf->samplesZ - 1) * hf->spacing.z};
        c.btShape = std::move(s);
    }
}

void PhysicsWorld::Impl::attach(ColliderRec& c) {
    if (c.inWorld || !c.enabled) return;
    if (c.solidOnBody()) {
        BodyRec& b = *bodies[c.body];
        rebuildCompound(b);
        updateMassProperties(b);
        c.inWorld = true;
        return;
    }
    btRigidBody& o = *c.object;
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c.body >= 0) {
        // A trigger on a body is its own object that follows the body.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.forceActivationState(DISABLE_DEACTIVATION);
        placeTrigger(c, bodies[c.body]->rb->getWorldTransform() * offset(-bodies[c.body]->com));
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.setCollisionFlags(flags);
        btTransform t = colliderLocal(c);
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
    }
    world->addRigidBody(&o, int(groupOf(c.layer)), int(maskOf(c.layer)));
    c.inWorld = true;
}

void PhysicsWorld::Impl::detach(ColliderRec& c) {
    if (!c.inWorld) return;
    c.inWorld = false;
    endPairs(c.slot);
    if (c.solidOnBody()) {
        BodyRec& b = *bodies[c.body];
        c.childIndex = -1;
        bool wasEnabled = c.enabled;
        c.enabled = false;  // left out of the rebuild
        rebuildCompound(b);
        c.enabled = wasEnabled;
        updateMassProperties(b);
    } else {
        world->removeRigidBody(c.object.get());
    }
}

void PhysicsWorld::Impl::endPairs(uint32_t slot) {
    auto out = pairs.begin();
    for (auto& p : pairs) {
        if (p.a == slot || p.b == slot)
            emit(p.trigger ? ContactEventType::TriggerLeave : ContactEventType::CollisionExit, p, {});
        else
            *out++ = p;
    }
    pairs.erase(out, pairs.end());
}

// --- stepping ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::preTick(float dt) {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.alive) continue;
        btRigidBody& rb = *b.rb;
        if (b.kinematic) {
            b.stepStartVelocity = toVec(rb.getLinearVelocity());
            continue;
        }
        btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
        // Drag as a rate per second: v *= 1 / (1 + drag dt), stable for any drag.
        if (b.drag > 0) v *= 1.0f / (1.0f + b.drag * dt);
        if (b.angularDrag > 0) w *= 1.0f / (1.0f + b.angularDrag * dt);
        float w2 = w.length2();
        if (w2 > b.maxAngularVelocity * b.maxAngularVelocity) w *= b.maxAngularVelocity / std::sqrt(w2);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        b.stepStartVelocity = toVec(v);
    }
}

void PhysicsWorld::Impl::postTick() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.alive || b.kinematic || std::isinf(b.maxAngularVelocity)) continue;
        btVector3 w = b.rb->getAngularVelocity();
        float w2 = w.length2();
        if (w2 > b.maxAngularVelocity * b.maxAngularVelocity)
            b.rb->setAngularVelocity(w * (b.maxAngularVelocity / std::sqrt(w2)));
    }
}

int PhysicsWorld::Impl::colliderAt(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex2() < 0) return o->getUserIndex();  // a collider's own object
    const btCompoundShape& compound = *bodies[o->getUserIndex2()]->compound;
    if (childIndex < 0 || childIndex >= compound.getNumChildShapes()) return -1;
    return compound.getChildShape(childIndex)->getUserIndex();
}

void PhysicsWorld::Impl::report() {
    current.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        const btManifoldPoint* pick = nullptr;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            // A volume is entered on true overlap; solid contacts count within the contact band.
            if (trigger && p.getDistance() >= 0) continue;
            if (!pick || p.getDistance() < pick->getDistance()) pick = &p;
        }
        if (pick) {
            int a = colliderAt(o0, pick->m_index0), b = colliderAt(o1, pick->m_index1);
            if (a >= 0 && b >= 0 && a != b &&
                (trigger || isDynamicBody(colliders[a]->body) || isDynamicBody(colliders[b]->body))) {
                PairRec p;
                p.trigger = trigger;
                p.order = uint32_t(i);
                p.point = toVec(pick->getPositionWorldOnB());
                p.normal = toVec(pick->m_normalWorldOnB);  // from body1 towards body0
                if (a < b) {
                    p.a = uint32_t(a);
                    p.b = uint32_t(b);
                } else {
                    p.a = uint32_t(b);
                    p.b = uint32_t(a);
                    p.point = toVec(pick->getPositionWorldOnA());
                    p.normal = -p.normal;
                }
                p.key = (uint64_t(p.a) << 32) | p.b;
                current.push_back(p);
            }
        }
        // Trigger contacts are kept for one step only, so that a leave shows at once.
        if (trigger) m->clearManifold();
    }
    std::sort(current.begin(), current.end(),
              [](const PairRec& x, const PairRec& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });
    current.erase(std::unique(current.begin(), current.end(), [](const PairRec& x, const PairRec& y) { return x.key == y.key; }),
                  current.end());

    auto velocityOf = [&](uint32_t slot) {
        int b = colliders[slot]->body;
        return b >= 0 ? bodies[b]->stepStartVelocity : Vec3{};
    };
    size_t i = 0, j = 0;
    while (i < current.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < current.size() && current[i].key < pairs[j].key)) {
            const PairRec& p = current[i++];
            emit(p.trigger ? ContactEventType::TriggerEnter : ContactEventType::CollisionEnter, p,
                 p.trigger ? Vec3{} : velocityOf(p.a) - velocityOf(p.b));
        } else if (i == current.size() || pairs[j].key < current[i].key) {
            const PairRec& p = pairs[j++];
            emit(p.trigger ? ContactEventType::TriggerLeave : ContactEventType::CollisionExit, p, {});
        } else {
            ++i;
            ++j;
        }
    }
    pairs.swap(current);
}

// --- the public face -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world->setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->alive) impl_->applyGravity(*b);
}
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    Impl& m = *impl_;
    uint32_t before[kLayerCount];
    std::copy(std::begin(m.matrix), std::end(m.matrix), before);
    if (collide) {
        m.matrix[a] |= 1u << b;
        m.matrix[b] |= 1u << a;
    } else {
        m.matrix[a] &= ~(1u << b);
        m.matrix[b] &= ~(1u << a);
    }
    // Objects on a changed row take their new mask.
    for (auto& bp : m.bodies)
        if (bp->alive && before[bp->layer] != m.matrix[bp->layer]) m.readdBody(*bp);
    for (auto& cp : m.colliders) {
        ColliderRec& c = *cp;
        if (c.alive && c.inWorld && c.object && before[c.layer] != m.matrix[c.layer]) {
            m.world->removeRigidBody(c.object.get());
            m.world->addRigidBody(c.object.get(), int(m.groupOf(c.layer)), int(m.maskOf(c.layer)));
        }
    }
}
bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->matrix[a] >> b) & 1u;
}
uint32_t PhysicsWorld::layerMask(int layer) const {
    return layer >= 0 && layer < kLayerCount ? impl_->matrix[layer] : 0;
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0)) return;
    impl_->world->stepSimulation(dt, 0, dt);
    impl_->report();
    // Queries between steps see where things are now.
    for (auto& b : impl_->bodies)
        if (b->alive) {
            impl_->world->updateSingleAabb(b->rb.get());
            impl_->placeTriggers(*b);
        }
}

std::span<const ContactEvent> PhysicsWorld::events() const { return impl_->events; }
void PhysicsWorld::clearEvents() { impl_->events.clear(); }

// --- bodies --------------------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDesc& d) {
    Impl& m = *impl_;
    uint32_t slot;
    BodyRec& b = claimSlot(m.bodies, m.freeBodies, BodyRec{}, slot);
    b.slot = slot;
    b.mass = std::max(kMinMass, std::isfinite(d.mass) ? d.mass : 1.0f);
    b.drag = std::max(0.0f, d.drag);
    b.angularDrag = std::max(0.0f, d.angularDrag);
    b.maxAngularVelocity = std::max(0.0f, d.maxAngularVelocity);
    b.gravityOn = d.gravityOn;
    b.kinematic = d.kinematic;
    b.frozen = d.frozen;
    b.layer = d.layer & 31;
    b.user = d.user;
    b.inertia = Vec3::one() * (b.mass / 6.0f);

    b.compound = std::make_unique<btCompoundShape>(false, 0);  // few children: no tree
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), bt(b.inertia));
    info.m_startWorldTransform = bt(d.pose);
    info.m_linearDamping = 0;  // drag is ours, applied in preTick
    info.m_angularDamping = 0;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&m);
    b.rb->setUserIndex(-1);
    b.rb->setUserIndex2(int(slot));
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bodies never sleep: a coasting vehicle stays awake and nothing needs waking up.
    b.rb->forceActivationState(DISABLE_DEACTIVATION);
    m.applyMass(b);
    m.applyGravity(b);
    m.applyFactors(b);
    m.addBodyToWorld(b);
    return {slot, b.generation};
}

void PhysicsWorld::destroyBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b) return;
    for (uint32_t j = 0; j < m.joints.size(); ++j) {
        JointRec& joint = *m.joints[j];
        if (joint.alive && (joint.owner == int(id.index) || joint.connected == int(id.index)))
            destroyJoint({j, joint.generation});
    }
    while (!b->colliders.empty()) destroyCollider(m.colliderId(b->colliders.back()));
    m.world->removeRigidBody(b->rb.get());
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    m.freeBodies.push_back(id.index);
}

bool PhysicsWorld::alive(BodyId id) const { return impl_->body(id) != nullptr; }
void* PhysicsWorld::user(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->user : nullptr;
}

Pose PhysicsWorld::pose(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? impl_->visiblePose(*b) : Pose{};
}

void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    b->rb->setCenterOfMassTransform(impl_->solverTransform(*b, pose));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());  // a kinematic body too: no push
    impl_->world->updateSingleAabb(b->rb.get());
    impl_->placeTriggers(*b);
}

void PhysicsWorld::moveKinematic(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    if (!b->kinematic) return setPose(id, pose);
    // The step derives the body's velocity from where it was to here.
    b->rb->setWorldTransform(impl_->solverTransform(*b, pose));
    impl_->world->updateSingleAabb(b->rb.get());
    impl_->placeTriggers(*b);
}

Vec3 PhysicsWorld::velocity(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? toVec(b->rb->getLinearVelocity()) : Vec3{};
}
void PhysicsWorld::setVelocity(BodyId id, Vec3 v) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic) return;
    b->rb->setLinearVelocity(bt(v) * b->rb->getLinearFactor());
    b->rb->activate();
}
Vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? toVec(b->rb->getAngularVelocity()) : Vec3{};
}
void PhysicsWorld::setAngularVelocity(BodyId id, Vec3 w) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic) return;
    btVector3 v = bt(w) * b->rb->getAngularFactor();
    if (v.length2() > b->maxAngularVelocity * b->maxAngularVelocity) v *= b->maxAngularVelocity / v.length();
    b->rb->setAngularVelocity(v);
    b->rb->activate();
}
Vec3 PhysicsWorld::pointVelocity(BodyId id, Vec3 p) const {
    BodyRec* b = impl_->body(id);
    return b ? toVec(velocityAt(b->rb.get(), bt(p))) : Vec3{};
}

float PhysicsWorld::mass(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->mass : 0;
}
void PhysicsWorld::setMass(BodyId id, float mass) {
    BodyRec* b = impl_->body(id);
    if (!b || !std::isfinite(mass)) return;
    b->mass = std::max(kMinMass, mass);
    impl_->updateMassProperties(*b);
}
float PhysicsWorld::drag(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->drag : 0;
}
void PhysicsWorld::setDrag(BodyId id, float drag) {
    if (BodyRec* b = impl_->body(id)) b->drag = std::max(0.0f, drag);
}
float PhysicsWorld::angularDrag(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->angularDrag : 0;
}
void PhysicsWorld::setAngularDrag(BodyId id, float drag) {
    if (BodyRec* b = impl_->body(id)) b->angularDrag = std::max(0.0f, drag);
}
float PhysicsWorld::maxAngularVelocity(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->maxAngularVelocity : 0;
}
void PhysicsWorld::setMaxAngularVelocity(BodyId id, float w) {
    if (BodyRec* b = impl_->body(id)) b->maxAngularVelocity = std::max(0.0f, w);
}
bool PhysicsWorld::gravityOn(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b && b->gravityOn;
}
void PhysicsWorld::setGravityOn(BodyId id, bool on) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    b->gravityOn = on;
    impl_->applyGravity(*b);
    b->rb->activate();
}
bool PhysicsWorld::kinematic(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b && b->kinematic;
}

void PhysicsWorld::setKinematic(BodyId id, bool on) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b || b->kinematic == on) return;
    btRigidBody& rb = *b->rb;
    m.world->removeRigidBody(&rb);
    b->kinematic = on;
    if (!on) rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m.applyMass(*b);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // Where it stands now is where the step starts from: no jump, no derived velocity.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(DISABLE_DEACTIVATION);
    m.applyGravity(*b);
    m.addBodyToWorld(*b);
}

uint8_t PhysicsWorld::frozen(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->frozen : 0;
}
void PhysicsWorld::setFrozen(BodyId id, uint8_t axes) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    b->frozen = axes & freeze::All;
    impl_->applyFactors(*b);
    b->rb->activate();
}
int PhysicsWorld::layer(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->layer : 0;
}
void PhysicsWorld::setLayer(BodyId id, int layer) {
    BodyRec* b = impl_->body(id);
    if (!b || layer < 0 || layer >= kLayerCount || b->layer == layer) return;
    b->layer = layer;
    impl_->readdBody(*b);
}

Vec3 PhysicsWorld::centerOfMass(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->com : Vec3{};
}
void PhysicsWorld::setCenterOfMass(BodyId id, Vec3 local) {
    BodyRec* b = impl_->body(id);
    if (!b || !finite(local)) return;
    b->comExplicit = true;
    impl_->moveCenterOfMass(*b, local);
}
void PhysicsWorld::resetCenterOfMass(BodyId id) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    b->comExplicit = false;
    impl_->updateMassProperties(*b);
}
Vec3 PhysicsWorld::worldCenterOfMass(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? toVec(b->rb->getCenterOfMassPosition()) : Vec3{};
}
Vec3 PhysicsWorld::inertia(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->inertia : Vec3{};
}

namespace {

// I_world * t: the torque that gives angular acceleration t.
btVector3 worldInertiaTimes(const btRigidBody& rb, const btVector3& t) {
    const btMatrix3x3& r = rb.getWorldTransform().getBasis();
    btVector3 local = r.transpose() * t;
    const btVector3& inv = rb.getInvInertiaDiagLocal();
    for (int i = 0; i < 3; ++i) local[i] = inv[i] != 0 ? local[i] / inv[i] : 0;
    return r * local;
}

}  // namespace

void PhysicsWorld::addForce(BodyId id, Vec3 force, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic || !finite(force)) return;
    btRigidBody& rb = *b->rb;
    btVector3 f = bt(force);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: rb.applyCentralImpulse(f * b->mass); break;
    }
    rb.activate();
}

void PhysicsWorld::addTorque(BodyId id, Vec3 torque, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic || !finite(torque)) return;
    btRigidBody& rb = *b->rb;
    btVector3 t = bt(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        case ForceMode::Acceleration: rb.applyTorque(worldInertiaTimes(rb, t)); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: rb.applyTorqueImpulse(worldInertiaTimes(rb, t)); break;
    }
    rb.activate();
}

void PhysicsWorld::addRelativeTorque(BodyId id, Vec3 localTorque, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    addTorque(id, toVec(b->rb->getWorldTransform().getBasis() * bt(localTorque)), mode);
}

void PhysicsWorld::addForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic || !finite(force) || !finite(worldPoint)) return;
    btRigidBody& rb = *b->rb;
    btVector3 f = bt(force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= b->mass;
    btVector3 r = bt(worldPoint) - rb.getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb.applyForce(f, r);
    else
        rb.applyImpulse(f, r);
    rb.activate();
}

// --- colliders -----------------------------------------------------------------------------------

ColliderId PhysicsWorld::createCollider(BodyId bodyId, const ColliderDesc& d) {
    Impl& m = *impl_;
    BodyRec* b = nullptr;
    if (bodyId) {
        b = m.body(bodyId);
        if (!b) return {};
    }
    ColliderRec fresh;
    fresh.body = b ? int(bodyId.index) : -1;
    fresh.pose = d.pose;
    fresh.trigger = d.trigger;
    fresh.enabled = d.enabled;
    fresh.layer = d.layer & 31;
    fresh.material = d.material.index < m.materials.size() && m.materials[d.material.index].alive &&
                             m.materials[d.material.index].generation == d.material.generation
                         ? d.material.index
                         : 0;
    fresh.user = d.user;
    m.buildShape(fresh, d.shape);  // throws before anything changes

    uint32_t slot;
    ColliderRec& c = claimSlot(m.colliders, m.freeColliders, std::move(fresh), slot);
    c.slot = slot;
    c.btShape->setUserIndex(int(slot));
    // The mesh data moved with the record: point the solver at its new place.
    if (c.meshData) {
        auto& mesh = std::get<MeshShape>(c.shape);
        btIndexedMesh& part = c.meshData->getIndexedMeshArray()[0];
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
    }
    if (!c.solidOnBody()) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.btShape.get());
        c.object = std::make_unique<btRigidBody>(info);
        c.object->setUserPointer(&m);
        c.object->setUserIndex(int(slot));
        c.object->setUserIndex2(-1);
        if (b) {
            // Not touched by its own body, nor by the body's other triggers.
            c.object->setIgnoreCollisionCheck(b->rb.get(), true);
            for (uint32_t s : b->colliders) {
                ColliderRec& other = *m.colliders[s];
                if (other.object) c.object->setIgnoreCollisionCheck(other.object.get(), true);
                if (other.object) other.object->setIgnoreCollisionCheck(c.object.get(), true);
            }
        }
    }
    if (b) b->colliders.push_back(slot);
    m.attach(c);
    return {slot, c.generation};
}

void PhysicsWorld::destroyCollider(ColliderId id) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    m.detach(*c);
    if (c->body >= 0) {
        BodyRec& b = *m.bodies[c->body];
        for (uint32_t s : b.colliders) {
            ColliderRec& other = *m.colliders[s];
            if (other.object && c->object) other.object->setIgnoreCollisionCheck(c->object.get(), false);
        }
        b.colliders.erase(std::find(b.colliders.begin(), b.colliders.end(), id.index));
    }
    c->object.reset();
    c->btShape.reset();
    c->meshData.reset();
    c->shape = BoxShape{};
    c->alive = false;
    m.freeColliders.push_back(id.index);
}

bool PhysicsWorld::alive(ColliderId id) const { return impl_->collider(id) != nullptr; }
void* PhysicsWorld::user(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c ? c->user : nullptr;
}
BodyId PhysicsWorld::body(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c ? impl_->bodyId(c->body) : BodyId{};
}
bool PhysicsWorld::enabled(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c && c->enabled;
}
void PhysicsWorld::setEnabled(ColliderId id, bool on) {
    ColliderRec* c = impl_->collider(id);
    if (!c || c->enabled == on) return;
    if (on) {
        c->enabled = true;
        impl_->attach(*c);
    } else {
        impl_->detach(*c);
        c->enabled = false;
    }
}
bool PhysicsWorld::trigger(ColliderId id) const {
    ColliderRec* c = impl_->collider(id);
    return c && c->trigger;
}

void PhysicsWorld::setTrigger(ColliderId id, bool on) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || c->trigger == on) return;
    // Rebuilt as the other kind; its open pairs end.
    uint32_t slot = id.index;
    m.detach(*c);
    if (c->body >= 0) {
        BodyRec& b = *m.bodies[c->body];
        if (on) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->btShape.get());
            c->object = std::make_unique<btRigidBody>(info);
            c->object->setUserPointer(&m);
            c->object->setUserIndex(int(slot));
            c->object->setUserIndex2(-1);
            c->object->setIgnoreCollisionCheck(b.rb.get(), true);
            for (uint32_t s : b.colliders) {
                ColliderRec& other = *m.colliders[s];
                if (&other != c && other.object) {
                    c->object->setIgnoreCollisionCheck(other.object.get(), true);
                    other.object->setIgnoreCollisionCheck(c->object.get(), true);
                }
            }
        } else {
            for (uint32_t s : b.colliders) {
                ColliderRec& other = *m.colliders[s];
                if (&other != c && other.object) other.object->setIgnoreCollisionCheck(c->object.get(), false);
            }
            c->object.reset();
        }
    }
    c->trigger = on;
    m.attach(*c);
}

void PhysicsWorld::setShape(ColliderId id, const Shape& shape) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    ColliderRec probe;
    probe.body = c->body;
    m.buildShape(probe, shape);  // validate first: a bad shape changes nothing
    bool wasIn = c->inWorld;
    if (wasIn) {
        if (c->solidOnBody()) {
            // Out of the compound before the old shape goes.
            c->enabled = false;
            m.rebuildCompound(*m.bodies[c->body]);
            c->enabled = true;
        } else {
            m.world->removeRigidBody(c->object.get());
        }
    }
    c->shape = std::move(probe.shape);
    c->btShape = std::move(probe.btShape);
    c->meshData = std::move(probe.meshData);
    c->shapeOffset = probe.shapeOffset;
    c->btShape->setUserIndex(int(id.index));
    if (c->meshData) {
        auto& mesh = std::get<MeshShape>(c->shape);
        btIndexedMesh& part = c->meshData->getIndexedMeshArray()[0];
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
    }
    if (c->object) c->object->setCollisionShape(c->btShape.get());
    if (!wasIn) return;
    if (c->solidOnBody()) {
        BodyRec& b = *m.bodies[c->body];
        m.rebuildCompound(b);
        m.updateMassProperties(b);
    } else {
        c->inWorld = false;
        m.attach(*c);
    }
}

void PhysicsWorld::setColliderPose(ColliderId id, const Pose& pose) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    c->pose = pose;
    if (!c->inWorld) return;
    if (c->solidOnBody()) {
        BodyRec& b = *m.bodies[c->body];
        m.rebuildCompound(b);
        m.updateMassProperties(b);
    } else if (c->body >= 0) {
        BodyRec& b = *m.bodies[c->body];
        m.placeTrigger(*c, b.rb->getWorldTransform() * offset(-b.com));
    } else {
        btTransform t = m.colliderLocal(*c);
        c->object->setWorldTransform(t);
        c->object->setInterpolationWorldTransform(t);
        m.world->updateSingleAabb(c->object.get());
    }
}

void PhysicsWorld::setColliderLayer(ColliderId id, int layer) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c || layer < 0 || layer >= kLayerCount || c->layer == layer) return;
    c->layer = layer;
    if (c->inWorld && c->object) {
        m.world->removeRigidBody(c->object.get());
        m.world->addRigidBody(c->object.get(), int(m.groupOf(layer)), int(m.maskOf(layer)));
    }
}

void PhysicsWorld::setColliderMaterial(ColliderId id, MaterialId material) {
    Impl& m = *impl_;
    ColliderRec* c = m.collider(id);
    if (!c) return;
    bool known = material.index < m.materials.size() && m.materials[material.index].alive &&
                 (material.index == 0 || m.materials[material.index].generation == material.generation);
    c->material = known ? material.index : 0;
}

MaterialId PhysicsWorld::createMaterial(const SurfaceMaterial& values) {
    Impl& m = *impl_;
    for (uint32_t i = 1; i < m.materials.size(); ++i) {
        if (!m.materials[i].alive) {
            m.materials[i].alive = true;
            m.materials[i].generation++;
            m.materials[i].values = values;
            return {i, m.materials[i].generation};
        }
    }
    m.materials.push_back(MaterialRec{1, true, values});
    return {uint32_t(m.materials.size() - 1), 1};
}
void PhysicsWorld::setMaterial(MaterialId id, const SurfaceMaterial& values) {
    Impl& m = *impl_;
    if (id.index == 0 || id.index >= m.materials.size()) return;
    MaterialRec& r = m.materials[id.index];
    if (r.alive && r.generation == id.generation) r.values = values;
}
SurfaceMaterial PhysicsWorld::material(MaterialId id) const {
    const Impl& m = *impl_;
    if (id.index >= m.materials.size()) return {};
    const MaterialRec& r = m.materials[id.index];
    return r.alive && (id.index == 0 || r.generation == id.generation) ? r.values : SurfaceMaterial{};
}
void PhysicsWorld::destroyMaterial(MaterialId id) {
    Impl& m = *impl_;
    if (id.index == 0 || id.index >= m.materials.size()) return;
    MaterialRec& r = m.materials[id.index];
    if (!r.alive || r.generation != id.generation) return;
    r.alive = false;
    for (auto& c : m.colliders)
        if (c->alive && c->material == id.index) c->material = 0;
}

// --- joints --------------------------------------------------------------------------------------

JointId PhysicsWorld::createWheelJoint(BodyId ownerId, BodyId connectedId, Vec3 anchor, Vec3 axis) {
    Impl& m = *impl_;
    BodyRec* a = m.body(ownerId);
    BodyRec* b = m.body(connectedId);
    if (!a || !b || a == b) return {};
    uint32_t slot;
    JointRec& j = claimSlot(m.joints, m.freeJoints, JointRec{}, slot);
    j.owner = int(ownerId.index);
    j.connected = int(connectedId.index);
    j.anchor = anchor;
    // The owner is the constraint's first body, so angles and directions keep their signs.
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, btTransform::getIdentity(),
                                                                     btTransform::getIdentity());
    j.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    j.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    // Lower above upper leaves the joint's X free; Y and Z are held at 0.
    j.constraint->setAngularLowerLimit(btVector3(1, 0, 0));
    j.constraint->setAngularUpperLimit(btVector3(-1, 0, 0));
    JointId id{slot, j.generation};
    setJointAxis(id, axis);
    m.world->addConstraint(j.constraint.get(), true);
    return id;
}

void PhysicsWorld::destroyJoint(JointId id) {
    Impl& m = *impl_;
    JointRec* j = m.joint(id);
    if (!j) return;
    m.world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->alive = false;
    m.freeJoints.push_back(id.index);
}

bool PhysicsWorld::alive(JointId id) const { return impl_->joint(id) != nullptr; }

void PhysicsWorld::setJointAxis(JointId id, Vec3 axis) {
    Impl& m = *impl_;
    JointRec* j = m.joint(id);
    if (!j) return;
    Vec3 n = axis.normalized();
    if (n == Vec3{}) n = Vec3::right();
    j->axis = n;
    // The joint frame's X runs along the axis. On the connected body the frame
    // turns as the two bodies stand now (that is how a steered wheel is turned),
    // but its point stays where the joint was made: taking it from the current
    // poses too would make whatever the solver lets the wheel sag under load
    // the joint's new rest position.
    j->frameOwner = {j->anchor, Quat::fromTo(Vec3::right(), n)};
    Pose owner = m.visiblePose(*m.bodies[j->owner]);
    Pose connected = m.visiblePose(*m.bodies[j->connected]);
    j->frameConnected.rotation = (connected.rotation.inverse() * owner.rotation * j->frameOwner.rotation).normalized();
    if (!j->anchored) {
        btTransform world = bt(owner) * bt(j->frameOwner);
        j->frameConnected.position = toVec((bt(connected).inverse() * world).getOrigin());
        j->anchored = true;
    }
    m.applyJointFrames(*j);
}

Vec3 PhysicsWorld::jointAxis(JointId id) const {
    JointRec* j = impl_->joint(id);
    return j ? j->axis : Vec3{};
}

// --- queries -------------------------------------------------------------------------------------

namespace {

bool accepts(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    if ((uint32_t(proxy->m_collisionFilterGroup) & mask) == 0) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return triggers || o->hasContactResponse();
}

// Only the query's layer mask decides, not the collider's own mask.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    int child = -1;
    RayCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    uint32_t mask;
    bool triggers;
    int child = -1;
    SweepCallback(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return accepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Cuts [0, length] along the ray to where it can meet anything at all, so that
// an unlimited ray stays a short, precise segment.
bool clipToBounds(const btVector3& lo, const btVector3& hi, const btVector3& o, const btVector3& d, float& length) {
    float t0 = 0, t1 = length;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    length = t1;
    return true;
}

}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, QueryHit* hit, uint32_t layerMask,
                           bool hitTriggers) const {
    Impl& m = *impl_;
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !finite(origin) || !(maxDistance > 0)) return false;
    btVector3 lo, hi;
    m.broadphase->getBroadphaseAabb(lo, hi);
    lo -= btVector3(1, 1, 1);
    hi += btVector3(1, 1, 1);
    float length = maxDistance;
    if (!clipToBounds(lo, hi, bt(origin), bt(dir), length)) return false;
    btVector3 from = bt(origin), to = bt(origin + dir * length);
    RayCallback cb(from, to, layerMask, hitTriggers);
    m.world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        int slot = m.colliderAt(cb.m_collisionObject, cb.child);
        hit->point = toVec(cb.m_hitPointWorld);
        hit->normal = toVec(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = slot >= 0 ? m.colliderId(uint32_t(slot)) : ColliderId{};
        hit->body = slot >= 0 ? m.bodyId(m.colliders[slot]->body) : BodyId{};
        hit->user = slot >= 0 ? m.colliders[slot]->user : nullptr;
    }
    return true;
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, QueryHit* hit,
                              uint32_t layerMask, bool hitTriggers) const {
    Impl& m = *impl_;
    Vec3 dir = direction.normalized();
    if (dir == Vec3{} || !finite(origin) || !(maxDistance > 0) || !(radius > 0)) return false;
    btVector3 lo, hi;
    m.broadphase->getBroadphaseAabb(lo, hi);
    btVector3 pad(radius + 1, radius + 1, radius + 1);
    lo -= pad;
    hi += pad;
    float length = maxDistance;
    if (!clipToBounds(lo, hi, bt(origin), bt(dir), length)) return false;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), bt(origin));
    btTransform to(btQuaternion::getIdentity(), bt(origin + dir * length));
    SweepCallback cb(from.getOrigin(), to.getOrigin(), layerMask, hitTriggers);
    m.world->convexSweepTest(&sphere, from, to, cb, 0);
    if (!cb.hasHit()) return false;
    if (hit) {
        int slot = m.colliderAt(cb.m_hitCollisionObject, cb.child);
        hit->point = toVec(cb.m_hitPointWorld);
        hit->normal = toVec(cb.m_hitNormalWorld.normalized());
        hit->distance = cb.m_closestHitFraction * length;
        hit->collider = slot >= 0 ? m.colliderId(uint32_t(slot)) : ColliderId{};
        hit->body = slot >= 0 ? m.bodyId(m.colliders[slot]->body) : BodyId{};
        hit->user = slot >= 0 ? m.colliders[slot]->user : nullptr;
    }
    return true;
}

}  // namespace zav
