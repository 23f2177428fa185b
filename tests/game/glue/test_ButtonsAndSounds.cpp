/*
 * Tests the small button and sound components by pressing elements through their PointerEvents, or
 * by setting a body's speed, and then reading the audio sources and active flags. A frame runs
 * after set-up so that the components start before they are used. Some effects are checked
 * straight after the pointer call, others only after a further frame, because that is when the
 * component acts on them. Missing references are checked through the log.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "game/glue/ButtonsAndSounds.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

class ButtonsAndSoundsTest : public test::TestWorld {
protected:
    AudioSource& source(const char* name) {
        auto& s = world.createObject(name).addComponent<AudioSource>();
        // Keeps the source silent until the component under test plays it, so isPlaying() can be
        // credited to that component.
        s.playWhenEnabled = false;
        return s;
    }
    // No test adds PointerEvents itself: the component under test has to bring it to its object,
    // or this dereferences null.
    PointerEvents& events(SceneObject& o) { return *o.getComponent<PointerEvents>(); }
};

TEST_F(ButtonsAndSoundsTest, ButtonSoundPlaysFromTheStartWhileHeldAndEndsOnAReleaseOffTheElement) {
    AudioSource& horn = source("Buzina");
    SceneObject& element = world.createObject("BotaoBuzina");
    auto& b = element.addComponent<ButtonSound>();
    b.audioSource = &horn;
    b.soundClip = {"content/audio/buzina.wav", 2};
    frames(1);
    events(element).pointerDown();
    EXPECT_EQ(horn.clip.file, "content/audio/buzina.wav");
    // A time above 0.4 s after these frames shows that the sound runs on while held; a restart in
    // every frame would keep it near zero.
    frames(30);
    EXPECT_TRUE(horn.isPlaying());
    EXPECT_GT(horn.time(), 0.4f);
    events(element).pointerUp();
    EXPECT_FALSE(horn.isPlaying());
    events(element).pointerDown();  // from the start again
    EXPECT_TRUE(horn.isPlaying());
    EXPECT_EQ(horn.time(), 0);

    // The finger lifts over open screen: the element's own release never comes.
    world.input().setMouseButton(0, true);
    // With the mouse button held, a frame must leave the press standing, so the end seen below is
    // due to the release alone.
    frames(1);
    EXPECT_TRUE(b.isButtonDown);
    world.input().setPointerOverUI(false);
    world.input().setMouseButton(0, false);
    // No pointerUp is sent this time. The component has to notice the global release in its own
    // frame update, or the horn would sound on.
    frames(1);
    EXPECT_FALSE(b.isButtonDown);
    EXPECT_FALSE(horn.isPlaying());
}

TEST_F(ButtonsAndSoundsTest, ButtonControllerHidesWhileHeldAndReportsAMissingObject) {
    SceneObject& target = world.createObject("Alvo");
    SceneObject& element = world.createObject("Botao");
    element.addComponent<ButtonController>().objectToToggle = &target;
    SceneObject& bare = world.createObject("Vazio");
    bare.addComponent<ButtonController>();
    frames(1);
    // Only the bare controller reports, and it does so at its start. The count at the end confirms
    // that pressing it adds no second message.
    EXPECT_EQ(logTexts(), std::vector<std::string>{"O objectToToggle não foi atribuído ao ButtonController."});
    events(element).pointerDown();
    EXPECT_FALSE(target.activeSelf());
    events(element).pointerUp();
    EXPECT_TRUE(target.activeSelf());
    events(bare).pointerDown();  // nothing to do, nothing thrown
    events(bare).pointerUp();
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ButtonsAndSoundsTest, SoundAndDisableKeepsItsComponentOffWheneverReleased) {
    AudioSource& s = source("Som");
    SceneObject& element = world.createObject("Botao");
    auto& b = element.addComponent<SoundAndDisableScriptButton>();
    auto& script = world.createObject("Alvo").addComponent<ButtonController>();
    b.audioSource = &s;
    b.audioClip = {"content/audio/buzina.wav", 0.25f};
    b.scriptToDisable = &script;
    frames(1);
    EXPECT_FALSE(script.enabled());
    // Switching the script off once at the start would pass the first check but not this one: the
    // component must do it again in later frames while released.
    script.setEnabled(true);  // something else turns it on while released
    frames(1);
    EXPECT_FALSE(script.enabled());

    events(element).pointerDown();
    // Playback is checked a frame after the press here, unlike ButtonSound, whose horn is checked
    // at once.
    frames(1);
    EXPECT_TRUE(s.isPlaying());
    // These frames must outlast the 0.25 s clip, or the checks below could pass without any
    // restart.
    frames(20);  // a short clip starts again each time it ends
    EXPECT_TRUE(s.isPlaying());
    EXPECT_LT(s.time(), 0.25f);
    events(element).pointerUp();
    frames(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(ButtonsAndSoundsTest, TrocaBotoesShowsNeitherButtonForOneAndAHalfSeconds) {
    SceneObject& b1 = world.createObject("Botao1");
    SceneObject& b2 = world.createObject("Botao2");
    b1.addComponent<Button>();
    b2.addComponent<Button>();
    auto& t = world.createObject("Troca").addComponent<TrocaBotoes>();
    t.botao1 = &b1;
    t.botao2 = &b2;
    frames(1);
    EXPECT_TRUE(b1.activeSelf());
    EXPECT_FALSE(b2.activeSelf());
    EXPECT_TRUE(b1.getComponent<Button>()->click());
    EXPECT_FALSE(b1.getComponent<Button>()->click());  // hidden: it cannot be pressed twice
    // runFor takes the game time to stop at, not a duration, hence the current time in the sum. At
    // 1.4 s the swap is still pending; the further 0.2 s reaches 1.6 s, past the 1.5 s wait.
    runFor(float(world.time().time) + 1.4f);
    EXPECT_FALSE(b1.activeSelf());
    EXPECT_FALSE(b2.activeSelf());
    runFor(float(world.time().time) + 0.2f);
    EXPECT_TRUE(b2.activeSelf());
    EXPECT_TRUE(b2.getComponent<Button>()->click());
    // The way back has the same wait, so 1.6 s is again enough to bring the first button up.
    runFor(float(world.time().time) + 1.6f);
    EXPECT_TRUE(b1.activeSelf());
    EXPECT_FALSE(b2.activeSelf());
}

TEST_F(ButtonsAndSoundsTest, ObjectSoundStartsOncePerRestAtTheThresholdItself) {
    Physics::setGravity(world, {});
    AudioSource& s = source("Som");
    // A looping source does not end by itself, so when isPlaying() turns false below, ObjectSound
    // must have stopped it.
    s.loop = true;
    s.clip = {"content/audio/buzina.wav", 1};
    SceneObject& crate = world.createObject("Caixa");
    auto& body = crate.addComponent<RigidBody>();
    // Without drag or gravity the body keeps the exact speed it is given; any loss would blur the
    // difference between 0.1 and 0.11.
    body.drag = 0;
    auto& o = crate.addComponent<ObjectSound>();
    o.objectFonteSonora = &s;
    o.objectRigidbody = &body;
    struct Case {
        float speed;
        bool atRest;
    };
    // Rest and motion alternate, so after the first case each one needs a real switch. A speed of
    // 0.1 still counts as rest, while 0.11 already counts as moving.
    for (Case c : {Case{0.1f, true}, Case{0.11f, false}, Case{0.0f, true}, Case{3.0f, false}}) {
        body.setVelocity({c.speed, 0, 0});
        frames(1);
        EXPECT_EQ(o.isObjectStopped, c.atRest) << c.speed;
        EXPECT_EQ(s.isPlaying(), c.atRest) << c.speed;
    }
    body.setVelocity({});
    // The last case left the body moving, so this frame starts the sound afresh and the ten after
    // it let its time grow.
    frames(1);
    frames(10);
    EXPECT_GT(s.time(), 0.1f);  // not restarted every frame
    EXPECT_FLOAT_EQ(s.volume, 0.5f);
}

TEST_F(ButtonsAndSoundsTest, MissingSettingsAreReportedOnceAndSkipped) {
    world.createObject("A").addComponent<ButtonSound>();
    world.createObject("B").addComponent<ObjectSound>();
    world.createObject("C").addComponent<TrocaBotoes>();
    // Three frames show that the messages are not repeated. The expected list also fixes their
    // order: objects as created, then the fields within a component.
    frames(3);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"ButtonSound em 'A': 'audioSource' não foi atribuído.",
                                                    "ObjectSound em 'B': 'objectFonteSonora' não foi atribuído.",
                                                    "ObjectSound em 'B': 'objectRigidbody' não foi atribuído.",
                                                    "TrocaBotoes em 'C': 'botao1' não foi atribuído.",
                                                    "TrocaBotoes em 'C': 'botao2' não foi atribuído."}));
    // The press has no source to play; the test passes if this call simply returns.
    world.findObject("A")->getComponent<PointerEvents>()->pointerDown();
}

}  // namespace
