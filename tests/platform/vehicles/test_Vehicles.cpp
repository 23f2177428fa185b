// The vehicle package in the bundled driving scene: a truck towing a trailer through a
// drive, a turn and a stop, uncoupling with D, the boat on the lake; and a car's wheels
// on flat ground.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Preferences.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "platform/vehicles/Trailer.h"
#include "platform/vehicles/VehicleCamera.h"
#include "platform/vehicles/VehicleController.h"
#include "platform/vehicles/VehicleScene.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// Every test calls load() itself rather than the fixture doing it, so a test can set preferences
// that the scene reads while it loads.
class DrivingSceneTest : public test::TestWorld {
protected:
    void load() {
        Scenes::install(world, Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json")).load("conducao");
        // The tests look at the trailer's coupling and the spawner's vehicle straight after
        // load(), so the scene gets two frames first.
        frames(2);
    }
    // Steps `seconds` of game time, calling `each` after every frame.
    template <class F>
    void drive(float seconds, F each) {
        double end = world.time().time + seconds;
        // The small margin counts a time that lands a hair under the end as reached, so rounding
        // does not add a frame.
        while (world.time().time + 1e-7 < end) {
            frames(1);
            each();
        }
    }
    // Goes through deltaAngle because a lean of -1 degree can read as 359; the short way round
    // makes it 1.
    static float roll(const Transform& t) { return std::fabs(deltaAngle(t.eulerAngles().z, 0)); }
    static float pitch(const Transform& t) { return std::fabs(deltaAngle(t.eulerAngles().x, 0)); }
};

}  // namespace

// The worst values build up over the whole towed part, standing still included, and are checked
// once at its end. The joint is released only after that.
TEST_F(DrivingSceneTest, ATruckTowsItsTrailerThroughADriveATurnAndAStopWithoutJitterThenDUncouplesIt) {
    load();
    auto& truck = *world.findObject("Caminhao")->getComponent<TruckController>();
    auto& trailer = *world.findObject("Carreta2")->getComponent<Trailer>();
    ASSERT_TRUE(trailer.coupled);
    truck.MakePlayerVehicle();
    // Half a second passes before watch first runs, which keeps any settling after the handover
    // out of the worst values.
    frames(30);

    float worstGap = 0, worstSpin = 0, worstTilt = 0;
    auto watch = [&] {
        // Hitch and kingpin are each local to their own body, so both go to world space, where a
        // perfect joint puts them on the same point.
        Vec3 hitch = truck.transform().transformPoint(truck.hitchPoint);
        Vec3 pin = trailer.transform().transformPoint(trailer.kingpin);
        worstGap = std::max(worstGap, distance(hitch, pin));
        Vec3 w = trailer.object().getComponent<RigidBody>()->angularVelocity();
        // The two rates are added: 0.2 about x with 0.15 about z gives 0.35, over the 0.3 limit
        // below.
        worstSpin = std::max(worstSpin, std::fabs(w.x) + std::fabs(w.z));  // pitching and rolling, not turning
        worstTilt = std::max({worstTilt, roll(trailer.transform()), pitch(trailer.transform()), roll(truck.transform())});
    };
    Input& in = world.input();
    in.setAxis("Vertical", 1);
    drive(6, watch);
    EXPECT_GT(truck.speed, 10) << "it pulls the trailer away";
    float speedBeforeTurn = truck.speed;
    in.setAxis("Horizontal", 1);
    float headingBefore = truck.transform().eulerAngles().y;
    drive(3, watch);
    in.setAxis("Horizontal", 0);
    drive(3, watch);  // the trailer swings in line again
    // Signed and wrapped: from 350 to 30 degrees reads as +40, a right turn. A turn past 180 would
    // come out negative, so the steering time must stay short enough.
    float turned = deltaAngle(headingBefore, truck.transform().eulerAngles().y);
    EXPECT_GT(turned, 30) << "it turned right";
    EXPECT_LT(std::fabs(deltaAngle(truck.transform().eulerAngles().y, trailer.transform().eulerAngles().y)), 10)
        << "the trailer follows in line";
    in.setAxis("Vertical", -1);
    double braking = world.time().time;
    // The 6 second cap ends the loop if the truck never stops; the 4 second check after it then
    // fails instead of the test hanging.
    while (truck.speed > 0.3f && world.time().time - braking < 6) {
        frames(1);
        watch();
    }
    EXPECT_LT(world.time().time - braking, 4.0) << "stopped from " << speedBeforeTurn;
    in.setAxis("Vertical", 0);
    // Watched at rest too, so a pair that trembles while standing still also fails.
    drive(2, watch);
    EXPECT_LT(worstGap, 0.02f) << "the joint holds";
    EXPECT_LT(worstSpin, 0.3f) << "no jitter";
    EXPECT_LT(worstTilt, 4.0f) << "both stay on their wheels";

    // Down for one step and up before the next, so the game sees a single press.
    in.setKey("D", true);
    frames(1);
    in.setKey("D", false);
    frames(1);
    EXPECT_FALSE(trailer.coupled);
    // The place where the trailer was left, not a side; both distances below are measured from it.
    Vec3 left = trailer.transform().position();
    in.setAxis("Vertical", 1);
    // No watch here, since the gap between hitch and kingpin is now meant to grow.
    drive(4, [] {});
    EXPECT_GT(distance(truck.transform().position(), left), 20) << "the truck drove off alone";
    EXPECT_LT(distance(trailer.transform().position(), left), 1.0f) << "the trailer stays on its brake";
    EXPECT_LT(roll(trailer.transform()), 8.0f);
}

