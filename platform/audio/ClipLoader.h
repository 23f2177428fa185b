#pragma once
// Audio clips loaded at run time from a local file address, "file://" and the path:
//
//   auto request = ClipRequest::start(world, "file://" + path, AudioType::Mpeg);
//   co_await waitFor(*request);            // done in the next frame
//   if (!request->succeeded()) log::error(request->error());
//   source.clip = request->clip()->clip(); // the record audio sources play
//   request->clip()->loadAudioData();      // then loadState() is Loaded or Failed
//
// The address is read safely: everything after "file://" is the path, byte for byte (no
// percent-decoding, no '#' or '?', no '~', no patterns, no shell), and it must be absolute
// and hold no NUL. The file is opened once, as a descriptor, without blocking (a FIFO or a
// device never hangs the game); only a regular file is taken, and it is probed and decoded
// from that descriptor. A file that decodes to no frames has failed.
//
// The probe runs on a thread of its own; the request is done in the frame after it
// started, whatever the thread's speed (the frame then waits for it), so that two runs
// of a scene print the same lines.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"

namespace zav {
class World;
}

namespace zav::audio {

// What the caller expects the file to hold. The file's own bytes decide how it is decoded;
// the type is kept for the caller's messages.
enum class AudioType { Unknown, Mpeg, Wav, OggVorbis };

enum class LoadState { Unloaded, Loading, Loaded, Failed };

// A clip made from a file: the record an audio source plays (`file` is the path, `length`
// the decoded duration), and the open file behind it. While a LoadedClip lives, the desktop
// player plays its record from this same file (see openLoadedClip).
class LoadedClip;
std::unique_ptr<AudioDecoder> openLoadedClip(const std::string& file, std::string& error);

class LoadedClip {
public:
    ~LoadedClip();
    LoadedClip(const LoadedClip&) = delete;
    LoadedClip& operator=(const LoadedClip&) = delete;

    const AudioClip& clip() const { return clip_; }
    const AudioInfo& info() const { return info_; }
    // Decodes the start of the audio to check that it plays: Loaded, or Failed with
    // loadError() saying why. Calling it again does nothing.
    void loadAudioData();
    LoadState loadState() const { return state_; }
    const std::string& loadError() const { return loadError_; }

private:
    friend class ClipRequest;
    friend std::unique_ptr<AudioDecoder> openLoadedClip(const std::string& file, std::string& error);
    LoadedClip() = default;
    AudioClip clip_;
    AudioInfo info_;
    int fd_ = -1;
    LoadState state_ = LoadState::Unloaded;
    std::string loadError_;
};

// A decoder over the file of the live loaded clip whose record names `file`, opened anew
// from the clip's descriptor (its own read position; the path is not looked up again).
// Null when no loaded clip has that name.
std::unique_ptr<AudioDecoder> openLoadedClip(const std::string& file, std::string& error);

class ClipRequest {
public:
    static std::unique_ptr<ClipRequest> start(const World& world, std::string address, AudioType type);
    ~ClipRequest();  // waits for the probe
    ClipRequest(const ClipRequest&) = delete;
    ClipRequest& operator=(const ClipRequest&) = delete;

    // From the frame after the start on (the frame waits for the probe if it must).
    bool isDone() const;
    // Once done: whether a clip came out, why not, and the clip.
    bool succeeded() const { return isDone() && clip_ != nullptr; }
    const std::string& error() const;
    std::shared_ptr<LoadedClip> clip() const { return isDone() ? clip_ : nullptr; }
    AudioType type() const { return type_; }

private:
    ClipRequest(const World& world, AudioType type);
    void probe(std::string address);
    void join() const;
    const World& world_;
    int64_t startFrame_;
    AudioType type_;
    mutable std::thread thread_;
    std::shared_ptr<LoadedClip> clip_;
    std::string error_;
};

// The path of a local file address, or empty with `error` set: "file://" and an absolute
// path without NUL bytes.
std::string pathOfFileAddress(const std::string& address, std::string& error);

}  // namespace zav::audio
