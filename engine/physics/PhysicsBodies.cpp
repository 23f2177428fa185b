// Bodies: their records, mass and inertia, the centre of mass, velocities and forces.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zav {

// Fills the body's compound shape afresh from its collider list. Child transforms are taken
// relative to the centre of mass, because that is the origin of the solver's frame. Mass and
// inertia are left alone, so a caller that changes the set of solids follows up with
// updateMassProperties().
void PhysicsWorld::Impl::rebuildCompound(BodyRec& b) {
    btCompoundShape& compound = *b.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (uint32_t s : b.colliders) {
        ColliderRec& c = *colliders[s];
        // childIndex is the collider's place in the compound, or -1 when it isn't in it. A list of
        // solid, trigger, solid gets 0, -1, 1. updateMassProperties() and moveCenterOfMass() go by
        // this number, so it has to match the compound exactly.
        c.childIndex = -1;
        if (c.trigger || !c.enabled || !c.btShape) continue;
        c.childIndex = compound.getNumChildShapes();
        compound.addChildShape(offset(-b.com) * colliderLocal(c), c.btShape.get());
    }
    // There is a broadphase handle only while the body is in the world. Neighbours are woken
    // first, while the contact manifolds that name them still exist; then the cached pairs go,
    // since their collision data was built for the old children.
    if (b.rb->getBroadphaseHandle()) {
        wakeTouching(b.rb.get());
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.rb->getBroadphaseHandle(), dispatcher.get());
        world->updateSingleAabb(b.rb.get());
    }
}

// Works out the inertia and the automatic centre of mass from the colliders now in the compound,
// so rebuildCompound() must have run after a change of solids. It makes three passes: total
// volume, volume-weighted centre, then the inertia summed about that centre. Two unit cubes at x =
// -1 and x = 1 on a body of mass 2 weigh 1 each and give (1/3, 7/3, 7/3): 1/6 of its own per cube,
// plus 1 per cube about y and z for the distance.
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
            // Volumes of 1 and 3 on a body of mass 8 get masses of 2 and 6.
            float m = b.mass * shapeVolume(c.shape) / total;
            btVector3 local;
            c.btShape->calculateLocalInertia(m, local);
            btMatrix3x3 r(bt(c.pose.rotation));
            // R * diag(local) * R^T turns the shape's own inertia from the collider's axes into
            // the body's, where the tensors can be added.
            btMatrix3x3 own = r.scaled(local) * r.transpose();
            btVector3 d = bt(c.pose.rotation * c.shapeOffset + c.pose.position - autoCom);
            // Parallel axes: m (|d|^2 E - d d^T).
            btMatrix3x3 shift(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                              -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                              -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
            for (int i = 0; i < 3; ++i) tensor[i] += own[i] + shift[i] * m;
        }
        // The solver takes inertia as three values along the body's axes, so just the diagonal is
        // kept and the products of inertia are dropped.
        b.inertia = {tensor[0][0], tensor[1][1], tensor[2][2]};
    } else {
        b.inertia = Vec3::one() * (b.mass / 6.0f);  // a unit cube's
    }
    // Keep every principal moment positive so the solver never divides by zero.
    for (int i = 0; i < 3; ++i) b.inertia[i] = std::max(b.inertia[i], b.mass * 1e-6f);
    // A centre set by hand stays where it is; the inertia above is taken about the volume centre
    // in either case. With no solid collider autoCom is still the body's origin.
    if (!b.comExplicit) moveCenterOfMass(b, autoCom);
    applyMass(b);
    wake(b);
}

