// The walking character: walking and running on the axes relative to the view, turning
// towards its motion, jumping, staying upright; the follow camera that stops short of
// walls; the first-person view; and the walking player in the bundled city.
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "game/moto/EnterExit.h"
#include "platform/character/WalkingCharacter.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A person standing on flat ground whose top is at y = 0: the box is 1 high and centred at -0.5.
// The capsule is 1.8 high and centred at 0.9, so the person's position is the point at its feet.
class CharacterTest : public test::TestWorld {
protected:
    CharacterTest() {
        ground.addComponent<BoxCollider>().setSize({200, 1, 200});
        ground.transform().setPosition({0, -0.5f, 0});
        camera.addComponent<Camera>();
        camera.transform().setPosition({0, 2, -5});  // looking along +Z
        // Starts 5 cm above the ground and drops onto it during the frames below, so each test
        // begins with a grounded character.
        person.transform().setPosition({0, 0.05f, 0});
        person.setLayer(4);
        person.addComponent<RigidBody>().mass = 70;
        auto& capsule = person.addComponent<CapsuleCollider>();
        capsule.setRadius(0.3f);
        capsule.setHeight(1.8f);
        capsule.setCenter({0, 0.9f, 0});
        frames(30);  // settle on the ground
    }
    // Leaves the height out, so that settling or jumping does not count as distance walked.
    Vec3 flatPosition() const {
        Vec3 p = person.transform().position();
        return {p.x, 0, p.z};
    }

    // Members are initialised in this order and before the constructor's body: person must come
    // before walker, which is added to it, and the walker is already there when the body and
    // capsule are added.
    SceneObject& ground = world.createObject("Chao");
    SceneObject& camera = world.createObject("Camera");
    SceneObject& person = world.createObject("Pessoa");
    WalkingCharacter& walker = person.addComponent<WalkingCharacter>();
};

}  // namespace

TEST_F(CharacterTest, WalksAndRunsRelativeToTheViewTurningTowardsItsMotionAndStaysUpright) {
    EXPECT_EQ(person.tag, "Player");
    EXPECT_TRUE(walker.isGrounded);
    struct Case {
        float h, v;
        bool run;
        float speed;
        float heading;  // degrees, of the motion and then of the character
        Vec3 yawOfView;
    };
    // Heading 0 is +Z and 90 is +X. In the last case the view is turned by -90, so "forward"
    // points along -X, which is heading 270.
    for (Case c : {Case{0, 1, false, 2.2f, 0, {}}, Case{1, 0, true, 5.5f, 90, {}}, Case{0, 1, false, 2.2f, 270, {0, -90, 0}}}) {
        // The view also looks 10 degrees down in every case; speed and heading must come out as if
        // it were level.
        camera.transform().setEulerAngles(Vec3(10, 0, 0) + c.yawOfView);
        world.input().setAxis("Horizontal", c.h);
        world.input().setAxis("Vertical", c.v);
        world.input().setKey("LeftShift", c.run);
        Vec3 start = flatPosition();
        // The argument is an end time on the world's clock, not a duration, so the current time is
        // added to the two seconds.
        runFor(static_cast<float>(world.time().time) + 2.0f);
        Vec3 moved = flatPosition() - start;
        EXPECT_NEAR(walker.moveSpeed, c.speed, 0.05f) << c.heading;
        // atan2 takes x first because the angle is measured from +Z towards +X. It can give -90
        // where 270 is expected; deltaAngle treats the two as equal.
        EXPECT_NEAR(deltaAngle(std::atan2(moved.x, moved.z) * kRadToDeg, c.heading), 0, 2) << c.heading;
        EXPECT_NEAR(deltaAngle(person.transform().eulerAngles().y, c.heading), 0, 2) << "turned towards its motion";
        Vec3 e = person.transform().eulerAngles();
        EXPECT_NEAR(deltaAngle(e.x, 0), 0, 0.01f) << "upright";
        EXPECT_NEAR(deltaAngle(e.z, 0), 0, 0.01f) << "upright";
    }
    world.input().setAxis("Horizontal", 0);
    world.input().setAxis("Vertical", 0);
    runFor(static_cast<float>(world.time().time) + 1.0f);
    EXPECT_LT(walker.moveSpeed, 0.05f);
}

TEST_F(CharacterTest, JumpsFromTheGroundOnlyAndReadsNoInputWhileHungUnderAnotherObject) {
    // The key is down for a single frame, so the height reached below comes from one press.
    world.input().setKey("Space", true);
    frames(1);
    world.input().setKey("Space", false);
    float top = 0;
    // Keeps the highest point seen over the whole jump, as the frame in which the top is reached
    // is not known beforehand. The 90 frames also have to cover the landing, which is checked
    // afterwards.
    for (int i = 0; i < 90; ++i) {
        frames(1);
        top = std::max(top, person.transform().position().y);
    }
    EXPECT_NEAR(top, 1.0f, 0.15f) << "jumpHeight";
    EXPECT_TRUE(walker.isGrounded);

    SceneObject& stand = world.createObject("Palco");
    person.transform().setParent(&stand.transform(), true);
    // The axis is held for all 60 frames, so standing still shows that the input is ignored, not
    // that it is missing.
    world.input().setAxis("Vertical", 1);
    Vec3 before = flatPosition();
    frames(60);
    EXPECT_LT(distance(flatPosition(), before), 0.01f);
    EXPECT_FALSE(walker.walksFreely());
}

