// One frame of the bundled city drawn offscreen at 1280x720 (software GL is fine),
// and the same for a small street of primitives, with draw calls and heap
// allocations per drawn frame as counters.
#ifdef ZAV_HAS_DESKTOP
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/desktop/App.h"
#include "bench/AllocCounter.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/scene/Project.h"

namespace {

void drawFrames(benchmark::State& state, const std::filesystem::path& scene, bool sunFromFirstLight) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    zav::Log::clearSinks();
    zav::Project project = zav::Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    zav::desktop::AppOptions o;
    o.window.width = 1280;
    o.window.height = 720;
    o.project = &project;
    o.audio = false;
    o.pace = false;
    zav::desktop::App app(o);
    app.loadScene(scene);
    if (sunFromFirstLight)
        if (auto lights = app.world().findAll<zav::Light>(); !lights.empty()) lights[0]->type = zav::LightType::Directional;
    zav::Application::setShadowsEnabled(true);
    for (int i = 0; i < 3; ++i) app.frame();  // warm: meshes, textures, buffers
    uint64_t allocations = 0;
    for (auto _ : state) {
        uint64_t before = zav::bench::allocations.load();
        app.drawOnly();
        allocations += zav::bench::allocations.load() - before;
    }
    state.counters["draw_calls"] = app.stats().drawCalls;
    state.counters["renderers"] = app.stats().instances;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    zav::Application::setShadowsEnabled(false);
}

void BM_DrawCityFrame(benchmark::State& state) {
    drawFrames(state, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", false);
}
BENCHMARK(BM_DrawCityFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawStreetFrame(benchmark::State& state) {
    drawFrames(state, std::filesystem::path(ZAV_SOURCE_DIR) / "tests/app/desktop/fixtures/primitives.json", true);
}
BENCHMARK(BM_DrawStreetFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
#endif
