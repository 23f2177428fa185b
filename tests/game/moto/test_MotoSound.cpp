#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoSound.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A bike whose controller's values the test sets (its physics are switched off by keeping
// gravity off and giving it no wheels), with the engine loop and the sound on it.
class MotoSoundTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    RigidBody& rb = bike.addComponent<RigidBody>();
    MotoController& moto = bike.addComponent<MotoController>();
    AudioSource& loop = bike.addComponent<AudioSource>();
    SceneObject& button = world.createObject("Pitch");
    MotoSound* sound = nullptr;

    MotoSoundTest() { rb.gravityOn = false; }
    MotoSound& make(bool withButton = true) {
        bike.setActive(false);
        sound = &bike.addComponent<MotoSound>();
        sound->engineRPM = Curve::linear(0, 1, 1, 1.5f);
        if (withButton) sound->pitchButton = &button;
        bike.setActive(true);
        frames(1);
        // Each test sets the controller's values by hand: its own step would overwrite them.
        moto.setEnabled(false);
        frames(1);
        moto.setEnabled(true);
        return *sound;
    }
    // One frame with the controller's values set as given.
    void frame(bool wheelie, bool airborne, float throttle, int gear, float ratio = 0) {
        moto.isOnWheelie = wheelie;
        moto.isAirborne = airborne;
        moto.rawCustomAccelerationAxis = throttle;
        moto.engineSettings.currentGear = gear;
        moto.engineSettings.gearRatio = ratio;
        loopOnce();
    }
    void loopOnce() {
        // The sound reads the values in its own update; the controller's update (which would
        // recompute them) is kept out by running the sound alone.
        sound->onUpdate();
    }
};

}  // namespace

// The targets of each riding state, reached in one step with EngineFlow x delta >= 1.
TEST_F(MotoSoundTest, TargetsOfEachRidingState) {
    MotoSound& s = make();
    world.time().frameDelta = 1.0f;
    struct Case {
        const char* what;
        bool wheelie, airborne;
        float throttle;
        int gear;
        float ratio, pitch, volume;
    };
    for (const Case& c : {
             Case{"idle in gear 0", false, false, 0, 0, 0, 1.0f, 0.5f},
             Case{"coasting in the air in gear 3", false, true, 0, 3, 0, 1.8f, 0.5f},
             Case{"gear 5 in the air: clamped", false, true, 1, 5, 0, 2.0f, 0.5f},
             Case{"braking counts as no throttle", false, false, -1, 1, 0, 1.2f, 0.5f},
             Case{"throttle: curve + gear + speed", false, false, 1, 2, 0.5f, 1.25f + 0.2f + 0.02f * 10, 0.7f},
             Case{"wheelie without W: towards 1, volume kept", true, false, 1, 4, 0, 1.0f, 0.7f},
         }) {
        SCOPED_TRACE(c.what);
        rb.setVelocity({0, 0, 10});
        frame(c.wheelie, c.airborne, c.throttle, c.gear, c.ratio);
        EXPECT_NEAR(loop.pitch, c.pitch, 1e-5f);
        EXPECT_NEAR(loop.volume, c.volume, 1e-5f);
    }
    // A wheelie aims at 3 with W or the pitch button, at 1 without; no bound applies.
    s.minPitch = 1.5f;
    frame(true, false, 1, 2);
    EXPECT_NEAR(loop.pitch, 1.0f, 1e-5f);
    world.input().setKey("W", true);
    frame(true, false, 1, 2);
    EXPECT_NEAR(loop.pitch, 3.0f, 1e-5f);
    world.input().setKey("W", false);
    button.getComponent<PointerEvents>()->pointerDown();
    EXPECT_TRUE(s.buttonPressed);
    frame(true, false, 0, 0);
    EXPECT_NEAR(loop.pitch, 3.0f, 1e-5f);
    button.setActive(false);  // hidden while held: released
    EXPECT_FALSE(s.buttonPressed);
}

// Smoothing closes delta x EngineFlow of the gap; the throttle smoothing starts from the last
// throttle pitch, not from the coasting one.
TEST_F(MotoSoundTest, SmoothingAndTheThrottlePitchCarriedOver) {
    MotoSound& s = make();
    world.time().frameDelta = 1.0f / 60.0f;
    loop.pitch = 1;
    s.prevPitch = 1;
    frame(false, true, 0, 3);  // towards 1.8
    EXPECT_NEAR(loop.pitch, 1 + 0.8f / 60, 1e-5f);
    frame(false, false, 1, 0, 0);  // throttle, target 1 + 0.02 x 0 ... from prevPitch 1
    EXPECT_NEAR(loop.pitch, 1.0f, 1e-5f);
    EXPECT_NEAR(s.prevPitch, 1.0f, 1e-5f);
}

TEST_F(MotoSoundTest, TheSourceFollowsTheControllersEnabledFlagAndMissingPartsIdle) {
    make(false);
    EXPECT_TRUE(log.contains("Botão de pitch não atribuído no inspector."));
    moto.setEnabled(false);
    frames(1);
    EXPECT_FALSE(loop.enabled());
    moto.setEnabled(true);
    frames(1);
    EXPECT_TRUE(loop.enabled());

    auto& bare = world.createObject("Bare").addComponent<MotoSound>();
    log.clear();
    frames(2);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("[Bare: MotoSound]"), std::string::npos);
    (void)bare;
}
