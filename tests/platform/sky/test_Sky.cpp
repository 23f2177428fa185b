/*
 * Loads small scenes from JSON to check the sky's clock and sunlight, the refusal of bad weather
 * presets, and which manager counts as the instance. The light and colours are read after a frame,
 * since that is when a changed hour takes effect.
 */
#include <gtest/gtest.h>

#include "engine/scene/SceneLoader.h"
#include "platform/sky/Sky.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
using SkyTest = test::TestWorld;
}

TEST_F(SkyTest, TheHourTurnsAndColoursTheSun) {
    loadSceneJson(world, nlohmann::json::parse(R"({"name": "s", "objects": [
      {"name": "Sun", "components": [{"type": "Light", "lightType": "directional"}]},
      {"name": "Sky", "components": [{"type": "Sky", "sun": "Sun", "hour": 12}]}]})"), "sky.json");
    auto& sky = *world.findFirst<Sky>();
    auto& sun = *world.findFirst<Light>();
    frames(1);
    EXPECT_NEAR(sky.sunElevation(), 90.0f, 1e-3f);
    // The light shines along its forward direction, so a strongly negative y means it comes from
    // high above.
    EXPECT_LT(sun.transform().forward().y, -0.8f);  // noon: high in the south, full strength
    EXPECT_NEAR(sun.intensity, 1.0f, 1e-5f);
    Color noon = sky.horizonColor();

    sky.hour = 21;
    frames(1);
    EXPECT_LT(sky.sunElevation(), -60.0f);
    EXPECT_LT(sun.transform().forward().y, 0.0f);  // the moon still lights from above
    EXPECT_LT(sun.intensity, 0.3f);
    // The colours are compared by the sum of their channels: the night horizon must have less than
    // a quarter of noon's.
    EXPECT_LT(sky.horizonColor().r + sky.horizonColor().g + sky.horizonColor().b, (noon.r + noon.g + noon.b) / 4);

    // A running clock wraps past midnight.
    sky.hour = 23.5f;
    // One hour on from 23.5 is 24.5, which has to come out as 0.5.
    sky.hoursPerSecond = 1;
    runFor(1.0f, 0.25f);
    EXPECT_NEAR(sky.hour, 0.5f, 0.3f);
}

TEST_F(SkyTest, BadPresetListsAreRefusedWithTheirPath) {
    // Presets may be a list or the name of one. Entries are counted from 0, and of two equal ids
    // the second is reported, hence /presets/1/id.
    struct Case {
        const char* presets;
        const char* message;
    } cases[] = {
        {R"({"presets": [{"id": 0}, {"id": 0}]})", "/presets/1/id"},
        {R"({"presets": [{"id": 0, "grey": 2}]})", "/presets/0/grey"},
        {R"("../secrets")", "must be a relative name"},
        {R"("missing")", "cannot read weather presets \"missing\""},
    };
    for (auto& c : cases) {
        std::string scene = std::string(R"({"name": "s", "objects": [{"name": "W", "components": [
            {"type": "SkyWeather", "presets": )") + c.presets + "}]}]}";
        try {
            loadSceneJson(world, nlohmann::json::parse(scene), "bad.json");
            ADD_FAILURE() << c.presets;
        } catch (const std::exception& e) {
            // A part of the message is enough; the rest may change freely.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST_F(SkyTest, TheFirstManagerIsTheInstanceUntilItGoes) {
    auto& a = world.createObject("A").addComponent<SkyManager>();
    auto& b = world.createObject("B").addComponent<SkyManager>();
    EXPECT_EQ(SkyManager::instance(), &a);
    // The second manager leaves one line in the log and does not replace the first.
    EXPECT_EQ(logTexts().size(), 1u);
    (void)b;
    world.destroy(a.object());
    frames(1);
    // The second manager is still in the world but does not take over.
    EXPECT_EQ(SkyManager::instance(), nullptr);
}
