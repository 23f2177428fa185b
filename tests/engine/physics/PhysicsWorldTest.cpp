/*
 * Tests the physics world directly through ids and plain descriptions, without scene objects. A
 * small Scene helper owns one world and makes common bodies; each test sets up bodies, advances
 * steps of a constant length and compares poses, velocities, events or query hits with values
 * worked out by hand. Events pile up in the world until they are cleared, so tests count them over
 * a whole run or clear them before the part they look at. The groups cover bodies and forces,
 * contacts and triggers, queries, the wheel joint, and finally whether two equal worlds stay equal
 * to the byte.
 */
#include "engine/physics/PhysicsWorld.h"

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace zav {
namespace {

// Seconds per step, so 50 steps make one second; many expected values below depend on it.
constexpr float kDt = 0.02f;

// The tolerance applies to each axis on its own, not to the length of the difference.
void expectNear(Vec3 actual, Vec3 expected, float tolerance, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// One world per scene, so nothing carries over between cases that make a new one. Gravity is on
// unless a test clears it.
struct Scene {
    PhysicsWorld world;

    // An empty body id makes the collider static. The top face lies at y = 0.
    ColliderId groundBox() { return world.createCollider({}, {BoxShape{{40, 1, 40}}, Pose{{0, -0.5f, 0}}}); }
    // The body comes first, since its id is needed to attach the collider; `at` is the centre.
    BodyId box(Vec3 at, float mass = 1, Vec3 size = {1, 1, 1}) {
        BodyDesc d;
        d.pose.position = at;
        d.mass = mass;
        BodyId b = world.createBody(d);
        world.createCollider(b, {BoxShape{size}});
        return b;
    }
    BodyId sphere(Vec3 at, float radius = 0.5f) {
        BodyDesc d;
        d.pose.position = at;
        BodyId b = world.createBody(d);
        world.createCollider(b, {SphereShape{radius}});
        return b;
    }
    void run(int steps) {
        for (int i = 0; i < steps; ++i) world.step(kDt);
    }
    // Counts in all events held since the last clear, not only those of the latest step.
    int count(ContactEventType type) const {
        int n = 0;
        for (const ContactEvent& e : world.events()) n += e.type == type;
        return n;
    }
};

// --- bodies ------------------------------------------------------------------------------------

TEST(PhysicsWorld, BoxFallsAndRestsOnEveryKindOfGround) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&)> makeGround;
    };
    const Case cases[] = {
        {"box", [](PhysicsWorld& w) { w.createCollider({}, {BoxShape{{40, 1, 40}}, Pose{{0, -0.5f, 0}}}); }},
        {"mesh",
         [](PhysicsWorld& w) {
             // Two triangles, clockwise seen from above.
             MeshShape m{{{-20, 0, -20}, {-20, 0, 20}, {20, 0, 20}, {20, 0, -20}}, {0, 1, 2, 0, 2, 3}};
             // The triangles share the diagonal from (-20, -20) to (20, 20), and the box dropped
             // at (0.3, -0.2) lands across it, so it also has to rest quietly on an inner edge.
             w.createCollider({}, {m});
         }},
        {"height field",
         [](PhysicsWorld& w) {
             // 5 x 5 samples 10 apart span 40 x 40. The field starts at its corner, so the pose
             // shifts it by -20 to centre it.
             HeightFieldShape h{5, 5, {10, 1, 10}, std::vector<float>(25, 0.0f)};
             w.createCollider({}, {h, Pose{{-20, 0, -20}}});
         }},
    };
    for (const Case& c : cases) {
        Scene s;
        c.makeGround(s.world);
        BodyId b = s.box({0.3f, 3, -0.2f});
        // The fall of 2.5 m takes about 0.7 s; the remaining part of the 3 s is for settling.
        s.run(150);
        EXPECT_NEAR(s.world.pose(b).position.y, 0.5f, 0.01f) << c.name;
        EXPECT_LT(s.world.velocity(b).magnitude(), 0.01f) << c.name;
        // Still resting a while later: no drift, no sleep needed.
        s.run(100);
        EXPECT_NEAR(s.world.pose(b).position.y, 0.5f, 0.01f) << c.name;
    }
}

