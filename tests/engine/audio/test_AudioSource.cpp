/*
 * Drives audio sources through frames of game time and checks when they play, pause, wrap and end,
 * without any sound device. Position and end are worked out by the source itself, so most tests
 * need no backend. Where the requests to the output matter, a recording backend is added to the
 * world before anything plays, and its list of calls is compared in order. The volume mix and the
 * preferences are static and shared, so tests that change the mix reset it before and after.
 */
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

// Writes down what the sources ask of the sound output.
struct RecordingBackend : AudioBackend {
    Strings calls;
    // The offset is cut to whole seconds, so a start part way into the first second also reads
    // "start 0".
    void start(const AudioSource&, float offset) override { calls.push_back("start " + std::to_string(static_cast<int>(offset))); }
    void stop(const AudioSource&) override { calls.push_back("stop"); }
    void pause(const AudioSource&) override { calls.push_back("pause"); }
    void resume(const AudioSource&) override { calls.push_back("resume"); }
    // Tenths as whole numbers keep the expected strings short: 0.5 becomes "volume 5". Anything
    // finer than a tenth is cut off, not rounded.
    void setVolume(const AudioSource&, float v) override { calls.push_back("volume " + std::to_string(static_cast<int>(v * 10))); }
    void setPitch(const AudioSource&, float p) override { calls.push_back("pitch " + std::to_string(static_cast<int>(p * 10))); }
};

class AudioSourceTest : public test::TestWorld {
protected:
    // The object is created in its loading state so that the fields are set before awaken runs.
    // With playWhenEnabled still on at that point, the source would start by itself.
    AudioSource& source(float length, float pitch = 1, bool loop = false) {
        SceneObject& o = world.createObjectLoading("Motor");
        auto& s = o.addComponent<AudioSource>();
        s.clip = {"content/audio/motor.wav", length};
        s.pitch = pitch;
        s.loop = loop;
        s.playWhenEnabled = false;
        world.awaken({&o});
        return s;
    }
    // Frames of 0.1 s, so the times below are exact.
    void tenths(int n) { frames(n, 0.1f); }
};

}  // namespace

TEST_F(AudioSourceTest, AClipPlaysOutAfterItsLengthOverThePitchInGameTime) {
    struct Case {
        float length, pitch;
        int tenthsPlaying;  // frames of 0.1 s during which it still plays
    };
    // The playing time is the length over the size of the pitch, whatever its sign: 1 s at 2 or -2
    // lasts 0.5 s, so it plays through 4 frames and ends on the fifth. At 0.5 it lasts 2 s and
    // ends on the twentieth.
    for (Case c : {Case{1.0f, 1.0f, 9}, Case{1.0f, 2.0f, 4}, Case{1.0f, -2.0f, 4}, Case{1.0f, 0.5f, 19}}) {
        SCOPED_TRACE(c.pitch);
        AudioSource& s = source(c.length, c.pitch);
        s.play();
        tenths(c.tenthsPlaying);
        EXPECT_TRUE(s.isPlaying());
        tenths(1);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0);
    }
}

