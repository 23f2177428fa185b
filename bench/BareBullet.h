#pragma once
// A bare solver world with the settings the engine's physics world uses (split impulse for
// every penetration, boxes refreshed only when moved, one internal step per call), and none
// of its layer: no drag, no materials, no reports, no scene. The floor a physics step of the
// engine cannot beat with the same bodies, shapes and joints.
#include <memory>
#include <vector>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

namespace zav::bench {

struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    BareBullet() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
    }
    ~BareBullet() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void step(float dt) { world.stepSimulation(dt, 0, dt); }

    template <class S, class... A>
    S* shape(A&&... a) {
        shapes.push_back(std::make_unique<S>(std::forward<A>(a)...));
        return static_cast<S*>(shapes.back().get());
    }
    // A shape in a one-child compound placed at `offset` from the body's centre, as the
    // engine builds every body.
    btCompoundShape* compound(btCollisionShape* child, const btVector3& offset = {0, 0, 0}) {
        auto* c = shape<btCompoundShape>(false, 0);
        c->addChildShape(btTransform(btQuaternion::getIdentity(), offset), child);
        return c;
    }
    btRigidBody* fixed(btCollisionShape* s, const btTransform& at) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s);
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }
    btRigidBody* moving(btCollisionShape* s, float mass, const btVector3& at) {
        btVector3 inertia;
        s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b);
        return b;
    }
    // A trigger sphere that follows a body (its own kinematic object, touching nothing).
    btRigidBody* follower(btCollisionShape* s, const btTransform& at) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s);
        info.m_startWorldTransform = at;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        b->forceActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(b);
        return b;
    }
    // The wheel joint: no relative movement, free about the owner's X axis.
    void wheelJoint(btRigidBody& wheel, btRigidBody& frame) {
        btTransform inFrame = frame.getWorldTransform().inverse() * wheel.getWorldTransform();
        auto j = std::make_unique<btGeneric6DofSpring2Constraint>(wheel, frame, btTransform::getIdentity(), inFrame);
        j->setLinearLowerLimit(btVector3(0, 0, 0));
        j->setLinearUpperLimit(btVector3(0, 0, 0));
        j->setAngularLowerLimit(btVector3(1, 0, 0));
        j->setAngularUpperLimit(btVector3(-1, 0, 0));
        world.addConstraint(j.get(), true);
        joints.push_back(std::move(j));
    }
};

}  // namespace zav::bench