TEST_F(DrivingSceneTest, TheBoatFloatsOnTheLakeAndSteers) {
    // Must come before load(), which brings in the spawner that uses the choice. The cast below
    // checks that 12 gives a boat.
    Preferences::setInt("SelectedVelozVehicle", 12);
    load();
    auto* spawner = world.findFirst<VehicleSpawner>();
    ASSERT_TRUE(spawner->spawned);
    auto* boat = dynamic_cast<BoatController*>(spawner->spawned.get());
    ASSERT_NE(boat, nullptr);
    RigidBody& rb = *boat->body();
    float water = world.findObject("Lago")->transform().position().y;
    // runFor takes a game time to reach, not a duration, so the current time is added to get five
    // more seconds.
    runFor(static_cast<float>(world.time().time) + 5);
    EXPECT_NEAR(boat->transform().position().y, water - boat->floatDepth, 0.1f) << "afloat at its depth";
    EXPECT_LT(std::fabs(rb.velocity().y), 0.05f) << "settled";
    EXPECT_EQ(boat->pointsInWater, 4);

    world.input().setAxis("Vertical", 1);
    runFor(static_cast<float>(world.time().time) + 5);
    EXPECT_GT(boat->speed, 5) << "the propeller pushes it";
    float heading = boat->transform().eulerAngles().y;
    world.input().setAxis("Horizontal", 1);
    runFor(static_cast<float>(world.time().time) + 3);
    EXPECT_GT(deltaAngle(heading, boat->transform().eulerAngles().y), 20) << "the rudder turns it right";
    EXPECT_LT(std::fabs(deltaAngle(boat->transform().eulerAngles().z, 0)), 10) << "upright";
    EXPECT_NEAR(boat->transform().position().y, water - boat->floatDepth, 0.3f) << "still afloat";
}

