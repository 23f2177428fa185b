/*
 * Turns an open descriptor into a decoder of interleaved float frames, picking the library from
 * the first four bytes. Bytes that look like MPEG go to libmpg123 alone; the rest go to libsndfile
 * first, then to libmpg123 over a duplicate descriptor. Each decoder takes its descriptor before
 * anything can fail, so its destructor closes it on every path. The rate and channel count found
 * at opening are what read sizes its output by.
 */
#include "platform/audio/AudioDecoder.h"

#include <mpg123.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace zav::audio {
namespace {

// MPEG audio starts with an ID3v2 tag or a frame sync (eleven set bits, a layer that is
// not the reserved 00).
bool looksLikeMpeg(const unsigned char* b, long n) {
    if (n >= 3 && std::memcmp(b, "ID3", 3) == 0) return true;
    // The last test reads the two layer bits: FF FB passes (FB & 06 is 02), while FF F1, the start
    // of an ADTS AAC stream, has layer bits 00 and goes to libsndfile.
    return n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0;
}

class Mpg123Decoder final : public AudioDecoder {
public:
    ~Mpg123Decoder() override {
        if (h_) {
            mpg123_close(h_);
            mpg123_delete(h_);
        }
        // mpg123_close leaves a descriptor given through mpg123_open_fd open, so it is closed
        // here, after the handle that reads it.
        if (fd_ >= 0) ::close(fd_);
    }

    static std::unique_ptr<AudioDecoder> open(int fd, std::string& error, Length length) {
        static std::once_flag once;  // mpg123_init is a no-op from 1.27 on, but older ones need it
        std::call_once(once, [] { mpg123_init(); });
        std::unique_ptr<Mpg123Decoder> d(new Mpg123Decoder);
        d->fd_ = fd;
        int err = MPG123_OK;
        d->h_ = mpg123_new(nullptr, &err);
        if (!d->h_) {
            error = mpg123_plain_strerror(err);
            return nullptr;
        }
        mpg123_param(d->h_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);  // no notes on standard error
        // Clearing the format table and allowing only 32-bit float is what lets read hand the
        // library a float buffer as plain bytes.
        mpg123_format_none(d->h_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) mpg123_format(d->h_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
        if (mpg123_open_fd(d->h_, fd) != MPG123_OK) return d->fail(error);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(d->h_, &rate, &channels, &encoding) != MPG123_OK) return d->fail(error);
        // The scan has to come before mpg123_length, which otherwise answers from the headers or
        // an estimate.
        if (length == Length::Exact && mpg123_scan(d->h_) != MPG123_OK) return d->fail(error);
        off_t frames = mpg123_length(d->h_);
        // An unknown length is negative and becomes 0, which callers refuse as no audio.
        d->info_ = {static_cast<int>(rate), channels, frames > 0 ? static_cast<int64_t>(frames) : 0};
        return d;
    }

    int64_t read(float* out, int64_t frames) override {
        const size_t frameBytes = sizeof(float) * static_cast<size_t>(info_.channels);
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        size_t want = static_cast<size_t>(frames) * frameBytes, have = 0;
        while (have < want && !done_) {
            size_t got = 0;
            int r = mpg123_read(h_, bytes + have, want - have, &got);
            // Counted before the result is looked at, since the call that reports the end can
            // still deliver bytes.
            have += got;
            if (r == MPG123_DONE) done_ = true;
            else if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(h_, &rate, &channels, &encoding);
                // `out` has room for info_.channels floats a frame, and frameBytes is built on the
                // same count, so another layout cannot go into it.
                if (channels != info_.channels) return failRead("the channel count changes in the middle");
            } else if (r != MPG123_OK) return failRead(mpg123_strerror(h_));
        }
        return static_cast<int64_t>(have / frameBytes);
    }

    bool seek(int64_t frame) override {
        if (mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) < 0) return false;
        // Without this, a seek back from the end would be followed by reads of 0 frames.
        done_ = false;
        return true;
    }

