/*
 * Keeps the volumes in process-wide atomics and sends setters, stored preferences and reset
 * through one function that rejects, clamps and counts. Readers therefore get values from 0 to 1,
 * and a version that moves with each accepted set.
 */
#include "engine/audio/AudioMix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"

namespace zav {

namespace {
std::atomic<float> masterVolume{1}, effectsVolume{1}, musicVolume{1};
std::atomic<uint32_t> changes{0};

void store(std::atomic<float>& into, float v) {
    if (!std::isfinite(v)) return;
    into.store(std::clamp(v, 0.0f, 1.0f));
    // Counted after the value is stored, so whoever sees the new count also sees the new volume.
    // Setting the same value again counts too.
    changes.fetch_add(1);
}

void loadOne(std::string_view key, void (*set)(float)) {
    if (!Preferences::hasKey(key)) return;
    // The fallback of -1 fails the range check below, so it can never be applied as a volume.
    // Unlike the setters, this check refuses 1.5 instead of clamping it to 1.
    float v = Preferences::getFloat(key, -1);
    if (!std::isfinite(v) || v < 0 || v > 1) {
        log::warning("the stored volume \"" + std::string(key) + "\" is not a number from 0 to 1: it is ignored");
        return;
    }
    set(v);
}
}  // namespace

float AudioMix::master() { return masterVolume.load(); }
float AudioMix::effects() { return effectsVolume.load(); }
float AudioMix::music() { return musicVolume.load(); }
float AudioMix::gain(AudioGroup group) { return master() * (group == AudioGroup::Music ? music() : effects()); }
void AudioMix::setMaster(float v) { store(masterVolume, v); }
void AudioMix::setEffects(float v) { store(effectsVolume, v); }
void AudioMix::setMusic(float v) { store(musicVolume, v); }
uint32_t AudioMix::version() { return changes.load(); }

void AudioMix::loadPreferences() {
    loadOne(kMasterKey, &AudioMix::setMaster);
    loadOne(kEffectsKey, &AudioMix::setEffects);
    loadOne(kMusicKey, &AudioMix::setMusic);
}

void AudioMix::reset() {
    setMaster(1);
    setEffects(1);
    setMusic(1);
}

}  // namespace zav