namespace {
// A 1200 kg car on four wheels on a flat box.
class CarTest : public test::TestWorld {
protected:
    CarTest() {
        ground.addComponent<BoxCollider>().setSize({400, 1, 400});
        // The box is 1 thick, so centring it at -0.5 puts its top at y = 0.
        ground.transform().setPosition({0, -0.5f, 0});
        car.setLayer(3);
        car.transform().setPosition({0, 0.1f, 0});
        auto& rb = car.addComponent<RigidBody>();
        rb.mass = 1200;
        // Midway between the four wheels in x and z, so each carries a quarter of the weight; the
        // parked test's expected compression relies on it.
        rb.setCenterOfMass({0, 0.5f, 0});
        auto& box = car.addComponent<BoxCollider>();
        box.setCenter({0, 0.9f, 0});
        // The underside is 0.9 - 0.4 = 0.5 above the car's origin, clear of the ground, so the
        // wheels carry the car and not this box.
        box.setSize({1.8f, 0.8f, 4.2f});
        // The parked test writes this spring rate and the mass out again as numbers; change them
        // together.
        controller.suspension.spring = 35000;
        controller.suspension.damper = 3500;
        for (Vec3 p : {Vec3(-0.8f, 0.6f, 1.3f), Vec3(0.8f, 0.6f, 1.3f), Vec3(-0.8f, 0.6f, -1.3f), Vec3(0.8f, 0.6f, -1.3f)}) {
            VehicleWheel w;
            w.position = p;
            w.radius = 0.35f;
            // Front wheels (z = 1.3) steer and rear wheels (z = -1.3) drive.
            w.steer = p.z > 0;
            w.drive = p.z < 0;
            controller.wheels.push_back(w);
        }
        controller.controllable = true;
    }
    // Declaration order matters: the controller is added to car, so car must be initialised first.
    // All three exist before the constructor body runs.
    SceneObject& ground = world.createObject("Chao");
    SceneObject& car = world.createObject("Carro");
    VehicleController& controller = car.addComponent<VehicleController>();
};
}  // namespace

TEST_F(CarTest, AParkedCarRestsOnItsSpringsAndDrivesOnlyWithItsEngineAndFuel) {
    runFor(3);
    // 1200 * 9.81 / 4 = 2943 N per wheel; over 35000 that is about 0.084, and over a travel of 0.3
    // about 0.28.
    float expected = 1200 * 9.81f / 4 / 35000 / 0.3f;  // the share of the travel each spring gives
    for (auto& w : controller.wheels) {
        EXPECT_TRUE(w.grounded);
        EXPECT_NEAR(w.compression, expected, 0.03f);
    }
    EXPECT_LT(car.getComponent<RigidBody>()->velocity().magnitude(), 0.01f);
    // Height is dropped, so only creeping along the ground counts.
    EXPECT_LT(distance(Vec3(car.transform().position().x, 0, car.transform().position().z), Vec3()), 0.01f);

    controller.autoStartEngine = false;
    world.input().setAxis("Vertical", 1);
    // Times are absolute: one second with the engine off, three with it running up to 7, then one
    // more on the last of the fuel.
    runFor(4);
    EXPECT_LT(controller.speed, 0.05f) << "the engine is off";
    controller.StartEngine();
    runFor(7);
    EXPECT_GT(controller.speed, 10);
    controller.fuel = 0.001f;
    runFor(8);
    // Exactly zero, so the last burn must not take the tank below empty.
    EXPECT_EQ(controller.fuel, 0);
    EXPECT_FALSE(controller.engineRunning) << "an empty tank stops it";
    controller.StartEngine();
    EXPECT_FALSE(controller.engineRunning) << "and it does not start without fuel";
    controller.fuel = 60;
    controller.StartEngine();
    EXPECT_TRUE(controller.engineRunning);
}

TEST_F(DrivingSceneTest, TheVehicleCameraFollowsThePlayersVehicleBehindOrFromTheDriversSeat) {
    load();
    auto& camera = *world.findObject("CameraVeiculo")->getComponent<VehicleCamera>();
    VehicleController& spawned = *world.findFirst<VehicleSpawner>()->spawned;
    frames(2);
    Transform& cam = camera.transform();
    // In the vehicle's own space, behind is negative z whichever way it faces.
    Vec3 offset = spawned.transform().inverseTransformPoint(cam.position());
    EXPECT_NEAR(offset.z, -camera.distance, 0.5f) << "behind the spawned vehicle";
    EXPECT_NEAR(offset.y, camera.height, 0.5f);

    world.input().setKey("C", true);
    frames(1);
    world.input().setKey("C", false);
    EXPECT_EQ(camera.mode, VehicleCamera::kFirstPerson);
    EXPECT_NEAR(distance(cam.position(), spawned.driverView->transform().position()), 0, 1e-4);

    auto& truck = *world.findObject("Caminhao")->getComponent<TruckController>();
    truck.MakePlayerVehicle();
    frames(1);
    // First person carries over to the new vehicle, and one frame is enough to reach its seat.
    EXPECT_NEAR(distance(cam.position(), truck.driverView->transform().position()), 0, 1e-4) << "the new player vehicle";
    camera.ChangeMode();
    frames(1);
    EXPECT_EQ(camera.mode, 0);
    EXPECT_NEAR(truck.transform().inverseTransformPoint(cam.position()).z, -camera.distance, 0.5f);
}