private:
    Mpg123Decoder() = default;
    std::unique_ptr<AudioDecoder> fail(std::string& error) {
        error = mpg123_strerror(h_);
        if (error.empty() || error == "No error... (code 0)") error = "no MPEG audio in it";
        return nullptr;
    }
    int64_t failRead(const char* why) {
        error_ = why;
        return -1;
    }
    mpg123_handle* h_ = nullptr;
    int fd_ = -1;
    bool done_ = false;
};

class SndfileDecoder final : public AudioDecoder {
public:
    ~SndfileDecoder() override {
        if (f_) sf_close(f_);
        if (fd_ >= 0) ::close(fd_);
    }

    static std::unique_ptr<AudioDecoder> open(int fd, std::string& error) {
        std::unique_ptr<SndfileDecoder> d(new SndfileDecoder);
        d->fd_ = fd;
        SF_INFO info{};
        // SF_FALSE leaves the descriptor to this class; sf_close will not close it.
        d->f_ = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
        if (!d->f_) {
            error = sf_strerror(nullptr);
            return nullptr;
        }
        if (info.samplerate <= 0 || info.channels <= 0) {
            error = "no sound in it";
            return nullptr;
        }
        d->info_ = {info.samplerate, info.channels, info.frames > 0 ? static_cast<int64_t>(info.frames) : 0};
        return d;
    }

    int64_t read(float* out, int64_t frames) override {
        sf_count_t got = sf_readf_float(f_, out, static_cast<sf_count_t>(frames));
        // A short read alone is the normal end of the sound; only the library's error state tells
        // a failure from it.
        if (got < frames && sf_error(f_) != SF_ERR_NO_ERROR) {
            error_ = sf_strerror(f_);
            return -1;
        }
        return got;
    }

    bool seek(int64_t frame) override { return sf_seek(f_, static_cast<sf_count_t>(frame), SEEK_SET) >= 0; }

private:
    SndfileDecoder() = default;
    SNDFILE* f_ = nullptr;
    int fd_ = -1;
};

}  // namespace

int openRegularFile(const std::string& path, OpenProblem& problem, std::string& error) {
    problem = OpenProblem::None;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR counts as not found too: in "/a/song.mp3/x" a file stands where a folder should.
        problem = errno == ENOENT || errno == ENOTDIR ? OpenProblem::NotFound : OpenProblem::Other;
        error = std::strerror(errno);
        return -1;
    }
    // Zeroed, so that a failed fstat reads as neither a folder nor a regular file and ends as
    // NotAFile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool folder = S_ISDIR(st.st_mode);
        problem = folder ? OpenProblem::Folder : OpenProblem::NotAFile;
        error = folder ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // reads of a regular file block anyway
    return fd;
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::filesystem::path& file, std::string& error, Length length) {
    OpenProblem problem;
    int fd = openRegularFile(file.string(), problem, error);
    return fd < 0 ? nullptr : fromDescriptor(fd, error, length);
}

std::unique_ptr<AudioDecoder> AudioDecoder::fromDescriptor(int fd, std::string& error, Length length) {
    unsigned char head[4] = {};
    // pread leaves the read position alone, so the MPEG branch can start without rewinding. An
    // empty file gives n = 0 and falls through to libsndfile.
    long n = ::pread(fd, head, sizeof head, 0);
    if (n < 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (looksLikeMpeg(head, n)) return Mpg123Decoder::open(fd, error, length);
    // A duplicate for the first try, so that whichever reader keeps the file owns one descriptor.
    int second = ::dup(fd);
    if (second < 0) {
        error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    ::lseek(fd, 0, SEEK_SET);
    // On failure the half-built decoder has already closed `fd`, leaving only `second`. Duplicates
    // share one read position, hence the rewind before each try.
    if (auto d = SndfileDecoder::open(fd, error)) {
        ::close(second);
        return d;
    }
    // Not a container libsndfile knows: perhaps MPEG audio behind something unusual.
    std::string mpegError;
    ::lseek(second, 0, SEEK_SET);
    if (auto d = Mpg123Decoder::open(second, mpegError, length)) return d;
    // `error` still holds libsndfile's words; the second try's are dropped.
    return nullptr;
}

}  // namespace zav::audio