// Rewrites cached contact points for a solver frame whose origin moved by `shift`, given in the
// body's own axes. With a shift of (0, -0.5, 0), a point kept at (0, -1, 0) becomes (0, -0.5, 0),
// which is the same spot on the visible shape.
void PhysicsWorld::Impl::shiftContacts(BodyRec& b, const btVector3& shift) {
    const btCollisionObject* o = b.rb.get();
    auto carry = [&](btPersistentManifold* m) {
        // The body can be on either side of a manifold, and each side keeps its points in its own
        // frame, so just the matching side is changed. The test also lets the full scan below pass
        // over manifolds of other bodies.
        bool first = m->getBody0() == o, second = m->getBody1() == o;
        if (!first && !second) return;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            btManifoldPoint& p = m->getContactPoint(k);
            if (first) p.m_localPointA -= shift;
            if (second) p.m_localPointB -= shift;
        }
    };
    // Its own manifolds when the list is sound (the usual case: between steps), else all.
    if (!manifoldsStale) {
        for (btPersistentManifold* m : b.manifolds) carry(m);
        return;
    }
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) carry(dispatcher->getManifoldByIndexInternal(i));
}

// Moves the solver frame's origin to a new centre while the visible pose stays put. For an
// unturned body at (0, 1, 0) whose centre goes from the origin to (0, -0.5, 0), the solver
// transform drops to (0, 0.5, 0) and the compound's children rise by 0.5 within it, so the two
// changes cancel.
void PhysicsWorld::Impl::moveCenterOfMass(BodyRec& b, Vec3 com) {
    if (com == b.com) return;
    // Taken while b.com still holds the old centre; after the change below, the same expression
    // would give a displaced pose.
    btTransform visible = b.rb->getWorldTransform() * offset(-b.com);
    // The material keeps moving as before: the new centre's velocity differs by w x R(c_new - c_old).
    if (!b.kinematic) {
        // The shift is turned into world axes because the angular velocity is in world axes.
        // Spinning at 2 about y, a centre moved by 1 along x gains a velocity of (0, 0, -2).
        btVector3 shift = visible.getBasis() * bt(com - b.com);
        b.rb->setLinearVelocity(b.rb->getLinearVelocity() + b.rb->getAngularVelocity().cross(shift));
    }
    Vec3 old = b.com;
    b.com = com;
    btCompoundShape& compound = *b.compound;
    for (uint32_t s : b.colliders) {
        const ColliderRec& c = *colliders[s];
        // The false puts off recomputing the compound's bounds, which is done once after the loop
        // instead of once per child.
        if (c.childIndex >= 0) compound.updateChildTransform(c.childIndex, offset(-com) * colliderLocal(c), false);
    }
    compound.recalculateLocalAabb();
    // Read before setCenterOfMassTransform(), which overwrites the interpolation transform, and
    // undone with the old centre because it was stored under that one.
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
    // Bullet keeps constraint frames relative to the centre of mass, so joints on this body would
    // pull at displaced anchors if theirs stayed as they were.
    refreshJointFrames(int(b.slot));
    wake(b);
}

// --- the public face -----------------------------------------------------------------------------

BodyId PhysicsWorld::createBody(const BodyDesc& d) {
    // Builds the record, then the Bullet body, and adds it to the world last, once its mass,
    // gravity and axis factors are set. It starts with an empty compound; attaching a solid
    // collider later fills that and recomputes the inertia.
    Impl& m = *impl_;
    uint32_t slot;
    BodyRec& b = claimSlot(m.bodies, m.freeBodies, BodyRec{}, slot);
    b.slot = slot;
    // A mass that isn't finite becomes 1, and a zero or negative one becomes kMinMass, so the
    // divisions by mass stay defined.
    b.mass = std::max(kMinMass, std::isfinite(d.mass) ? d.mass : 1.0f);
    b.drag = std::max(0.0f, d.drag);
    b.angularDrag = std::max(0.0f, d.angularDrag);
    b.maxAngularVelocity = std::max(0.0f, d.maxAngularVelocity);
    b.gravityOn = d.gravityOn;
    b.kinematic = d.kinematic;
    b.frozen = d.frozen;
    // An out-of-range layer wraps here, so 33 becomes 1, whereas setLayer() ignores such a value.
    b.layer = d.layer & 31;
    b.user = d.user;
    // m / 6 is the inertia of a solid cube with sides of 1: m / 12 * (1 + 1). It stands in until
    // there are colliders to derive it from.
    b.inertia = Vec3::one() * (b.mass / 6.0f);
    b.manifolds.reserve(8);

    b.compound = std::make_unique<btCompoundShape>(false, 0);  // few children: no tree
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.compound.get(), bt(b.inertia));
    info.m_startWorldTransform = bt(d.pose);
    info.m_linearDamping = 0;  // drag is ours, applied in preTick
    info.m_angularDamping = 0;
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&m);
    // The two user indices tell the world's objects apart: a body has -1 here and its slot in
    // index 2, while a collider's own object has its slot here and -1 there. The wake functions
    // use a non-negative index 2 as a place in the body table.
    b.rb->setUserIndex(-1);
    b.rb->setUserIndex2(int(slot));
    // Keeps Bullet from giving the body the world's gravity when it is added, which would override
    // the per-body choice made through applyGravity().
    b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Dynamic bodies at rest may sleep; kinematic ones are driven and never do.
    b.rb->setSleepingThresholds(kSleepSpeed, kSleepAngularSpeed);
    b.rb->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    m.applyMass(b);
    m.applyGravity(b);
    m.applyFactors(b);
    m.addBodyToWorld(b);
    return {slot, b.generation};
}