// Pushes the body along and around all three axes and then looks at each axis alone: frozen ones
// must stay at exactly zero, free ones must show some movement.
TEST(PhysicsWorld, FrozenAxesNeitherMoveNorGetMoved) {
    struct Case {
        uint8_t frozen;
        Vec3 expectMoves;  // 1 where the position may change
        Vec3 expectSpins;  // 1 where the angular velocity may be non-zero
    };
    const Case cases[] = {
        {freeze::None, {1, 1, 1}, {1, 1, 1}},
        {freeze::PositionX | freeze::PositionZ | freeze::RotationY, {0, 1, 0}, {1, 0, 1}},
        {freeze::All, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene s;
        // In mid-air, so no contact can add to or take from the movement.
        BodyId b = s.box({0, 5, 0});
        s.world.setFrozen(b, c.frozen);
        s.world.setVelocity(b, {1, 1, 1});
        s.world.addTorque(b, {1, 1, 1}, ForceMode::VelocityChange);
        // The push acts 0.5 above the centre, so besides moving the box it turns it: (0, 0.5, 0) x
        // (3, 0, 3) = (1.5, 0, -1.5). With the torque before it, the x, y and z spins all get a
        // share.
        s.world.addForceAtPosition(b, {3, 0, 3}, {0, 5.5f, 0}, ForceMode::Impulse);
        s.run(10);
        Vec3 moved = s.world.pose(b).position - Vec3{0, 5, 0};
        Vec3 w = s.world.angularVelocity(b);
        for (int i = 0; i < 3; ++i) {
            std::string what = "frozen " + std::to_string(c.frozen) + " axis " + std::to_string(i);
            if (c.expectMoves[i] == 0)
                EXPECT_EQ(moved[i], 0.0f) << what;
            else
                EXPECT_NE(moved[i], 0.0f) << what;
            if (c.expectSpins[i] == 0)
                EXPECT_EQ(w[i], 0.0f) << what;
            else
                EXPECT_NE(w[i], 0.0f) << what;
        }
    }
}

// Switches a falling body to kinematic and back. Its pose must survive both switches, its fall
// speed must not, and a box lying on it must not be kicked.
TEST(PhysicsWorld, KinematicSwitchKeepsThePoseAndPushesNothing) {
    Scene s;
    s.groundBox();
    BodyId b = s.box({0, 3, 0});
    s.run(20);
    Pose before = s.world.pose(b);
    // Makes sure it was really falling, or the checks below would prove nothing.
    ASSERT_LT(before.position.y, 3.0f);

    s.world.setKinematic(b, true);
    EXPECT_EQ(s.world.pose(b).position, before.position);
    s.run(10);
    EXPECT_EQ(s.world.pose(b).position, before.position) << "a kinematic body ignores gravity";
    EXPECT_EQ(s.world.velocity(b), Vec3{});

    // A box resting on a kinematic one that is switched back and forth is not thrown.
    BodyId rider = s.box({0, before.position.y + 1.0f, 0});
    // The rider starts exactly face to face with the lower box, and these steps let it settle
    // before its place is noted.
    s.run(30);
    Vec3 riderAt = s.world.pose(rider).position;
    // Both switches happen without a step between them, as code changing its mind within a frame
    // would do.
    s.world.setKinematic(b, false);
    s.world.setKinematic(b, true);
    s.run(5);
    expectNear(s.world.pose(rider).position, riderAt, 0.01f, "rider");

    // Back to dynamic: falls from where it stood, starting at rest.
    s.world.setKinematic(b, false);
    // From rest, one step gives 9.81 * 0.02 = 0.196 m/s and, as the new velocity moves the body in
    // that same step, a drop of 0.0039 m. A leftover of the earlier fall would show in both.
    s.world.step(kDt);
    EXPECT_NEAR(s.world.velocity(b).y, -9.81f * kDt, 1e-4f);
    EXPECT_NEAR(s.world.pose(b).position.y, before.position.y - 9.81f * kDt * kDt, 1e-4f);
}

// There are two ways to place a kinematic body: moving it gives it the velocity needed to get
// there in the step, so it can push others, while setting the pose is a jump with no velocity.
TEST(PhysicsWorld, KinematicMoveDerivesVelocityTeleportDoesNot) {
    Scene s;
    BodyDesc d;
    d.kinematic = true;
    BodyId k = s.world.createBody(d);
    s.world.createCollider(k, {BoxShape{}});
    s.world.moveKinematic(k, {{1, 0, 0}, {}});
    s.world.step(kDt);
    // 1 m in one step of 0.02 s is 50 m/s.
    expectNear(s.world.velocity(k), {1 / kDt, 0, 0}, 1e-2f, "moved");
    s.world.setPose(k, {{5, 0, 0}, {}});
    s.world.step(kDt);
    expectNear(s.world.velocity(k), {}, 1e-4f, "teleported");
    EXPECT_EQ(s.world.pose(k).position, (Vec3{5, 0, 0}));
}

// The pose belongs to the object's origin while the solver turns the body about its centre of
// mass. Changing the centre must therefore leave position, rotation and the motion of every point
// of the body as they were, and only change what it turns about afterwards.
TEST(PhysicsWorld, CentreOfMassChangeLeavesTheObjectWhereItIs) {
    Scene s;
    s.world.setGravity({});
    BodyDesc d;
    d.pose = {{1, 2, 3}, Quat::euler(10, 40, 20)};
    BodyId b = s.world.createBody(d);
    s.world.createCollider(b, {BoxShape{{1, 1, 2}}});
    // The automatic centre is the volume centre of the colliders.
    ColliderId second = s.world.createCollider(b, {BoxShape{{1, 1, 2}}, Pose{{0, 0, 2}}});
    // Two equal boxes with centres at z = 0 and z = 2 balance at z = 1; taking the second away
    // brings the centre back to 0.
    expectNear(s.world.centerOfMass(b), {0, 0, 1}, 1e-5f, "automatic");
    s.world.destroyCollider(second);
    expectNear(s.world.centerOfMass(b), {}, 1e-5f, "automatic after removal");

    s.world.setAngularVelocity(b, {0, 2, 0});
    s.world.setVelocity(b, {1, 0, 0});
    Pose before = s.world.pose(b);
    // With a spin, each point has its own velocity, so the origin's is noted to compare the same
    // point after the change.
    Vec3 tipVelocity = s.world.pointVelocity(b, before.position);

    s.world.setCenterOfMass(b, {0, 0, 1});
    Pose after = s.world.pose(b);
    expectNear(after.position, before.position, 1e-5f, "position");
    // The absolute value is needed because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(dot(after.rotation, before.rotation)), 1.0f, 1e-6f);
    expectNear(s.world.worldCenterOfMass(b), before.position + before.rotation * Vec3{0, 0, 1}, 1e-5f, "centre");
    // The material keeps moving as it did.
    expectNear(s.world.pointVelocity(b, before.position), tipVelocity, 1e-4f, "origin velocity");

    // Spinning now turns about the new centre, which stays on its straight line.
    Vec3 centre = s.world.worldCenterOfMass(b);
    // The velocity is that of the centre of mass, so it differs from the one set above once the
    // centre has moved off the origin.
    Vec3 centreVelocity = s.world.velocity(b);
    s.run(10);
    // Without forces the centre goes straight: its velocity times 10 * 0.02 = 0.2 s.
    expectNear(s.world.worldCenterOfMass(b), centre + centreVelocity * (10 * kDt), 1e-3f, "centre path");

    s.world.resetCenterOfMass(b);
    expectNear(s.world.centerOfMass(b), {}, 1e-6f, "reset");
}

// Force and Acceleration act over the step and so are multiplied by its length; Impulse and
// VelocityChange act at once. Force and Impulse are divided by mass or inertia, the other two are
// not.
TEST(PhysicsWorld, ForceModesGiveTheirVelocities) {
    struct Case {
        ForceMode mode;
        bool torque;
        float expected;  // along the axis, after one step, for a push of 10 on mass 2
    };
    const float m = 2;
    // A throwaway scene with the same body as in the cases, used only to read the inertia that the
    // table's torque values need.
    Scene probe;
    BodyDesc d0;
    d0.mass = m;
    BodyId p = probe.world.createBody(d0);
    probe.world.createCollider(p, {BoxShape{{1, 2, 3}}});
    const float inertiaY = probe.world.inertia(p).y;  // m (x^2 + z^2) / 12
    // For the 1 x 2 x 3 box of mass 2 about y: 2 * (1 + 9) / 12 = 1.667. A force of 10 then gives
    // 10 / 2 * 0.02 = 0.1 m/s, and a torque of 10 gives 10 / 1.667 * 0.02 = 0.12 rad/s.
    EXPECT_NEAR(inertiaY, m * (1 + 9) / 12.0f, 1e-4f);

    const Case cases[] = {
        {ForceMode::Force, false, 10 / m * kDt},
        {ForceMode::Acceleration, false, 10 * kDt},
        {ForceMode::Impulse, false, 10 / m},
        {ForceMode::VelocityChange, false, 10},
        {ForceMode::Force, true, 10 / inertiaY * kDt},
        {ForceMode::Acceleration, true, 10 * kDt},
        {ForceMode::Impulse, true, 10 / inertiaY},
        {ForceMode::VelocityChange, true, 10},
    };
    for (const Case& c : cases) {
        Scene s;
        s.world.setGravity({});
        BodyDesc d;
        d.mass = m;
        BodyId b = s.world.createBody(d);
        s.world.createCollider(b, {BoxShape{{1, 2, 3}}});
        if (c.torque)
            s.world.addTorque(b, {0, 10, 0}, c.mode);
        else
            s.world.addForce(b, {0, 10, 0}, c.mode);
        s.world.step(kDt);
        float got = c.torque ? s.world.angularVelocity(b).y : s.world.velocity(b).y;
        // The tolerance grows with the expected value but never falls below 0.001, so small and
        // large results are judged fairly alike.
        EXPECT_NEAR(got, c.expected, 1e-3f * std::max(1.0f, c.expected))
            << "mode " << int(c.mode) << (c.torque ? " torque" : " force");
        // A force acts during one step only.
        s.world.step(kDt);
        float again = c.torque ? s.world.angularVelocity(b).y : s.world.velocity(b).y;
        EXPECT_NEAR(again, got, 1e-3f * std::max(1.0f, c.expected));
    }
}

// The body is turned 90 degrees about y, so its own x axis no longer matches the world's. A torque
// taken in world axes by mistake would spin it about the wrong one.
TEST(PhysicsWorld, RelativeTorqueTurnsAboutTheBodysOwnAxes) {
    Scene s;
    s.world.setGravity({});
    BodyDesc d;
    d.pose.rotation = Quat::euler(0, 90, 0);
    BodyId b = s.world.createBody(d);
    s.world.createCollider(b, {SphereShape{}});
    s.world.addRelativeTorque(b, {1, 0, 0}, ForceMode::VelocityChange);
    // Read without a step: a velocity change shows at once.
    expectNear(s.world.angularVelocity(b), d.pose.rotation * Vec3{1, 0, 0}, 1e-5f);
}

// Each step divides the velocity by 1 + drag * dt. With drag 2 that is 1.04, and after 50 steps 10
// m/s are down to about 1.41; with angular drag 1 the spin goes from 10 to about 3.72.
TEST(PhysicsWorld, DragSlowsByItsRatePerSecond) {
    Scene s;
    s.world.setGravity({});
    BodyDesc d;
    d.drag = 2;
    d.angularDrag = 1;
    BodyId b = s.world.createBody(d);
    s.world.createCollider(b, {SphereShape{}});
    s.world.setVelocity(b, {10, 0, 0});
    s.world.setAngularVelocity(b, {0, 10, 0});
    s.run(50);
    EXPECT_NEAR(s.world.velocity(b).x, 10 * std::pow(1 / (1 + 2 * kDt), 50), 1e-3f);
    EXPECT_NEAR(s.world.angularVelocity(b).y, 10 * std::pow(1 / (1 + 1 * kDt), 50), 1e-3f);
}

// The limit has to hold both when a spin is set and when torques build it up, and a body without a
// limit set must keep a spin of 100.
TEST(PhysicsWorld, AngularVelocityIsClampedToTheMaximum) {
    Scene s;
    s.world.setGravity({});
    BodyId limited = s.sphere({0, 0, 0});
    BodyId free = s.sphere({5, 0, 0});
    // With the drag gone, a drop in spin can only come from the limit.
    s.world.setAngularDrag(limited, 0);
    s.world.setAngularDrag(free, 0);
    s.world.setMaxAngularVelocity(limited, 7);
    s.world.setAngularVelocity(limited, {0, 100, 0});
    // No step has run, so the value was already cut when it was set.
    EXPECT_NEAR(s.world.angularVelocity(limited).magnitude(), 7, 1e-4f);
    s.world.setAngularVelocity(free, {0, 100, 0});
    for (int i = 0; i < 10; ++i) {
        // Each push alone is about 42 rad/s, far beyond the limit of 7, and along other axes, so
        // the length of the spin must be limited and not just one component.
        s.world.addTorque(limited, {30, 0, 30}, ForceMode::VelocityChange);
        s.world.step(kDt);
        EXPECT_LE(s.world.angularVelocity(limited).magnitude(), 7.0f + 1e-4f);
    }
    EXPECT_NEAR(s.world.angularVelocity(free).y, 100, 1e-3f);
}

TEST(PhysicsWorld, GravityCanBeSwitchedOffPerBody) {
    Scene s;
    BodyId floating = s.box({0, 5, 0});
    BodyId falling = s.box({3, 5, 0});
    s.world.setGravityOn(floating, false);
    s.run(10);
    // Exact, since without gravity nothing at all acts on this box.
    EXPECT_EQ(s.world.pose(floating).position.y, 5.0f);
    EXPECT_LT(s.world.pose(falling).position.y, 5.0f);
}

TEST(PhysicsWorld, StaticFrictionHoldsUntilTheContactSlides) {
    // A 20 degree ramp (tan 20 = 0.36) under a box of the same material.
    struct Case {
        const char* name;
        // Dynamic friction, static friction, bounciness. A box stays put if static friction
        // exceeds 0.36, and a sliding one speeds up if dynamic friction is below it: 0.5 holds,
        // 0.1 and 0.2 don't.
        SurfaceMaterial material;
        float push;  // m/s downhill at the start
        bool slides;
    };
    const Case cases[] = {
        {"static friction holds", {0.1f, 0.5f, 0}, 0, false},
        {"once sliding, dynamic friction lets go", {0.1f, 0.5f, 0}, 2, true},
        {"too little static friction", {0.2f, 0.2f, 0}, 0, true},
    };
    for (const Case& c : cases) {
        Scene s;
        Quat tilt = Quat::euler(0, 0, 20);
        MaterialId m = s.world.createMaterial(c.material);
        ColliderDesc ramp{BoxShape{{30, 1, 4}}, Pose{{}, tilt}};
        ramp.material = m;
        s.world.createCollider({}, ramp);
        BodyDesc d;
        // The ramp's surface is 0.5 from its centre along the tilted normal, so a unit box at
        // distance 1 with the same tilt starts flat on it.
        d.pose = {tilt * Vec3{0, 1, 0}, tilt};
        BodyId b = s.world.createBody(d);
        ColliderDesc boxDesc{BoxShape{}};
        boxDesc.material = m;
        s.world.createCollider(b, boxDesc);
        Vec3 n = tilt * Vec3::up();
        // The part of gravity that lies in the ramp's surface points straight downhill.
        Vec3 downhill = projectOnPlane(s.world.gravity(), n).normalized();
        s.world.setVelocity(b, downhill * c.push);
        s.run(50);
        float travelled = dot(s.world.pose(b).position - d.pose.position, downhill);
        float speed = dot(s.world.velocity(b), downhill);
        if (c.slides) {
            // 50 steps are one second, so a box that merely kept its starting speed would travel
            // `push` metres; more than that means it was speeding up.
            EXPECT_GT(travelled, c.push * 1.0f + 0.1f) << c.name;
            EXPECT_GT(speed, c.push) << c.name << ": speeding up";
        } else {
            EXPECT_LT(std::fabs(travelled), 0.01f) << c.name;
        }
    }
}

// --- triggers and collisions -----------------------------------------------------------------

TEST(PhysicsWorld, TriggerReportsEnterAndLeaveOncePerColliderPair) {
    Scene s;
    s.world.setGravity({});
    // Only the addresses matter: they come back in the events' user pointers and show which
    // collider is meant.
    int zoneTag = 0, ballTag = 0;
    ColliderDesc zone{BoxShape{{2, 2, 2}}, Pose{{0, 0, 5}}};
    zone.trigger = true;
    zone.user = &zoneTag;
    ColliderId trigger = s.world.createCollider({}, zone);

    BodyDesc d;
    BodyId ball = s.world.createBody(d);
    ColliderDesc ballDesc{SphereShape{0.5f}};
    ballDesc.user = &ballTag;
    ColliderId ballCollider = s.world.createCollider(ball, ballDesc);
    ColliderId ballTail = s.world.createCollider(ball, {BoxShape{{0.5f, 0.5f, 0.5f}}, Pose{{0, 0, -1}}});
    s.world.setVelocity(ball, {0, 0, 5});  // through the zone in about 2 s

    int enterStep = -1;
    // 3 s at 5 m/s take the body 15 m, well past the zone's far face at z = 6. Events are not
    // cleared inside the loop, so an enter shows up again in later rounds and only the first
    // sighting may set the step.
    for (int i = 0; i < 150; ++i) {
        s.world.step(kDt);
        for (const ContactEvent& e : s.world.events())
            if (e.type == ContactEventType::TriggerEnter && e.b == ballCollider && enterStep < 0) enterStep = i;
    }
    // Sphere and tail, one enter and one leave each, enter before leave.
    std::vector<ContactEvent> ev(s.world.events().begin(), s.world.events().end());
    // Fatal on failure, as the checks below read the first entry.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(s.count(ContactEventType::TriggerEnter), 2);
    EXPECT_EQ(s.count(ContactEventType::TriggerLeave), 2);
    for (const ContactEvent& e : ev) {
        EXPECT_EQ(e.a, trigger);
        EXPECT_EQ(e.userA, &zoneTag);
        EXPECT_TRUE(e.b == ballCollider || e.b == ballTail);
        EXPECT_EQ(e.bodyB, ball);
    }
    // The ball runs ahead of the tail by 1 m, so its enter comes first.
    EXPECT_EQ(ev[0].type, ContactEventType::TriggerEnter);
    EXPECT_EQ(ev[0].userB, &ballTag);
    // The ball's front reaches the zone's near face (z = 4) after (4 - 0.5) / 5 s.
    EXPECT_NEAR(enterStep, int(3.5f / 5 / kDt), 1);
    EXPECT_EQ(s.count(ContactEventType::CollisionEnter), 0);
    // Nothing pushed the ball.
    EXPECT_NEAR(s.world.velocity(ball).z, 5, 1e-5f);
}

// A sensor below a box's feet. It must add no mass and no support, yet report the ground it
// reaches into, and switching it off and on must report leave and enter anew.
TEST(PhysicsWorld, TriggerOnABodyTouchesTheGroundAndLeavesWhenDisabled) {
    Scene s;
    ColliderId ground = s.groundBox();
    BodyId b = s.box({0, 2, 0});
    // Spans 0.4 to 0.8 below the body's centre, so it sticks out 0.3 under the box and dips into
    // the ground when the box rests.
    ColliderDesc feet{BoxShape{{0.5f, 0.4f, 0.5f}}, Pose{{0, -0.6f, 0}}};
    feet.trigger = true;
    ColliderId sensor = s.world.createCollider(b, feet);
    EXPECT_EQ(s.world.mass(b), 1.0f);
    EXPECT_NEAR(s.world.centerOfMass(b).y, 0, 1e-6f) << "a trigger has no mass";
    s.run(100);
    EXPECT_NEAR(s.world.pose(b).position.y, 0.5f, 0.01f) << "the trigger holds nothing up";
    ASSERT_EQ(s.count(ContactEventType::TriggerEnter), 1);
    const ContactEvent* enterp = nullptr;
    for (const ContactEvent& e : s.world.events())
        if (e.type == ContactEventType::TriggerEnter) enterp = &e;
    // Refers to an entry in the world's event list, so it must not be used after the clear below.
    const ContactEvent& enter = *enterp;
    EXPECT_TRUE((enter.a == ground && enter.b == sensor) || (enter.a == sensor && enter.b == ground));
    s.world.clearEvents();

    // The leave is there at once, without a step, and is the only event.
    s.world.setEnabled(sensor, false);
    ASSERT_EQ(s.world.events().size(), 1u);
    EXPECT_EQ(s.world.events()[0].type, ContactEventType::TriggerLeave);
    s.world.clearEvents();
    // The sensor is still inside the ground, but while disabled it must stay silent.
    s.run(5);
    EXPECT_EQ(s.world.events().size(), 0u);
    s.world.setEnabled(sensor, true);
    s.run(2);
    EXPECT_EQ(s.count(ContactEventType::TriggerEnter), 1);
}

// The velocity reported must be the one before the solver stops or reflects the bodies, and it is
// the first collider's minus the second's.
TEST(PhysicsWorld, CollisionEnterCarriesTheImpactVelocityOnce) {
    Scene s;
    ColliderId ground = s.groundBox();
    BodyId b = s.box({0, 5.5f, 0});  // bottom 5 m up
    // The fall takes about 1 s of these 4; the box rests for the others, when a contact that
    // flickers would add more events.
    s.run(200);
    ASSERT_EQ(s.count(ContactEventType::CollisionEnter), 1) << "one landing, no flicker while resting";
    EXPECT_EQ(s.count(ContactEventType::CollisionExit), 0);
    const ContactEvent& e = s.world.events()[0];
    EXPECT_EQ(e.a, ground);  // created first: the lower id
    EXPECT_EQ(e.bodyB, b);
    // v = sqrt(2 g h) = 9.9 m/s, give or take the step that detects it.
    float impact = std::sqrt(2 * 9.81f * 5);
    EXPECT_NEAR(e.relativeVelocity.y, impact, 9.81f * kDt * 1.5f) << "ground minus box: upward";
    EXPECT_NEAR(e.normal.y, -1, 1e-3f) << "from the box towards the ground";

    // Head-on, a minus b, between two fully bouncy balls.
    Scene h;
    h.world.setGravity({});
    // Bounciness 1 on both sides, so no speed is lost in the impact.
    MaterialId rubber = h.world.createMaterial({0.6f, 0.6f, 1.0f});
    BodyDesc d;
    d.pose.position = {-2, 0, 0};
    BodyId left = h.world.createBody(d);
    d.pose.position = {2, 0, 0};
    BodyId right = h.world.createBody(d);
    ColliderDesc ball{SphereShape{0.5f}};
    ball.material = rubber;
    h.world.createCollider(left, ball);
    h.world.createCollider(right, ball);
    h.world.setVelocity(left, {3, 0, 0});
    h.world.setVelocity(right, {-1, 0, 0});
    // The surfaces are 3 m apart and close at 4 m/s, so they meet after 0.75 s; 60 steps are 1.2
    // s, which leaves time to part again.
    h.run(60);
    ASSERT_EQ(h.count(ContactEventType::CollisionEnter), 1);
    // 3 - (-1) = 4 along x, the closing speed.
    expectNear(h.world.events()[0].relativeVelocity, {4, 0, 0}, 1e-4f);
    EXPECT_EQ(h.count(ContactEventType::CollisionExit), 1) << "they bounced apart";
    // Equal masses trade velocities.
    EXPECT_NEAR(h.world.velocity(left).x, -1, 0.05f);
    EXPECT_NEAR(h.world.velocity(right).x, 3, 0.05f);
}

// A contact whose body disappears must still get its exit, or whoever counts enters and exits
// would be left with one open.
TEST(PhysicsWorld, DestroyingABodyEndsItsContacts) {
    Scene s;
    s.groundBox();
    BodyId b = s.box({0, 0.5f, 0});
    s.run(3);
    ASSERT_EQ(s.count(ContactEventType::CollisionEnter), 1);
    s.world.clearEvents();
    s.world.destroyBody(b);
    // Reported by the destruction itself, before another step runs.
    EXPECT_EQ(s.count(ContactEventType::CollisionExit), 1);
    EXPECT_FALSE(s.world.alive(b));
    s.run(2);
    // Still the one exit: later steps must not report the same ending again.
    EXPECT_EQ(s.world.events().size(), 1u);
    // A stale id is harmless.
    s.world.setVelocity(b, {1, 0, 0});
    // Reading through an id that is no longer alive gives an empty pose.
    EXPECT_EQ(s.world.pose(b).position, Vec3{});
}

// Both boxes fall onto the same ground and differ only in layer, first with the pair switched off
// and then with it on again.
TEST(PhysicsWorld, LayerMatrixDecidesWhoMeets) {
    Scene s;
    // Set as (3, 0) and asked for as (0, 3): a pair has no order. The mask of layer 3 then has
    // every bit but bit 0.
    s.world.setLayersCollide(3, 0, false);
    EXPECT_FALSE(s.world.layersCollide(0, 3));
    EXPECT_EQ(s.world.layerMask(3), ~(1u << 0));
    s.groundBox();  // layer 0
    BodyDesc d;
    d.pose.position = {0, 2, 0};
    // The layer is given to the body; its collider's description doesn't name one.
    d.layer = 3;
    BodyId ghost = s.world.createBody(d);
    s.world.createCollider(ghost, {BoxShape{}});
    BodyId solid = s.box({3, 2, 0});
    s.run(60);
    EXPECT_LT(s.world.pose(ghost).position.y, -1.0f) << "fell through";
    EXPECT_NEAR(s.world.pose(solid).position.y, 0.5f, 0.01f);
    // Changing the matrix at run time applies at once.
    s.world.setLayersCollide(3, 0, true);
    // The ghost is far below the ground by now and falling fast, so it needs both a new place and
    // a cleared velocity to land properly.
    s.world.setPose(ghost, {{0, 2, 0}, {}});
    s.world.setVelocity(ghost, {});
    s.run(60);
    EXPECT_NEAR(s.world.pose(ghost).position.y, 0.5f, 0.01f);
}

// --- queries -----------------------------------------------------------------------------------

TEST(PhysicsWorld, RayAndSphereCastsHonourLayersTriggersAndDistance) {
    Scene s;
    s.world.setLayersCollide(3, 3, false);  // a collider's own mask plays no part in queries
    int nearTag = 0;
    ColliderDesc far{BoxShape{}, Pose{{0, 0, 5}}};
    ColliderDesc near{BoxShape{}, Pose{{0, 0, 3}}};
    near.layer = 3;
    near.user = &nearTag;
    ColliderDesc zone{BoxShape{}, Pose{{0, 0, 2}}};
    zone.trigger = true;
    ColliderId farId = s.world.createCollider({}, far);
    ColliderId nearId = s.world.createCollider({}, near);
    ColliderId zoneId = s.world.createCollider({}, zone);

    struct Case {
        const char* name;
        float radius;  // 0: a ray
        float maxDistance;
        uint32_t mask;
        bool triggers;
        ColliderId expect;  // none: no hit
        float distance;
    };
    // Sphere distances are 0.5 less than the ray's, since the sphere's surface runs that far ahead
    // of its centre: 2.5 - 0.5 = 2.0. The lengths 2.4 and 2.6 lie just to either side of the face
    // at 2.5.
    const Case cases[] = {
        {"ray, all layers", 0, kUnlimited, kAllLayers, false, nearId, 2.5f},
        {"ray, without layer 3", 0, kUnlimited, ~(1u << 3), false, farId, 4.5f},
        {"ray, with triggers", 0, kUnlimited, kAllLayers, true, zoneId, 1.5f},
        {"ray, too short", 0, 2.4f, kAllLayers, false, {}, 0},
        {"ray, just long enough", 0, 2.6f, kAllLayers, false, nearId, 2.5f},
        {"ray, no layers", 0, kUnlimited, 0, true, {}, 0},
        {"sphere, all layers", 0.5f, kUnlimited, kAllLayers, false, nearId, 2.0f},
        {"sphere, without layer 3", 0.5f, 100, ~(1u << 3), false, farId, 4.0f},
        {"sphere, with triggers", 0.5f, kUnlimited, kAllLayers, true, zoneId, 1.0f},
        {"sphere, too short", 0.5f, 1.9f, kAllLayers, false, {}, 0},
    };
    for (const Case& c : cases) {
        QueryHit hit;
        bool got = c.radius > 0 ? s.world.sphereCast({0, 0, 0}, c.radius, {0, 0, 1}, c.maxDistance, &hit, c.mask, c.triggers)
                                : s.world.raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, &hit, c.mask, c.triggers);
        // An empty id in the table means no hit is expected.
        ASSERT_EQ(got, bool(c.expect)) << c.name;
        if (!got) continue;
        EXPECT_EQ(hit.collider, c.expect) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        expectNear(hit.normal, {0, 0, -1}, 1e-3f, c.name);
        // The distance belongs to the sphere's centre but the point to its surface, so the radius
        // is added back: 2.0 + 0.5 = 2.5.
        EXPECT_NEAR(hit.point.z, c.distance + (c.radius > 0 ? c.radius : 0), 1e-3f) << c.name;
    }
    QueryHit hit;
    ASSERT_TRUE(s.world.raycast({0, 0, 0}, {0, 0, 2}, kUnlimited, &hit));
    EXPECT_EQ(hit.user, &nearTag) << "the direction need not be a unit vector";
    EXPECT_FALSE(s.world.raycast({0, 0, 0}, {0, 0, -1}, kUnlimited, &hit));
}

