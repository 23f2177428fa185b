/*
 * Plays sounds as streams: a thread for each sound decodes ahead into a ring, and a channel takes
 * the frames out. All shares of the system use one Core, made by the first acquire and emptied by
 * the last release. Channels advance through update, which drops the frames that the elapsed time
 * covers, or, while a device rate is set, through pull, which mixes them into the output. Locks
 * nest in the order coreMutex, the Core's, the stream's. A stream thread takes only its own lock,
 * so that one must be free when it is joined.
 */
#include "platform/audio/SoundSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/AudioMix.h"
#include "platform/audio/AudioDecoder.h"

namespace zav::sound {

namespace {
constexpr int64_t kBlockFrames = 4096;
// 32768 frames, about 0.68 seconds at 48000 Hz.
constexpr int64_t kRingFrames = 8 * kBlockFrames;  // what a stream decodes ahead of its channel
// Threads started and not yet joined; one that has decoded to its end still counts.
std::atomic<int> streamThreads{0};
std::atomic<int> deviceRate{0};  // a device pulls the output at this rate; 0: the virtual clock
}  // namespace

const char* resultName(Result r) {
    switch (r) {
        case Result::Ok: return "ok";
        case Result::FileNotFound: return "file not found";
        case Result::BadPath: return "bad path";
        case Result::NotAFile: return "not a regular file";
        case Result::Format: return "unsupported or broken audio format";
        case Result::InvalidHandle: return "invalid handle";
        case Result::InvalidParam: return "invalid parameter";
        case Result::SystemReleased: return "system released";
    }
    return "unknown result";
}

int runningStreams() { return streamThreads.load(); }

// --- a stream: its decoder on a thread of its own, filling a ring of frames ------------------

struct SoundState {
    audio::AudioInfo info;
    std::unique_ptr<audio::AudioDecoder> decoder;  // the thread's own
    std::mutex m;
    std::condition_variable produced, room;
    std::vector<float> ring;
    // Both only grow and are wrapped on use: frame 40960 sits at ring index 8192. writePos stays
    // between readPos and readPos + kRingFrames.
    int64_t readPos = 0, writePos = 0;  // frames taken and frames decoded, since the start
    // `ended` means nothing more will be written; frames may still be waiting in the ring.
    bool ended = false, stopping = false, played = false, released = false;
    std::thread thread;

    // The thread works through a bare pointer to this object, so it must be gone before the
    // members are.
    ~SoundState() { stopThread(); }

    int64_t available() const { return writePos - readPos; }

    void run() {
        const int64_t c = info.channels;
        std::vector<float> block(static_cast<size_t>(kBlockFrames * c));
        while (true) {
            {
                std::unique_lock lock(m);
                // Wakes only when a whole block fits, that is with at most 28672 frames waiting,
                // so unread frames are never overwritten.
                room.wait(lock, [&] { return stopping || kRingFrames - available() >= kBlockFrames; });
                if (stopping) break;
            }
            // Decoding happens outside the lock, so takers are not held up by it. A failed read
            // (-1) becomes 0 and ends the stream like a normal end.
            int64_t got = std::max<int64_t>(decoder->read(block.data(), kBlockFrames), 0);
            {
                std::lock_guard lock(m);
                for (int64_t i = 0; i < got; ++i) {
                    int64_t at = (writePos + i) % kRingFrames;
                    std::copy_n(&block[static_cast<size_t>(i * c)], c, &ring[static_cast<size_t>(at * c)]);
                }
                writePos += got;
                // A short block marks the end. A sound of exactly 8192 frames therefore needs a
                // third read, of 0 frames, before it counts as ended.
                if (got < kBlockFrames) ended = true;
            }
            produced.notify_all();
            if (got < kBlockFrames) break;
        }
    }

    void stopThread() {
        {
            std::lock_guard lock(m);
            // Set under the lock, so that the thread cannot test the flag, miss the notice and
            // then sleep for good.
            stopping = true;
        }
        room.notify_all();
        produced.notify_all();
        // Both a release and the destructor come here; only the first finds a thread to join, so
        // the counter drops once.
        if (thread.joinable()) {
            thread.join();
            --streamThreads;
        }
    }