TEST_F(CharacterTest, TheFollowCameraStopsShortOfAWallAndTheFirstPersonViewTakesOverAtHeadHeight) {
    auto& follow = camera.addComponent<CharacterFollowCamera>();
    // With no pitch the camera is level with the pivot, 1.5 above the feet, so its whole distance
    // of 4 lies along z.
    follow.pitch = 0;
    frames(2);
    Vec3 pivot = person.transform().position() + Vec3(0, 1.5f, 0);
    EXPECT_NEAR(distance(camera.transform().position(), pivot), 4.0f, 0.01f);
    EXPECT_NEAR(camera.transform().position().z, pivot.z - 4.0f, 0.01f) << "behind the character";

    SceneObject& wall = world.createObject("Muro");
    // The wall is 0.5 thick around z = -2, so its near face is at -1.75, between the person and
    // the camera's place at -4. It reaches from y = -1 to 3 and so covers the camera's height.
    wall.transform().setPosition({0, 1, -2});
    wall.addComponent<BoxCollider>().setSize({10, 4, 0.5f});
    frames(2);
    float z = camera.transform().position().z;
    EXPECT_GT(z, -1.75f + 0.2f) << "in front of the wall's near face, not through it";
    EXPECT_LT(z, pivot.z);

    // The yaw goes from 0 to 20 for a movement of 100, which is 0.2 degrees per unit.
    world.input().addMouseDelta({100, 0});  // the mouse orbits it
    frames(1);
    EXPECT_NEAR(follow.yaw, 20, 0.01f);

    auto& firstPerson = person.addComponent<FirstPersonView>();
    // Both views drive the same camera object: while this one is enabled it must win over the
    // follow camera, which stays attached and takes over again once this one is disabled.
    firstPerson.camera = &camera;
    frames(1);
    EXPECT_NEAR(distance(camera.transform().position(), person.transform().position() + Vec3(0, 1.65f, 0)), 0.12f, 0.01f);
    firstPerson.setEnabled(false);
    frames(20);
    EXPECT_GT(distance(camera.transform().position(), pivot), 0.3f) << "the follow camera has the view again";
}

// The city: the rider chosen on the selection screen is the walking player; boarding the
// bike hides it with the shop and the action buttons, leaving hands control and the
// camera back to it.
TEST(CityWalker, LeavingTheBikeHandsControlAndCameraToTheWalkingPlayer) {
    test::TempFolder data;
    // The folder is switched and the preferences reloaded before the scene loads, so that it
    // starts from an empty data folder and not from choices left by an earlier test.
    Application::setDataFolder(data.path());
    Preferences::reload();
    LogCapture log;
    World world;
    Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.step(1.0f / 60);
    };
    // Steps one frame after each click, so that the scene has reacted before the next click or
    // check.
    auto click = [&](const char* path) {
        world.findByPath(path)->getComponent<Button>()->click();
        frames(1);
    };
    frames(2);
    SceneObject& shop = *world.findByPath("Canvas/Loja");
    EXPECT_TRUE(shop.activeSelf()) << "on foot on the selection screen";
    click("Selecao/SelecionarPersonagem");
    click("Selecao/SelecionarMoto");
    EnterExit& ee = *world.findFirst<EnterExit>();
    SceneObject& rider = *world.findObject("Piloto1");
    Transform& cam = world.findByPath("CameraPersonagem")->transform();
    frames(30);
    EXPECT_LT(distance(cam.position(), rider.transform().position()), 6.0f) << "the camera follows the walker";

    click("CanvasEntrarSair/EntrarSair");
    ASSERT_TRUE(ee.isOnBike);
    frames(1);
    EXPECT_FALSE(shop.activeSelf());
    EXPECT_FALSE(world.findByPath("Canvas/Acoes")->activeSelf());

    // The same button boards and leaves, so the outcome depends on the state checked above.
    click("CanvasEntrarSair/EntrarSair");
    ASSERT_FALSE(ee.isOnBike);
    frames(30);
    EXPECT_TRUE(shop.activeSelf());
    EXPECT_TRUE(world.findByPath("Canvas/Acoes")->activeSelf());
    Vec3 start = rider.transform().position();
    world.input().setAxis("Vertical", 1);
    frames(120);
    // 120 frames are 2 s; at a walking speed of 2.2 that makes about 4.4, and the limit of 3
    // leaves room for turning and speeding up.
    EXPECT_GT(distance(rider.transform().position(), start), 3.0f) << "walked";
    EXPECT_LT(distance(cam.position(), rider.transform().position() + Vec3(0, 1.5f, 0)), 4.6f);
    EXPECT_TRUE(world.findByPath("CameraPersonagem")->getComponent<Camera>()->enabled());
}
