/*
 * At start this gathers one limb for each ball joint whose two ends both carry rigid bodies, and
 * hands the source's velocity to the bodies; each physics step then works through that list. The
 * rest poses are measured once, at start, so the parts must still stand as in the template at that
 * moment. The limit is kept by changing angular velocities, not by setting rotations.
 */
#include "platform/moto/Ragdoll.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/RigidBody.h"

namespace zav {

namespace {
constexpr float kDegrees = 57.2957795f;
constexpr float kPushBack = 1.0f;  // share of an overshoot turned back per step
}  // namespace

void Ragdoll::onStarted() {
    limbs_.clear();
    for (BallJoint* joint : object().getComponentsInChildren<BallJoint>()) {
        RigidBody* part = joint->object().getComponent<RigidBody>();
        RigidBody* parent = joint->connectedBody.get();
        if (!part || !parent) continue;
        float sum = std::fmax(1e-6f, part->mass + parent->mass);
        // Each share comes from the other body's mass, so the lighter one gives way more: a part
        // of mass 2 on a parent of mass 8 takes 0.8 of a correction and the parent 0.2.
        limbs_.push_back({part, parent, parent->transform().rotation().inverse() * part->transform().rotation(),
                          parent->mass / sum, part->mass / sum});
    }
    RigidBody* source = inheritVelocityFrom ? inheritVelocityFrom->getComponent<RigidBody>() : nullptr;
    // Without a source the bodies keep the kinematic flag and velocity they came with.
    if (!source) return;
    Vec3 v = source->velocity();
    for (RigidBody* body : object().getComponentsInChildren<RigidBody>()) {
        body->setKinematic(false);
        body->setVelocity(v);
    }
}

void Ragdoll::onPhysicsStep() {
    float dt = world().time().fixedDelta;
    if (dt <= 0) return;
    for (Limb& l : limbs_) {
        RigidBody* part = l.part.get();
        RigidBody* parent = l.parent.get();
        if (!part || !parent) continue;
        // The turn from the rest pose to the part's pose now, in world axes.
        Quat d = part->transform().rotation() * (parent->transform().rotation() * l.rest).inverse();
        // A quaternion and its negative are the same turn; w of 0 or more picks the shorter way
        // round.
        if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
        float half = std::acos(clamp(d.w, -1.0f, 1.0f));
        float s = std::sin(half);
        float over = 2 * half * kDegrees - jointLimit;
        if (over <= 0 || s < 1e-5f) continue;
        Vec3 axis = Vec3(d.x, d.y, d.z) / s;
        Vec3 wPart = part->angularVelocity(), wParent = parent->angularVelocity();
        float spin = dot(wPart - wParent, axis);
        // 10 degrees too far at a step of 0.02 s asks for -0.1745 / 0.02, about -8.7 rad/s.
        float wanted = -kPushBack * (over / kDegrees) / dt;  // back towards the limit
        // A part already turning back at least that fast is left alone.
        if (spin <= wanted) continue;
        float change = wanted - spin;
        part->setAngularVelocity(wPart + axis * (change * l.partShare));
        parent->setAngularVelocity(wParent - axis * (change * l.parentShare));
    }
}

int Ragdoll::bodyCount() const { return static_cast<int>(object().getComponentsInChildren<RigidBody>().size()); }

Vec3 Ragdoll::centre() const {
    auto bodies = object().getComponentsInChildren<RigidBody>();
    if (bodies.empty()) return transform().position();
    Vec3 sum;
    for (RigidBody* b : bodies) sum += b->transform().position();
    return sum / static_cast<float>(bodies.size());
}

ZAV_COMPONENT(Ragdoll) {
    t.field("inheritVelocityFrom", &Ragdoll::inheritVelocityFrom);
    t.field("jointLimit", &Ragdoll::jointLimit);
    t.property("bodyCount", [](const Ragdoll& r) { return r.bodyCount(); });
    t.property("centre", [](const Ragdoll& r) { return r.centre(); });
}

}  // namespace zav
