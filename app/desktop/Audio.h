#pragma once
// Audio sources played for real through SDL2 audio. Clips are decoded once from
// their files (WAV, OGG, FLAC through libsndfile; MP3 through libmpg123) and mixed
// on SDL's audio thread: volume, pitch by resampling, loop, pause. A source with a
// spatial blend is placed around the enabled audio listener (quieter with distance,
// panned left or right). Without an audio device the game plays silently, with one
// line saying so; a clip that cannot be read is one warning and silence.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace zav::desktop {

// Decoded sound: interleaved float samples.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Decodes a whole file; null with `error` set when it cannot.
std::shared_ptr<const Pcm> decodeAudio(const std::filesystem::path& file, std::string& error);

class SdlAudio : public AudioBackend {
public:
    // Opens the default output device when `openDevice`; otherwise, or when it fails,
    // keeps every source's state and plays nothing.
    explicit SdlAudio(bool openDevice, int rate = 48000);
    ~SdlAudio() override;
    bool hasDevice() const { return device_ != 0; }
    int rate() const { return rate_; }

    void start(const AudioSource& source, float offset) override;
    void stop(const AudioSource& source) override;
    void pause(const AudioSource& source) override;
    void resume(const AudioSource& source) override;
    void setVolume(const AudioSource& source, float volume) override;
    void setPitch(const AudioSource& source, float pitch) override;
    void release(const AudioSource& source) override;

    // Once a frame: loop flags and where the sources are heard from.
    void update(const World& world);
    // Adds `frames` stereo frames of every playing voice to `out` (the device's callback,
    // and tests).
    void mix(float* out, int frames);
    // Voices playing now (not paused, not played out).
    int playingCount() const;

private:
    struct Voice {
        const AudioSource* source = nullptr;
        std::shared_ptr<const Pcm> pcm;
        double position = 0;  // in the clip's frames
        float volume = 1, pitch = 1;
        float gainLeft = 1, gainRight = 1;
        bool loop = false, playing = false, paused = false;
    };
    Voice* find(const AudioSource& source);
    std::shared_ptr<const Pcm> clipOf(const AudioSource& source);
    static void callback(void* self, unsigned char* stream, int bytes);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::vector<std::pair<std::string, std::shared_ptr<const Pcm>>> clips_;  // decoded, by file
    unsigned device_ = 0;
    int rate_;
};

}  // namespace zav::desktop
