/*
 * Exercises the component side of physics end to end. Each test builds scene objects, advances
 * whole fixed steps and reads back transforms, component state, ray hits or reports. Objects and
 * components are mostly described first and then stepped, because several changes (a field written
 * directly, a layer, a rebuilt mesh) are checked only after the next step. Reports travel from the
 * world to Recorder components, which append strings to one list owned by the fixture, so a test
 * can check both who heard something and in which order. The last tests feed the same components
 * from project and scene JSON.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Collision.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestWorld.h"

namespace zav {
namespace {

// Writes down every report its object hears, as "enter Other", "leave Other", "hit Other 9.9".
struct Recorder : Component {
    // Must point at a list before the first report arrives, because the callbacks use it without a
    // check. Several recorders may share one list, which is what makes the order between objects
    // visible.
    std::vector<std::string>* log = nullptr;
    // The latest collision, kept so that a test can look at its fields after the steps are over.
    Collision last;
    std::string who() const { return object().name; }
    void onTriggerEnter(Collider& other) override { log->push_back(who() + " enter " + other.object().name); }
    void onTriggerLeave(Collider& other) override { log->push_back(who() + " leave " + other.object().name); }
    void onCollision(const Collision& c) override {
        last = c;
        log->push_back(who() + " hit " + c.object->name);
    }
};

// Adds ready-made objects and fixed-step running to the shared test world. Resting heights in the
// tests follow from the two helpers: the ground's top is at y = 0, so a unit box comes to rest
// with its centre at 0.5.
class PhysicsComponents : public test::TestWorld {
protected:
    // Static, as it has no RigidBody. The slab is 1 thick with its centre at -0.5, which puts the
    // top face at y = 0, and it reaches 20 to each side.
    SceneObject& ground() {
        SceneObject& g = world.createObject("Ground");
        g.transform().setLocalPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().setSize({40, 1, 40});
        return g;
    }
    // A dynamic unit cube; `at` is its centre, not its bottom.
    SceneObject& box(const char* name, Vec3 at) {
        SceneObject& o = world.createObject(name);
        o.transform().setLocalPosition(at);
        o.addComponent<RigidBody>();
        o.addComponent<BoxCollider>();
        return o;
    }
    // Steps whole physics steps: frames of exactly the fixed step.
    void steps(int n) { frames(n, world.time().fixedDelta); }
    // Collects the reports in delivery order; tests compare the whole list, so an extra or
    // repeated report fails as surely as a missing one.
    std::vector<std::string> heard;
};

// Transform and body have to follow each other both ways: the simulation writes the transform
// while the box falls, and a position written by code has to reach the body before the next step
// moves it.
TEST_F(PhysicsComponents, BodiesMoveTheirTransformsAndCodeMovesTeleportThem) {
    ground();
    SceneObject& b = box("Box", {0, 3, 0});
    steps(100);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.01f);

    // Moved by code: it goes on from there instead of snapping back.
    b.transform().setPosition({5, 4, 0});
    // A single step from rest lowers the box only slightly from 4. Had the body kept its old
    // place, x would be back at 0 and y at 0.5.
    steps(1);
    EXPECT_NEAR(b.transform().position().x, 5, 1e-4f);
    EXPECT_GT(b.transform().position().y, 3.9f);
    // Long enough to fall the new 3.5 and settle. x = 5 is still above the ground, which ends at
    // 20.
    steps(100);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(b.transform().position().x, 5, 0.01f);
}

// The frame has no collider of its own: shape, mass distribution and support come from its two
// children. The test then takes the body away and checks that the same colliders go on as static
// ones.
TEST_F(PhysicsComponents, ChildCollidersBelongToTheBodyAboveThem) {
    ground();
    SceneObject& frame = world.createObject("Frame");
    frame.transform().setLocalPosition({0, 2, 0});
    auto& rb = frame.addComponent<RigidBody>();
    SceneObject& left = world.createObject("Left", &frame);
    left.transform().setLocalPosition({-1, 0, 0});
    left.addComponent<BoxCollider>();
    SceneObject& right = world.createObject("Right", &frame);
    right.transform().setLocalPosition({1.5f, 0, 0});
    // The scale counts towards the collider: a unit box scaled by 2 along x is 2 wide and has
    // volume 2.
    right.transform().setLocalScale({2, 1, 1});
    auto& rightBox = right.addComponent<BoxCollider>();
    steps(1);
    EXPECT_EQ(rightBox.owningBody(), &rb);
    // Volumes 1 and 2: the centre of mass leans to the right, (-1 * 1 + 1.5 * 2) / 3.
    EXPECT_NEAR(rb.worldCenterOfMass().x - frame.transform().position().x, 2.0f / 3.0f, 1e-4f);
    // The supports span x from -1.5 to 2.5 around the frame's origin, and the centre of mass at
    // 0.67 lies between them, so the frame lands without tipping.
    steps(150);
    // Rests on both, level: the child transforms moved with the body.
    EXPECT_NEAR(right.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(left.transform().position().y, 0.5f, 0.01f);
    EXPECT_NEAR(right.transform().position().x - left.transform().position().x, 2.5f, 1e-3f);

    // Without the body the colliders stay where they are, as static ones.
    Vec3 at = left.transform().position();
    // With the body off, nothing may fall any more, hence the exact comparison of positions after
    // 20 steps.
    rb.setEnabled(false);
    steps(20);
    EXPECT_EQ(left.transform().position(), at);
    EXPECT_EQ(rightBox.owningBody(), nullptr);
    // The ray starts 5 above the left box. It must meet that collider and report no body, which
    // shows the collider is still in the world but no longer owned.
    RayHit hit;
    ASSERT_TRUE(Physics::raycast(world, at + Vec3{0, 5, 0}, Vec3::down(), kUnlimited, hit));
    EXPECT_EQ(hit.collider.get(), left.getComponent<BoxCollider>());
    EXPECT_FALSE(hit.rigidBody);
}

// One overlap is told to three listeners: the trigger's object, the touching collider's object,
// and the object carrying that collider's body. The zone has no body, so its side hears each
// change once.
TEST_F(PhysicsComponents, TriggerReportsReachBothObjectsAndTheBodysObject) {
    // Fixes the distance covered: 60 steps of 0.02 s at 5 m/s are 6 m, from z = 0 through the zone
    // around z = 3 and out at the far side.
    world.time().fixedDelta = 0.02f;
    Physics::setGravity(world, {});
    SceneObject& zone = world.createObject("Zone");
    zone.transform().setLocalPosition({0, 0, 3});
    zone.addComponent<BoxCollider>().setTrigger(true);
    zone.addComponent<Recorder>().log = &heard;

    SceneObject& bike = world.createObject("Bike");
    auto& rb = bike.addComponent<RigidBody>();
    bike.addComponent<Recorder>().log = &heard;
    SceneObject& wheel = world.createObject("Wheel", &bike);
    wheel.addComponent<SphereCollider>();
    wheel.addComponent<Recorder>().log = &heard;
    rb.setVelocity({0, 0, 5});
    steps(60);
    // The zone hears the name of the collider's object, Wheel, and not of the body's object, Bike.
    // Within each change the trigger's side comes first, then the collider, then the body.
    std::vector<std::string> expected = {"Zone enter Wheel", "Wheel enter Zone", "Bike enter Zone",
                                         "Zone leave Wheel", "Wheel leave Zone", "Bike leave Zone"};
    EXPECT_EQ(heard, expected);
    EXPECT_NEAR(rb.velocity().z, 5, 1e-5f) << "a trigger pushes nothing";

    // A disabled listener hears nothing; a disabled trigger says goodbye once.
    heard.clear();
    // Puts the bike at the zone's centre, so the next overlap starts by a teleport and not by
    // movement.
    rb.transform().setPosition({0, 0, 3});
    // Switches off only the listener; the zone's collider still detects, so the wheel and the bike
    // go on hearing it.
    zone.getComponent<Recorder>()->setEnabled(false);
    rb.setVelocity({});
    steps(2);
    // Switching the collider off while the wheel is inside has to end the overlap. The two steps
    // after it would reveal a second leave.
    zone.getComponent<BoxCollider>()->setEnabled(false);
    steps(2);
    expected = {"Wheel enter Zone", "Bike enter Zone", "Wheel leave Zone", "Bike leave Zone"};
    EXPECT_EQ(heard, expected);
}

// The collider sits on a child while the recorder sits on the body's object, so the landing must
// reach the bike through its body, and the ground must be told of the child that was hit.
TEST_F(PhysicsComponents, CollisionReportCarriesTheOtherSideAndTheImpactSpeed) {
    SceneObject& g = ground();
    g.addComponent<Recorder>().log = &heard;
    SceneObject& bike = world.createObject("Bike");
    bike.transform().setLocalPosition({0, 3.5f, 0});  // the box's bottom 3 m up
    bike.addComponent<RigidBody>();
    auto& status = bike.addComponent<Recorder>();
    status.log = &heard;
    SceneObject& shell = world.createObject("Shell", &bike);
    shell.addComponent<BoxCollider>();
    steps(100);
    // One line each for 100 steps, although the box lies on the ground for the later ones: a
    // contact that lasts is not reported again.
    std::vector<std::string> expected = {"Ground hit Shell", "Bike hit Ground"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(status.last.collider, g.getComponent<BoxCollider>());
    EXPECT_EQ(status.last.rigidBody, nullptr);
    // Self minus other: falling at sqrt(2 g h), within a step of it.
    EXPECT_NEAR(status.last.relativeVelocity.y, -std::sqrt(2 * 9.81f * 3), 9.81f * 0.03f);
    EXPECT_NEAR(status.last.normal.y, 1, 1e-3f) << "from the ground towards the bike";
}

// Three unit boxes stand in line along z with their near faces at 1.5 (trigger), 4.5 (wall) and
// 7.5 (crate). Each query drops some of them by layer, trigger flag or length, and the nearest one
// left must be the hit.
TEST_F(PhysicsComponents, RaycastsFollowObjectLayersAndSkipTriggers) {
    SceneObject& wall = world.createObject("Wall");
    wall.setLayer(3);
    wall.transform().setLocalPosition({0, 0, 5});
    wall.addComponent<BoxCollider>();
    SceneObject& zone = world.createObject("Zone");
    zone.transform().setLocalPosition({0, 0, 2});
    zone.addComponent<BoxCollider>().setTrigger(true);
    SceneObject& crate = box("Crate", {0, 0, 8});
    // Without this the crate would fall out of the ray's line during the step further down.
    crate.getComponent<RigidBody>()->setGravityOn(false);

    RayHit hit;
    // No step has run yet, so a query must already see objects that were only just made.
    ASSERT_TRUE(Physics::raycast(world, {}, Vec3::forward(), kUnlimited, hit));
    EXPECT_EQ(hit.collider.get(), wall.getComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    // The mask has every bit set except bit 3, the wall's layer, so the ray goes on to the crate
    // behind it.
    ASSERT_TRUE(Physics::raycast(world, {}, Vec3::forward(), kUnlimited, hit, ~(1u << 3)));
    EXPECT_EQ(hit.rigidBody.get(), crate.getComponent<RigidBody>());
    ASSERT_TRUE(Physics::raycast(world, {}, Vec3::forward(), kUnlimited, hit, kAllLayers, true));
    EXPECT_EQ(hit.collider->object().name, "Zone");
    // The wall's face is at 4.5, beyond this ray's 4.0. It also shows that the hit result may be
    // left out.
    EXPECT_FALSE(Physics::raycast(world, {}, Vec3::forward(), 4.0f));
    // The distance is how far the sphere's centre travels: it touches the face at 4.5 when its
    // centre is 0.5 short of it.
    ASSERT_TRUE(Physics::sphereCast(world, {}, 0.5f, Vec3::forward(), hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);

    // A layer moved at run time, and a collider switched off.
    wall.setLayer(0);
    steps(1);
    EXPECT_TRUE(Physics::raycast(world, {}, Vec3::forward(), kUnlimited, hit, ~(1u << 3)));
    EXPECT_EQ(hit.collider->object().name, "Wall");
    // Unlike the layer change above, this is queried without a step in between.
    wall.getComponent<BoxCollider>()->setEnabled(false);
    ASSERT_TRUE(Physics::raycast(world, {}, Vec3::forward(), kUnlimited, hit));
    EXPECT_EQ(hit.collider->object().name, "Crate");
}

// A static collider is passed over while its transforms' change counts stand still and nothing
// was written to its fields or its object's layer, so every way of moving it (or anything above
// it), reshaping it or setting its layer must show in the next step's ray.
TEST_F(PhysicsComponents, StaticCollidersFollowEveryWayOfMovingThem) {
    SceneObject& block = world.createObject("Block");
    SceneObject& wall = world.createObject("Wall", &block);
    wall.addComponent<BoxCollider>();
    SceneObject& elsewhere = world.createObject("Elsewhere");
    elsewhere.transform().setLocalPosition({0, 0, 20});
    // Steps once so that pending changes are taken over, then measures from z = -10. The result is
    // the near face's z plus 10, or -1 for a miss. Layer 3 is masked out, which lets a layer
    // change show as a miss.
    auto distance = [&] {
        steps(1);
        RayHit hit;
        return Physics::raycast(world, {0, 0, -10}, Vec3::forward(), kUnlimited, hit, ~(1u << 3)) ? hit.distance : -1.0f;
    };
    // Loading a field asks for a context that can look up objects. The fields written here are
    // plain values, so finding nothing is enough.
    struct NoPaths final : LoadContext {
        SceneObject* resolve(std::string_view) override { return nullptr; }
    } noPaths;
    // Writes through the type information instead of the setter, so the collider has to notice the
    // change without setTrigger or setSize being called.
    auto writeByName = [&](const char* field, const Json& value) {  // as a scene load does
        auto* box = wall.getComponent<BoxCollider>();
        box->typeInfo()->field(field)->load(box, value, noPaths);
    };
    // The cases build on each other, so they can't be reordered or removed singly. For example the
    // parent at z = 1 with scale 3 puts the wall's centre at 1 + 2 * 3 = 7 and its half depth at
    // 1.5, so the face is at 5.5 and the distance 15.5. Turning the parent by 180 degrees moves
    // the centre to -5 and the face to -6.5, giving 3.5.
    const struct {
        const char* how;
        std::function<void()> move;
        float expected;
    } cases[] = {
        {"as placed", [] {}, 9.5f},
        {"its own position", [&] { wall.transform().setLocalPosition({0, 0, 2}); }, 11.5f},
        {"its parent's position", [&] { block.transform().setPosition({0, 0, 1}); }, 12.5f},
        {"its parent's scale", [&] { block.transform().setLocalScale({1, 1, 3}); }, 15.5f},
        {"its parent's rotation", [&] { block.transform().setLocalEulerAngles({0, 180, 0}); }, 3.5f},
        {"a new parent", [&] { wall.transform().setParent(&elsewhere.transform(), false); }, 31.5f},
        {"the new parent's position", [&] { elsewhere.transform().setLocalPosition({0, 0, 25}); }, 36.5f},
        {"the world position", [&] { wall.transform().setPosition({0, 0, 4}); }, 13.5f},
        {"a translation", [&] { wall.transform().translate({0, 0, -1}); }, 12.5f},
        // and what it is made of, with nothing moved
        {"its size", [&] { wall.getComponent<BoxCollider>()->setSize({1, 1, 3}); }, 11.5f},
        {"its centre", [&] { wall.getComponent<BoxCollider>()->setCenter({0, 0, 1}); }, 12.5f},
        {"its object's layer, one the ray skips", [&] { wall.setLayer(3); }, -1.0f},
        {"its object's layer back", [&] { wall.setLayer(0); }, 12.5f},
        {"its size written by name", [&] { writeByName("size", Json::array({1, 1, 5})); }, 11.5f},
        {"made a trigger by name", [&] { writeByName("isTrigger", true); }, -1.0f},
        {"and back", [&] { wall.getComponent<BoxCollider>()->setTrigger(false); }, 11.5f},
        {"made a trigger", [&] { wall.getComponent<BoxCollider>()->setTrigger(true); }, -1.0f},
    };
    for (const auto& c : cases) {
        c.move();
        EXPECT_NEAR(distance(), c.expected, 1e-3f) << c.how;
    }
    // The counts move only when a value does.
    const uint64_t before = wall.transform().changeCount();
    // Both writes store what is already there (the wall's own scale was never changed), so the
    // count must stand still; otherwise static colliders would be refreshed for nothing.
    wall.transform().setLocalPosition(wall.transform().localPosition());
    wall.transform().setLocalScale(Vec3::one());
    EXPECT_EQ(wall.transform().changeCount(), before);
    // A new transform must not carry the count the wall has now, so that equal counts can't come
    // from swapping one transform for a fresh one.
    EXPECT_NE(world.createObject("New").transform().changeCount(), before);
}

// The body is made kinematic in the middle of its fall. Positions are compared exactly, because
// from then on only code may change them, and gravity must take hold again once the flag is
// cleared.
TEST_F(PhysicsComponents, KinematicBodiesFollowTheirTransformOnly) {
    ground();
    SceneObject& bike = box("Bike", {0, 2, 0});
    auto& rb = *bike.getComponent<RigidBody>();
    steps(10);
    rb.setKinematic(true);
    Vec3 parked = bike.transform().position();
    steps(20);
    EXPECT_EQ(bike.transform().position(), parked);
    bike.transform().setPosition(parked + Vec3{1, 0, 0});
    steps(5);
    EXPECT_EQ(bike.transform().position(), parked + Vec3(1, 0, 0));
    rb.kinematic = false;  // a field set directly applies at the next step
    steps(100);
    EXPECT_NEAR(bike.transform().position().y, 0.5f, 0.01f);
}

// Wall and ball share one material, and the same throw is made twice. Only the material changes in
// between, so the different result proves the new value reached colliders that already existed.
TEST_F(PhysicsComponents, SharedMaterialChangesApplyToEveryColliderUsingIt) {
    Physics::setGravity(world, {});
    SceneObject& rubberObject = world.createObject("Rubber");
    auto& rubber = rubberObject.addComponent<PhysicMaterial>();
    // Written straight to the field before any step; the later change goes through the setter on a
    // material in use.
    rubber.bounciness = 0;
    SceneObject& wall = world.createObject("Wall");
    wall.transform().setLocalPosition({0, 0, 5});
    auto& wallBox = wall.addComponent<BoxCollider>();
    // The near face is at z = 4.5, in the path of a ball thrown from the origin at 5 m/s.
    wallBox.setSize({10, 10, 1});
    wallBox.setMaterial(&rubber);
    SceneObject& ball = world.createObject("Ball");
    auto& rb = ball.addComponent<RigidBody>();
    ball.addComponent<SphereCollider>().setMaterial(&rubber);
    rb.setVelocity({0, 0, 5});
    steps(60);
    EXPECT_NEAR(rb.velocity().z, 0, 0.05f) << "no bounce";

    rubber.setBounciness(1);
    ball.transform().setPosition({});
    rb.setVelocity({0, 0, 5});
    steps(60);
    EXPECT_NEAR(rb.velocity().z, -5, 0.1f) << "bounces straight back";
}

// The wheel is a child of the frame but has its own RigidBody, so the joint and not the hierarchy
// holds it. The test drives it, steers it, and then takes the frame's body away and back.
TEST_F(PhysicsComponents, WheelJointHoldsAndSteersTheWheel) {
    Physics::setGravity(world, {});
    SceneObject& frame = world.createObject("Frame");
    auto& frameRb = frame.addComponent<RigidBody>();
    frameRb.mass = 40;
    frame.addComponent<BoxCollider>().setSize({0.4f, 0.4f, 2});
    SceneObject& wheel = world.createObject("Wheel", &frame);
    wheel.transform().setLocalPosition({0, -0.3f, 1.2f});
    auto& wheelRb = wheel.addComponent<RigidBody>();
    // No drag and no speed limit, so the spin measured below depends on the torque alone.
    wheelRb.angularDrag = 0;
    wheelRb.maxAngularVelocity = kUnlimited;
    wheel.addComponent<SphereCollider>().setRadius(0.35f);
    auto& joint = wheel.addComponent<ConfigurableJoint>();
    joint.connectedBody = &frameRb;
    frameRb.setVelocity({0, 0, 3});
    for (int i = 0; i < 50; ++i) {
        // A torque acts for one step, so it has to be given again before each one.
        wheelRb.addTorque({0.5f, 0, 0});
        steps(1);
    }
    EXPECT_GT(wheelRb.angularVelocity().x, 5.0f);
    // Local positions are relative to the frame, which moves at 3 m/s, so these show that the
    // wheel kept its place on it.
    EXPECT_NEAR(wheel.transform().localPosition().y, -0.3f, 0.01f);
    EXPECT_NEAR(wheel.transform().localPosition().z, 1.2f, 0.01f);

    // Steering as the bike does it: turn the wheel object, then set the joint's axis.
    wheel.transform().setRotation(Quat::euler(0, 25, 0) * frame.transform().rotation());
    // Setting the axis makes the joint accept the heading the wheel has just been given; the steps
    // after it would pull the wheel back if it held the old one.
    joint.setAxis(Vec3::right());
    steps(30);
    // Taking the frame's rotation out leaves only the steering. Spin doesn't matter either, since
    // turning about the axle leaves the axle where it is.
    Quat relative = frame.transform().rotation().inverse() * wheel.transform().rotation();
    Vec3 axle = relative * Vec3::right();
    // A turn by an angle a about Y takes the right vector to (cos a, 0, -sin a), so the arc
    // tangent of -z over x gives a back, here 25 degrees.
    EXPECT_NEAR(std::atan2(-axle.z, axle.x) * kRadToDeg, 25, 1.0f);

    // The frame switched off and on again: the joint goes and comes back.
    frameRb.setEnabled(false);
    // The joint is gone as soon as a body it needs is switched off, while its return is checked
    // after a step.
    EXPECT_FALSE(joint.jointId());
    frameRb.setEnabled(true);
    steps(1);
    EXPECT_TRUE(joint.jointId());
}

// A project file with the settings every project needs, and `more`.
Project projectWith(nlohmann::json more) {
    nlohmann::json j = {{"scenes", nlohmann::json::array()},
                        {"settings",
                         {{"saveKey", std::string(32, 'k')},
                          {"saveIv", std::string(16, '1')},
                          {"bannerAdUnitId", "b"},
                          {"interstitialAdUnitId", "i"},
                          {"rewardedAdUnitId", "r"},
                          {"channelUrl", "c"}}}};
    // Merges at the top level only: a "settings" key in `more` would replace the whole block
    // above, not add to it.
    j.update(more);
    return Project::fromJson(j, ".", "project.json");
}

// Layers are named in the file but numbered in the engine by their place in the list: Ground is 2
// and Vehicles 3. The pair is written one way round and asked for the other way, so it must hold
// in both directions.
TEST_F(PhysicsComponents, ProjectSettingsSetGravityAndLayerPairs) {
    nlohmann::json j = R"({"layers": ["Default", "UI", "Ground", "Vehicles"],
                           "physics": {"gravity": [0, -5, 0], "ignoreCollisions": [["Vehicles", "Ground"]]}})"_json;
    Project project = projectWith(j);
    Physics::configure(world, project);
    EXPECT_EQ(Physics::gravity(world), Vec3(0, -5, 0));
    EXPECT_FALSE(Physics::layersCollide(world, 2, 3));
    EXPECT_TRUE(Physics::layersCollide(world, 3, 3));

    // The message has to give the path of the bad entry, index 0 of the list, as well as the
    // unknown name, so that an author can find it in the file.
    Project badProject = projectWith(R"({"physics": {"ignoreCollisions": [["Default", "Nope"]]}})"_json);
    try {
        Physics::configure(world, badProject);
        FAIL() << "an unknown layer was accepted";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("physics/ignoreCollisions/0: no layer is named \"Nope\""),
                  std::string::npos)
            << e.what();
    }
}

// Loads objects that refer to each other by name (a material, a joint's body) and checks after one
// step that the values arrived and that bodies, colliders and the joint were really built.
TEST_F(PhysicsComponents, SceneFilesAuthorEveryPhysicsField) {
    nlohmann::json scene = R"({
      "name": "test",
      "objects": [
        {"name": "Ice", "components": [{"type": "PhysicMaterial", "dynamicFriction": 0.05, "staticFriction": 0.1}]},
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [40, 1, 40], "material": "Ice"}]},
        {"name": "Slope", "components": [{"type": "HeightFieldCollider", "samplesX": 2, "samplesZ": 2,
                                          "size": [4, 1, 4], "heights": [0, 0, 0, 0]}]},
        {"name": "Ramp", "components": [{"type": "MeshCollider", "vertices": [[0,0,0],[0,0,1],[1,0,0]],
                                          "triangles": [0, 1, 2]}]},
        {"name": "Bike", "position": [0, 2, 0],
         "components": [{"type": "RigidBody", "mass": 120, "drag": 0.1, "angularDrag": 2,
                         "maxAngularVelocity": 50, "freezeRotationZ": true, "centerOfMass": [0, -0.2, 0],
                         "automaticCenterOfMass": false},
                        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2}],
         "children": [
           {"name": "Wheel", "position": [0, -0.4, 0.7],
            "components": [{"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.3, "material": "Ice"},
                           {"type": "ConfigurableJoint", "connectedBody": "Bike", "axis": [1, 0, 0]}]},
           {"name": "Sensor", "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, -1, 0]}]}
         ]}
      ]
    })"_json;
    loadSceneJson(world, scene, "test.json");
    steps(1);
    SceneObject* bike = world.findObject("Bike");
    auto* rb = bike->getComponent<RigidBody>();
    EXPECT_EQ(rb->mass, 120);
    EXPECT_EQ(rb->centerOfMass, Vec3(0, -0.2f, 0));
    // The authored centre must win over the one the colliders would give, since the automatic
    // centre is switched off in the file.
    EXPECT_NEAR(rb->worldCenterOfMass().y, bike->transform().position().y - 0.2f, 1e-4f);
    EXPECT_TRUE(world.findObject("Wheel")->getComponent<ConfigurableJoint>()->jointId());
    // A trigger on a child belongs to the body above it just as a solid collider does.
    EXPECT_EQ(world.findObject("Sensor")->getComponent<BoxCollider>()->owningBody(), rb);
    // One static collider of each of three kinds: box, height field and mesh.
    for (const char* name : {"Ground", "Slope", "Ramp"}) {
        auto* c = world.findObject(name)->getComponent<Collider>();
        EXPECT_TRUE(c->colliderId()) << name;
    }
    std::string printed;
    // The velocity is not in the scene file; this reads it by name and checks that it prints as a
    // vector.
    ASSERT_TRUE(printField(*rb, "velocity", printed));
    EXPECT_EQ(printed.substr(0, 1), "(");
}

// Bad collider data must not stop the world: the collider stays without an id, one line is logged,
// and mending the data is enough to get it built.
TEST_F(PhysicsComponents, ABadMeshIsLoggedAndLeftOut) {
    SceneObject& o = world.createObject("Broken");
    auto& mesh = o.addComponent<MeshCollider>();
    // Only vertices 0 and 1 exist, so index 2 in the triangle below points past the end.
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}});
    mesh.setTriangles({0, 1, 2});
    steps(3);
    EXPECT_FALSE(mesh.colliderId());
    // Fatal on failure because the next check reads the first line. Three steps were run, so a
    // message per attempt would give three.
    ASSERT_EQ(log.lines().size(), 1u) << "logged once, not every step";
    EXPECT_NE(log.lines()[0].text.find("mesh index 2 is out of range"), std::string::npos) << log.lines()[0].text;
    // Mended: built at the next step.
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    steps(1);
    EXPECT_TRUE(mesh.colliderId());
}

}  // namespace
}  // namespace zav
