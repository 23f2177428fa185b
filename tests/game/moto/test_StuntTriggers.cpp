// The three trigger volumes of the stunt buttons: ManobraActivator, DesativarManobra, GroundTrigger.
#include <gtest/gtest.h>

#include "BikeRig.h"
#include "game/moto/DesativarManobra.h"
#include "game/moto/GroundTrigger.h"
#include "game/moto/ManobraActivator.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Holds one collider whose object is tagged "Ground" and one whose object is not, so each trigger
// can be shown to react to the tag and ignore other contacts. Most tests call the trigger handlers
// directly, without physics.
class StuntTriggerTest : public test::TestWorld {
protected:
    StuntTriggerTest() {
        ground = &world.createObject("Chao");
        ground->tag = "Ground";
        groundCollider = &ground->addComponent<BoxCollider>();
        wall = &world.createObject("Parede").addComponent<BoxCollider>();
    }
    SceneObject* ground;
    BoxCollider* groundCollider;
    BoxCollider* wall;
};

// Asks whether the buttons all share one state. A mixed set gives false for either value, so
// expecting allShown(rig, false) is stricter than expecting allShown(rig, true) to fail.
bool allShown(const test::BikeRig& rig, bool shown) {
    for (Button* b : rig.buttons)
        if (b->object().activeSelf() != shown) return false;
    return true;
}

}  // namespace

TEST_F(StuntTriggerTest, ActivatorShowsButtonsOnGroundOnly) {
    // Placed 50 units up, clear of the ground box at the origin, so the rig's own contacts stay
    // out of the test.
    test::BikeRig rig(world, {0, 50, 0});
    rig.addStunts(world);
    auto& activator = world.createObject("Activator").addComponent<ManobraActivator>();
    frames(1);
    // Hidden after the start frame so that showing them again can only come from the activator;
    // the log is emptied for the same reason.
    setStuntButtonsActive(rig.stunts, false);
    log.clear();

    activator.onTriggerEnter(*wall);
    EXPECT_TRUE(allShown(rig, false));
    EXPECT_TRUE(logTexts().empty());

    activator.onTriggerEnter(*groundCollider);
    EXPECT_TRUE(allShown(rig, true));
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Botões ativados ao colidir com Ground."}));
}

TEST_F(StuntTriggerTest, DeactivatorEndsStuntsAndHidesButtonsOnGroundOnly) {
    test::BikeRig rig(world, {0, 50, 0});
    rig.addStunts(world);
    auto& deactivator = world.createObject("Deactivator").addComponent<DesativarManobra>();
    frames(1);
    setStuntButtonsActive(rig.stunts, true);
    // The third button starts manobra3, which gives the deactivator a running stunt to end as well
    // as buttons to hide.
    rig.buttons[2]->click();
    log.clear();

    deactivator.onTriggerEnter(*wall);
    EXPECT_TRUE(rig.stunts->manobra3->activeSelf());
    EXPECT_TRUE(allShown(rig, true));

    deactivator.onTriggerEnter(*groundCollider);
    EXPECT_FALSE(rig.stunts->manobra3->activeSelf());
    EXPECT_TRUE(allShown(rig, false));
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Manobras desativadas ao colidir com Ground."}));
}

// Without a stunt controller both warn once at start; the activator still logs, the other is silent.
TEST_F(StuntTriggerTest, WithoutControllerTheyWarnAndOnlyLog) {
    auto& activator = world.createObject("Activator").addComponent<ManobraActivator>();
    auto& deactivator = world.createObject("Deactivator").addComponent<DesativarManobra>();
    // Both components look for the controller during this frame, which puts the two warnings ahead
    // of the activator's line in the expected order.
    frames(1);
    activator.onTriggerEnter(*groundCollider);
    deactivator.onTriggerEnter(*groundCollider);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"ManobraController não encontrado na cena.",
                                                    "ManobraController não encontrado na cena.",
                                                    "Botões ativados ao colidir com Ground."}));
}

// A real trigger volume falling onto the ground reports through the physics step.
TEST_F(StuntTriggerTest, TriggerVolumeTouchingGroundThroughPhysics) {
    test::BikeRig rig(world, {0, 50, 0});
    rig.addStunts(world);
    // A box 1 high centred at y -0.5 has its top at y 0. The probe's sphere, radius 0.2 at height
    // 1, starts 0.8 above it and at ordinary gravity falls that far in about 0.4 s, within the one
    // second run below. At z 30 the box spans 20 to 40, away from the rig at z 0.
    groundCollider->setSize({20, 1, 20});
    ground->transform().setPosition({0, -0.5f, 30});
    SceneObject& probe = world.createObject("Probe");
    probe.transform().setPosition({0, 1, 30});
    probe.addComponent<RigidBody>();
    auto& volume = probe.addComponent<SphereCollider>();
    volume.setTrigger(true);
    volume.setRadius(0.2f);
    probe.addComponent<ManobraActivator>();
    frames(1);
    // Must follow the start frame and come before the probe lands, so the buttons are hidden when
    // the contact arrives.
    setStuntButtonsActive(rig.stunts, false);
    runFor(1.0f);
    EXPECT_TRUE(log.contains("Botões ativados ao colidir com Ground."));
}

TEST_F(StuntTriggerTest, GroundTriggerPlaysWhileTouching) {
    SceneObject& o = world.createObject("Pedaleira");
    auto& particles = o.addComponent<ParticleSystem>();
    particles.playWhenEnabled = false;
    auto& audio = o.addComponent<AudioSource>();
    audio.playWhenEnabled = false;
    audio.loop = true;
    audio.clip.file = "raspando.wav";  // never decoded headless
    // Long enough, together with loop, that the sound can't run out by itself; isPlaying then
    // changes only through the trigger.
    audio.clip.length = 10;
    auto& trigger = o.addComponent<GroundTrigger>();
    trigger.particleSystem = &particles;
    trigger.audioSource = &audio;
    frames(1);
    particles.stop();  // it played when it was added

    trigger.onTriggerEnter(*wall);
    EXPECT_FALSE(particles.isPlaying());
    trigger.onTriggerEnter(*groundCollider);
    EXPECT_TRUE(particles.isPlaying());
    EXPECT_TRUE(audio.isPlaying());
    // Not counted: a second ground collider's leave stops the effect though the first still touches.
    auto& other = world.createObject("Chao 2");
    other.tag = "Ground";
    auto& otherCollider = other.addComponent<BoxCollider>();
    trigger.onTriggerEnter(otherCollider);
    // Leaving an untagged collider must not stop the effect, just as entering one did not start
    // it.
    trigger.onTriggerLeave(*wall);
    EXPECT_TRUE(particles.isPlaying());
    trigger.onTriggerLeave(otherCollider);
    EXPECT_FALSE(particles.isPlaying());
    EXPECT_FALSE(audio.isPlaying());

    auto& bare = world.createObject("Sem efeitos").addComponent<GroundTrigger>();  // both optional
    // With neither particleSystem nor audioSource set, a ground contact has to pass without
    // throwing.
    EXPECT_NO_THROW(bare.onTriggerEnter(*groundCollider));
}
