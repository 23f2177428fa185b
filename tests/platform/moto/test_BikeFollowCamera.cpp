/*
 * Moves a bike about by hand, runs frames and checks where the follow camera ends up, which way it
 * heads and what it follows. Small fake components supply the crash and look states, so a test
 * switches them with a flag instead of a real crash or drag. The camera's placement changes as
 * frames run, while focus() answers at once from the current state. One test deals with the
 * weather player's choice of what to follow instead.
 */
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"

#include "platform/moto/BikeCameraInputs.h"
#include "platform/moto/BikeFollowCamera.h"
#include "platform/sky/SkyWeatherPlayer.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Sits on the bike and says whether the rider is off and which ragdoll to follow. The ragdoll is
// held by a Ref, since one test destroys it while the flag is still set.
struct FakeCrash : Component, RiderCrashState {
    bool off = false;
    Ref<SceneObject> ragdoll;
    bool riderThrownOff() const override { return off; }
    SceneObject* thrownRiderRagdoll() const override { return ragdoll.get(); }
};
// Sits on the pivot handed to the camera as lookPivot; while the flag is set the camera must not
// turn itself behind the bike.
struct FakeLook : Component, CameraLookState {
    bool moving = false;
    bool lookMoving() const override { return moving; }
};

// The members are built in the order written, and later ones use earlier ones: the bike has to
// come before its crash state, the pivot before its look state.
class BikeFollowCameraTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Bike");
    FakeCrash& crash = bike.addComponent<FakeCrash>();
    SceneObject& pivot = world.createObject("Pivot");
    FakeLook& look = pivot.addComponent<FakeLook>();
    SceneObject& cam = world.createObject("BikeCamera");
    BikeFollowCamera& follow = cam.addComponent<BikeFollowCamera>();

    BikeFollowCameraTest() {
        follow.target = &bike;
        follow.lookPivot = &pivot;
    }
    // The camera's heading relative to what it looks at, from its placement.
    float cameraYaw() { return cam.transform().eulerAngles().y; }
};

}  // namespace

TEST_F(BikeFollowCameraTest, SitsBehindTheBikeAndTurnsBehindItsHeading) {
    bike.transform().setPosition({10, 0, 20});
    frames(1);
    // The bike faces +Z, so behind it is a smaller z. One frame is enough to get there: the first
    // placement does not ease in from the origin.
    Vec3 behind = bike.transform().position() + Vec3(0, follow.height, -follow.distance);
    EXPECT_NEAR(distance(cam.transform().position(), behind), 0, 1e-4f);
    EXPECT_EQ(follow.focus(), &bike);

    bike.transform().setEulerAngles({0, 90, 0});
    frames(1);
    EXPECT_GT(follow.heading(), 0.0f);
    EXPECT_LT(follow.heading(), 90.0f);  // smoothed, not snapped
    // Five seconds let the smoothing settle to within half a degree.
    runFor(5);
    EXPECT_NEAR(follow.heading(), 90.0f, 0.5f);
    EXPECT_NEAR(cameraYaw(), 90.0f, 0.5f);
    EXPECT_LT(cam.transform().position().x, bike.transform().position().x);  // behind a bike facing +X
}

TEST_F(BikeFollowCameraTest, HoldsItsHeadingWhileThePlayerTurnsTheCamera) {
    frames(1);
    look.moving = true;
    bike.transform().setEulerAngles({0, 120, 0});
    runFor(2);
    // The bike has been turned by 120 degrees for two seconds and the heading has not moved.
    EXPECT_NEAR(follow.heading(), 0.0f, 1e-4f);
    // The pivot's drag turns the orbit on top of the held heading.
    pivot.transform().setLocalRotation(Quat::euler(0, 30, 0));
    runFor(4);
    // The view is the held heading of 0 plus the pivot's 30 degrees.
    EXPECT_NEAR(cameraYaw(), 30.0f, 0.5f);
    look.moving = false;
    runFor(8);
    EXPECT_NEAR(follow.heading(), 120.0f, 0.5f);
}

