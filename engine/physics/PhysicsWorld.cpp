// The world: its solver, gravity, the layer matrix and the step.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zav {

namespace {

// Bullet takes plain functions, so the Impl is recovered from the user pointer given when the
// callbacks were installed.
void preTickCallback(btDynamicsWorld* w, btScalar dt) {
    static_cast<PhysicsWorld::Impl*>(w->getWorldUserInfo())->preTick(dt);
}
void postTickCallback(btDynamicsWorld* w, btScalar) {
    static_cast<PhysicsWorld::Impl*>(w->getWorldUserInfo())->postTick();
}

}  // namespace

void installSolverMemory();  // SolverMemory.cpp

PhysicsWorld::Impl::Impl() {
    // Runs before the first solver object is made, so that all of those below allocate after it.
    installSolverMemory();
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<ContactDispatcher>(config.get(), manifoldsStale);
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&overlapFilter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(bt(gravity));
    // Static colliders keep their boxes; the ones moved by code are refreshed when moved.
    world->setForceUpdateAllAabbs(false);
    // Resolve every penetration by split impulse: with the default threshold a
    // resting box drifts and its contact flickers.
    world->getSolverInfo().m_splitImpulse = 1;
    world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    // The last argument chooses the moment: true runs the callback before the tick, false after
    // it.
    world->setInternalTickCallback(preTickCallback, this, true);
    world->setInternalTickCallback(postTickCallback, this, false);
    // This is a Bullet global, shared by every world in the process.
    gContactAddedCallback = onContactAdded;
    std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
    events.reserve(256);
    pairs.reserve(256);
    current.reserve(256);
}

// Constraints leave the world before the bodies they refer to, and everything is taken out before
// its owner frees it. The world goes before the dispatcher, broadphase, solver and configuration,
// to which it holds plain pointers.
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

// --- stepping ------------------------------------------------------------------------------------

void PhysicsWorld::Impl::preTick(float dt) {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        if (!b.alive) continue;
        btRigidBody& rb = *b.rb;
        // Remembered for postTick() and step(), since the solver may put the body to sleep or wake
        // it meanwhile.
        b.awakeThisStep = rb.isActive();
        if (b.kinematic) {
            b.stepStartVelocity = toVec(rb.getLinearVelocity());
            continue;
        }
        if (!b.awakeThisStep) {  // asleep: still, and left as it is
            b.stepStartVelocity = {};
            continue;
        }
        btVector3 v = rb.getLinearVelocity(), w = rb.getAngularVelocity();
        // Drag as a rate per second: v *= 1 / (1 + drag dt), stable for any drag.
        if (b.drag > 0) v *= 1.0f / (1.0f + b.drag * dt);
        if (b.angularDrag > 0) w *= 1.0f / (1.0f + b.angularDrag * dt);
        float w2 = w.length2();
        // Comparing squares avoids a root for slow spins. With a maximum of 7 and a spin of 14, w
        // is scaled by 0.5; an infinite maximum never triggers this.
        if (w2 > b.maxAngularVelocity * b.maxAngularVelocity) w *= b.maxAngularVelocity / std::sqrt(w2);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(w);
        // Noted after drag but before the solver acts, so collision reports can give the speed of
        // approach rather than of the rebound.
        b.stepStartVelocity = toVec(v);
    }
}

void PhysicsWorld::Impl::postTick() {
    for (auto& bp : bodies) {
        BodyRec& b = *bp;
        // Contacts and joints can spin a body up during the solve, hence this second clamp. An
        // infinite maximum has nothing to clamp.
        if (!b.alive || b.kinematic || !b.awakeThisStep || std::isinf(b.maxAngularVelocity)) continue;
        btVector3 w = b.rb->getAngularVelocity();
        float w2 = w.length2();
        if (w2 > b.maxAngularVelocity * b.maxAngularVelocity)
            b.rb->setAngularVelocity(w * (b.maxAngularVelocity / std::sqrt(w2)));
    }
}

// --- the public face -----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs for deleting it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world->setGravity(bt(g));
    for (auto& b : impl_->bodies)
        if (b->alive) {
            // Sleeping bodies are woken as well; otherwise they would hang where they are under
            // the new gravity.
            impl_->applyGravity(*b);
            impl_->wake(*b);
        }
}
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return;
    Impl& m = *impl_;
    uint32_t before[kLayerCount];
    std::copy(std::begin(m.matrix), std::end(m.matrix), before);
    if (collide) {
        // Both rows change, which keeps the matrix symmetric: for layers 3 and 5, row 3 gains bit
        // 5 (32) and row 5 gains bit 3 (8).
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
            // Bullet stores the filter masks when an object is added, so it has to be removed and
            // added again. Neighbours are woken before the removal, while the old contacts are
            // known, and again afterwards for overlaps the new mask allows.
            m.wakeTouching(c.object.get());
            m.world->removeRigidBody(c.object.get());
            m.world->addRigidBody(c.object.get(), int(m.groupOf(c.layer)), int(m.maskOf(c.layer)));
            m.wakeOverlapping(c.object.get());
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
    // Written this way round, the test turns away NaN as well as zero and negative values.
    if (!(dt > 0)) return;
    // With zero substeps allowed, Bullet takes exactly one step of length dt and carries no
    // remainder over to the next call.
    impl_->world->stepSimulation(dt, 0, dt);
    impl_->report();
    // Queries between steps see where things are now.
    // Queries between steps see where things are now (a body that slept through the step has not moved).
    for (auto& b : impl_->bodies)
        if (b->alive && (b->awakeThisStep || b->rb->isActive())) {
            impl_->world->updateSingleAabb(b->rb.get());
            impl_->placeTriggers(*b);
        }
}

// A view into the live list: clearing it or adding reports can invalidate the span, so copy it
// before doing either.
std::span<const ContactEvent> PhysicsWorld::events() const { return impl_->events; }
void PhysicsWorld::clearEvents() { impl_->events.clear(); }

}  // namespace zav
