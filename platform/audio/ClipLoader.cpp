#include "platform/audio/ClipLoader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/World.h"

namespace zav::audio {
namespace {

// The loaded clips alive now, for the players that open them again by their record's name.
std::mutex liveMutex;
std::vector<const LoadedClip*> live;

// A second, independent opening of the file behind `fd` (its own read position), reached
// through the descriptor rather than the path: the file a request took is the file played.
int reopen(int fd) {
    // Opening through /proc makes a new file description; dup would share the read position with
    // the clip.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

std::string pathOfFileAddress(const std::string& address, std::string& error) {
    static constexpr std::string_view scheme = "file://";
    if (address.compare(0, scheme.size(), scheme) != 0) {
        error = "not a local file address (\"file://\" and a path): " + address;
        return {};
    }
    std::string path = address.substr(scheme.size());
    // The system call stops at the first NUL, so it would open a shorter path than the one given.
    if (path.find('\0') != std::string::npos) {
        error = "the path holds a NUL byte";
        return {};
    }
    if (path.empty() || path[0] != '/') {
        error = "not an absolute path: \"" + path + "\"";
        return {};
    }
    return path;
}

LoadedClip::~LoadedClip() {
    {
        // Off the list before the descriptor closes: openLoadedClip reopens fd_ under this lock
        // and so never meets a closed or reused number.
        std::lock_guard lock(liveMutex);
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    if (fd_ >= 0) ::close(fd_);
}

void LoadedClip::loadAudioData() {
    if (state_ == LoadState::Loaded || state_ == LoadState::Failed) return;
    state_ = LoadState::Loading;
    int fd = reopen(fd_);
    if (fd < 0) {
        loadError_ = std::strerror(errno);
        state_ = LoadState::Failed;
        return;
    }
    auto decoder = AudioDecoder::fromDescriptor(fd, loadError_);
    if (!decoder) {
        state_ = LoadState::Failed;
        return;
    }
    std::vector<float> block(static_cast<size_t>(1024 * decoder->info().channels));
    // One block is the whole test; the decoder and its samples are then dropped, and players open
    // their own.
    int64_t got = decoder->read(block.data(), 1024);
    if (got <= 0) {
        loadError_ = got < 0 ? decoder->error() : "no audio in it";
        state_ = LoadState::Failed;
        return;
    }
    state_ = LoadState::Loaded;
}

std::unique_ptr<AudioDecoder> openLoadedClip(const std::string& file, std::string& error) {
    int fd = -1;
    {
        std::lock_guard lock(liveMutex);
        // Newest first: if a path was loaded twice, the latest clip's file is the one played.
        for (auto it = live.rbegin(); it != live.rend(); ++it)
            if ((*it)->clip().file == file) {
                fd = reopen((*it)->fd_);
                if (fd < 0) error = std::strerror(errno);
                break;
            }
    }
    return fd >= 0 ? AudioDecoder::fromDescriptor(fd, error) : nullptr;
}

ClipRequest::ClipRequest(const World& world, AudioType type) : world_(world), startFrame_(world.time().frameCount), type_(type) {}

std::unique_ptr<ClipRequest> ClipRequest::start(const World& world, std::string address, AudioType type) {
    std::unique_ptr<ClipRequest> r(new ClipRequest(world, type));
    // The thread holds a bare pointer, valid because the request sits on the heap and its
    // destructor joins.
    r->thread_ = std::thread([p = r.get(), a = std::move(address)]() mutable { p->probe(std::move(a)); });
    return r;
}

ClipRequest::~ClipRequest() { join(); }

void ClipRequest::join() const {
    if (thread_.joinable()) thread_.join();
}

bool ClipRequest::isDone() const {
    // Started in frame 10, a request is not done during frame 10 even if the probe has finished;
    // from frame 11 the join makes its results readable.
    if (world_.time().frameCount <= startFrame_) return false;
    join();
    return true;
}

const std::string& ClipRequest::error() const {
    // A reference needs something to refer to, and error_ may still be being written before the
    // join.
    static const std::string none;
    return isDone() ? error_ : none;
}

void ClipRequest::probe(std::string address) {
    std::string path = pathOfFileAddress(address, error_);
    if (path.empty()) return;
    OpenProblem problem;
    std::string why;
    int fd = openRegularFile(path, problem, why);
    if (fd < 0) {
        error_ = path + ": " + why;
        return;
    }
    // The decoder closes the descriptor it is given, so it gets a duplicate and `fd` stays for the
    // clip.
    int probeFd = ::dup(fd);
    auto decoder = probeFd >= 0 ? AudioDecoder::fromDescriptor(probeFd, why, AudioDecoder::Length::Exact) : nullptr;
    if (probeFd < 0) why = std::strerror(errno);
    if (!decoder || decoder->info().frames <= 0) {
        error_ = path + ": " + (decoder ? std::string("no audio in it (0 frames)") : "not audio that can be decoded (" + why + ")");
        ::close(fd);
        return;
    }
    auto clip = std::shared_ptr<LoadedClip>(new LoadedClip);
    clip->fd_ = fd;
    clip->info_ = decoder->info();
    clip->clip_ = AudioClip{path, static_cast<float>(decoder->info().seconds())};
    {
        std::lock_guard lock(liveMutex);
        live.push_back(clip.get());
    }
    clip_ = std::move(clip);
}

}  // namespace zav::audio
