#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>

#include "app/desktop/Audio.h"
#include "app/desktop/Notices.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

namespace zav::desktop {

namespace {
// One second of a 440 Hz tone, written by libsndfile in the given format.
bool writeTone(const std::filesystem::path& file, int format, int rate = 44100) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    if (!sf_format_check(&info)) return false;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    std::vector<float> s(static_cast<size_t>(rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / static_cast<float>(rate));
    sf_writef_float(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return true;
}

class AudioTest : public test::TestWorld {
protected:
    AudioTest() {
        takeNotices();
        forgetWarnings();
        audio = static_cast<SdlAudio*>(&world.addService<AudioBackend>(std::make_unique<SdlAudio>(false, 44100)));
        writeTone(data.path() / "tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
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

TEST_F(AudioTest, DecodesWavOggAndMp3ToTheirLength) {
    struct Case {
        const char* name;
        int format;
    };
    for (Case c : {Case{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS}, Case{"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
                   Case{"tone2.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT}}) {
        SCOPED_TRACE(c.name);
        if (!writeTone(data.path() / c.name, c.format)) {
            ADD_FAILURE() << "libsndfile cannot write " << c.name;
            continue;
        }
        std::string error;
        auto pcm = decodeAudio(data.path() / c.name, error);
        ASSERT_TRUE(pcm) << error;
        EXPECT_EQ(pcm->rate, 44100);
        EXPECT_EQ(pcm->channels, 1);
        EXPECT_NEAR(static_cast<double>(pcm->frames()), 44100.0, 1200.0);  // encoders may pad a little
    }
    std::string error;
    EXPECT_FALSE(decodeAudio(data.path() / "nothing.wav", error));
    EXPECT_FALSE(error.empty());
}

// Pitch is resampling: at pitch 2 a one-second clip is over after half a second.
TEST_F(AudioTest, PitchVolumeLoopAndPauseShapeTheMix) {
    AudioSource& s = source((data.path() / "tone.wav").string());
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

TEST_F(AudioTest, AMissingClipIsOneWarningAndSilence) {
    AudioSource& s = source("audio/none.ogg");
    s.play();
    s.play();
    EXPECT_EQ(mixFor(0.1), 0.0f);
    auto notes = takeNotices();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Horn"), std::string::npos);
    EXPECT_NE(notes[0].find("audio/none.ogg"), std::string::npos);
    EXPECT_TRUE(s.isPlaying());  // the game's clock goes on as if it played
}

}  // namespace zav::desktop
