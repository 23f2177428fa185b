#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include <fcntl.h>

#include "platform/audio/EncodedAudio.h"
#include "support/TempFolder.h"

namespace zav::audio {
namespace {

// Reads the whole sound in blocks of `block` frames: the frames decoded and the loudest sample.
std::pair<int64_t, float> readAll(AudioDecoder& d, int64_t block) {
    std::vector<float> buffer(static_cast<size_t>(block * d.info().channels));
    int64_t total = 0;
    float peak = 0;
    while (true) {
        int64_t got = d.read(buffer.data(), block);
        EXPECT_GE(got, 0) << d.error();
        if (got <= 0) break;
        total += got;
        for (int64_t i = 0; i < got * d.info().channels; ++i) peak = std::max(peak, std::fabs(buffer[static_cast<size_t>(i)]));
    }
    return {total, peak};
}

}  // namespace

// Every format a player may pick, decoded to its true length; MP3's encoder tag makes its
// length exact without scanning.
TEST(AudioDecoder, DecodesEveryFormatToItsLength) {
    test::TempFolder dir;
    struct Case {
        const char* name;
        int rate, channels;
        double seconds;
    };
    for (Case c : {Case{"tone.wav", 44100, 1, 1.0}, Case{"tone.mp3", 44100, 1, 1.0}, Case{"stereo.mp3", 48000, 2, 2.5},
                   Case{"tone.flac", 44100, 2, 1.0}, Case{"tone.ogg", 22050, 1, 1.5}}) {
        SCOPED_TRACE(c.name);
        if (!test::encodeTone(dir / c.name, c.seconds, c.rate, c.channels)) continue;
        for (auto length : {AudioDecoder::Length::Quick, AudioDecoder::Length::Exact}) {
            std::string error;
            auto d = AudioDecoder::open(dir / c.name, error, length);
            ASSERT_TRUE(d) << error;
            const int64_t expected = static_cast<int64_t>(std::lround(c.seconds * c.rate));
            EXPECT_EQ(d->info().rate, c.rate);
            EXPECT_EQ(d->info().channels, c.channels);
            EXPECT_EQ(d->info().frames, expected);
            auto [frames, peak] = readAll(*d, 1000);  // blocks that do not divide the length
            EXPECT_EQ(frames, expected);
            EXPECT_NEAR(peak, 0.5f, 0.05f);
            EXPECT_EQ(d->read(nullptr, 0), 0);
        }
    }
}

TEST(AudioDecoder, SeeksAndReadsOnFromThere) {
    test::TempFolder dir;
    for (const char* name : {"tone.mp3", "tone.wav"}) {
        SCOPED_TRACE(name);
        if (!test::encodeTone(dir / name, 2.0)) continue;
        std::string error;
        auto d = AudioDecoder::open(dir / name, error);
        ASSERT_TRUE(d) << error;
        std::vector<float> first(4410), again(4410);
        ASSERT_TRUE(d->seek(30000));
        ASSERT_EQ(d->read(first.data(), 4410), 4410);
        readAll(*d, 4096);
        ASSERT_TRUE(d->seek(30000));  // back again after the end
        ASSERT_EQ(d->read(again.data(), 4410), 4410);
        for (size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(first[i], again[i], 1e-6f) << i;
        ASSERT_TRUE(d->seek(0));
        EXPECT_EQ(readAll(*d, 4096).first, 88200);
    }
}

// The kind of file is read from its bytes: a WAV named .mp3 plays, text named .mp3 or
// .wav does not, and neither does an empty file. A decoder over a descriptor owns it.
TEST(AudioDecoder, TellsTheKindFromTheBytesNotTheName) {
    test::TempFolder dir;
    ASSERT_TRUE(test::encodeTone(dir / "real.wav", 0.5));
    std::filesystem::copy_file(dir / "real.wav", dir / "looks like.mp3");
    std::ofstream(dir / "notes.mp3") << "these are my notes, not music\n";
    std::ofstream(dir / "notes.wav") << "RIFF but not really\n";
    std::ofstream(dir / "empty.ogg");
    std::string error;
    auto d = AudioDecoder::open(dir / "looks like.mp3", error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->info().frames, 22050);
    for (const char* name : {"notes.mp3", "notes.wav", "empty.ogg", "missing.mp3"}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(AudioDecoder::open(dir / name, error, AudioDecoder::Length::Exact));
        EXPECT_FALSE(error.empty());
    }

    int fd = ::open((dir / "real.wav").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto fromFd = AudioDecoder::fromDescriptor(fd, error);
    ASSERT_TRUE(fromFd) << error;
    EXPECT_EQ(readAll(*fromFd, 512).first, 22050);
    fromFd.reset();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // closed with the decoder
}

}  // namespace zav::audio
