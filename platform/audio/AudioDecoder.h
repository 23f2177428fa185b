#pragma once
// Sound files decoded a block at a time: MP3 through libmpg123, WAV, FLAC, Ogg Vorbis,
// Opus and the rest through libsndfile. The headless runner and the desktop player read
// music and clips through this one path; a decoder keeps only its block and the library's
// own state, so an hour of music never sits whole in memory.
//
// The kind of file is told from its first bytes, never from its name: a text file renamed
// ".mp3" is refused as what it is.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zav::audio {

struct AudioInfo {
    int rate = 0;        // frames per second
    int channels = 0;
    int64_t frames = 0;  // the decoded length
    double seconds() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
};

// Why a file could not be opened for decoding.
enum class OpenProblem { None, NotFound, Folder, NotAFile, Other };

// Opens `path` for reading as a regular file, without ever blocking (a FIFO with no writer
// or a device is refused, not waited on). The descriptor, or -1 with `problem` and `error`
// (the system's words, or "a folder, not a file", "not a regular file") saying why.
int openRegularFile(const std::string& path, OpenProblem& problem, std::string& error);

class AudioDecoder {
public:
    // How the length is found. Quick: from the file's headers (exact for WAV, FLAC, Ogg and
    // an MP3 with an encoder's tag; an MP3 without one is estimated). Exact: an MP3 is
    // scanned to its end (no decoding, a few milliseconds a minute of music).
    enum class Length { Quick, Exact };

    // Opens (openRegularFile) and probes `file`. Null, with `error` saying why, when it is not a sound.
    static std::unique_ptr<AudioDecoder> open(const std::filesystem::path& file, std::string& error,
                                              Length length = Length::Quick);
    // The same over a descriptor open for reading on a regular file; the decoder owns it
    // from here on (closed with the decoder, or at once on failure).
    static std::unique_ptr<AudioDecoder> fromDescriptor(int fd, std::string& error, Length length = Length::Quick);

    virtual ~AudioDecoder() = default;
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const AudioInfo& info() const { return info_; }

    // Decodes up to `frames` frames into `out` (room for frames x channels floats,
    // interleaved). Returns the frames written: fewer than asked only at the end of the
    // sound, 0 after it, -1 when decoding fails (error() says why).
    virtual int64_t read(float* out, int64_t frames) = 0;
    // Goes to `frame` (0 is the start); false when the file cannot seek there.
    virtual bool seek(int64_t frame) = 0;
    const std::string& error() const { return error_; }

protected:
    AudioDecoder() = default;
    AudioInfo info_;
    std::string error_;
};

}  // namespace zav::audio
