/*
 * Runs a small city scene, built from JSON, through day and night, rain, camera changes and a
 * blinking sign. DayNightCity sets the hour of the sky and the glow of its listed materials, and
 * toggles the weather between two presets. ClimaCamera picks the active camera and records it in
 * SkyManager; the sky dome and, where enabled, the effects holder follow that camera.
 * EmissionControl works apart from these and blinks one material on its own timer.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/SceneLoader.h"
#include "game/world/ClimaCamera.h"
#include "game/world/DayNightCity.h"
#include "game/world/EmissionControl.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// The city's sky: a manager with its sky, weather and effects holder (rain inside it),
// two night materials with a missing entry between them, and two cameras.
const char* kCity = R"({"name": "City", "objects": [
  {"name": "Sun", "components": [{"type": "Light", "lightType": "directional"}]},
  {"name": "Clima", "components": [
     {"type": "SkyManager", "sky": "Clima/Sky", "weather": "Clima", "effectsHolder": "Clima/Effects",
      "fixedHeight": false},
     {"type": "SkyWeather", "presets": "presets"}],
   "children": [{"name": "Sky", "components": [{"type": "Sky", "hour": 9}]},
                {"name": "Effects", "children": [{"name": "Rain", "active": false,
                   "components": [{"type": "ParticleSystem"}]}]}]},
  {"name": "Cidade", "components": [{"type": "DayNightCity", "climaSky": "Clima/Sky",
     "materialsToToggleEmission": [{"name": "Janelas", "emissionColor": [0.1, 0.2, 0.3, 1]}, null, "Letreiro"]}]},
  {"name": "Motorista", "components": [{"type": "Camera", "farClip": 1000}], "position": [5, 2, 0]},
  {"name": "Carreta", "active": false, "components": [{"type": "Camera", "farClip": 500}], "position": [-5, 3, 1]},
  {"name": "Clima camera", "components": [{"type": "ClimaCamera", "cameraMotorista": "Motorista",
     "cameraCarreta": "Carreta"}]}]})";

class DayNightTest : public test::TestWorld {
protected:
    void load(const char* scene = kCity) {
        // Clearing comes before loading: materials are shared by name outside the world, so the
        // scene could otherwise meet some that a previous load had changed.
        MaterialLibrary::clear();
        loadSceneJson(world, nlohmann::json::parse(scene), "city.json");
        frames(1);
    }
    template <class T>
    T& get(const char* path) {
        return *world.findByPath(path)->getComponent<T>();
    }
};

}  // namespace

TEST_F(DayNightTest, NightAndDaySetTheHourAndTheGlowOfTheListedMaterials) {
    load();
    auto& city = get<DayNightCity>("Cidade");
    auto& sky = get<Sky>("Clima/Sky");
    MaterialRef windows = MaterialLibrary::find("Janelas"), sign = MaterialLibrary::find("Letreiro");
    city.SetNight();
    EXPECT_EQ(sky.hour, 21.0f);
    // The list has an empty entry between these two, so the sign glows only if the loop carries on
    // past it.
    for (auto& m : {windows, sign}) {
        EXPECT_TRUE(m->emission);
        EXPECT_EQ(m->emissionColor, (Color{0.95f, 0.95f, 0.95f, 0.95f}));
    }
    city.SetDay();
    EXPECT_EQ(sky.hour, 13.0f);
    EXPECT_FALSE(windows->emission);
    EXPECT_EQ(windows->emissionColor, (Color{0.95f, 0.95f, 0.95f, 0.95f}));  // left as it was

    // Without a sky, nothing happens at all.
    city.climaSky = nullptr;
    // The glow is off after SetDay, so a SetNight that touched the materials before checking the
    // sky would show here.
    city.SetNight();
    EXPECT_FALSE(windows->emission);
    EXPECT_EQ(sky.hour, 13.0f);
}

TEST_F(DayNightTest, RainTogglesFromRainAfterEveryLoadAndShowsTheRainEffect) {
    load();
    auto& city = get<DayNightCity>("Cidade");
    auto& weather = get<SkyWeather>("Clima");
    SceneObject* rain = &get<SkyManager>("Clima").effectsHolder->transform().child(0)->object();
    EXPECT_EQ(weather.current, 0);  // the start preset
    // Preset 1 is rain and 0 the clear sky. chovendo starts false, so the first toggle brings
    // rain, the second clear sky and the third rain again.
    int expected[] = {1, 0, 1};
    for (int id : expected) {
        city.AlternarChuva();
        EXPECT_EQ(weather.current, id);
        EXPECT_EQ(city.chovendo, id == 1);
        EXPECT_EQ(rain->activeSelf(), id == 1);
    }
    frames(1);
    EXPECT_TRUE(rain->getComponent<ParticleSystem>()->isPlaying());

    // An unknown preset: one warning, the weather stays.
    log.clear();
    // It is raining after three toggles, so the next one asks for the clear preset, which is now 7
    // and does not exist: preset 1 stays.
    city.idCeuLimpo = 7;
    city.AlternarChuva();
    EXPECT_EQ(weather.current, 1);
    ASSERT_EQ(logTexts().size(), 1u);
    EXPECT_NE(logTexts()[0].find("no weather preset 7"), std::string::npos);
}

TEST_F(DayNightTest, RainWithoutTheManagerOrItsWeatherWarns) {
    load();
    auto& city = get<DayNightCity>("Cidade");
    get<SkyManager>("Clima").weather = nullptr;
    log.clear();
    city.AlternarChuva();
    EXPECT_EQ(logTexts(), std::vector<std::string>{"ClimaManager ou ClimaWeather não encontrado."});
    EXPECT_FALSE(city.chovendo);
    world.destroy(*world.findByPath("Clima"));
    // The frame lets the destruction take effect, so the second call meets no manager at all
    // instead of one without weather.
    frames(1);
    log.clear();
    city.AlternarChuva();
    EXPECT_EQ(logTexts(), std::vector<std::string>{"ClimaManager ou ClimaWeather não encontrado."});
}

TEST_F(DayNightTest, TheSkyFollowsTheActiveCameraTrailerFirst) {
    load();
    auto& manager = get<SkyManager>("Clima");
    auto& clima = get<ClimaCamera>("Clima camera");
    Transform& dome = world.findByPath("Clima/Sky")->transform();
    Transform& holder = manager.effectsHolder->transform();
    Camera& driver = get<Camera>("Motorista");
    EXPECT_EQ(manager.playerCamera.get(), &driver);  // applied at start
    EXPECT_EQ(dome.position(), (Vec3{5, 2, 0}));
    // The dome's scale is nine tenths of the camera's far clip: 1000 gives 900 here, and 500 gives
    // 450 for the trailer camera below.
    EXPECT_EQ(dome.localScale(), (Vec3{900, 900, 900}));
    EXPECT_EQ(holder.parent(), &driver.transform());
    EXPECT_EQ(holder.localPosition(), Vec3());

    world.findByPath("Carreta")->setActive(true);  // both active: the trailer camera wins
    log.clear();
    frames(1);
    Camera& trailer = get<Camera>("Carreta");
    EXPECT_EQ(manager.playerCamera.get(), &trailer);
    EXPECT_EQ(dome.localScale(), (Vec3{450, 450, 450}));
    EXPECT_EQ(logTexts(), std::vector<std::string>{"[Clima] Atualizado para câmera: Carreta"});
    frames(3);  // no change, nothing re-applied
    EXPECT_EQ(logTexts().size(), 1u);

    world.findByPath("Carreta")->setActive(false);
    clima.moverEffectsHolder = false;
    frames(1);
    EXPECT_EQ(manager.playerCamera.get(), &driver);
    EXPECT_EQ(holder.parent(), &trailer.transform());  // stays where it was

    // A fixed height keeps the dome where it is.
    manager.fixedHeight = true;
    // The dome last moved to the driver at (5, 2, 0); a camera change now, to the trailer camera
    // at (-5, 3, 1), must not move it.
    world.findByPath("Carreta")->setActive(true);
    frames(1);
    EXPECT_EQ(dome.position(), (Vec3{5, 2, 0}));
}

TEST_F(DayNightTest, WithoutAManagerTheCameraIsRecordedSilently) {
    load(R"({"name": "c", "objects": [{"name": "Motorista", "components": [{"type": "Camera"}]},
      {"name": "C", "components": [{"type": "ClimaCamera", "cameraMotorista": "Motorista"}]}]})");
    EXPECT_EQ(get<ClimaCamera>("C").ultimaCameraAtiva.get(), &get<Camera>("Motorista"));
    EXPECT_TRUE(logTexts().empty());
}

TEST_F(DayNightTest, EmissionBlinksAtItsIntervalAndDropsTheOvershoot) {
    load(R"({"name": "s", "objects": [{"name": "Sign", "components": [{"type": "EmissionControl",
        "emissiveMaterial": "Placa", "emissionColor": [1, 0, 0, 1]}]}]})");
    auto& blink = get<EmissionControl>("Sign");
    MaterialRef m = MaterialLibrary::find("Placa");
    EXPECT_TRUE(m->emission);
    EXPECT_EQ(m->emissionColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(m->emissiveLighting, EmissiveLighting::Realtime);
    // Both rows fit an interval of two seconds: four frames of 0.5 make 2.0, three of 0.7 make
    // 2.1.
    struct Case {
        float dt;
        int framesPerSwitch;
    } cases[] = {{0.5f, 4}, {0.7f, 3}};
    for (auto& c : cases) {
        // The timer starts each case at zero, but the glow may be on or off at that moment, so a
        // switch is counted as a change from the previous frame, not as a fixed state.
        blink.timer = 0;
        std::vector<int> switches;
        bool was = m->emission;
        for (int f = 1; f <= 3 * c.framesPerSwitch; ++f) {
            frames(1, c.dt);
            if (m->emission != was) switches.push_back(f);
            was = m->emission;
        }
        EXPECT_EQ(switches, (std::vector<int>{c.framesPerSwitch, 2 * c.framesPerSwitch, 3 * c.framesPerSwitch})) << c.dt;
        // Carrying the extra 0.1 over would still switch at frames 3, 6 and 9, so it is this check
        // that shows the overshoot is dropped.
        EXPECT_EQ(blink.timer, 0.0f);
    }
}

TEST_F(DayNightTest, EmissionWithoutAMaterialIsOneErrorAndNoBlinking) {
    load(R"({"name": "s", "objects": [{"name": "Sign", "components": [{"type": "EmissionControl"}]}]})");
    // Ten frames of 0.5 are five seconds, enough for two switches. The timer stays at 0, so
    // without a material the component does not even count.
    frames(10, 0.5f);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Emissive Material not assigned!"});
    EXPECT_EQ(get<EmissionControl>("Sign").timer, 0.0f);
}