// Checks that a hit names both the collider and its body, that queries use current poses, and that
// neither a start inside a box nor the back of a mesh counts as a hit.
TEST(PhysicsWorld, RaysFindBodiesAndTheirCollidersButNotFromInside) {
    Scene s;
    s.world.setGravity({});
    BodyId b = s.box({0, 0, 10});
    ColliderDesc wheel{SphereShape{0.5f}, Pose{{3, 0, 0}}};
    ColliderId wheelId = s.world.createCollider(b, wheel);
    QueryHit hit;
    ASSERT_TRUE(s.world.raycast({3, 0, 0}, {0, 0, 1}, kUnlimited, &hit));
    EXPECT_EQ(hit.collider, wheelId);
    EXPECT_EQ(hit.body, b);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // After the body moved, rays see it where it is now.
    s.world.setVelocity(b, {0, 0, 5});
    // 10 steps at 5 m/s are 1 m, so the distance grows from 9.5 to 10.5.
    s.run(10);
    ASSERT_TRUE(s.world.raycast({3, 0, 0}, {0, 0, 1}, kUnlimited, &hit));
    EXPECT_NEAR(hit.distance, 10.5f, 1e-3f);
    // From inside the box, straight out.
    EXPECT_FALSE(s.world.raycast(s.world.pose(b).position, {0, 1, 0}, kUnlimited, &hit));
    // Mesh ground from above and from below.
    MeshShape m{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}};
    s.world.createCollider({}, {m, Pose{{0, -2, 0}}});
    ASSERT_TRUE(s.world.raycast({0, 5, 0}, {0, -1, 0}, kUnlimited, &hit));
    // From y = 5 down to the mesh at y = -2.
    EXPECT_NEAR(hit.distance, 7, 1e-3f);
    expectNear(hit.normal, {0, 1, 0}, 1e-4f);
    // The mesh is only 3 above the start and well within the 10 allowed, so only its facing can
    // explain the miss.
    EXPECT_FALSE(s.world.raycast({0, -5, 0}, {0, 1, 0}, 10, &hit)) << "back faces let rays through";
}

