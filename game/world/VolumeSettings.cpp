/*
 * Routes volume changes through one helper, set, which applies, stores and then redraws the
 * labels. No volume is kept here: labels, properties and the raise and lower steps read AudioMix,
 * so they agree even when something else changes the mix.
 */
#include "game/world/VolumeSettings.h"

#include <cmath>
#include <string>

#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"

namespace zav {

namespace {
void showOn(TextLabel* label, float volume) {
    // Rounds to the nearest whole percent, as a cast alone would cut a product just under 30 down
    // to 29. A volume of 0.25 reads "25%".
    if (label) label->text = std::to_string(static_cast<int>(std::lround(volume * 100))) + "%";
}
}  // namespace

void VolumeSettings::onStarted() { Show(); }

// The setter, getter and key must belong to the same channel, or one channel's volume would be
// stored under another's name.
void VolumeSettings::set(void (*apply)(float), float (*read)(), std::string_view key, float volume) {
    // NaN and infinity would pass through the rounding unchanged and reach the mix and the
    // preferences, so they are dropped with nothing changed.
    if (!std::isfinite(volume)) return;
    // Steps of a tenth stay whole hundredths, not 0.30000001.
    apply(std::round(volume * 100) / 100);
    // Stores what the mix reports back, not the number asked for, so any limit the setter applies
    // is in the saved value too.
    Preferences::setFloat(key, read());
    Preferences::save();
    Show();
}

void VolumeSettings::SetMaster(float v) { set(&AudioMix::setMaster, &AudioMix::master, AudioMix::kMasterKey, v); }
void VolumeSettings::SetEffects(float v) { set(&AudioMix::setEffects, &AudioMix::effects, AudioMix::kEffectsKey, v); }
void VolumeSettings::SetMusic(float v) { set(&AudioMix::setMusic, &AudioMix::music, AudioMix::kMusicKey, v); }

void VolumeSettings::Show() {
    showOn(masterText.get(), AudioMix::master());
    showOn(effectsText.get(), AudioMix::effects());
    showOn(musicText.get(), AudioMix::music());
}

ZAV_COMPONENT(VolumeSettings) {
    t.field("masterText", &VolumeSettings::masterText);
    t.field("effectsText", &VolumeSettings::effectsText);
    t.field("musicText", &VolumeSettings::musicText);
    t.field("step", &VolumeSettings::step);
    t.property("master", [](const VolumeSettings&) { return AudioMix::master(); });
    t.property("effects", [](const VolumeSettings&) { return AudioMix::effects(); });
    t.property("music", [](const VolumeSettings&) { return AudioMix::music(); });
    t.op("SetMaster", &VolumeSettings::SetMaster);
    t.op("SetEffects", &VolumeSettings::SetEffects);
    t.op("SetMusic", &VolumeSettings::SetMusic);
    t.op("RaiseMaster", &VolumeSettings::RaiseMaster);
    t.op("LowerMaster", &VolumeSettings::LowerMaster);
    t.op("RaiseEffects", &VolumeSettings::RaiseEffects);
    t.op("LowerEffects", &VolumeSettings::LowerEffects);
    t.op("RaiseMusic", &VolumeSettings::RaiseMusic);
    t.op("LowerMusic", &VolumeSettings::LowerMusic);
    t.op("Show", &VolumeSettings::Show);
}

}  // namespace zav
