// The bike on the track: one fixed step of the whole scene with the bike riding
// (controller, physics and reports), the same timed over its physics phase alone, and the
// controller's own work in one step with the physics step left out. "allocs/step" counts
// operator new. BM_BulletFloorTrack is the track's bodies, shapes and joints in a bare solver,
// driven alike (arg 1: with the controller's probes and placements too): the floor of the first two.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/AllocCounter.h"
#include "bench/BareBullet.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/CharacterMotoSelect.h"
#include "game/moto/EnterExit.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoProceduralIKHandler.h"
#include "game/moto/MotoSound.h"
#include "game/moto/RevLimiter.h"
#include "game/moto/TouchControls.h"
#include "game/moto/WheelieTimer.h"

namespace {

using namespace zav;

constexpr float kStep = 0.02f;

// The track loaded into a world, its bike on full throttle. Every `kLap` steps the bike is put
// back at the start, so it rides the straight and never leaves the ground slab.
struct Track {
    static constexpr int kLap = 400;
    World world;
    MotoController* moto = nullptr;
    std::vector<std::pair<Transform*, Vec3>> start;
    int steps = 0;

    Track() {
        Log::clearSinks();
        world.time().fixedDelta = kStep;
        Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
        loadScene(world, ZAV_SOURCE_DIR "/content/scenes/track.json", &project);
        moto = world.findFirst<MotoController>();
        for (auto& o : world.objects())
            if (o->getComponent<RigidBody>()) start.emplace_back(&o->transform(), o->transform().position());
        world.input().setAxis("Vertical", 1);
        for (int i = 0; i < 50; ++i) world.step(kStep);  // rolling, the first gear shifts done
    }
    void backToStart() {
        for (auto& [t, p] : start) {
            t->setPosition(p);
            t->setRotation(Quat::euler(0, 0, 0));
            if (auto* rb = t->object().getComponent<RigidBody>()) {
                rb->setVelocity({});
                rb->setAngularVelocity({});
            }
        }
    }
};

void BM_PhysicsStepTrack(benchmark::State& state) {
    Track track;
    uint64_t allocs = 0, before = bench::allocations.load();
    for (auto _ : state) {
        track.world.step(kStep);
        if (++track.steps % Track::kLap == 0) {
            state.PauseTiming();
            allocs += bench::allocations.load() - before;
            track.backToStart();
            track.world.step(kStep);
            before = bench::allocations.load();
            state.ResumeTiming();
        }
    }
    allocs += bench::allocations.load() - before;
    state.counters["allocs/step"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_PhysicsStepTrack);

// The same frames, timed over their physics phase alone: from the end of input sampling
// (World::beforeFrame) to the end of the physics world's step and reports, so the components'
// physics-step hooks (the bike's controller), the scene's sync, the step and the reports, and
// not the frame's updates (the camera, the speedometer). What BM_BulletFloorTrack/1 is the
// floor of.
void BM_PhysicsPhaseTrack(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    struct Timed final : PhysicsHooks {
        PhysicsHooks* inner = nullptr;
        Clock::time_point end;
        void stepAndReport(float fixedDelta) override {
            inner->stepAndReport(fixedDelta);
            end = Clock::now();
        }
    };
    Track track;
    Timed timed;
    timed.inner = track.world.physics();
    track.world.setPhysics(&timed);
    Clock::time_point start;
    track.world.beforeFrame = [&] { start = Clock::now(); };
    for (auto _ : state) {
        track.world.step(kStep);
        state.SetIterationTime(std::chrono::duration<double>(timed.end - start).count());
        if (++track.steps % Track::kLap == 0) {
            track.backToStart();
            track.world.step(kStep);
        }
    }
    track.world.beforeFrame = nullptr;
    track.world.setPhysics(timed.inner);
}
BENCHMARK(BM_PhysicsPhaseTrack)->UseManualTime();

// The track as the scene builds it: the ground, ramp and wall; the bike's body (its box about
// its centre of mass) on two wheels, and its two trigger spheres following it. The rear wheel
// and the body are driven as full throttle in a low gear drives them.
// Arg 0 is the bare step. Arg 1 also does, in plain solver calls, what the bike's controller has
// the engine's step do every step besides its forces: the bike levelled, which carries both
// wheels (they hang under it) and the trigger spheres with it, and the front wheel turned to the
// bike's heading (a placement set on each of the three bodies, which wakes it and refreshes its
// bounds), the bike's centre of mass moved (as the throttle's pull, which follows the gear ratio,
// moves it a little every step), the air probe down from above the bike and one probe down from
// each wheel, and the wheels' sideways velocity damped while on the ground. That is the floor the engine's step on
// the track is measured against.
void BM_BulletFloorTrack(benchmark::State& state) {
    const bool controllerWork = state.range(0) != 0;
    bench::BareBullet w;
    auto at = [](btVector3 p, float pitch = 0, float yaw = 0) {
        return btTransform(btQuaternion(yaw * SIMD_RADS_PER_DEG, pitch * SIMD_RADS_PER_DEG, 0), p);
    };
    w.fixed(w.shape<btBoxShape>(btVector3(200, 0.5f, 200)), at({0, -0.5f, 0}));
    w.fixed(w.shape<btBoxShape>(btVector3(6, 0.2f, 6)), at({66, 1.36f, 146}, -15, 72));
    w.fixed(w.shape<btBoxShape>(btVector3(0.5f, 2, 30)), at({-30, 2, 0}));
    const btVector3 origin(0, 0, -150), com(0, 0.75f, 0.3f);
    btCompoundShape* bodyShape = w.compound(w.shape<btBoxShape>(btVector3(0.2f, 0.3f, 0.8f)));
    btRigidBody* body = w.moving(bodyShape, 150, origin + com);
    btCollisionShape* tyre = w.compound(w.shape<btSphereShape>(0.33f));
    btRigidBody* front = w.moving(tyre, 12, origin + btVector3(0, 0.33f, 1.0f));
    btRigidBody* rear = w.moving(tyre, 12, origin + btVector3(0, 0.33f, -0.4f));
    w.wheelJoint(*front, *body);
    w.wheelJoint(*rear, *body);
    btSphereShape* tip = w.shape<btSphereShape>(0.1f);
    const btVector3 tail(0, 0.2f, -0.8f), nose(0, 0.08f, 1.25f);
    btRigidBody* triggers[] = {w.follower(tip, at(origin + tail)), w.follower(tip, at(origin + nose))};
    const btVector3 offsets[] = {tail - com, nose - com};
    std::vector<std::pair<btRigidBody*, btTransform>> start;
    for (btRigidBody* b : {body, front, rear}) start.emplace_back(b, b->getWorldTransform());
    int steps = 0;
    auto follow = [&] {
        for (int i = 0; i < 2; ++i) {
            btTransform t(body->getWorldTransform().getRotation(), body->getWorldTransform() * offsets[i]);
            triggers[i]->setWorldTransform(t);
            w.world.updateSingleAabb(triggers[i]);
        }
    };
    auto place = [&](btRigidBody* b, const btTransform& t) {
        b->setCenterOfMassTransform(t);
        b->setInterpolationWorldTransform(b->getWorldTransform());
        w.world.updateSingleAabb(b);
        b->activate(true);
    };
    auto probeDown = [&](const btVector3& from) {
        btVector3 lo, hi;
        w.broadphase.getBroadphaseAabb(lo, hi);
        btCollisionWorld::ClosestRayResultCallback ray(from, btVector3(from.x(), lo.y() - 1, from.z()));
        w.world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit() ? (from.y() - ray.m_hitPointWorld.y()) : -1.0f;
    };
    // The centre of mass moved along the bike by `dz`, its box and joints staying where they are,
    // the contacts on it carried over to its new frame.
    auto moveCenterOfMass = [&](float dz) {
        const btVector3 local(0, 0, dz);
        btTransform child = bodyShape->getChildTransform(0);
        child.getOrigin() -= local;
        bodyShape->updateChildTransform(0, child, false);
        bodyShape->recalculateLocalAabb();
        const btVector3 shift = body->getWorldTransform().getBasis() * local;
        body->setLinearVelocity(body->getLinearVelocity() + body->getAngularVelocity().cross(shift));
        body->setCenterOfMassTransform(body->getCenterOfMassTransform() * btTransform(btQuaternion::getIdentity(), local));
        for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
            const bool first = m->getBody0() == body;
            if (!first && m->getBody1() != body) continue;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                btManifoldPoint& p = m->getContactPoint(k);
                (first ? p.m_localPointA : p.m_localPointB) -= local;
            }
        }
        w.world.updateSingleAabb(body);
        for (auto& j : w.joints) {
            auto& joint = static_cast<btGeneric6DofSpring2Constraint&>(*j);
            btTransform inBody = joint.getFrameOffsetB();
            inBody.getOrigin() -= local;
            joint.setFrames(joint.getFrameOffsetA(), inBody);
        }
        body->activate();
    };
    bool forward = false;
    auto controller = [&] {
        forward = !forward;
        moveCenterOfMass(forward ? 0.002f : -0.002f);  // as the throttle's pull, which follows the gear
        benchmark::DoNotOptimize(probeDown(body->getCenterOfMassPosition() + btVector3(0, 1, 0)));
        for (btRigidBody* wheel : {front, rear}) {
            const float ground = probeDown(wheel->getCenterOfMassPosition());
            if (ground < 0 || ground >= 0.5f) continue;
            const btMatrix3x3& basis = wheel->getWorldTransform().getBasis();
            btVector3 local = basis.transpose() * wheel->getLinearVelocity();
            local.setX(local.x() * 0.5f);
            wheel->setLinearVelocity(basis * local);
        }
        const btTransform was = body->getCenterOfMassTransform();
        const btQuaternion heading = was.getRotation();
        const btTransform now(heading.slerp(btQuaternion(heading.getAxis(), heading.getAngle()), 0.2f), was.getOrigin());
        const btTransform carried = now * was.inverse();
        place(body, now);
        place(rear, carried * rear->getCenterOfMassTransform());
        place(front, btTransform(now.getRotation(), (carried * front->getCenterOfMassTransform()).getOrigin()));
        follow();
    };
    auto step = [&] {
        const btMatrix3x3& r = body->getWorldTransform().getBasis();
        if (controllerWork) controller();
        rear->applyTorque(r * btVector3(80, 0, 0));
        body->applyCentralForce(r * btVector3(0, 0, 1150));
        w.step(kStep);
        follow();
    };
    auto backToStart = [&] {
        for (auto& [b, t] : start) {
            b->setCenterOfMassTransform(t);
            b->setLinearVelocity({0, 0, 0});
            b->setAngularVelocity({0, 0, 0});
        }
    };
    for (int i = 0; i < 50; ++i) step();
    for (auto _ : state) {
        step();
        if (++steps % Track::kLap == 0) {
            state.PauseTiming();
            backToStart();
            step();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_BulletFloorTrack)->Arg(0)->Arg(1);

// The controller's physics-step work alone: its forces, probes and settings reach the backend
// but the backend never steps, so the bike stays where the warm-up left it.
void BM_BikeControllerStep(benchmark::State& state) {
    Track track;
    track.world.time().inPhysicsStep = true;
    MotoController& moto = *track.moto;
    // The gear stays put here, so no shift (the one allocation a step may make) starts.
    uint64_t before = bench::allocations.load();
    for (auto _ : state) moto.onPhysicsStep();
    state.counters["allocs/step"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_BikeControllerStep);

// The per-frame part: the two wheelie probes, the speedometer and the inputs.
void BM_BikeControllerFrame(benchmark::State& state) {
    Track track;
    MotoController& moto = *track.moto;
    uint64_t before = bench::allocations.load();
    for (auto _ : state) moto.onUpdate();
    state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_BikeControllerFrame);

// The riding feel's frame on the city's chosen bike: the engine sound on a revved wheelie, the
// wheelie stopwatch running, the limiter held (its sound and the engine's glow) and the rider's
// posture with the throttle twisted, the touch controls' step and the look camera. The
// controller's flags are set by hand, so every branch that runs while riding is measured.
void BM_RidingFeelFrame(benchmark::State& state) {
    Log::clearSinks();
    World world;
    Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
    loadScene(world, ZAV_SOURCE_DIR "/content/scenes/city.json", &project);
    world.step(1.0f / 60);
    world.findFirst<CharacterMotoSelect>()->SelectCharacter();
    world.findFirst<CharacterMotoSelect>()->SelectBike();
    world.step(1.0f / 60);
    world.findFirst<EnterExit>()->ToggleEnterExit();
    for (int i = 0; i < 30; ++i) world.step(1.0f / 60);
    auto* sound = world.findFirst<MotoSound>();
    auto* timer = world.findFirst<WheelieTimer>();
    auto* engine = world.findFirst<ExplosionEffect>();
    auto* limiter = world.findFirst<CorteController>();
    auto* moto = world.findFirst<MotoController>();
    auto* posture = world.findFirst<MotoProceduralIKHandler>();
    auto* mobile = world.findFirst<MobileController>();
    auto* look = world.findFirst<MotoPerfectMouseLook>();
    if (!sound || !timer || !engine || !limiter || !moto || !posture || !mobile || !look) {
        state.SkipWithError("the city's bike lacks its riding feel");
        return;
    }
    engine->holdTime = 1e9f;
    world.findFirst<ButtonCorte>()->ButtonDown();
    world.input().setKey("W", true);
    world.input().setAxis("Mouse X", 0.5f);
    world.findByPath("CanvasMoto/Controles/Setas/Direita")->getComponent<PointerEvents>()->pointerDown();
    moto->isOnWheelie = true;
    world.time().frameDelta = 1.0f / 60;
    for (int i = 0; i < 120; ++i) {  // the labels' texts have their room, the loop clip plays
        sound->onUpdate();
        timer->onUpdate();
        engine->onUpdate();
        limiter->onUpdate();
        posture->onUpdate();
        mobile->onPhysicsStep();
        look->onLateUpdate();
    }
    uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        sound->onUpdate();
        timer->onUpdate();
        engine->onUpdate();
        limiter->onUpdate();
        posture->onUpdate();
        mobile->onPhysicsStep();
        look->onLateUpdate();
    }
    state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_RidingFeelFrame);

}  // namespace