// Having a ragdoll is not enough to be followed: the flag has to be set as well. Once it is
// cleared, the focus is the bike again without a frame in between.
TEST_F(BikeFollowCameraTest, FollowsTheRagdollOnlyWhileTheRiderIsOff) {
    auto& ragdoll = world.createObject("Ragdoll");
    ragdoll.transform().setPosition({0, 0, 30});
    crash.ragdoll = &ragdoll;
    frames(1);
    EXPECT_EQ(follow.focus(), &bike);
    crash.off = true;
    runFor(3);
    EXPECT_EQ(follow.focus(), &ragdoll);
    // The heading is still 0, so the camera comes to rest the follow distance short of the
    // ragdoll's z of 30.
    EXPECT_NEAR(cam.transform().position().z, 30 - follow.distance, 0.05f);
    crash.off = false;
    EXPECT_EQ(follow.focus(), &bike);
    crash.off = true;
    world.destroy(ragdoll);  // a ragdoll that is gone leaves the bike
    EXPECT_EQ(follow.focus(), &bike);
}

TEST_F(BikeFollowCameraTest, DisabledItStaysPut) {
    // One frame puts the camera in its place first, so the later comparison is with a settled
    // position.
    frames(1);
    follow.setEnabled(false);
    Vec3 before = cam.transform().position();
    bike.transform().setPosition({50, 0, 0});
    frames(10);
    EXPECT_EQ(cam.transform().position(), before);
}

// Without a parent the player follows its own object; under the rider it follows the rider, and
// its centre is the rider's position.
TEST_F(BikeFollowCameraTest, WeatherPlayerFollowsItsParent) {
    auto& character = world.createObject("Rider");
    character.transform().setPosition({3, 0, 4});
    auto& player = world.createObject("ClimaPlayer").addComponent<SkyWeatherPlayer>();
    EXPECT_EQ(&player.followed(), &player.object());
    player.transform().setParent(&character.transform());
    player.transform().setLocalPosition({});
    EXPECT_EQ(&player.followed(), &character);
    EXPECT_EQ(player.centre(), Vec3(3, 0, 4));
}

// Three objects carry the tag, but one is inactive and one has no crash state, which leaves a
// single candidate. Swapping which bike is active must move the focus on the next frame.
TEST_F(BikeFollowCameraTest, WithoutTargetFollowsTheActiveRideableBike) {
    follow.target.reset();
    bike.tag = "Motos";
    bike.setActive(false);
    auto& display = world.createObject("Display");  // tagged, but no crash state
    display.tag = "Motos";
    auto& other = world.createObject("Other");
    other.tag = "Motos";
    other.addComponent<FakeCrash>();
    frames(1);
    EXPECT_EQ(follow.focus(), &other);
    other.setActive(false);
    bike.setActive(true);
    frames(1);
    EXPECT_EQ(follow.focus(), &bike);
}

