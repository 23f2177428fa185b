// A steady physics step takes nothing from the heap for the solver (its own
// allocator counts that). Our own code's operator new is counted in
// bench/bench_physics.cpp, the one program that replaces it: replacing it here
// would change allocation for every test in this binary, sanitizer builds included.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace zav {
namespace {

TEST(PhysicsWorldAllocation, SteadySolverStepsTakeNothingFromTheHeap) {
    // A three-wheeled frame rolls back and forth through a trigger zone, past
    // rows of static boxes, probing the ground: pairs, contacts and reports come
    // and go every cycle, but nothing new happens after the first.
    PhysicsWorld w;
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
    BodyId frame = w.createBody(d);
    w.createCollider(frame, {BoxShape{{0.4f, 0.4f, 1.6f}}});
    BodyId wheels[3];
    for (int i = 0; i < 3; ++i) {
        BodyDesc wd;
        wd.pose.position = {i == 0 ? 0.0f : (i == 1 ? -0.45f : 0.45f), 0.35f, i == 0 ? 0.8f : -0.8f};
        wheels[i] = w.createBody(wd);
        w.createCollider(wheels[i], {SphereShape{0.35f}});
        w.createWheelJoint(wheels[i], frame);
    }
    int enters = 0;
    auto frameStep = [&](int i) {
        float direction = (i / 50) % 4 == 0 || (i / 50) % 4 == 3 ? 1.0f : -1.0f;
        w.addForce(frame, {0, 0, 400 * direction});
        w.setCenterOfMass(frame, {0, -0.1f, 0.01f * float(i % 3)});
        QueryHit hit;
        w.raycast(w.pose(wheels[0]).position, {0, -1, 0}, kUnlimited, &hit);
        w.sphereCast(w.pose(frame).position + Vec3{0, 1, 0}, 0.3f, {0, -1, 0}, 5, &hit);
        w.step(0.02f);
        for (const ContactEvent& e : w.events()) enters += e.type == ContactEventType::TriggerEnter;
        w.clearEvents();
    };
    for (int i = 0; i < 200; ++i) frameStep(i);  // warm up: pools and lists reach their sizes
    enters = 0;
    uint64_t solverBefore = PhysicsWorld::backendHeapStats().heapAllocations;
    for (int i = 200; i < 600; ++i) frameStep(i);
    if (PhysicsWorld::backendHeapStats().pooled) {  // sanitizer builds hand every block to the heap
        EXPECT_EQ(PhysicsWorld::backendHeapStats().heapAllocations, solverBefore);
    }
    EXPECT_GE(enters, 2) << "the frame did pass through the zone";
}

}  // namespace
}  // namespace zav