TEST(PhysicsWorld, HeightFieldStandsWhereItsSamplesSay) {
    Scene s;
    // A ramp along x: height = x / 2 over 0..8 m, from a corner at (10, 1, 10).
    HeightFieldShape h{5, 3, {2, 1, 4}, {}};
    // x runs fastest: each row holds the heights 0 to 4 at x = 0, 2, 4, 6, 8, and the three rows
    // along z are the same.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) h.heights.push_back(float(i));
    s.world.createCollider({}, {h, Pose{{10, 1, 10}}});
    QueryHit hit;
    for (float x : {0.5f, 3.0f, 7.5f}) {
        ASSERT_TRUE(s.world.raycast({10 + x, 20, 13}, {0, -1, 0}, kUnlimited, &hit)) << x;
        // The field's own y offset of 1 is added to the slope: at x = 3 the surface is at 1 + 1.5
        // = 2.5.
        EXPECT_NEAR(hit.point.y, 1 + x / 2, 1e-3f) << x;
    }
    EXPECT_FALSE(s.world.raycast({9, 20, 13}, {0, -1, 0}, kUnlimited, &hit)) << "outside the grid";
}

// A shape must be checked before anything is changed, so that a refused one leaves the world, and
// the collider it was meant for, as they were.
TEST(PhysicsWorld, BadShapesAreRefusedWithoutChangingAnything) {
    Scene s;
    BodyId b = s.box({});
    // In order: an index past the last vertex, a number of indices that is not a multiple of 3, a
    // grid only one sample wide, and 8 heights where 3 x 3 needs 9.
    const Shape bad[] = {
        MeshShape{{{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}},
        MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}},
        HeightFieldShape{1, 5, {1, 1, 1}, std::vector<float>(5)},
        HeightFieldShape{3, 3, {1, 1, 1}, std::vector<float>(8)},
    };
    for (const Shape& shape : bad) EXPECT_THROW(s.world.createCollider({}, {shape}), std::invalid_argument);
    // This mesh is valid in itself; it is refused because it would be attached to a dynamic body.
    EXPECT_THROW(s.world.createCollider(b, {MeshShape{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}}}),
                 std::invalid_argument);
    ColliderId ok = s.world.createCollider({}, {BoxShape{}, Pose{{0, 0, 5}}});
    EXPECT_THROW(s.world.setShape(ok, bad[0]), std::invalid_argument);
    QueryHit hit;
    // The collider must still have its box after the failed change of shape.
    EXPECT_TRUE(s.world.raycast({0, 0, 2}, {0, 0, 1}, kUnlimited, &hit));
    EXPECT_EQ(hit.collider, ok);
    s.world.setShape(ok, SphereShape{2});
    ASSERT_TRUE(s.world.raycast({0, 0, 2}, {0, 0, 1}, kUnlimited, &hit));
    // A sphere of radius 2 around z = 5 begins at z = 3, 1 away from the ray's start.
    EXPECT_NEAR(hit.distance, 1, 1e-3f);
}