// Takes down what refers to the body before the body itself: neighbours are woken while the
// manifolds exist, then joints go, then colliders, then the rigid body. An unknown or already
// destroyed id is ignored.
void PhysicsWorld::destroyBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b) return;
    m.wakeTouching(b->rb.get());
    // Its joints, in the order they stand in the table (as the solver's list expects them to go).
    std::vector<uint32_t> own = b->joints;
    std::sort(own.begin(), own.end());
    // `own` is a copy, so the loop doesn't depend on b->joints staying unchanged while joints are
    // destroyed.
    for (uint32_t j : own) destroyJoint({j, m.joints[j]->generation});
    while (!b->colliders.empty()) destroyCollider(m.colliderId(b->colliders.back()));
    // Must come after the colliders are gone, because detaching a solid one rebuilds the compound
    // and updates the rigid body. The rigid body is then freed before the compound it points to.
    m.world->removeRigidBody(b->rb.get());
    b->rb.reset();
    b->compound.reset();
    b->alive = false;
    m.freeBodies.push_back(id.index);
}

bool PhysicsWorld::alive(BodyId id) const { return impl_->body(id) != nullptr; }
bool PhysicsWorld::sleeping(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b && !b->kinematic && !b->awakeThisStep && !b->rb->isActive();
}

// --- sleeping: what changes under or beside a body wakes it ------------------------------------

void PhysicsWorld::Impl::wakeTouching(const btCollisionObject* o) {
    // Goes through the manifolds of the whole world, so the cost grows with their total number. A
    // manifold counts even if it holds no contact point, so a close neighbour may wake as well. It
    // has to run before `o` is moved or removed, as its manifolds can be gone afterwards.
    for (int i = 0, n = dispatcher->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* other = m->getBody0() == o ? m->getBody1() : m->getBody1() == o ? m->getBody0() : nullptr;
        if (other && other->getUserIndex2() >= 0) wake(*bodies[other->getUserIndex2()]);
    }
}

// Finds bodies by bounding box instead of by manifold, which suits an object that has just been
// added or moved and has no manifolds at its new place yet. Boxes are coarser than shapes, so a
// body that is merely near may wake too.
void PhysicsWorld::Impl::wakeOverlapping(const btCollisionObject* o) {
    struct Waker : btBroadphaseAabbCallback {
        Impl& m;
        explicit Waker(Impl& impl) : m(impl) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (other->getUserIndex2() >= 0) m.wake(*m.bodies[other->getUserIndex2()]);
            return true;
        }
    } waker(*this);
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    broadphase->aabbTest(lo, hi, waker);
}
void* PhysicsWorld::user(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->user : nullptr;
}

Pose PhysicsWorld::pose(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? impl_->visiblePose(*b) : Pose{};
}

