#pragma once
// Audio sources played for real through SDL2 audio. Each playing source streams its
// clip from the file (the platform's decoders: WAV, OGG, FLAC, MP3), a block at a time,
// and is mixed on SDL's audio thread: volume, pitch by resampling, loop, pause. Nothing
// decoded outlives the voice that plays it, so long music costs one block, not the file. A source with a
// spatial blend is placed around the enabled audio listener (quieter with distance,
// panned left or right). Without an audio device the game plays silently, with one
// line saying so; a clip that cannot be read is one warning and silence.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "platform/audio/AudioDecoder.h"

namespace zav::desktop {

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
    static constexpr int64_t kBlockFrames = 4096;
    struct Voice {
        const AudioSource* source = nullptr;
        std::unique_ptr<audio::AudioDecoder> decoder;  // null: silent (no clip, or it cannot be read)
        std::vector<float> block;                      // decoded frames [blockStart, blockStart + blockFrames)
        int64_t blockStart = 0, blockFrames = 0;
        int64_t end = -1;     // the clip's true length in frames, once the decoder has reached it
        double position = 0;  // in the clip's frames
        float volume = 1, pitch = 1;
        float gainLeft = 1, gainRight = 1;
        bool loop = false, playing = false, paused = false;
    };
    Voice* find(const AudioSource& source);
    std::unique_ptr<audio::AudioDecoder> openClip(const AudioSource& source);
    // Makes the block hold `frame` and the one after it where the clip has one; false past the end.
    static bool fill(Voice& v, int64_t frame);
    static void callback(void* self, unsigned char* stream, int bytes);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    unsigned device_ = 0;
    int rate_;
};

}  // namespace zav::desktop