    // Takes up to `frames` frames into `out` (null: drops them). Waiting: until that many are
    // decoded or the stream has ended (the virtual clock); otherwise what is there.
    int64_t take(float* out, int64_t frames, bool wait) {
        std::unique_lock lock(m);
        if (wait) produced.wait(lock, [&] { return available() >= frames || ended || stopping; });
        // Fewer than asked come back when the stream has run out, or when the caller did not wait
        // and the decoder is behind.
        const int64_t n = std::min(frames, available());
        const int64_t c = info.channels;
        if (out)
            for (int64_t i = 0; i < n; ++i)
                std::copy_n(&ring[static_cast<size_t>(((readPos + i) % kRingFrames) * c)], c, out + i * c);
        // Moving readPos is what frees room in the ring, so dropped frames count just as copied
        // ones do.
        readPos += n;
        lock.unlock();
        room.notify_one();
        return n;
    }

    // Until the first block is decoded (or the stream has ended): a channel starts with sound.
    void awaitFirstBlock() {
        std::unique_lock lock(m);
        // A sound shorter than one block never reaches kBlockFrames; `ended` lets it through.
        produced.wait(lock, [&] { return writePos >= kBlockFrames || ended || stopping; });
    }

    bool drained() {
        std::lock_guard lock(m);
        // An empty ring alone may only mean that the decoder is late.
        return ended && available() == 0;
    }
};

struct ChannelState {
    std::shared_ptr<SoundState> sound;
    int share = 0;  // the share that started it
    float volume = 1;
    bool paused = false, playing = true;
    double carry = 0;     // the virtual clock's part of a frame
    int64_t played = 0;   // frames
    std::vector<float> scratch;  // the device's pull reads through it
};

struct Core {
    std::mutex m;
    int shares = 0, nextShare = 1;
    int64_t lastFrame = -1;
    std::vector<std::shared_ptr<ChannelState>> channels;  // playing (paused ones too)
    // Weak, so the Core does not keep a sound alive, yet the last release can still find the
    // threads to stop.
    std::vector<std::weak_ptr<SoundState>> sounds;
};

namespace {
std::mutex coreMutex;
std::shared_ptr<Core> runtimeCore;  // while any share exists
}  // namespace

CoreSystem CoreSystem::acquire() {
    std::lock_guard lock(coreMutex);
    if (!runtimeCore) runtimeCore = std::make_shared<Core>();
    CoreSystem s;
    s.core_ = runtimeCore;
    std::lock_guard coreLock(runtimeCore->m);
    ++runtimeCore->shares;
    // The number marks the channels this share starts, so that close stops those and no others.
    s.share_ = runtimeCore->nextShare++;
    return s;
}

CoreSystem::~CoreSystem() { release(); }

// The moved-from object has no core_ left, so its destructor gives back nothing and the share is
// counted once.
CoreSystem::CoreSystem(CoreSystem&& o) noexcept : core_(std::move(o.core_)), share_(o.share_) {}

CoreSystem& CoreSystem::operator=(CoreSystem&& o) noexcept {
    if (this != &o) {
        release();
        core_ = std::move(o.core_);
        share_ = o.share_;
    }
    return *this;
}

Result CoreSystem::createSound(const std::string& path, unsigned mode, Sound& out) {
    out.clearHandle();
    if (!core_) return Result::SystemReleased;
    if ((mode & ~(kStream | kLoopOff)) != 0) return Result::InvalidParam;  // looping streams: not yet
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return Result::BadPath;
    audio::OpenProblem problem;
    std::string error;
    int fd = audio::openRegularFile(path, problem, error);  // a FIFO never blocks
    if (fd < 0) return problem == audio::OpenProblem::NotFound ? Result::FileNotFound : Result::NotAFile;
    auto decoder = audio::AudioDecoder::fromDescriptor(fd, error);
    if (!decoder || decoder->info().frames <= 0) return Result::Format;
    auto s = std::make_shared<SoundState>();
    s->info = decoder->info();
    s->decoder = std::move(decoder);
    // The ring, like the decoder and info, must be ready before the thread starts, since run uses
    // them without checking.
    s->ring.resize(static_cast<size_t>(kRingFrames * s->info.channels));
    ++streamThreads;  // until joined
    // A shared pointer here would let the thread keep its own sound alive and perhaps end up
    // destroying it, joining itself.
    s->thread = std::thread([raw = s.get()] { raw->run(); });
    {
        std::lock_guard lock(core_->m);
        auto& list = core_->sounds;
        // Entries of sounds already gone are swept out here, so the list does not grow with every
        // sound made.
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
        list.push_back(s);
    }
    out.state_ = std::move(s);
    return Result::Ok;
}

Result CoreSystem::playSound(Sound& sound, ChannelGroup*, bool paused, Channel& out) {
    out.clearHandle();
    if (!core_) return Result::SystemReleased;
    if (!sound.state_ || sound.state_->released) return Result::InvalidHandle;
    if (sound.state_->played) return Result::InvalidParam;  // a stream plays once, on one channel
    sound.state_->played = true;
    // Waits before the Core's lock is taken; otherwise the device's pull would wait for the
    // decoder as well.
    sound.state_->awaitFirstBlock();
    auto c = std::make_shared<ChannelState>();
    c->sound = sound.state_;
    c->paused = paused;
    c->scratch.resize(static_cast<size_t>(8192 * sound.state_->info.channels));
    {
        std::lock_guard lock(core_->m);
        c->share = share_;
        core_->channels.push_back(c);
    }
    out.state_ = std::move(c);
    return Result::Ok;
}

Result CoreSystem::update(int64_t frame, float unscaledDelta) {
    if (!core_) return Result::SystemReleased;
    std::lock_guard lock(core_->m);
    // With a device attached, pull moves the channels. The frame test lets several shares call
    // update in one frame without moving time twice.
    if (deviceRate.load() > 0 || frame == core_->lastFrame) return Result::Ok;
    core_->lastFrame = frame;
    for (auto& c : core_->channels) {
        if (c->paused || !c->playing) continue;
        // The fraction is carried over: at 22050 Hz a sixtieth of a second is 367.5 frames, so 367
        // are taken now and 368 next time.
        double want = c->carry + static_cast<double>(std::max(unscaledDelta, 0.0f)) * c->sound->info.rate;
        int64_t n = static_cast<int64_t>(want);
        c->carry = want - static_cast<double>(n);
        int64_t got = c->sound->take(nullptr, n, true);
        c->played += got;
        // drained also catches a stream whose last frames were taken exactly, with no short take
        // to show it.
        if (got < n || c->sound->drained()) c->playing = false;
    }
    auto& list = core_->channels;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->playing; }), list.end());
    return Result::Ok;
}