// A wall 1 m behind the bike, 0.5 m thick: its near face at z = -1.
TEST_F(BikeFollowCameraTest, StaysOutOfAWallBehindTheBikeAndLetsOutWhenItIsGone) {
    bike.setLayer(3);  // the bike's own layer never stops the camera; the wall's does
    auto& wall = world.createObject("Wall");
    wall.transform().setPosition({0, 2, -1.25f});
    wall.addComponent<BoxCollider>().setSize({20, 4, 0.5f});
    // Half the wall's thickness is 0.25, widened here by half the collision radius, so coming too
    // close to a face counts as being inside. The other limits are the wall's half width of 10 and
    // its top at 4.
    auto inWall = [&] {
        Vec3 p = cam.transform().position();
        return std::fabs(p.x) < 10 && p.y < 4 && std::fabs(p.z + 1.25f) < 0.25f + follow.collisionRadius * 0.5f;
    };
    struct Case {
        const char* what;
        float startZ, speed, turnTo;
    } cases[] = {
        {"parked against it", 0, 0, 0},
        {"backing into it", 6, -8, 0},
        {"crashing into it head first and spinning round", 8, -12, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The crashing case starts turned by 180 degrees, so it drives nose first towards -Z; the
        // backing case faces +Z and moves the same way.
        bike.transform().setPositionAndRotation({0, 0, c.startZ}, Quat::euler(0, c.speed < 0 && c.turnTo ? 180 : 0, 0));
        // Puts the camera in place for the new start at once, so nothing is left over from the
        // case before.
        follow.snap();
        for (int i = 0; i < 240; ++i) {
            Vec3 p = bike.transform().position();
            // The speed is in metres a second at 60 frames: -12 moves the bike 0.2 m a frame until
            // it is 0.4 m from the origin.
            if (p.z > 0.4f) bike.transform().setPosition(p + Vec3(0, 0, c.speed / 60.0f));
            else if (c.turnTo != 0) bike.transform().setEulerAngles({0, 180 - std::fmin(180.0f, i * 6.0f), 0});
            frames(1);
            ASSERT_FALSE(inWall()) << "frame " << i << " camera at z " << cam.transform().position().z;
            // Stricter than inWall: a camera that jumped clean through the wall to its far side
            // would pass that check but not this one.
            ASSERT_GT(cam.transform().position().z, -1.0f) << "frame " << i;
        }
    }
    world.destroy(wall);
    // Two seconds to ease back out to the full distance.
    frames(120);
    EXPECT_NEAR(distance(cam.transform().position(), bike.transform().position() + Vec3(0, follow.height, -follow.distance)),
                0, 0.05f);
}

// Both colliders lie between the bike and the camera's usual place. Leaving out the bike's layer
// would not be enough, since the wheel is on another one.
TEST_F(BikeFollowCameraTest, TheBikeItselfDoesNotPullItIn) {
    bike.setLayer(3);
    // Parts of the bike's own behind the point looked at: one on its layer, a wheel on another.
    auto& tail = world.createObject("Tail", &bike);
    tail.setLayer(3);
    tail.transform().setLocalPosition({0, 1, -3});
    tail.addComponent<BoxCollider>().setSize({2, 3, 1});
    auto& wheel = world.createObject("Wheel", &bike);
    wheel.transform().setLocalPosition({0, 1, -1.5f});
    wheel.addComponent<SphereCollider>().setRadius(0.4f);
    frames(2);
    EXPECT_NEAR(cam.transform().position().z, -follow.distance, 1e-3f);
}

// A test drive: a tight circle at speed; the camera's view must stay close behind the heading.
TEST_F(BikeFollowCameraTest, StaysBehindTheBikeInATightTurnAtSpeed) {
    // 15 / 12 is 1.25 radians a second, or about 71.6 degrees.
    const float radius = 12, speed = 15;  // 54 km/h, about 72 degrees a second
    look.moving = false;
    float omega = speed / radius, worst = 0;
    auto at = [&](float t) {
        float a = omega * t;  // round the circle clockwise from above, starting at the origin heading +Z
        // A quarter of the way round, a is 90 degrees: the bike is at (12, 0, 12) and heads along
        // +X, so position and heading agree.
        bike.transform().setPositionAndRotation({radius * (1 - std::cos(a)), 0, radius * std::sin(a)},
                                                Quat::euler(0, a * 57.29578f, 0));
    };
    at(0);
    follow.snap();
    for (int i = 1; i <= 600; ++i) {
        at(i / 60.0f);
        frames(1);
        if (i < 120) continue;  // settled after two seconds
        Vec3 view = cam.transform().rotation() * Vec3::forward(), heading = bike.transform().forward();
        // The view is flattened so that looking down at the bike does not count as lag.
        view.y = 0;
        // Rounding can take the dot product just past 1, where acos gives NaN, and fmax would then
        // drop that frame without a word; hence the clamp.
        float lag = std::acos(clamp(dot(view.normalized(), heading), -1.0f, 1.0f)) * 57.29578f;
        worst = std::fmax(worst, lag);
    }
    std::printf("follow camera lag at %.0f m/s on a %.0f m circle: %.1f degrees\n", speed, radius, worst);
    EXPECT_LT(worst, 15.0f);
}