// The coupling rules on bare bodies without gravity: written before its truck it still
// couples; Couple needs the hitch within reach; Uncouple twice changes nothing more; shown
// again after being hidden, it lines up behind the truck wherever the truck went.
TEST(TrailerCoupling, CouplesWithinReachUncouplesOnceAndLinesUpWhenShownAgain) {
    LogCapture log;
    World w;
    auto body = [&](const char* name, Vec3 at) -> SceneObject& {
        SceneObject& o = w.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<RigidBody>().gravityOn = false;
        o.addComponent<BoxCollider>().setSize({2, 1, 4});
        return o;
    };
    SceneObject& t = body("Carreta", {0, 0, -7});
    auto& trailer = t.addComponent<Trailer>();
    // The kingpin starts at z = -7 + 2.5 = -4.5 and the hitch at -2.5, so coupling has a gap of 2
    // to close, which brings the trailer to z = -5.
    trailer.kingpin = {0, 0.5f, 2.5f};
    SceneObject& k = body("Caminhao", {0, 0, 0});
    auto& truck = k.addComponent<TruckController>();
    truck.hitchPoint = {0, 0.5f, -2.5f};
    w.step(1.0f / 60);
    ASSERT_TRUE(trailer.coupled) << "written before the truck, it couples at start";
    auto pinGap = [&] { return distance(t.transform().transformPoint(trailer.kingpin), k.transform().transformPoint(truck.hitchPoint)); };
    EXPECT_LT(pinGap(), 1e-4f);
    k.getComponent<RigidBody>()->setVelocity({0, 0, 3});
    for (int i = 0; i < 60; ++i) w.step(1.0f / 60);
    EXPECT_LT(pinGap(), 0.02f) << "towed";
    // From about -5, this means it was pulled at least 1.5 units.
    EXPECT_GT(t.transform().position().z, -3.5f);

    trailer.Uncouple();
    trailer.Uncouple();
    EXPECT_FALSE(trailer.coupled);
    // Compares the whole log, so any other message up to here fails too.
    EXPECT_EQ(log.texts(), std::vector<std::string>{"Carreta desengatada."}) << "the second call says nothing";
    t.getComponent<RigidBody>()->setVelocity({});
    for (int i = 0; i < 30; ++i) w.step(1.0f / 60);
    EXPECT_GT(pinGap(), 0.5f) << "the truck went on alone";

    k.getComponent<RigidBody>()->setVelocity({});
    t.transform().setPosition(t.transform().position() + Vec3(0, 0, 40));  // far from the hitch
    trailer.Couple();
    EXPECT_FALSE(trailer.coupled) << "out of reach";
    // Net move is 0.5 back from where it stopped. With the gap of over 0.5 already there, Couple()
    // has to bridge more than one unit.
    t.transform().setPosition(t.transform().position() - Vec3(0, 0, 40.5f));  // half a unit behind
    trailer.Couple();
    EXPECT_TRUE(trailer.coupled) << "within reach";
    w.step(1.0f / 60);
    EXPECT_LT(pinGap(), 1e-3f);
    // Released before hiding, so the coupling found later comes from being shown again.
    trailer.Uncouple();

    t.setActive(false);
    // Facing +x, the truck has its hitch at (17.5, 0.5, 20), so the trailer must land near (15, 0,
    // 20), turned by 90 degrees.
    k.transform().setPositionAndRotation({20, 0, 20}, Quat::euler(0, 90, 0));
    t.setActive(true);
    w.step(1.0f / 60);
    EXPECT_TRUE(trailer.coupled);
    EXPECT_LT(pinGap(), 1e-3f);
    EXPECT_NEAR(angle(t.transform().rotation(), k.transform().rotation()), 0, 0.01f) << "lined up behind it";
}
