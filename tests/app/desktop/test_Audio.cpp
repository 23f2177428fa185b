#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/Audio.h"
#include "app/desktop/Notices.h"
#include "engine/audio/AudioSource.h"
#include "platform/audio/ClipLoader.h"
#include "platform/audio/EncodedAudio.h"
#include "support/TestWorld.h"

namespace zav::desktop {

namespace {

class AudioTest : public test::TestWorld {
protected:
    AudioTest() {
        takeNotices();
        forgetWarnings();
        audio = static_cast<SdlAudio*>(&world.addService<AudioBackend>(std::make_unique<SdlAudio>(false, 44100)));
        test::encodeTone(data.path() / "tone.wav", 1.0);
        setContentFolder(data.path());  // clips are content: named inside the content folder
    }
    AudioSource& source(const std::string& file, float length = 1) {
        auto& s = world.createObject("Horn").addComponent<AudioSource>();
        s.playWhenEnabled = false;
        s.clip = {file, length};
        return s;
    }
    // Mixes `seconds` of output; returns the loudest sample.
    float mixFor(double seconds) {
        std::vector<float> out(static_cast<size_t>(seconds * 44100) * 2, 0.0f);
        audio->mix(out.data(), static_cast<int>(out.size() / 2));
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        return peak;
    }
    SdlAudio* audio;
};
}  // namespace

// Pitch is resampling: at pitch 2 a one-second clip is over after half a second.
TEST_F(AudioTest, PitchVolumeLoopAndPauseShapeTheMix) {
    AudioSource& s = source("tone.wav");
    s.pitch = 2;
    s.volume = 0.5f;
    s.play();
    EXPECT_NEAR(mixFor(0.25), 0.25f, 0.02f);  // half of the tone's 0.5
    mixFor(0.24);
    EXPECT_EQ(audio->playingCount(), 1);
    mixFor(0.02);
    EXPECT_EQ(audio->playingCount(), 0);

    s.loop = true;
    s.play();
    audio->update(world);
    mixFor(2.0);
    EXPECT_EQ(audio->playingCount(), 1);  // still going round
    s.pause();
    EXPECT_EQ(mixFor(0.1), 0.0f);
    s.unPause();
    EXPECT_GT(mixFor(0.1), 0.1f);
    s.stop();
    EXPECT_EQ(mixFor(0.1), 0.0f);
}

// Clips stream from their files a block at a time: a long MP3 plays to its end, and a start
// part-way in (the source's time moved) plays only what is left.
TEST_F(AudioTest, AStreamedClipPlaysToItsEndFromWhereItStarts) {
    ASSERT_TRUE(test::encodeTone(data.path() / "song.mp3", 3.0));
    AudioSource& s = source("song.mp3", 3);
    s.play();
    EXPECT_NEAR(mixFor(2.9), 0.5f, 0.05f);
    EXPECT_EQ(audio->playingCount(), 1);
    mixFor(0.2);
    EXPECT_EQ(audio->playingCount(), 0);
    s.play();
    s.setTime(2.5f);
    mixFor(0.45);
    EXPECT_EQ(audio->playingCount(), 1);
    mixFor(0.1);
    EXPECT_EQ(audio->playingCount(), 0);
}

// A picked track plays from the file its loader opened: moved or deleted since, it still plays.
TEST_F(AudioTest, ALoadedClipPlaysFromTheFileItsLoaderOpened) {
    ASSERT_TRUE(test::encodeTone(data.path() / "picked.mp3", 1.0));
    auto request = audio::ClipRequest::start(world, "file://" + (data.path() / "picked.mp3").string(), audio::AudioType::Mpeg);
    frames(1);
    ASSERT_TRUE(request->succeeded()) << request->error();
    std::filesystem::remove(data.path() / "picked.mp3");
    AudioSource& s = source("");
    s.clip = request->clip()->clip();
    s.play();
    EXPECT_NEAR(mixFor(0.5), 0.5f, 0.05f);
    EXPECT_TRUE(takeNotices().empty());
}

// A clip that is not there, or whose name leaves the content folder (even for a file that
// exists), is one warning naming it, and silence.
TEST_F(AudioTest, AMissingOrRefusedClipIsOneWarningAndSilence) {
    const std::pair<std::string, const char*> cases[] = {
        {"audio/none.ogg", "\" not found: silent"},
        {(data.path() / "tone.wav").string(), "\" refused: it must be a relative name inside the content folder"},
        {"../" + data.path().filename().string() + "/tone.wav", "\" refused: it must be a relative name inside the content folder"},
    };
    for (const auto& [name, problem] : cases) {
        SCOPED_TRACE(name);
        AudioSource& s = source(name);
        s.play();
        s.play();
        EXPECT_EQ(mixFor(0.1), 0.0f);
        auto notes = takeNotices();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].rfind("warning: Horn: clip \"" + name + problem, 0), 0u) << notes[0];
        EXPECT_TRUE(s.isPlaying());  // the game's clock goes on as if it played
        world.destroy(s.object());
    }
}

}  // namespace zav::desktop
