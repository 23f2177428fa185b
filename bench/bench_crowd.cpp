// The dance floor's watch: two leaders and forty followers, one world frame at a time, with
// the leaders changing dance every second (a synchronisation of every follower each time).
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/animation/AnimationController.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/crowd/SyncDanceWithAI.h"

using namespace zav;

namespace {

// Loading the graph needs a context, but its JSON refers to no scene objects, so a lookup that
// finds nothing is enough.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

void BM_DanceFloorFrame(benchmark::State& state) {
    NoObjects ctx;
    AnimationGraphRef graph;
    // The two dances last a second and hand over to each other at their end with no blend, so a
    // leader in either keeps alternating; no transition leads out of Idle.
    Codec<AnimationGraphRef>::load(graph, nlohmann::json::parse(R"({"name": "crowd", "layers": [{"name": "Base Layer", "states": [
        {"name": "Idle", "length": 2, "loop": true}, {"name": "Danca1", "length": 1},
        {"name": "Danca2", "length": 1}], "transitions": [
        {"from": "Danca1", "to": "Danca2", "duration": 0, "hasExitTime": true, "exitTime": 1},
        {"from": "Danca2", "to": "Danca1", "duration": 0, "hasExitTime": true, "exitTime": 1}]}]})"),
                                   ctx);
    World world;
    auto& sync = world.createObject("Floor").addComponent<SyncDanceWithAI>();
    // Indices 0 and 1 become leaders and 2 to 41 the forty followers, all on the same graph.
    for (int i = 0; i < 42; ++i) {
        auto& a = world.createObject("Figure").addComponent<AnimationController>();
        a.graph = graph;
        (i < 2 ? sync.leaderAnimators : sync.aiAnimators).emplace_back(&a);
    }
    sync.danceAnimationNames = {"Danca1", "Danca2"};
    // The leaders start on opposite dances, since nothing in the graph would take them from Idle
    // into one.
    sync.leaderAnimators[0]->play("Danca1");
    sync.leaderAnimators[1]->play("Danca2");
    // 120 steps of a 60th are two seconds, enough for each leader to go through both dances before
    // counting starts.
    for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);  // warmed up: pools filled
    uint64_t before = bench::allocations.load();
    for (auto _ : state) world.step(1.0f / 60.0f);
    // A mean over all frames: 60 allocations at one change per 60 frames would read as 1.
    state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_DanceFloorFrame);

}  // namespace