// Stops this share's channels only. The share itself stays, so it can go on making and playing
// sounds.
Result CoreSystem::close() {
    if (!core_) return Result::SystemReleased;
    std::lock_guard lock(core_->m);
    for (auto& c : core_->channels)
        if (c->share == share_) c->playing = false;
    auto& list = core_->channels;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->playing; }), list.end());
    return Result::Ok;
}

Result CoreSystem::release() {
    if (!core_) return Result::SystemReleased;
    // Emptied first, so that a second release, or the destructor after this, finds no core_ and
    // cannot lower the count again.
    std::shared_ptr<Core> core = std::move(core_);
    std::vector<std::shared_ptr<SoundState>> sounds;
    {
        std::lock_guard globalLock(coreMutex);
        std::lock_guard lock(core->m);
        if (--core->shares > 0) return Result::Ok;
        // The last share: everything stops, and every stream thread is joined below.
        for (auto& c : core->channels) c->playing = false;
        core->channels.clear();
        // A sound that can no longer be locked has its own destructor to stop its thread.
        for (auto& w : core->sounds)
            if (auto s = w.lock()) sounds.push_back(std::move(s));
        core->sounds.clear();
        if (runtimeCore == core) runtimeCore.reset();
    }
    // Joined with both locks free, because a thread may first have to finish decoding its block.
    for (auto& s : sounds) {
        s->released = true;
        s->stopThread();
    }
    return Result::Ok;
}

void CoreSystem::attachOutput(int rate) { deviceRate = rate; }

void CoreSystem::detachOutput() { deviceRate = 0; }

// Adds to `out`, which is interleaved stereo, so the caller must have filled it with silence or
// other sound beforehand.
void CoreSystem::pull(float* out, int frames) {
    std::shared_ptr<Core> core;
    {
        std::lock_guard lock(coreMutex);
        // The copy keeps the Core alive through the mix even if the last share is released
        // meanwhile.
        core = runtimeCore;
    }
    if (!core) return;
    const int rate = deviceRate.load();
    std::lock_guard lock(core->m);
    if (rate <= 0) return;
    // The channels carry the player's music: they follow the master and music volumes.
    const float mix = AudioMix::gain(AudioGroup::Music);
    for (auto& c : core->channels) {
        if (c->paused || !c->playing) continue;
        const audio::AudioInfo& info = c->sound->info;
        const int64_t ch = info.channels;
        // Nearest-frame resampling from the stream's rate to the device's.
        double want = c->carry + static_cast<double>(frames) * info.rate / rate;
        // For 512 frames at 48000 Hz, a 44100 Hz stream wants 470.4: 470 are taken and 0.4 is
        // carried. The scratch buffer caps one pull at 8192 frames, and what is cut off stays in
        // carry.
        int64_t n = std::min<int64_t>(static_cast<int64_t>(want), static_cast<int64_t>(c->scratch.size()) / ch);
        c->carry = want - static_cast<double>(n);
        // Does not wait, since the device cannot; a late decoder gives a short `got`.
        int64_t got = c->sound->take(c->scratch.data(), n, false);
        c->played += got;
        for (int i = 0; i < frames && got > 0; ++i) {
            // With n = 470 and 512 output frames, output 256 reads source frame 235. If only 100
            // frames came, later outputs repeat frame 99.
            int64_t src = std::min<int64_t>(static_cast<int64_t>(static_cast<double>(i) * static_cast<double>(n) / frames), got - 1);
            // Mono goes to both sides; beyond two channels, only the first two are heard.
            float l = c->scratch[static_cast<size_t>(src * ch)], r = ch > 1 ? c->scratch[static_cast<size_t>(src * ch + 1)] : l;
            out[2 * i] += l * c->volume * mix;
            out[2 * i + 1] += r * c->volume * mix;
        }
        // A short take is no sign of the end here, unlike in update, as the decoder may just be
        // behind.
        if (c->sound->drained()) c->playing = false;
    }
    auto& list = core->channels;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->playing; }), list.end());
}

