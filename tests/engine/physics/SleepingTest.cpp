// Bodies at rest sleep, and whatever changes beside them wakes them.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace zav {
namespace {

// With this step, run(50) advances 1.0 units of simulated time and run(200) advances 4.0.
constexpr float kSleepStep = 0.02f;

// Members are initialised in declaration order, so world has to stay first: the initialisers of
// ground and box both call into it.
struct Resting {
    PhysicsWorld world;
    // The empty body id leaves the ground without a body made for it here. Its centre at -0.5 and
    // height of 1 put its top at y = 0, so the box centred at 0.5 starts in contact instead of
    // falling.
    ColliderId ground = world.createCollider({}, {BoxShape{{40, 1, 40}}, Pose{{0, -0.5f, 0}}});
    BodyId box = body({0, 0.5f, 0});

    BodyId body(Vec3 at) {
        BodyDesc d;
        d.pose.position = at;
        BodyId b = world.createBody(d);
        world.createCollider(b, {BoxShape{}});
        return b;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) world.step(kSleepStep);
    }
};

TEST(Sleeping, ABodyAtRestSleepsAndAnyChangeBesideItWakesIt) {
    {
        Resting s;
        s.run(50);
        EXPECT_FALSE(s.world.sleeping(s.box)) << "not yet: it has to be still for a while";
        s.run(150);
        ASSERT_TRUE(s.world.sleeping(s.box));
        // A body pushed every step never sleeps.
        BodyId pushed = s.body({5, 0.5f, 0});
        // Twice as many steps as put the box to sleep. The force is added again before each step
        // and is tiny, so it is the push that has to keep the body awake, not fast motion.
        for (int i = 0; i < 400; ++i) {
            s.world.addForce(pushed, {0, 0, 1e-3f});
            s.world.step(kSleepStep);
            ASSERT_FALSE(s.world.sleeping(pushed)) << "step " << i;
        }
    }
    struct Case {
        const char* what;
        std::function<void(Resting&)> change;
        // Compared in both directions, so a case with false also fails if the box sinks.
        bool falls;  // the box then drops below the ground's top
    };
    const Case cases[] = {
        {"its velocity set", [](Resting& s) { s.world.setVelocity(s.box, {0, 0, 1}); }, false},
        {"a force", [](Resting& s) { s.world.addForce(s.box, {0, 0, 50}); }, false},
        {"a placement set", [](Resting& s) { s.world.setPose(s.box, {{0, 2, 0}}); }, false},
        {"its centre of mass moved", [](Resting& s) { s.world.setCenterOfMass(s.box, {0.2f, 0, 0}); }, false},
        {"a joint", [](Resting& s) { s.world.createBallJoint(s.body({0, 3, 0}), s.box, {0, -2.5f, 0}); }, false},
        {"a body dropped on it", [](Resting& s) { s.body({0, 1.6f, 0}); }, false},
        {"the ground taken away", [](Resting& s) { s.world.destroyCollider(s.ground); }, true},
        {"the ground switched off", [](Resting& s) { s.world.setEnabled(s.ground, false); }, true},
        {"the ground moved down", [](Resting& s) { s.world.setColliderPose(s.ground, {{0, -3, 0}}); }, true},
        {"gravity changed", [](Resting& s) { s.world.setGravity({0, 5, 0}); }, false},
        {"a trigger placed around it", [](Resting& s) {
             ColliderDesc zone{BoxShape{{3, 3, 3}}, Pose{{0, 0.5f, 0}}};
             zone.trigger = true;
             s.world.createCollider({}, zone);
         }, false},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps one change from affecting the next.
        Resting s;
        s.run(200);
        ASSERT_TRUE(s.world.sleeping(s.box)) << c.what;
        c.change(s);
        // Both waits stay short on purpose: 10 + 20 steps are fewer than the 50 after which a
        // resting box is still awake above, so a woken box has no time to doze off again before
        // the check.
        s.run(10);
        EXPECT_FALSE(s.world.sleeping(s.box)) << c.what;
        s.run(20);
        // The resting centre is at 0.5, so -0.5 is a full unit lower. With the ground moved to -3
        // its top is at -2.5, which still leaves room to pass the threshold.
        EXPECT_EQ(s.world.pose(s.box).position.y < -0.5f, c.falls) << c.what;
    }
}

// A body asleep inside a still volume stays inside it: no leave report while it sleeps,
// and the enter of a volume placed around it arrives.
TEST(Sleeping, ASleepingBodyStaysInsideItsTriggerVolume) {
    Resting s;
    ColliderDesc zone{BoxShape{{3, 3, 3}}, Pose{{0, 0.5f, 0}}};
    zone.trigger = true;
    ColliderId volume = s.world.createCollider({}, zone);
    s.run(300);
    ASSERT_TRUE(s.world.sleeping(s.box));
    int enters = 0, leaves = 0;
    // Nothing clears the events during the 300 steps, so the counts cover the whole run, falling
    // asleep included.
    for (const ContactEvent& e : s.world.events()) {
        if (!(e.a == volume || e.b == volume)) continue;
        enters += e.type == ContactEventType::TriggerEnter;
        leaves += e.type == ContactEventType::TriggerLeave;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(leaves, 0);
    // Emptied so that the single event expected next can only come from destroying the volume,
    // which must report the leave at once, without a step.
    s.world.clearEvents();
    s.world.destroyCollider(volume);
    ASSERT_EQ(s.world.events().size(), 1u);
    EXPECT_EQ(s.world.events()[0].type, ContactEventType::TriggerLeave);
}

// Sleeping and waking repeat exactly: two worlds fed the same calls give the same bytes.
TEST(Sleeping, RunsRepeatByteForByte) {
    auto run = [] {
        Resting s;
        std::vector<BodyId> boxes{s.box};
        // Starts run from (-4, 2, 0) to (3.5, 7, 1.5), so the bodies land at different times.
        for (int i = 0; i < 6; ++i) boxes.push_back(s.body({float(i) * 1.5f - 4, 2.0f + float(i), 0.3f * float(i)}));
        s.run(250);  // they settle and fall asleep
        BodyId ball = s.body({-5, 0.5f, 0});
        s.world.setVelocity(ball, {6, 0, 0});  // rolls into them and wakes them
        s.run(250);
        std::vector<Pose> poses;
        for (BodyId b : boxes) poses.push_back(s.world.pose(b));
        poses.push_back(s.world.pose(ball));
        return poses;
    };
    std::vector<Pose> a = run(), b = run();
    // Checked first because memcmp reads a.size() poses from both arrays.
    ASSERT_EQ(a.size(), b.size());
    // Bytes are stricter than float equality: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Pose)), 0);
}

}  // namespace
}  // namespace zav
