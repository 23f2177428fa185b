// The city's race runners: a frame of 100 animation controllers each playing a looping clip
// that moves a child's position and rotation (five and three keys), and the same 100 with
// a graph of lengths only, for the cost of the pose itself. "allocs/frame" counts operator new.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocCounter.h"
#include "engine/animation/AnimationController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

namespace {

using namespace zav;

nlohmann::json runners(bool clips) {
    nlohmann::json graph = nlohmann::json::parse(R"({"name": "corredor", "layers": [{"name": "Base",
        "states": [{"name": "Correr", "length": 0.5, "loop": true}]}],
      "clips": [{"name": "Correr", "curves": [{"path": "Corpo",
        "position": [{"time": 0, "value": [0, 1, 0]}, {"time": 0.125, "value": [0, 1.12, 0]}, {"time": 0.25, "value": [0, 1, 0]},
                     {"time": 0.375, "value": [0, 1.12, 0]}, {"time": 0.5, "value": [0, 1, 0]}],
        "rotation": [{"time": 0, "value": [8, 0, -4]}, {"time": 0.25, "value": [8, 0, 4]}, {"time": 0.5, "value": [8, 0, -4]}]}]}]})");
    if (!clips) graph.erase("clips");
    nlohmann::json scene = {{"name", "bench"}, {"objects", nlohmann::json::array()}};
    for (int i = 0; i < 100; ++i)
        scene["objects"].push_back({{"name", "R" + std::to_string(i)},
                                    {"components", {{{"type", "AnimationController"}, {"graph", graph}}}},
                                    {"children", {{{"name", "Corpo"}}}}});
    return scene;
}

void frame(benchmark::State& state, bool clips) {
    Log::clearSinks();
    World world;
    loadSceneJson(world, runners(clips), "bench.json");
    world.step(1.0f / 60.0f);
    const auto before = zav::bench::allocations.load();
    for (auto _ : state) world.step(1.0f / 60.0f);
    state.counters["allocs/frame"] =
        static_cast<double>(zav::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_RunnersWithClips(benchmark::State& state) { frame(state, true); }
void BM_RunnersWithoutClips(benchmark::State& state) { frame(state, false); }
BENCHMARK(BM_RunnersWithClips);
BENCHMARK(BM_RunnersWithoutClips);

}  // namespace
