// The bike on the track: one fixed step of the whole scene with the bike riding
// (controller, physics and reports), and the controller's own work in one step
// with the physics step left out. "allocs/step" counts operator new.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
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
