#include "platform/audio/SoundSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <set>

#include "engine/audio/AudioMix.h"
#include "platform/audio/EncodedAudio.h"
#include "support/TempFolder.h"

namespace zav::sound {
namespace {

constexpr unsigned kMode = kStream | kLoopOff;  // 129

// Frames of 1/60 s on the virtual output clock, from frame `from` on.
void advance(CoreSystem& system, int64_t& frame, int n) {
    for (int i = 0; i < n; ++i) system.update(++frame, 1.0f / 60.0f);
}

}  // namespace

TEST(SoundSystem, AStreamPlaysForItsLengthOnTheVirtualClock) {
    test::TempFolder dir;
    ASSERT_TRUE(test::encodeTone(dir / "one.mp3", 1.0));
    CoreSystem system = CoreSystem::acquire();
    Sound track;
    ASSERT_EQ(system.createSound((dir / "one.mp3").string(), kMode, track), Result::Ok);
    EXPECT_NEAR(track.length(), 1.0, 1e-4);
    EXPECT_EQ(runningStreams(), 1);
    Channel channel;
    ASSERT_EQ(system.playSound(track, nullptr, false, channel), Result::Ok);
    int64_t frame = 0;
    advance(system, frame, 30);
    system.update(frame, 1.0f);  // the same frame again: the clock does not move twice
    bool playing = false, paused = true;
    double at = 0;
    channel.position(at);
    EXPECT_NEAR(at, 0.5, 1e-3);

    channel.setPaused(true);
    advance(system, frame, 60);
    channel.isPlaying(playing);
    channel.isPaused(paused);
    EXPECT_TRUE(playing);  // a paused channel is still playing
    EXPECT_TRUE(paused);
    double still = 0;
    channel.position(still);
    EXPECT_EQ(still, at);

    channel.setPaused(false);
    advance(system, frame, 29);
    channel.isPlaying(playing);
    EXPECT_TRUE(playing);
    advance(system, frame, 2);
    channel.isPlaying(playing);
    EXPECT_FALSE(playing);
    channel.position(at);
    EXPECT_NEAR(at, 1.0, 1e-9);  // every frame of it, no more

    EXPECT_EQ(track.release(), Result::Ok);
    EXPECT_EQ(runningStreams(), 0);
    EXPECT_EQ(track.release(), Result::InvalidHandle);
    EXPECT_EQ(system.release(), Result::Ok);
}

// With a device attached the device's callback pulls the mix (at its own rate, with the
// channel's volume) and the virtual clock stands still.
TEST(SoundSystem, AnAttachedDevicePullsTheMix) {
    test::TempFolder dir;
    ASSERT_TRUE(test::encodeTone(dir / "one.wav", 1.0, 22050));
    CoreSystem system = CoreSystem::acquire();
    Sound track;
    Channel channel;
    ASSERT_EQ(system.createSound((dir / "one.wav").string(), kMode, track), Result::Ok);
    ASSERT_EQ(system.playSound(track, nullptr, false, channel), Result::Ok);
    channel.setVolume(0.5f);
    CoreSystem::attachOutput(44100);
    float peak = 0;
    for (int i = 0; i < 5; ++i) {  // 0.1 s in five callbacks
        std::vector<float> out(2 * 882, 0.0f);
        CoreSystem::pull(out.data(), 882);
        for (float v : out) peak = std::max(peak, std::fabs(v));
    }
    int64_t frame = 0;
    advance(system, frame, 60);  // no effect while the device pulls
    CoreSystem::detachOutput();
    double at = 0;
    channel.position(at);
    EXPECT_NEAR(at, 0.1, 1e-3);
    EXPECT_NEAR(peak, 0.25f, 0.01f);  // the tone's 0.5 at half volume
    system.release();
}

// The channels carry the player's music: the master and music volumes scale the mix too.
TEST(SoundSystem, TheMixFollowsThePlayersMusicVolume) {
    test::TempFolder dir;
    ASSERT_TRUE(test::encodeTone(dir / "one.wav", 1.0, 22050));
    CoreSystem system = CoreSystem::acquire();
    Sound track;
    Channel channel;
    ASSERT_EQ(system.createSound((dir / "one.wav").string(), kMode, track), Result::Ok);
    ASSERT_EQ(system.playSound(track, nullptr, false, channel), Result::Ok);
    AudioMix::setMaster(0.5f);
    AudioMix::setMusic(0.25f);
    AudioMix::setEffects(0.0f);  // not the channels' group
    CoreSystem::attachOutput(44100);
    float peak = 0;
    for (int i = 0; i < 5; ++i) {
        std::vector<float> out(2 * 882, 0.0f);
        CoreSystem::pull(out.data(), 882);
        for (float v : out) peak = std::max(peak, std::fabs(v));
    }
    CoreSystem::detachOutput();
    AudioMix::reset();
    EXPECT_NEAR(peak, 0.0625f, 0.005f);  // 0.5 x 0.5 x 0.25
    system.release();
}

TEST(SoundSystem, WhatCannotBeASoundHasAResultWithAName) {
    test::TempFolder dir;
    std::ofstream(dir / "notes.mp3") << "not music\n";
    std::ofstream(dir / "empty.ogg");
    std::filesystem::create_directories(dir / "folder.mp3");
    ASSERT_EQ(::mkfifo((dir / "pipe.mp3").c_str(), 0600), 0);
    CoreSystem system = CoreSystem::acquire();
    struct Case {
        std::string path;
        Result result;
    };
    for (const Case& c : {Case{(dir / "notes.mp3").string(), Result::Format}, Case{(dir / "empty.ogg").string(), Result::Format},
                          Case{(dir / "folder.mp3").string(), Result::NotAFile}, Case{(dir / "pipe.mp3").string(), Result::NotAFile},
                          Case{(dir / "none.mp3").string(), Result::FileNotFound}, Case{"music/relative.mp3", Result::BadPath},
                          Case{std::string("/tmp/a\0b.mp3", 12), Result::BadPath}}) {
        SCOPED_TRACE(c.path);
        Sound s;
        EXPECT_EQ(system.createSound(c.path, kMode, s), c.result);
        EXPECT_FALSE(s.hasHandle());
    }
    std::set<std::string> names;
    for (Result r : {Result::Ok, Result::FileNotFound, Result::BadPath, Result::NotAFile, Result::Format, Result::InvalidHandle,
                     Result::InvalidParam, Result::SystemReleased})
        names.insert(resultName(r));
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(runningStreams(), 0);
}

// Each user holds a share: one user's release leaves the core to the others; after the
// last release every call answers an error, and every stream thread has been joined.
TEST(SoundSystem, ReleasingAShareLeavesTheOthersTheCore) {
    test::TempFolder dir;
    ASSERT_TRUE(test::encodeTone(dir / "one.wav", 1.0));
    CoreSystem first = CoreSystem::acquire(), second = CoreSystem::acquire();
    Sound a, b;
    Channel ca, cb;
    ASSERT_EQ(first.createSound((dir / "one.wav").string(), kMode, a), Result::Ok);
    ASSERT_EQ(first.playSound(a, nullptr, false, ca), Result::Ok);
    EXPECT_EQ(first.close(), Result::Ok);  // stops what this share started
    bool playing = true;
    ca.isPlaying(playing);
    EXPECT_FALSE(playing);
    EXPECT_EQ(first.release(), Result::Ok);
    EXPECT_EQ(first.createSound((dir / "one.wav").string(), kMode, b), Result::SystemReleased);

    ASSERT_EQ(second.createSound((dir / "one.wav").string(), kMode, b), Result::Ok);
    ASSERT_EQ(second.playSound(b, nullptr, false, cb), Result::Ok);
    Channel again;
    EXPECT_EQ(second.playSound(b, nullptr, false, again), Result::InvalidParam);  // a stream plays once
    EXPECT_EQ(runningStreams(), 2);  // a's decoder too: nobody released it yet
    EXPECT_EQ(second.release(), Result::Ok);
    EXPECT_EQ(runningStreams(), 0);
    EXPECT_EQ(cb.isPlaying(playing), Result::SystemReleased);
    EXPECT_EQ(second.update(1, 0.1f), Result::SystemReleased);
    EXPECT_EQ(b.release(), Result::InvalidHandle);
}

}  // namespace zav::sound
