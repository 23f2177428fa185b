#include <gtest/gtest.h>

#include "platform/moto/BikeCameraInputs.h"
#include "platform/moto/BikeFollowCamera.h"
#include "platform/sky/SkyWeatherPlayer.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct FakeCrash : Component, RiderCrashState {
    bool off = false;
    Ref<SceneObject> ragdoll;
    bool riderThrownOff() const override { return off; }
    SceneObject* thrownRiderRagdoll() const override { return ragdoll.get(); }
};
struct FakeLook : Component, CameraLookState {
    bool moving = false;
    bool lookMoving() const override { return moving; }
};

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
    Vec3 behind = bike.transform().position() + Vec3(0, follow.height, -follow.distance);
    EXPECT_NEAR(distance(cam.transform().position(), behind), 0, 1e-4f);
    EXPECT_EQ(follow.focus(), &bike);

    bike.transform().setEulerAngles({0, 90, 0});
    frames(1);
    EXPECT_GT(follow.heading(), 0.0f);
    EXPECT_LT(follow.heading(), 90.0f);  // smoothed, not snapped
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
    EXPECT_NEAR(follow.heading(), 0.0f, 1e-4f);
    // The pivot's drag turns the orbit on top of the held heading.
    pivot.transform().localRotation = Quat::euler(0, 30, 0);
    runFor(4);
    EXPECT_NEAR(cameraYaw(), 30.0f, 0.5f);
    look.moving = false;
    runFor(8);
    EXPECT_NEAR(follow.heading(), 120.0f, 0.5f);
}

TEST_F(BikeFollowCameraTest, FollowsTheRagdollOnlyWhileTheRiderIsOff) {
    auto& ragdoll = world.createObject("Ragdoll");
    ragdoll.transform().setPosition({0, 0, 30});
    crash.ragdoll = &ragdoll;
    frames(1);
    EXPECT_EQ(follow.focus(), &bike);
    crash.off = true;
    runFor(3);
    EXPECT_EQ(follow.focus(), &ragdoll);
    EXPECT_NEAR(cam.transform().position().z, 30 - follow.distance, 0.05f);
    crash.off = false;
    EXPECT_EQ(follow.focus(), &bike);
    crash.off = true;
    world.destroy(ragdoll);  // a ragdoll that is gone leaves the bike
    EXPECT_EQ(follow.focus(), &bike);
}

TEST_F(BikeFollowCameraTest, DisabledItStaysPut) {
    frames(1);
    follow.setEnabled(false);
    Vec3 before = cam.transform().position();
    bike.transform().setPosition({50, 0, 0});
    frames(10);
    EXPECT_EQ(cam.transform().position(), before);
}

TEST_F(BikeFollowCameraTest, WeatherPlayerFollowsItsParent) {
    auto& character = world.createObject("Rider");
    character.transform().setPosition({3, 0, 4});
    auto& player = world.createObject("ClimaPlayer").addComponent<SkyWeatherPlayer>();
    EXPECT_EQ(&player.followed(), &player.object());
    player.transform().setParent(&character.transform());
    player.transform().localPosition = {};
    EXPECT_EQ(&player.followed(), &character);
    EXPECT_EQ(player.centre(), Vec3(3, 0, 4));
}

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
