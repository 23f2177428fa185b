/*
 * Drives the volume component through its raise, lower and set methods and checks the result in
 * the audio mix, the label texts and the preferences store. The mix is static state shared with
 * other tests, so it is reset before the scene loads and again at the end.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/AudioMix.h"
#include "engine/scene/SceneLoader.h"
#include "game/world/VolumeSettings.h"
#include "support/TestWorld.h"

using namespace zav;

// The options panel's volume rows: steps stay in 0..1, show as percentages, are heard at
// once and are saved for the next run.
namespace {
class VolumeSettingsTest : public test::TestWorld {};
}  // namespace

TEST_F(VolumeSettingsTest, StepsClampShowAndAreKeptForTheNextRun) {
    AudioMix::reset();
    loadSceneJson(world, nlohmann::json::parse(R"({"name": "v", "objects": [
      {"name": "Geral", "components": [{"type": "TextLabel"}]},
      {"name": "Musica", "components": [{"type": "TextLabel"}]},
      {"name": "Volume", "components": [{"type": "VolumeSettings", "masterText": "Geral", "musicText": "Musica"}]}]})"),
                  "v.json");
    frames(1);
    auto& v = *world.findByPath("Volume")->getComponent<VolumeSettings>();
    auto shown = [&](const char* path) { return world.findByPath(path)->getComponent<TextLabel>()->text; };
    EXPECT_EQ(shown("Geral"), "100%");
    // Already at full volume, so the step up is clamped.
    v.RaiseMaster();
    EXPECT_FLOAT_EQ(AudioMix::master(), 1.0f);
    for (int i = 0; i < 3; ++i) v.LowerMusic();
    EXPECT_FLOAT_EQ(AudioMix::music(), 0.7f);
    EXPECT_EQ(shown("Musica"), "70%");
    // Twelve steps of 0.1 from 1 would reach -0.2; clamping gives exactly 0, so no tolerance is
    // needed.
    for (int i = 0; i < 12; ++i) v.LowerMaster();
    EXPECT_EQ(AudioMix::master(), 0.0f);
    EXPECT_EQ(shown("Geral"), "0%");
    v.SetEffects(0.25f);
    v.SetMusic(std::nanf(""));  // ignored
    EXPECT_FLOAT_EQ(AudioMix::music(), 0.7f);

    Preferences::reload();  // saved at each change
    // Without this reset the old levels would still be in the mix and loading would prove nothing.
    AudioMix::reset();
    AudioMix::loadPreferences();
    EXPECT_EQ(AudioMix::master(), 0.0f);
    EXPECT_FLOAT_EQ(AudioMix::effects(), 0.25f);
    EXPECT_FLOAT_EQ(AudioMix::music(), 0.7f);
    EXPECT_TRUE(logTexts().empty());
    AudioMix::reset();
}