// --- the wheel joint ---------------------------------------------------------------------------

TEST(PhysicsWorld, WheelJointHoldsTheWheelAndLetsItSpinOnlyAboutItsAxis) {
    Scene s;
    s.world.setGravity({});
    BodyDesc frameDesc;
    frameDesc.mass = 50;
    BodyId frame = s.world.createBody(frameDesc);
    s.world.createCollider(frame, {BoxShape{{0.4f, 0.4f, 2}}});
    BodyDesc wheelDesc;
    wheelDesc.pose.position = {0, -0.3f, 1.2f};
    wheelDesc.angularDrag = 0;
    BodyId wheel = s.world.createBody(wheelDesc);
    s.world.createCollider(wheel, {SphereShape{0.35f}});
    // No anchor is given: the joint holds the wheel where it stands relative to the frame at this
    // moment, so both bodies must be placed first.
    JointId joint = s.world.createWheelJoint(wheel, frame);
    EXPECT_EQ(s.world.jointAxis(joint), Vec3::right());

    // The wheel's own right vector seen from the frame. Rolling doesn't change it, so it shows
    // only tilt and steering.
    auto axleInFrame = [&] {
        Pose f = s.world.pose(frame);
        return f.rotation.inverse() * (s.world.pose(wheel).rotation * Vec3::right());
    };
    s.world.setVelocity(frame, {0, 0, 2});
    for (int i = 0; i < 50; ++i) {
        s.world.addTorque(wheel, {1, 0, 0});     // about the axle: 20 rad/s after a second
        s.world.addTorque(wheel, {0, 0.5f, 0.5f});  // against the joint
        s.world.step(kDt);
    }
    Pose f = s.world.pose(frame);
    // Undoes the frame's movement and turning, so the result can be compared with the place the
    // wheel was given at the start.
    Vec3 pivotInFrame = f.rotation.inverse() * (s.world.pose(wheel).position - f.position);
    expectNear(pivotInFrame, {0, -0.3f, 1.2f}, 0.01f, "pivot");
    EXPECT_LT(angle(axleInFrame(), Vec3::right()), 1.0f);
    Vec3 axle = s.world.pose(wheel).rotation * Vec3::right();
    // The frame's spin is subtracted because the joint also turns the frame; what counts is how
    // fast the wheel rolls on it.
    EXPECT_GT(dot(s.world.angularVelocity(wheel) - s.world.angularVelocity(frame), axle), 15.0f);

    // Steering: turn the wheel 20 degrees about Y and set the axis again; it keeps that heading.
    Pose w = s.world.pose(wheel);
    // The turn is multiplied from the left and uses the frame's up vector, so it steers about the
    // frame's vertical whatever angle the wheel has rolled to.
    s.world.setPose(wheel, {w.position, Quat::angleAxis(20, f.rotation * Vec3::up()) * w.rotation});
    s.world.setJointAxis(joint, Vec3::right());
    s.run(20);
    Vec3 steered = axleInFrame();
    EXPECT_NEAR(std::atan2(-steered.z, steered.x) * kRadToDeg, 20, 1.0f);

    // Destroying the frame takes the joint along.
    s.world.destroyBody(frame);
    // The joint's id dies with either of its bodies' removal being enough, here the frame's; the
    // steps after it run without it.
    EXPECT_FALSE(s.world.alive(joint));
    s.run(2);
}

