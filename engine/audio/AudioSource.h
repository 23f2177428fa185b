#pragma once
// A sound player on a scene object. Time runs in game time: a clip of length L
// at pitch p plays out after L / |p| seconds of game time (never at pitch 0),
// then the source stops on its own unless it loops. Paused game time (time
// scale 0) pauses every source with it. Deactivating the object or disabling
// the source stops it; playWhenEnabled starts it each time it becomes active and
// enabled.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMix.h"
#include "engine/core/Component.h"
#include "engine/render/EnumText.h"

namespace zav {

class AudioBackend;

class AudioSource : public Component {
public:
    AudioClip clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playWhenEnabled = true;
    float spatialBlend = 0;  // 0: heard flat, 1: placed in the world
    AudioGroup group = AudioGroup::Effects;  // whose volume it follows (AudioMix.h)

    // What the backend is told: volume x the player's volumes for the group.
    float heardVolume() const { return volume * AudioMix::gain(group); }

    // From the start of the clip (also when already playing). Without a clip, or on a
    // hidden object or a disabled source, nothing.
    void play();
    void stop();
    // Holds the position; unPause goes on from there. Pausing a stopped source does nothing.
    void pause();
    void unPause();

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }
    // Position in the clip, seconds (0 when stopped).
    float time() const { return position_; }
    // Moves the position; a playing source goes on from there.
    void setTime(float seconds);

    void onEnabled() override;
    void onDisabled() override;
    void onUpdate() override;
    void onDestroyed() override;

private:
    AudioBackend* backend() const;
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0;
    float sentVolume_ = 1, sentPitch_ = 1;  // what the backend last heard
    uint32_t sentMix_ = 0;                  // AudioMix::version() when it did
};

inline constexpr std::array<std::pair<AudioGroup, const char*>, 2> kAudioGroupNames{
    {{AudioGroup::Effects, "effects"}, {AudioGroup::Music, "music"}}};
ZAV_ENUM_TEXT_CODEC(AudioGroup, kAudioGroupNames);

// Hears the scene (the desktop player places the sound around it).
class AudioListener : public Component {
public:
    // The listener that hears the world: the first active and enabled one, or null.
    static AudioListener* current(const World& world);
};

}  // namespace zav
