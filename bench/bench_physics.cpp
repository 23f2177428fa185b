// Cost of one physics step: the bare backend, and a bike (a body on three jointed
// wheels) among 200 static boxes, straight on the backend and through the
// components of a World (which adds keeping transforms and fields in step).
// "allocs/step" counts operator new; "solver allocs/step" the solver's heap use.
// BM_BulletFloorBikeAmongBoxes is the same world in a bare solver: the floor of the two above.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/AllocCounter.h"
#include "bench/BareBullet.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/support/RollingFrame.h"
#include "engine/physics/RigidBody.h"

namespace {

using namespace zav;

constexpr float kStep = 0.02f;

Vec3 boxPlace(int i) { return {float(i % 20) * 3.0f - 30.0f, 0.5f, float(i / 20) * 3.0f + 4.0f}; }
Vec3 wheelPlace(int i) { return {i == 0 ? 0.0f : (i == 1 ? -0.4f : 0.4f), 0.35f, i == 0 ? 0.8f : -0.8f}; }

struct Counters {
    uint64_t news = bench::allocations.load();
    uint64_t solver = PhysicsWorld::backendHeapStats().heapAllocations;
    void report(benchmark::State& state) const {
        double n = double(state.iterations());
        state.counters["allocs/step"] = double(bench::allocations.load() - news) / n;
        state.counters["solver allocs/step"] = double(PhysicsWorld::backendHeapStats().heapAllocations - solver) / n;
    }
};

void BM_PhysicsStepEmpty(benchmark::State& state) {
    PhysicsWorld w;
    w.step(kStep);
    Counters c;
    for (auto _ : state) w.step(kStep);
    c.report(state);
}
BENCHMARK(BM_PhysicsStepEmpty);

void BM_PhysicsStepBikeAmongBoxes(benchmark::State& state) {
    PhysicsWorld w;
    w.createCollider({}, {BoxShape{{200, 1, 200}}, Pose{{0, -0.5f, 0}}});
    for (int i = 0; i < 200; ++i) w.createCollider({}, {BoxShape{}, Pose{boxPlace(i)}});
    BodyDesc d;
    d.pose.position = {0, 0.75f, 0};
    d.mass = 150;
    BodyId frame = w.createBody(d);
    w.createCollider(frame, {BoxShape{{0.4f, 0.4f, 1.6f}}});
    for (int i = 0; i < 3; ++i) {
        BodyDesc wd;
        wd.pose.position = wheelPlace(i);
        BodyId wheel = w.createBody(wd);
        w.createCollider(wheel, {SphereShape{0.35f}});
        w.createWheelJoint(wheel, frame);
    }
    for (int i = 0; i < 100; ++i) w.step(kStep);  // settled on its wheels
    Counters c;
    for (auto _ : state) {
        w.step(kStep);
        w.clearEvents();
    }
    c.report(state);
}
BENCHMARK(BM_PhysicsStepBikeAmongBoxes);

void BM_BulletFloorBikeAmongBoxes(benchmark::State& state) {
    bench::BareBullet w;
    w.fixed(w.shape<btBoxShape>(btVector3(100, 0.5f, 100)), btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    btBoxShape* unit = w.shape<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    for (int i = 0; i < 200; ++i) {
        Vec3 p = boxPlace(i);
        w.fixed(unit, btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
    }
    btRigidBody* frame = w.moving(w.compound(w.shape<btBoxShape>(btVector3(0.2f, 0.2f, 0.8f))), 150, {0, 0.75f, 0});
    btCollisionShape* tyre = w.compound(w.shape<btSphereShape>(0.35f));
    for (int i = 0; i < 3; ++i) {
        Vec3 p = wheelPlace(i);
        w.wheelJoint(*w.moving(tyre, 1, {p.x, p.y, p.z}), *frame);
    }
    for (int i = 0; i < 100; ++i) w.step(kStep);
    Counters c;
    for (auto _ : state) w.step(kStep);
    c.report(state);
}
BENCHMARK(BM_BulletFloorBikeAmongBoxes);

void BM_PhysicsSceneStepBikeAmongBoxes(benchmark::State& state) {
    World world;
    world.time().fixedDelta = kStep;
    SceneObject& ground = world.createObject("Ground");
    ground.transform().setLocalPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({200, 1, 200});
    SceneObject& city = world.createObject("City");
    for (int i = 0; i < 200; ++i) {
        SceneObject& b = world.createObject("Box", &city);
        b.transform().setLocalPosition(boxPlace(i));
        b.addComponent<BoxCollider>();
    }
    SceneObject& bike = world.createObject("Bike");
    bike.transform().setLocalPosition({0, 0.75f, 0});
    auto& frame = bike.addComponent<RigidBody>();
    frame.mass = 150;
    bike.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 1.6f});
    for (int i = 0; i < 3; ++i) {
        SceneObject& wheel = world.createObject("Wheel", &bike);
        wheel.transform().setLocalPosition(wheelPlace(i) - Vec3{0, 0.75f, 0});
        wheel.addComponent<RigidBody>();
        wheel.addComponent<SphereCollider>().setRadius(0.35f);
        wheel.addComponent<ConfigurableJoint>().connectedBody = &frame;
    }
    for (int i = 0; i < 100; ++i) world.step(kStep);
    Counters c;
    for (auto _ : state) world.step(kStep);  // one frame of exactly one physics step
    c.report(state);
}
BENCHMARK(BM_PhysicsSceneStepBikeAmongBoxes);

// 200 crates at rest on the ground, left alone (they sleep: arg 0) or nudged every step by
// a force too small to move them (they stay awake: arg 1).
void BM_PhysicsStepCratesAtRest(benchmark::State& state) {
    PhysicsWorld w;
    w.createCollider({}, {BoxShape{{200, 1, 200}}, Pose{{0, -0.5f, 0}}});
    std::vector<BodyId> crates;
    for (int i = 0; i < 200; ++i) {
        BodyDesc d;
        d.pose.position = boxPlace(i);
        crates.push_back(w.createBody(d));
        w.createCollider(crates.back(), {BoxShape{}});
    }
    const bool nudged = state.range(0) != 0;
    auto step = [&] {
        if (nudged)
            for (BodyId b : crates) w.addForce(b, {0, 0, 1e-4f});
        w.step(kStep);
        w.clearEvents();
    };
    for (int i = 0; i < 300; ++i) step();
    Counters c;
    for (auto _ : state) step();
    c.report(state);
}
BENCHMARK(BM_PhysicsStepCratesAtRest)->Arg(0)->Arg(1);

// The steady-state allocation check: a three-wheeled frame rolls back and forth
// through a trigger zone past rows of boxes, moving its centre of mass and
// probing the ground every step. Pairs, contacts and reports come and go, but
// after the warm-up both counters must read 0 per step.
void BM_PhysicsStepRollingThroughZone(benchmark::State& state) {
    PhysicsWorld w;
    test::RollingFrame rolling(w);
    for (int k = 0; k < 200; ++k) rolling.step();  // pools and lists reach their sizes
    Counters c;
    for (auto _ : state) rolling.step();
    c.report(state);
}
BENCHMARK(BM_PhysicsStepRollingThroughZone);

}  // namespace
