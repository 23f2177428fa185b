// The driving scene: one frame with the truck towing its trailer on full throttle and a
// slow turn (wheels, joint, the rider carried on the trailer, the cameras), and the
// truck's and trailer's own work in one physics step. "allocs" counts operator new.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "platform/vehicles/Trailer.h"
#include "platform/vehicles/VehicleController.h"

namespace {

using namespace zav;

constexpr float kFrame = 1.0f / 60;

struct Driving {
    World world;
    TruckController* truck = nullptr;
    Trailer* trailer = nullptr;
    Driving() {
        Log::clearSinks();
        Scenes::install(world, Project::load(ZAV_SOURCE_DIR "/content/project.json")).load("conducao");
        for (int i = 0; i < 3; ++i) world.step(kFrame);
        truck = world.findFirst<TruckController>();
        trailer = world.findFirst<Trailer>();
        truck->MakePlayerVehicle();
        world.input().setAxis("Vertical", 0.6f);
        world.input().setAxis("Horizontal", 0.15f);  // a wide circle that stays on the ground
        for (int i = 0; i < 120; ++i) world.step(kFrame);
    }
};

void BM_DrivingSceneFrame(benchmark::State& state) {
    Driving d;
    uint64_t before = bench::allocations.load();
    for (auto _ : state) d.world.step(kFrame);
    state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_DrivingSceneFrame);

void BM_TruckAndTrailerStep(benchmark::State& state) {
    Driving d;
    d.world.time().inPhysicsStep = true;
    uint64_t before = bench::allocations.load();
    for (auto _ : state) {
        d.truck->onPhysicsStep();
        d.trailer->onPhysicsStep();
    }
    state.counters["allocs/step"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_TruckAndTrailerStep);

}  // namespace
