// Joints between two bodies. Each keeps its frames in the bodies' visible
// frames and hands them to the solver, which works at the centres of mass, so
// a moved centre of mass leaves every joint where it was.
#include "engine/physics/PhysicsWorldImpl.h"

namespace zav {

void PhysicsWorld::Impl::applyJointFrames(JointRec& j) {
    const BodyRec& a = *bodies[j.owner];
    const BodyRec& b = *bodies[j.connected];
    btTransform inA = offset(-a.com) * bt(j.frameOwner);
    btTransform inB = offset(-b.com) * bt(j.frameConnected);
    switch (j.kind) {
        case JointKind::Wheel: static_cast<btGeneric6DofSpring2Constraint&>(*j.constraint).setFrames(inA, inB); break;
        case JointKind::Ball: {
            auto& ball = static_cast<btPoint2PointConstraint&>(*j.constraint);
            ball.setPivotA(inA.getOrigin());
            ball.setPivotB(inB.getOrigin());
            break;
        }
    }
}

void PhysicsWorld::Impl::refreshJointFrames(int bodySlot) {
    for (uint32_t s : bodies[bodySlot]->joints) applyJointFrames(*joints[s]);
}

JointRec& PhysicsWorld::Impl::newJoint(JointKind kind, BodyRec& owner, BodyRec& connected, Vec3 anchor,
                                       uint32_t& slot) {
    JointRec& j = claimSlot(joints, freeJoints, JointRec{}, slot);
    j.kind = kind;
    j.owner = int(owner.slot);
    j.connected = int(connected.slot);
    j.anchor = anchor;
    owner.joints.push_back(slot);
    connected.joints.push_back(slot);
    wake(owner);
    wake(connected);
    j.frameOwner = {anchor};
    Pose a = visiblePose(owner), b = visiblePose(connected);
    j.frameConnected.position = toVec((bt(b).inverse() * bt(a) * offset(anchor)).getOrigin());
    return j;
}

// --- the public face -----------------------------------------------------------------------------

JointId PhysicsWorld::createWheelJoint(BodyId ownerId, BodyId connectedId, Vec3 anchor, Vec3 axis) {
    Impl& m = *impl_;
    BodyRec* a = m.body(ownerId);
    BodyRec* b = m.body(connectedId);
    if (!a || !b || a == b) return {};
    uint32_t slot;
    JointRec& j = m.newJoint(JointKind::Wheel, *a, *b, anchor, slot);
    // The owner is the constraint's first body, so angles and directions keep their signs.
    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, btTransform::getIdentity(),
                                                                        btTransform::getIdentity());
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    // Lower above upper leaves the joint's X free; Y and Z are held at 0.
    constraint->setAngularLowerLimit(btVector3(1, 0, 0));
    constraint->setAngularUpperLimit(btVector3(-1, 0, 0));
    j.constraint = std::move(constraint);
    JointId id{slot, j.generation};
    setJointAxis(id, axis);
    m.world->addConstraint(j.constraint.get(), true);
    return id;
}

JointId PhysicsWorld::createBallJoint(BodyId ownerId, BodyId connectedId, Vec3 anchor) {
    Impl& m = *impl_;
    BodyRec* a = m.body(ownerId);
    BodyRec* b = m.body(connectedId);
    if (!a || !b || a == b || !finite(anchor)) return {};
    uint32_t slot;
    JointRec& j = m.newJoint(JointKind::Ball, *a, *b, anchor, slot);
    j.constraint = std::make_unique<btPoint2PointConstraint>(*a->rb, *b->rb, btVector3(0, 0, 0), btVector3(0, 0, 0));
    m.applyJointFrames(j);
    m.world->addConstraint(j.constraint.get(), true);
    return {slot, j.generation};
}

void PhysicsWorld::destroyJoint(JointId id) {
    Impl& m = *impl_;
    JointRec* j = m.joint(id);
    if (!j) return;
    m.world->removeConstraint(j->constraint.get());
    for (int slot : {j->owner, j->connected}) {
        auto& own = m.bodies[slot]->joints;
        own.erase(std::find(own.begin(), own.end(), id.index));
        m.wake(*m.bodies[slot]);
    }
    j->constraint.reset();
    j->alive = false;
    m.freeJoints.push_back(id.index);
}

bool PhysicsWorld::alive(JointId id) const { return impl_->joint(id) != nullptr; }

void PhysicsWorld::setJointAxis(JointId id, Vec3 axis) {
    Impl& m = *impl_;
    JointRec* j = m.joint(id);
    if (!j || j->kind != JointKind::Wheel) return;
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
    m.applyJointFrames(*j);
}

Vec3 PhysicsWorld::jointAxis(JointId id) const {
    JointRec* j = impl_->joint(id);
    return j && j->kind == JointKind::Wheel ? j->axis : Vec3{};
}

}  // namespace zav
