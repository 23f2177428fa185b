// The walking character's look-out for walls, as it runs every frame: N walkers, each with its
// own button, standing in a street of N buildings on the wall layer, half of them within reach
// of one. "allocs/frame" counts operator new over the timed frames (there should be none).
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/animation/AnimationController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/world/WallFlip.h"

namespace {

using namespace zav;

void BM_WallFlipLookout(benchmark::State& state) {
    Log::clearSinks();
    World world;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        SceneObject& wall = world.createObject("Predio");
        wall.setLayer(5);
        wall.addComponent<BoxCollider>().setSize({6, 10, 6});
        wall.transform().setPosition({i * 8.0f, 5, 4});
        SceneObject& button = world.createObject("Botao");
        button.addComponent<Button>();
        SceneObject& walker = world.createObjectLoading("Pessoa");
        walker.transform().setPosition({i * 8.0f + (i % 2 ? 4.0f : 0.0f), 0, 0});  // odd ones miss
        walker.addComponent<AnimationController>();
        vWallFlipAction& flip = walker.addComponent<vWallFlipAction>();
        flip.wallLayer = LayerMask::ofSlot(5);
        flip.actionButton = button.getComponent<Button>();
        world.awaken({&walker});
    }
    for (int i = 0; i < 5; ++i) world.step(1.0f / 60);
    uint64_t before = bench::allocations.load();
    for (auto _ : state) world.step(1.0f / 60);
    state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_WallFlipLookout)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