// --- sounds and channels ---------------------------------------------------------------------

Result Sound::release() {
    if (!state_) return Result::InvalidHandle;
    std::shared_ptr<SoundState> s = std::move(state_);
    // The last share's release may have marked the sound already and stopped its thread; the
    // handle is then stale.
    if (s->released) return Result::InvalidHandle;
    s->released = true;
    {
        std::shared_ptr<Core> core;
        {
            std::lock_guard lock(coreMutex);
            core = runtimeCore;
        }
        if (core) {
            std::lock_guard lock(core->m);
            // Channels are stopped under the Core's lock before the thread is, so no mix is
            // reading this sound when it goes.
            for (auto& c : core->channels)
                if (c->sound == s) c->playing = false;
            auto& list = core->channels;
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& c) { return !c->playing; }), list.end());
        }
    }
    s->stopThread();
    return Result::Ok;
}

double Sound::length() const { return state_ ? state_->info.seconds() : 0.0; }

namespace {
// Channel state is read and written under its core's lock (the device thread mixes it).
template <class F>
Result withCore(const std::shared_ptr<ChannelState>& c, F f) {
    if (!c) return Result::InvalidHandle;
    std::shared_ptr<Core> core;
    {
        std::lock_guard lock(coreMutex);
        core = runtimeCore;
    }
    if (!core) return Result::SystemReleased;
    std::lock_guard lock(core->m);
    // A channel whose sound was released is marked stopped before `f` sees it, so the calls below
    // need no test of their own.
    if (c->sound->released && c->playing) c->playing = false;
    return f(*c);
}
}  // namespace

Result Channel::setVolume(float volume) {
    // A NaN or an infinity would spoil every sample mixed with it. Finite values are taken as they
    // are: 2 doubles the samples.
    if (!std::isfinite(volume)) return Result::InvalidParam;
    return withCore(state_, [&](ChannelState& c) {
        c.volume = volume;
        return Result::Ok;
    });
}

Result Channel::isPlaying(bool& playing) const {
    // Set first, so that the caller has a defined answer even when the handle is refused.
    playing = false;
    return withCore(state_, [&](ChannelState& c) {
        playing = c.playing;
        return Result::Ok;
    });
}

Result Channel::isPaused(bool& paused) const {
    paused = false;
    return withCore(state_, [&](ChannelState& c) {
        paused = c.paused;
        return Result::Ok;
    });
}

Result Channel::setPaused(bool paused) {
    return withCore(state_, [&](ChannelState& c) {
        // A finished channel cannot be resumed, as its stream plays only once.
        if (!c.playing) return Result::InvalidHandle;
        c.paused = paused;
        return Result::Ok;
    });
}

Result Channel::stop() {
    return withCore(state_, [&](ChannelState& c) {
        // Only marks the channel; a later sweep of the Core's list removes it. The stream thread
        // fills its ring and then waits until the sound goes.
        c.playing = false;
        return Result::Ok;
    });
}

Result Channel::position(double& seconds) const {
    seconds = 0;
    return withCore(state_, [&](ChannelState& c) {
        // Counts frames taken at the stream's own rate, whatever the device's: 66150 frames at
        // 44100 Hz are 1.5 seconds.
        seconds = c.sound->info.rate > 0 ? static_cast<double>(c.played) / c.sound->info.rate : 0.0;
        return Result::Ok;
    });
}

}  // namespace zav::sound