// The solver works relative to centres of mass, so moving them after the joint was made must not
// move the point where the joint holds the wheel.
TEST(PhysicsWorld, WheelJointKeepsItsPivotWhenTheCentreOfMassMoves) {
    Scene s;
    s.world.setGravity({});
    BodyId frame = s.box({0, 0, 0}, 20, {0.4f, 0.4f, 2});
    BodyId wheel = s.sphere({0, -0.3f, 1.2f}, 0.35f);
    s.world.createWheelJoint(wheel, frame);
    s.world.setCenterOfMass(frame, {0, -0.2f, 0.5f});
    s.world.setCenterOfMass(wheel, {0.05f, 0, 0});
    s.run(20);
    Vec3 rel = s.world.pose(wheel).position - s.world.pose(frame).position;
    expectNear(rel, {0, -0.3f, 1.2f}, 1e-3f);
}

TEST(PhysicsWorld, WheelJointAxisChangesKeepTheAnchorUnderLoad) {
    // A heavy wheel hangs under a fixed frame; the axis is set again every step
    // (as a steering bike does). Whatever the wheel sags in one step must not
    // become where the joint holds it from then on.
    Scene s;
    BodyDesc frameDesc;
    // The frame can't give way, so any change of the wheel's place comes from the joint.
    frameDesc.kinematic = true;
    BodyId frame = s.world.createBody(frameDesc);
    s.world.createCollider(frame, {BoxShape{{0.4f, 0.4f, 2}}});
    BodyId wheel = s.sphere({0, -0.3f, 1.2f}, 0.35f);
    // 30 kg pull the wheel down a little in each step. If setting the axis took the wheel's
    // present place as the new anchor, these small sags would add up over 200 steps.
    s.world.setMass(wheel, 30);
    JointId joint = s.world.createWheelJoint(wheel, frame);
    for (int i = 0; i < 200; ++i) {
        s.world.setJointAxis(joint, Vec3::right());
        s.world.step(kDt);
    }
    expectNear(s.world.pose(wheel).position, {0, -0.3f, 1.2f}, 0.01f, "after 200 re-set axes");

    // Knocked out of place and the axis set again: the wheel goes back to its anchor.
    s.world.setGravity({});
    // 0.08 too low and 0.05 too far forward, clearly more than the 0.005 allowed after the joint
    // has pulled it back.
    s.world.setPose(wheel, {{0, -0.38f, 1.25f}});
    s.world.setJointAxis(joint, Vec3::right());
    s.run(30);
    expectNear(s.world.pose(wheel).position, {0, -0.3f, 1.2f}, 0.005f, "after a knock");
}

