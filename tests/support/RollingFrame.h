#pragma once
// A three-wheeled frame that rolls back and forth through a trigger zone past rows of
// static boxes, moving its centre of mass and probing the ground every step: pairs,
// contacts and reports come and go every cycle. The physics tests and the physics
// benchmark both use it to show that a steady step takes nothing from the heap.
#include "engine/physics/PhysicsWorld.h"

namespace zav::test {

class RollingFrame {
public:
    explicit RollingFrame(PhysicsWorld& w) : w_(w) {
        w.createCollider({}, {BoxShape{{40, 1, 40}}, Pose{{0, -0.5f, 0}}});
        for (int i = 0; i < 10; ++i) {
            w.createCollider({}, {BoxShape{{1, 1, 1}}, Pose{{-1.5f, 0.5f, float(i) * 1.2f - 4}}});
            w.createCollider({}, {BoxShape{{1, 1, 1}}, Pose{{1.8f, 0.5f, float(i) * 1.2f - 4}}});
        }
        ColliderDesc zone{BoxShape{{2, 2, 1}}, Pose{{0, 0.5f, 2}}};
        zone.trigger = true;
        w.createCollider({}, zone);
        BodyDesc d;
        d.pose.position = {0, 0.75f, 0};
        d.mass = 100;
        d.frozen = freeze::PositionX | freeze::RotationY | freeze::RotationZ;  // stays on its line
        frame_ = w.createBody(d);
        w.createCollider(frame_, {BoxShape{{0.4f, 0.4f, 1.6f}}});
        for (int i = 0; i < 3; ++i) {
            BodyDesc wd;
            wd.pose.position = {i == 0 ? 0.0f : (i == 1 ? -0.45f : 0.45f), 0.35f, i == 0 ? 0.8f : -0.8f};
            wheels_[i] = w.createBody(wd);
            w.createCollider(wheels_[i], {SphereShape{0.35f}});
            w.createWheelJoint(wheels_[i], frame_);
        }
    }

    // One step of the cycle (200 steps long); returns the trigger entries it reported.
    int step() {
        int i = step_;
        step_ = (step_ + 1) % 200;
        float direction = (i / 50) % 4 == 0 || (i / 50) % 4 == 3 ? 1.0f : -1.0f;
        w_.addForce(frame_, {0, 0, 400 * direction});
        w_.setCenterOfMass(frame_, {0, -0.1f, 0.01f * float(i % 3)});
        QueryHit hit;
        w_.raycast(w_.pose(wheels_[0]).position, {0, -1, 0}, kUnlimited, &hit);
        w_.sphereCast(w_.pose(frame_).position + Vec3{0, 1, 0}, 0.3f, {0, -1, 0}, 5, &hit);
        w_.step(0.02f);
        int enters = 0;
        for (const ContactEvent& e : w_.events()) enters += e.type == ContactEventType::TriggerEnter;
        w_.clearEvents();
        return enters;
    }

private:
    PhysicsWorld& w_;
    BodyId frame_;
    BodyId wheels_[3];
    int step_ = 0;
};

}  // namespace zav::test