// A teleport: the pose changes at once, the bounds and the body's triggers follow, and the
// velocities aren't reset. `pose` is the visible pose; solverTransform() allows for the centre of
// mass.
void PhysicsWorld::setPose(BodyId id, const Pose& pose) {
    BodyRec* b = impl_->body(id);
    if (!b) return;
    impl_->wakeTouching(b->rb.get());  // what rests on it, or it on, before it goes
    b->rb->setCenterOfMassTransform(impl_->solverTransform(*b, pose));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());  // a kinematic body too: no push
    impl_->world->updateSingleAabb(b->rb.get());
    impl_->placeTriggers(*b);
    impl_->wake(*b);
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
    // The factor is 0 along a locked axis, so with y locked (1, 2, 3) is stored as (1, 0, 3).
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
    // Scales the whole vector so that the axis of spin is kept: with a limit of 7, a spin of 14 is
    // halved. A zero vector fails the strict comparison, even with a limit of 0, so length() is
    // never 0 in the division.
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
// A mass that isn't finite is ignored here, where createBody() replaces it with 1. Inertia is
// proportional to mass, so it is recomputed along with it.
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
    // A sleeping body isn't integrated, so without this one hanging at rest with gravity off would
    // stay there after gravity is turned on.
    b->rb->activate();
}
bool PhysicsWorld::kinematic(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b && b->kinematic;
}

// Switches between driven and simulated by taking the body out of the world, changing it and
// adding it again, so its pairs are formed anew for the new kind. Both velocities are dropped in
// either direction.
void PhysicsWorld::setKinematic(BodyId id, bool on) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b || b->kinematic == on) return;
    btRigidBody& rb = *b->rb;
    m.wakeTouching(&rb);
    m.world->removeRigidBody(&rb);
    // Set before the apply functions and addBodyToWorld() run, as the record is what they are
    // given to work from.
    b->kinematic = on;
    if (!on) rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m.applyMass(*b);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // Where it stands now is where the step starts from: no jump, no derived velocity.
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rb.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    rb.forceActivationState(on ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    // Clears the rest time gathered so far, which could otherwise send the body to sleep soon
    // after the switch.
    rb.setDeactivationTime(0);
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
    // Bullet takes the collision group and mask when a body is added, so a new layer means adding
    // it again.
    impl_->readdBody(*b);
}

Vec3 PhysicsWorld::centerOfMass(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? b->com : Vec3{};
}
// Marks the centre as set by hand, so that later collider or mass changes leave it in place until
// resetCenterOfMass(). The inertia isn't recomputed here.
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
    // Turns the vector into body axes, where the inertia is diagonal, scales it and turns it back;
    // the transpose is a rotation's inverse. An inverse inertia of 0.5 means an inertia of 2, so 3
    // becomes 6. An axis with an inverse of 0 can't be spun and gets no torque.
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
    // Force and Acceleration add up until the step integrates them; the other two change the
    // velocity at once. With a mass of 2, a value of 10 gives an acceleration of 5 as Force and 10
    // as Acceleration, and a speed change of 5 as Impulse and 10 as VelocityChange.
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
    // As in addForce(), but the two modes that disregard mass multiply by the inertia tensor,
    // which can also turn the vector when the moments differ.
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
    // Only the rotation is applied, as a torque has no point of application. addTorque() does the
    // checks for kinematic bodies and finite values.
    addTorque(id, toVec(b->rb->getWorldTransform().getBasis() * bt(localTorque)), mode);
}

void PhysicsWorld::addForceAtPosition(BodyId id, Vec3 force, Vec3 worldPoint, ForceMode mode) {
    BodyRec* b = impl_->body(id);
    if (!b || b->kinematic || !finite(force) || !finite(worldPoint)) return;
    btRigidBody& rb = *b->rb;
    btVector3 f = bt(force);
    // Scaling by mass makes the centre's motion independent of it; the spin still follows from the
    // lever arm and the inertia.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) f *= b->mass;
    // The lever arm runs from the centre of mass, in world axes. A force of (0, 10, 0) applied 2
    // along x from the centre adds a torque of (0, 0, 20).
    btVector3 r = bt(worldPoint) - rb.getCenterOfMassPosition();
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        rb.applyForce(f, r);
    else
        rb.applyImpulse(f, r);
    rb.activate();
}

}  // namespace zav
