#pragma once
// The game's audio middleware: one core system shared by its users, sounds streamed from
// files (each decoded on a thread of its own into a small ring of blocks, so a long track
// is never held whole), and channels that play them with a volume and a paused state.
// Every call returns a result code; resultName() gives its name for messages.
//
//   sound::CoreSystem system = sound::CoreSystem::acquire();   // a share of the core system
//   sound::Sound track;
//   if (auto r = system.createSound(path, sound::kStream | sound::kLoopOff, track); r != sound::Result::Ok)
//       log::error(sound::resultName(r));
//   sound::Channel channel;
//   system.playSound(track, nullptr, false, channel);
//   ...
//   channel.stop(); track.release(); system.close(); system.release();
//
// Output: with an audio device attached (the desktop player), the device pulls the mix;
// otherwise a virtual output clock, advanced once a frame by the frame's unscaled delta
// (update()), consumes the streams, and the consumer waits for each stream's decoder, so
// that two runs end their tracks in the same frames. A sound is stopped and its thread
// joined before it is freed. A released share, and every call after the last share is
// released, answers Result::SystemReleased.
#include <cstdint>
#include <memory>
#include <string>

namespace zav::sound {

enum class Result { Ok, FileNotFound, BadPath, NotAFile, Format, InvalidHandle, InvalidParam, SystemReleased };
const char* resultName(Result result);

// Mode flags of a new sound.
inline constexpr unsigned kLoopOff = 1;   // play once (the only way streams play)
inline constexpr unsigned kStream = 128;  // decode while playing, from the file

struct Core;
struct SoundState;
struct ChannelState;
class CoreSystem;

class ChannelGroup;  // channels play in the master group; no other groups exist yet

class Sound {
public:
    bool hasHandle() const { return state_ != nullptr; }
    void clearHandle() { state_.reset(); }
    // Stops its channels, ends its decoding thread and frees it; the handle reads empty.
    Result release();
    // The decoded length in seconds (from the file's headers), 0 for an empty handle.
    double length() const;

private:
    friend class CoreSystem;
    std::shared_ptr<SoundState> state_;
};

class Channel {
public:
    bool hasHandle() const { return state_ != nullptr; }
    void clearHandle() { state_.reset(); }
    Result setVolume(float volume);
    // True from play until its sound has played out or it is stopped; a paused channel is
    // still playing.
    Result isPlaying(bool& playing) const;
    Result isPaused(bool& paused) const;
    Result setPaused(bool paused);
    Result stop();
    // Seconds of its sound played so far.
    Result position(double& seconds) const;

private:
    friend class CoreSystem;
    std::shared_ptr<ChannelState> state_;
};

class CoreSystem {
public:
    // A new share of the runtime's core system (made with the first share).
    static CoreSystem acquire();
    CoreSystem() = default;
    ~CoreSystem();  // an unreleased share is released
    CoreSystem(CoreSystem&& other) noexcept;
    CoreSystem& operator=(CoreSystem&& other) noexcept;
    CoreSystem(const CoreSystem&) = delete;
    CoreSystem& operator=(const CoreSystem&) = delete;

    bool hasHandle() const { return core_ != nullptr; }

    // Opens `path` (an absolute path to a regular file that decodes as audio) as a stream.
    Result createSound(const std::string& path, unsigned mode, Sound& out);
    Result playSound(Sound& sound, ChannelGroup* group, bool paused, Channel& out);
    // Advances the virtual output clock by `unscaledDelta` once for frame `frame` (later
    // calls for the same frame do nothing); does nothing while a device pulls the output.
    Result update(int64_t frame, float unscaledDelta);
    // Stops every channel this share started.
    Result close();
    // Drops this share; the last one shuts the core down (every stream stopped and joined).
    Result release();

    // The device side (the desktop's audio callback): from attach on, `pull` mixes the
    // playing channels into `out` (stereo, `rate` frames a second, added to what is there)
    // and the virtual clock stops.
    static void attachOutput(int rate);
    static void detachOutput();
    static void pull(float* out, int frames);

private:
    std::shared_ptr<Core> core_;
    int share_ = 0;  // channels a share started are its own to close
};

// How many stream threads have been started and not yet joined, in the process.
int runningStreams();

}  // namespace zav::sound
