#include <cmath>

#include <gtest/gtest.h>

#include "BikeRig.h"
#include "engine/core/Registry.h"
#include "support/TestWorld.h"

using namespace zav;
using test::BikeRig;

namespace {

using MotoControllerTest = test::TestWorld;

struct GearCase {
    float speed;
    int numOfGears;
    int gear;
    float ratio;
};

}  // namespace

TEST(MotoGearbox, GearAndRatioFromSpeed) {
    const GearCase cases[] = {
        {0, 5, 1, 0},        // at rest: gear 1, nothing into it
        {12, 5, 3, 0.4f},
        {24.99f, 5, 5, 0.998f},
        {40, 5, 5, 1},       // clamped to the top gear, ratio full
        {1e30f, 5, 5, 1},    // a wild speed stays in range
        {12, 0, 0, 0},       // no gear span: no gearbox rather than a division by zero
        {12, -3, 0, 0},
    };
    for (const auto& c : cases) {
        GearState g = gearForSpeed(c.speed, c.numOfGears);
        EXPECT_EQ(g.gear, c.gear) << c.speed << " with span " << c.numOfGears;
        EXPECT_NEAR(g.ratio, c.ratio, 1e-3f) << c.speed << " with span " << c.numOfGears;
    }
}

TEST(MotoGearbox, SpeedometerRoundsHalvesToEven) {
    // The speed whose km/h figure is exactly the given value, so the rounding itself is tested.
    auto speedFor = [](float kmh) {
        float s = kmh / 3.6f;
        for (int i = 0; i < 64 && s * 3.6f != kmh; ++i) s = std::nextafter(s, s * 3.6f < kmh ? 1e9f : 0.0f);
        return s;
    };
    const std::pair<float, const char*> cases[] = {
        {10, "36 km/h"}, {0, "0 km/h"}, {speedFor(12.5f), "12 km/h"}, {speedFor(13.5f), "14 km/h"}, {27.8f, "100 km/h"},
    };
    std::string text;
    for (const auto& [speed, expected] : cases) {
        formatSpeedometer(speed, text);
        EXPECT_EQ(text, expected) << speed;
    }
}

// The throttle and steering inputs: raw, accumulating with the sensitivity, and returning to 0.
TEST_F(MotoControllerTest, CustomInputAccumulatesAndReturns) {
    auto& moto = world.createObject("Moto").addComponent<MotoController>();
    world.time().unscaledDelta = 0.1f;
    struct Case {
        float axis, start, sensitivity, returnRate;
        bool raw;
        float expected;
    };
    const Case cases[] = {
        {0.5f, 0.3f, 2, 1, true, 0.5f},    // raw: the axis as it is
        {1, 0.3f, 2, 1, false, 0.5f},      // + axis * sensitivity * dt
        {1, 0.95f, 2, 1, false, 1},        // clamped to 1
        {-1, -0.95f, 2, 1, false, -1},
        {0, 0.5f, 2, 3, false, 0.2f},      // back towards 0 at the return rate
        {0, -0.5f, 2, 3, false, -0.2f},    // sign kept
        {0, 0.1f, 2, 3, false, 0},         // no overshoot past 0
        {0, 0, 2, 3, false, 0},
    };
    for (const auto& c : cases) {
        world.input().setAxis("Horizontal", c.axis);
        float value = c.start;
        float result = moto.CustomInput("Horizontal", value, c.sensitivity, c.returnRate, c.raw);
        EXPECT_FLOAT_EQ(value, c.expected) << c.axis << " from " << c.start;
        EXPECT_FLOAT_EQ(result, value);
    }
}

// A bike riding at 12 units per second with gear span 5: gear 3 and ratio 0.4, and the engine
// shows gear 0 during the 0.15 s shift.
TEST_F(MotoControllerTest, GearFollowsSpeedAfterTheShift) {
    BikeRig rig(world, {0, 20, 0});
    for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->gravityOn = false;
    auto ride = [&] {
        for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->setVelocity({0, 0, 12});
        world.step(0.02f);
    };
    world.time().fixedDelta = 0.02f;
    ride();  // the first step computes gear 1 against a previous gear of 0
    ride();  // ...so the next one shifts
    ride();  // and the one after computes gear 3: another shift
    EXPECT_EQ(rig.moto->currGear, 3);
    EXPECT_NEAR(rig.moto->engineSettings.gearRatio, 0.4f, 1e-3f);
    EXPECT_EQ(rig.moto->engineSettings.currentGear, 0);
    for (int i = 0; i < 10; ++i) ride();
    EXPECT_EQ(rig.moto->engineSettings.currentGear, 3);
    EXPECT_TRUE(rig.moto->changeGear);
    std::string printed;
    ASSERT_TRUE(printField(*rig.moto, "engineSettings.currentGear", printed));
    EXPECT_EQ(printed, "3");
}