TEST(PhysicsWorld, MovingTheCentreOfMassOfARestingBodyGivesItNoKick) {
    // A box rests on the ground; its centre of mass moves once by a lot, then
    // is set every step, alternately to two values and to an unchanged one.
    // The contacts carry over: no jump, no lift-off, no reports.
    Scene s;
    s.groundBox();
    // Half extents of 0.4, 0.5 and 0.8: every centre used below stays within them, at most 0.6
    // along z, so the box has no reason to tip.
    BodyId box = s.box({0, 0.5f, 0}, 150, {0.8f, 1, 1.6f});
    s.run(30);
    Vec3 rest = s.world.pose(box).position;
    // Drops the landing event, so the empty list checked later means no contact broke or began
    // anew.
    s.world.clearEvents();
    struct Case {
        const char* what;
        // Gives the centre of mass for step i. The cases run one after the other on the same box,
        // which has to stay at the same place throughout.
        std::function<Vec3(int)> com;
    };
    const Case cases[] = {
        {"moved once", [](int) { return Vec3{0, -0.3f, 0.5f}; }},
        {"alternating", [](int i) { return i % 2 ? Vec3{0, 0.2f, -0.4f} : Vec3{0, -0.2f, 0.6f}; }},
        {"unchanged", [](int) { return Vec3{0, -0.2f, 0.6f}; }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            s.world.setCenterOfMass(box, c.com(i));
            s.world.step(kDt);
            // Checked at each step, since a short kick could have died down by the end; fatal, to
            // stop at the first one.
            ASSERT_LT(s.world.velocity(box).magnitude(), 0.05f) << c.what << ", step " << i;
        }
        expectNear(s.world.pose(box).position, rest, 0.01f, c.what);
        EXPECT_TRUE(s.world.events().empty()) << c.what;
    }
}