TEST_F(AudioSourceTest, ALoopWrapsAndAPitchOfZeroNeverEnds) {
    AudioSource& looped = source(1.0f, 1.0f, true);
    AudioSource& still = source(1.0f, 0.0f);
    looped.play();
    still.play();
    // 2.5 s into a 1 s loop is two full rounds and 0.5 s. At pitch 0 the position does not
    // advance, so the end is never reached.
    tenths(25);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_NEAR(looped.time(), 0.5f, 1e-4);
    EXPECT_TRUE(still.isPlaying());
    EXPECT_EQ(still.time(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPausedGameTimeHoldsEverySource) {
    AudioSource& s = source(1.0f);
    s.play();
    tenths(3);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    // Two seconds is longer than the clip, so a pause that let the position run on would show.
    tenths(20);
    s.unPause();
    EXPECT_NEAR(s.time(), 0.3f, 1e-5);
    // Frames still run at time scale 0, but no game time passes, so a playing source keeps its
    // position without being paused.
    world.time().timeScale = 0;
    tenths(20);
    EXPECT_NEAR(s.time(), 0.3f, 1e-5);
    world.time().timeScale = 1;
    // From 0.3 s six frames lead to 0.9 s, still inside the 1 s clip; the next one reaches the
    // end.
    tenths(6);
    EXPECT_TRUE(s.isPlaying());
    tenths(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, NoClipNoSoundAndHidingTheObjectStopsIt) {
    AudioSource& empty = source(1.0f);
    empty.clip = {};
    empty.play();
    EXPECT_FALSE(empty.isPlaying());

    AudioSource& s = source(5.0f);
    s.play();
    tenths(2);
    s.object().setActive(false);
    EXPECT_FALSE(s.isPlaying());
    s.pause();  // a stopped source has nothing to pause
    EXPECT_FALSE(s.isPaused());
    // Playing on a hidden object is ignored, not kept for when it is shown again.
    s.play();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsEachTimeItBecomesActive) {
    // Built by hand because source() turns playWhenEnabled off, while this test relies on its
    // default.
    SceneObject& o = world.createObjectLoading("Buzina");
    auto& s = o.addComponent<AudioSource>();
    s.clip = {"content/audio/buzina.wav", 0.5f};
    world.awaken({&o});
    EXPECT_TRUE(s.isPlaying());
    // One second outlasts the 0.5 s clip, so the source has ended by itself before the object is
    // switched off and on.
    tenths(10);
    EXPECT_FALSE(s.isPlaying());
    o.setActive(false);
    o.setActive(true);
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, TheBackendHearsEveryChangeOnce) {
    // The world takes ownership of the backend, so the test keeps only a reference to its list of
    // calls.
    auto& backend = world.addService<AudioBackend>(std::make_unique<RecordingBackend>());
    auto& calls = static_cast<RecordingBackend&>(backend).calls;
    AudioSource& s = source(1.0f);
    s.volume = 0.5f;
    s.play();
    tenths(1);
    s.pitch = 2.0f;
    tenths(2);
    s.pause();
    s.unPause();
    s.stop();
    s.stop();
    // Volume and pitch are sent before the start, so the sound begins with the right settings. The
    // new pitch is sent once although two frames follow it, and the second stop sends nothing.
    EXPECT_EQ(calls, (Strings{"volume 5", "pitch 10", "start 0", "pitch 20", "pause", "resume", "stop"}));
}

TEST_F(AudioSourceTest, TheCurrentListenerIsTheFirstActiveEnabledOne) {
    auto& off = world.createObject("Camera A").addComponent<AudioListener>();
    auto& on = world.createObject("Camera B").addComponent<AudioListener>();
    off.setEnabled(false);
    // Camera A was created first but its listener is disabled, so the search passes on to the
    // next.
    EXPECT_EQ(AudioListener::current(world), &on);
    on.object().setActive(false);
    // Neither qualifies now: one is disabled, the other sits on an inactive object.
    EXPECT_EQ(AudioListener::current(world), nullptr);
    off.setEnabled(true);
    EXPECT_EQ(AudioListener::current(world), &off);
}

// The player's volumes: effects and music sources are heard at their own volume times the
// master and their group's, and hear a change on their next update.
TEST_F(AudioSourceTest, TheGroupsFollowTheMasterAndTheirOwnVolume) {
    auto& backend = static_cast<RecordingBackend&>(world.addService<AudioBackend>(std::make_unique<RecordingBackend>()));
    AudioMix::reset();
    AudioSource& effect = source(10);
    AudioSource& music = source(10);
    music.group = AudioGroup::Music;
    AudioMix::setMaster(0.5f);
    AudioMix::setMusic(0.4f);
    effect.play();
    music.play();
    // The effect is heard at 1 x 0.5 = 0.5, the music at 1 x 0.5 x 0.4 = 0.2.
    EXPECT_EQ(backend.calls, (Strings{"volume 5", "pitch 10", "start 0", "volume 2", "pitch 10", "start 0"}));
    backend.calls.clear();
    AudioMix::setEffects(0.0f);
    AudioMix::setMaster(2.0f);  // clamped to 1
    tenths(1);
    // The effects group is now 0, and the music is at 1 x 0.4 = 0.4. Setting the mix sends nothing
    // by itself; each source sends its new volume once, in the next frame.
    EXPECT_EQ(backend.calls, (Strings{"volume 0", "volume 4"}));
    backend.calls.clear();
    tenths(1);
    EXPECT_TRUE(backend.calls.empty());
    // Other tests expect a source's own volume to reach the backend unscaled, so the mix must not
    // stay changed.
    AudioMix::reset();
}

TEST_F(AudioSourceTest, StoredVolumesOutsideZeroToOneAreRefusedOneByOne) {
    AudioMix::reset();
    Preferences::setFloat(AudioMix::kMasterKey, 0.3f);
    // A stored value out of range is refused, whereas setMaster clamps one.
    Preferences::setFloat(AudioMix::kEffectsKey, 1.5f);
    Preferences::setInt(AudioMix::kMusicKey, 1);  // not a float
    AudioMix::loadPreferences();
    EXPECT_FLOAT_EQ(AudioMix::master(), 0.3f);
    EXPECT_FLOAT_EQ(AudioMix::effects(), 1.0f);
    EXPECT_FLOAT_EQ(AudioMix::music(), 1.0f);
    // Each refused value gets its own line and leaves the volume at the 1 that reset gave it; the
    // good master value is still taken.
    EXPECT_EQ(logTexts(), (Strings{"the stored volume \"EffectsVolume\" is not a number from 0 to 1: it is ignored",
                                   "the stored volume \"MusicVolume\" is not a number from 0 to 1: it is ignored"}));
    AudioMix::reset();
}