TEST_F(MotoControllerTest, SpeedometerShowsTheBodysSpeed) {
    BikeRig rig(world, {0, 20, 0});
    for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->gravityOn = false;
    auto& label = world.createObject("Velocimetro").addComponent<TextLabel>();
    rig.moto->speedometerText = &label;
    frames(1);
    for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->setVelocity({0, 0, 10});
    frames(1);
    EXPECT_EQ(label.text, "36 km/h");
}

TEST_F(MotoControllerTest, StartWarnsWithoutStuntController) {
    BikeRig rig(world);
    frames(1);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"ManobraController não encontrado na cena."}));
}

// The wheelie flag comes from two short probes: ground right under the front wheel (along the
// bike's down) cancels it, ground under the rear wheel sets it.
TEST_F(MotoControllerTest, WheelieFlagFromTheTwoProbes) {
    struct Case {
        bool groundUnderFront, groundUnderRear, wheelie;
    };
    const Case cases[] = {{true, true, false}, {false, true, true}, {true, false, false}, {false, false, false}};
    float x = 0;
    for (const auto& c : cases) {
        // Each case in its own spot; the bike floats still with its wheels 0.2 above any slab.
        BikeRig rig(world, {x, 10.2f, 0});
        for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->kinematic = true;
        auto slab = [&](float z) {
            SceneObject& g = world.createObject("Slab");
            g.tag = "Ground";
            g.transform().setPosition({x, 10 - 0.5f, z});
            g.addComponent<BoxCollider>().setSize({1, 1, 0.4f});
        };
        if (c.groundUnderFront) slab(BikeRig::kFrontZ);
        if (c.groundUnderRear) slab(BikeRig::kRearZ);
        frames(2);
        EXPECT_EQ(rig.moto->isOnWheelie, c.wheelie) << c.groundUnderFront << c.groundUnderRear;
        x += 20;
    }
}

// Off a wheelie, every physics step ends the stunts and hides the buttons; on a wheelie they stay.
TEST_F(MotoControllerTest, StuntButtonsHiddenOnEveryStepOffAWheelie) {
    BikeRig rig(world, {0, 10.2f, 0});
    rig.addStunts(world);
    for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->kinematic = true;
    SceneObject& under = world.createObject("Slab");
    under.tag = "Ground";
    under.transform().setPosition({0, 9.5f, BikeRig::kRearZ});
    under.addComponent<BoxCollider>().setSize({1, 1, 0.4f});
    auto shown = [&] {
        return rig.buttons[0]->object().activeSelf() && rig.buttons[1]->object().activeSelf() &&
               rig.buttons[2]->object().activeSelf();
    };
    frames(2);
    ASSERT_TRUE(rig.moto->isOnWheelie);
    rig.buttons[1]->click();
    frames(3);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(rig.stunts->manobra2->activeSelf());

    // The front comes down: a slab under it too.
    SceneObject& front = world.createObject("FrontSlab");
    front.tag = "Ground";
    front.transform().setPosition({0, 9.5f, BikeRig::kFrontZ});
    front.addComponent<BoxCollider>().setSize({1, 1, 0.4f});
    world.time().fixedDelta = 0.02f;
    world.step(0.02f);  // this frame's probes see it: off the wheelie from the next step on
    for (int i = 0; i < 4; ++i) {
        world.step(0.02f);
        EXPECT_FALSE(rig.moto->isOnWheelie);
        EXPECT_FALSE(rig.buttons[0]->object().activeSelf());
        EXPECT_FALSE(rig.stunts->manobra2->activeSelf());
        setStuntButtonsActive(rig.stunts, true);  // shown again between steps...
        rig.buttons[1]->click();
    }
    world.step(0.02f);  // ...and hidden by the next one
    EXPECT_FALSE(shown());
    EXPECT_FALSE(rig.stunts->manobra2->activeSelf());
}