// A body's centre of mass moved right after what touched it went away (its contact let go
// between steps) still carries only the contacts that remain: the box on top is destroyed,
// and the one below shifts its centre and stays at rest.
TEST(PhysicsWorld, CentreOfMassMovesRightAfterATouchingBodyWentAway) {
    Scene s;
    s.groundBox();
    BodyId below = s.box({0, 0.5f, 0}, 10);
    BodyId above = s.box({0, 1.5f, 0}, 10);
    s.run(30);
    // No step may come between this and the next line: the change of centre has to meet the
    // contacts just as the removal left them.
    s.world.destroyBody(above);
    s.world.setCenterOfMass(below, {0, -0.3f, 0.2f});
    s.run(20);
    EXPECT_LT(s.world.velocity(below).magnitude(), 0.05f);
    expectNear(s.world.pose(below).position, {0, 0.5f, 0}, 0.01f);
}

// --- determinism -------------------------------------------------------------------------------

TEST(PhysicsWorld, TwoWorldsGiveTheSameBytes) {
    // Both worlds are built by the same code, as the order of creation decides the ids and is part
    // of what must be equal.
    auto build = [](Scene& s, std::vector<BodyId>& bodies) {
        s.groundBox();
        ColliderDesc zone{BoxShape{{8, 4, 8}}, Pose{{40, 2, 40}}};  // far off, as in the city
        zone.trigger = true;
        s.world.createCollider({}, zone);
        // Eight boxes with gaps of 0.1, each shifted a little from the one below, so that the
        // scene has plenty of changing contacts.
        for (int i = 0; i < 8; ++i) bodies.push_back(s.box({0.1f * i, 1.0f + 1.1f * i, 0.05f * i}));
        BodyId frame = s.box({3, 1, 0}, 10, {0.3f, 0.3f, 1.5f});
        BodyId wheel = s.sphere({3, 0.5f, 0.8f}, 0.4f);
        s.world.createWheelJoint(wheel, frame);
        bodies.push_back(frame);
        // The wheel goes in last, because the loop below finds it with back().
        bodies.push_back(wheel);
    };
    Scene a, b;
    std::vector<BodyId> ba, bb;
    build(a, ba);
    build(b, bb);
    // The two worlds are stepped in turn, so state shared between them would also show up as a
    // difference.
    for (int i = 0; i < 300; ++i) {
        a.world.addTorque(ba.back(), {3, 0, 0});
        b.world.addTorque(bb.back(), {3, 0, 0});
        a.world.step(kDt);
        b.world.step(kDt);
    }
    std::vector<Pose> pa, pb;
    for (BodyId id : ba) pa.push_back(a.world.pose(id));
    for (BodyId id : bb) pb.push_back(b.world.pose(id));
    // Compares bytes, which is stricter than comparing numbers: 0.0 and -0.0 would count as
    // different.
    EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(Pose)), 0);
    EXPECT_NE(std::memcmp(&pa[0], &pa[1], sizeof(Pose)), 0) << "the scene did move";
}

}  // namespace
}  // namespace zav
