#pragma once
// The player's volumes, process-wide: a master volume and one for each group of sounds,
// effects (every audio source unless marked otherwise) and music (the music players).
// A source is heard at volume x master x its group's volume. Each volume is 0..1.
//
// They are kept in the preferences store under "MasterVolume", "EffectsVolume" and
// "MusicVolume" (floats; 1 when absent). loadPreferences() applies the stored ones at the
// start of a run; a stored value that is not a number from 0 to 1 is refused with one
// warning, and that volume stays as it was.
//
// The values are atomics: the audio threads read them while the main thread sets them.
#include <atomic>
#include <cstdint>
#include <string_view>

namespace zav {

enum class AudioGroup { Effects, Music };

class AudioMix {
public:
    static constexpr std::string_view kMasterKey = "MasterVolume";
    static constexpr std::string_view kEffectsKey = "EffectsVolume";
    static constexpr std::string_view kMusicKey = "MusicVolume";

    static float master();
    static float effects();
    static float music();
    // master x the group's volume.
    static float gain(AudioGroup group);
    // Each clamps to 0..1 (a value that is not a number leaves the volume as it was).
    static void setMaster(float v);
    static void setEffects(float v);
    static void setMusic(float v);
    // Counts changes, so a source hears a new volume on its next update.
    static uint32_t version();

    // Applies the stored volumes (see above). Does not write the store.
    static void loadPreferences();
    // Back to 1, 1, 1 (tests; a run's start).
    static void reset();
};

}  // namespace zav
