// One frame of the bundled city drawn offscreen at 1280x720 (software GL is fine),
// and the same for a small street of primitives, and the city in the rain (its
// particles moving on by a 60th of a second of game time each drawn frame), with draw calls and heap
// allocations per drawn frame as counters, and where a frame's time goes:
//   cpu_ms      the scene's CPU side: collect_ms (walking the scene for renderers and
//               lights), cull_ms (frustum tests), batch_ms (sorting, instance records),
//               upload_ms (buffers);
//   submit_ms   issuing the scene's GL calls (a software driver works there too);
//   gl_ms       the scene's passes on the GL side, by timer query, averaged over the frames
//               whose answer came (-1: none did). A software driver that works inside the
//               submit calls leaves little for the query to see: there, submit_ms plus
//               finish_ms is the frame's GL time;
//   finish_ms   waiting in glFinish after the whole frame (canvases included) was issued.
#ifdef ZAV_HAS_DESKTOP
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/desktop/App.h"
#include "app/desktop/Gl.h"
#include "bench/AllocCounter.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/scene/Project.h"
#include "platform/sky/Sky.h"

namespace {

void drawFrames(benchmark::State& state, const std::filesystem::path& scene, bool sunFromFirstLight, bool rain = false) {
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
    if (rain) {
        if (auto* weather = app.world().findFirst<zav::SkyWeather>()) weather->force(1);
        for (int i = 0; i < 120; ++i) app.frame();  // the rain at its fullest
    }
    uint64_t allocations = 0;
    double collect = 0, cull = 0, batch = 0, upload = 0, submit = 0, gl = 0, finish = 0;
    int timed = 0;  // frames with a GL time
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        if (rain) app.world().time().time += 1.0 / 60.0;
        uint64_t before = zav::bench::allocations.load();
        app.drawOnly();
        allocations += zav::bench::allocations.load() - before;
        // Waiting for GL here keeps the next frame's CPU work out of this one's GL time.
        Clock::time_point issued = Clock::now();
        glFinish();
        finish += std::chrono::duration<double, std::milli>(Clock::now() - issued).count();
        const zav::desktop::DrawStats& s = app.stats();
        collect += s.collectMs;
        cull += s.cullMs;
        batch += s.batchMs;
        upload += s.uploadMs;
        submit += s.submitMs;
        if (s.glMs >= 0) {  // known a few frames late, when the driver has answered
            gl += s.glMs;
            ++timed;
        }
    }
    const zav::desktop::DrawStats& s = app.stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["renderers"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["particles"] = s.particles;
    auto perFrame = [](double v) { return benchmark::Counter(v, benchmark::Counter::kAvgIterations); };
    state.counters["cpu_ms"] = perFrame(collect + cull + batch + upload);
    state.counters["collect_ms"] = perFrame(collect);
    state.counters["cull_ms"] = perFrame(cull);
    state.counters["batch_ms"] = perFrame(batch);
    state.counters["upload_ms"] = perFrame(upload);
    state.counters["submit_ms"] = perFrame(submit);
    state.counters["gl_ms"] = timed ? gl / timed : -1;
    state.counters["finish_ms"] = perFrame(finish);
    state.counters["allocs_per_frame"] = perFrame(static_cast<double>(allocations));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    zav::Application::setShadowsEnabled(false);
}

void BM_DrawCityFrame(benchmark::State& state) {
    drawFrames(state, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", false);
}
BENCHMARK(BM_DrawCityFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawRainyCityFrame(benchmark::State& state) {
    drawFrames(state, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", false, true);
}
BENCHMARK(BM_DrawRainyCityFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawStreetFrame(benchmark::State& state) {
    drawFrames(state, std::filesystem::path(ZAV_SOURCE_DIR) / "tests/app/desktop/fixtures/primitives.json", true);
}
BENCHMARK(BM_DrawStreetFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
#endif
