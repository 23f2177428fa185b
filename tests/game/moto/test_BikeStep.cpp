// What a rider feels from the bike's physics step, one row per feel: how fast it turns under
// steering, which way it leans, how hard it brakes, and where its weight sits under throttle.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "BundledTuning.h"
#include "engine/physics/Physics.h"
#include "support/TestWorld.h"

using namespace zav;
using test::BikeRig;

namespace {

using BikeStep = test::TestWorld;

enum class Measure { YawRate, Roll, Deceleration, WeightForward };

struct Case {
    const char* name;
    bool onGround;  // false: floating with gravity off, nothing touching it
    float speed;    // along the bike's forward at the start (held there when floating, but for braking)
    float throttle, steer;  // the Vertical axis from the start; the Horizontal axis after a second
    Measure measure;
    float lo, hi;
};

// Each row on a fresh bike with the bundled tuning, in a world of its own: a second on the
// throttle to settle, then the steering, then the measure over the next 0.6 s (braking: at
// once, over 0.2 s).
float run(const Case& c) {
    World world;
    BikeRig rig(world, {0, c.onGround ? 0.0f : 50.0f, -900});
    test::tuneAsBundled(rig);
    if (c.onGround) {
        SceneObject& g = world.createObject("Chao");
        g.tag = "Ground";
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().setSize({200, 1, 2000});
    } else {
        rig.body->drag = 0;  // so that the brake alone slows it
        for (RigidBody* rb : {rig.body, rig.front, rig.rear}) rb->gravityOn = false;
    }
    const float dt = world.time().fixedDelta;
    RigidBody* const parts[] = {rig.body, rig.front, rig.rear};
    auto setSpeed = [&](float v) {
        for (RigidBody* rb : parts) rb->setVelocity(rig.bike->transform().forward() * v);
    };
    const bool holdSpeed = !c.onGround && c.measure != Measure::Deceleration;
    auto steps = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (holdSpeed) setSpeed(c.speed);
            world.step(dt);
        }
    };
    // The speed of the whole bike: its momentum over its mass.
    auto speed = [&] {
        Vec3 momentum;
        float mass = 0;
        for (RigidBody* rb : parts) {
            momentum += rb->velocity() * rb->mass;
            mass += rb->mass;
        }
        return (momentum / mass).magnitude();
    };
    steps(1);
    setSpeed(c.speed);
    world.input().setAxis("Vertical", c.throttle);
    const bool braking = c.measure == Measure::Deceleration;
    if (braking) {
        // The brake held fully from the start: a frame reads it, the steps after it brake.
        rig.moto->customAccelerationAxis = c.throttle;
        steps(1);
    } else {
        steps(50);
    }
    world.input().setAxis("Horizontal", c.steer);

    Transform& bike = rig.bike->transform();
    const float heading = bike.eulerAngles().y, before = speed();
    const int window = braking ? 10 : 30;  // the brake's push tilts the floating bike after a while
    steps(window);
    const float seconds = window * dt;
    switch (c.measure) {
        case Measure::YawRate:  // degrees per second, clockwise seen from above
            return std::remainder(bike.eulerAngles().y - heading, 360.0f) / seconds;
        case Measure::Roll:  // degrees, + to the left
            return std::remainder(bike.eulerAngles().z, 360.0f);
        case Measure::Deceleration: return (before - speed()) / seconds;
        case Measure::WeightForward:
            // Where the physics holds the centre of mass, ahead of where the tuning puts it.
            return bike.inverseTransformPoint(rig.body->worldCenterOfMass()).z - rig.moto->centerOfMassOffset.z;
    }
    return 0;
}

TEST_F(BikeStep, WhatTheRiderFeels) {
    // Braking, floating: the brake's push, twice the acceleration curve at full brake (500 N),
    // over the mass of the body and its two wheels, 150 + 2 x 12 kg.
    const float brake = 2 * 500 / 174.0f;
    const Case cases[] = {
        // From 10 m/s on a light throttle, the front wheel turned by the steering curve (about 12
        // degrees at that speed, over a 1.4 m wheelbase) brings the bike round at 60 to 110
        // degrees a second, and leans it into the turn by about 20 degrees.
        {"steering right turns right", true, 10, 0.3f, 1, Measure::YawRate, 60, 110},
        {"steering left turns left", true, 10, 0.3f, -1, Measure::YawRate, -110, -60},
        {"riding straight keeps the heading", true, 10, 0.3f, 0, Measure::YawRate, -1, 1},
        {"leans right into a right turn", true, 10, 0.3f, 1, Measure::Roll, -26, -18},
        {"leans left into a left turn", true, 10, 0.3f, -1, Measure::Roll, 18, 26},
        {"riding straight stays upright", true, 10, 0.3f, 0, Measure::Roll, -0.5f, 0.5f},
        {"full brake", false, 15, -1, 0, Measure::Deceleration, brake * 0.99f, brake * 1.01f},
        // Under throttle straight on, the weight goes forward by 1 - gearRatio / 2 (5 m/s per gear).
        {"throttle at 2.5 m/s (ratio 0.5)", false, 2.5f, 1, 0, Measure::WeightForward, 0.749f, 0.751f},
        {"throttle at 12 m/s (ratio 0.4)", false, 12, 1, 0, Measure::WeightForward, 0.799f, 0.801f},
        {"throttle at 24 m/s (ratio 0.8)", false, 24, 1, 0, Measure::WeightForward, 0.599f, 0.601f},
        {"throttle while steering", false, 12, 1, 1, Measure::WeightForward, -0.001f, 0.001f},
        {"no throttle", false, 12, 0, 0, Measure::WeightForward, -0.001f, 0.001f},
    };
    for (const Case& c : cases) {
        const float got = run(c);
        EXPECT_GE(got, c.lo) << c.name;
        EXPECT_LE(got, c.hi) << c.name;
    }
}

}  // namespace
