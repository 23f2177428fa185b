// One frame of the bundled city without drawing: game logic, physics and reports, with the
// chosen bike ridden on full throttle through its triggers, and N extra characters standing on
// their controllers and N extra cars driving in circles beside the avenue. Every `kLap` frames
// (untimed) every body is put back where it started, so nothing leaves the ground slab.
// "allocs/frame" counts operator new over the timed frames; the frames where a lap crosses the
// reward zone pay coins and save (the save itself is measured in bench_save).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "game/moto/CharacterMotoSelect.h"
#include "game/moto/EnterExit.h"
#include "game/moto/MotoStatus.h"
#include "platform/ads/AdsSdk.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/vehicles/VehicleController.h"

namespace {

using namespace zav;

constexpr float kFrame = 1.0f / 60;

struct City {
    static constexpr int kLap = 300;
    World world;
    std::vector<VehicleController*> cars;
    std::vector<std::pair<Transform*, std::pair<Vec3, Quat>>> start;
    bool ok = false;

    explicit City(int extra) {
        Log::clearSinks();
        Project project = Project::load(ZAV_SOURCE_DIR "/content/project.json");
        loadScene(world, ZAV_SOURCE_DIR "/content/scenes/city.json", &project);
        // The car templates, inactive until copied.
        loadSceneJson(world, nlohmann::json{{"name", "extras"}, {"objects", {{{"template", "prefabs/vehicles.json"}}}}},
                      ZAV_SOURCE_DIR "/content/scenes/extras.json", &project);
        world.step(kFrame);
        auto* select = world.findFirst<CharacterMotoSelect>();
        SceneObject* sedan = world.findByPath("Modelos/Sedan");
        WalkingCharacter* walker = world.findFirst<WalkingCharacter>();
        if (!select || !sedan || !walker) return;
        select->SelectCharacter();
        select->SelectBike();
        world.step(kFrame);
        world.findFirst<EnterExit>()->ToggleEnterExit();
        // The frame measured is riding: what it runs into on a lap does not throw the rider off.
        for (MotoStatus* s : world.findAll<MotoStatus>()) s->impactThreshold = 1e9f;
        for (int i = 0; i < extra; ++i) {
            // Rows west of the avenue: cars 12 m apart, characters between them.
            float x = -60.0f - 12.0f * float(i % 10), z = -150.0f + 12.0f * float(i / 10);
            SceneObject& car = world.instantiate(*sedan);
            car.transform().setParent(nullptr);
            car.transform().setPositionAndRotation({x, 0.6f, z}, Quat::euler(0, 0, 0));
            car.setActive(true);
            cars.push_back(car.getComponent<VehicleController>());
            SceneObject& person = world.instantiate(walker->object());
            person.transform().setParent(nullptr);
            person.transform().setPositionAndRotation({x + 6, 0, z + 6}, Quat::euler(0, 0, 0));
            person.getComponent<WalkingCharacter>()->inputEnabled = false;
            person.setActive(true);
        }
        world.input().setAxis("Vertical", 1);
        world.step(kFrame);
        for (auto& o : world.objects())
            if (o->getComponent<RigidBody>() && o->activeInHierarchy())
                start.push_back({&o->transform(), {o->transform().position(), o->transform().rotation()}});
        for (int i = 0; i < 60; ++i) frame();  // rolling, the cars turning
        // The adverts' start-up (initialising, the first loads) lands a few seconds of game time
        // in: let it pass, so the frames measured are the steady ones.
        ads::AdsSdk& ads = ads::AdsSdk::of(world);
        for (int i = 0; i < 3000 && (ads.pendingEvents() > 0 || world.tasks().pending() > 0); ++i) {
            frame();
            if (i % City::kLap == City::kLap - 1) backToStart();
        }
        ok = true;
    }
    void frame() {
        for (VehicleController* c : cars) {
            c->inputThrottle = 0.5f;
            c->inputSteer = 0.6f;
        }
        world.step(kFrame);
    }
    void backToStart() {
        for (auto& [t, pose] : start) {
            t->setPositionAndRotation(pose.first, pose.second);
            if (auto* rb = t->object().getComponent<RigidBody>()) {
                rb->setVelocity({});
                rb->setAngularVelocity({});
            }
        }
    }
};

void BM_CityFrame(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    if (!city.ok) {
        state.SkipWithError("the city lacks its bike, its walker or the car template");
        return;
    }
    uint64_t allocs = 0, before = bench::allocations.load();
    int frames = 0;
    for (auto _ : state) {
        city.frame();
        if (++frames % City::kLap == 0) {
            state.PauseTiming();
            allocs += bench::allocations.load() - before;
            city.backToStart();
            city.frame();
            before = bench::allocations.load();
                    state.ResumeTiming();
        }
    }
    allocs += bench::allocations.load() - before;
    state.counters["allocs/frame"] = double(allocs) / double(state.iterations());
    state.counters["bodies"] = double(city.start.size());
}
BENCHMARK(BM_CityFrame)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
