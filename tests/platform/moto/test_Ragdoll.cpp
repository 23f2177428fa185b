/*
 * Throws ragdolls and checks that they fly, fall and stay in one piece. Both tests go the same
 * way: instantiate an inactive template, place the copy, activate it, then step the world and
 * measure. The first uses a two-part body built by the fixture to check the speed taken over from
 * the bike; the second uses the bundled scene's own ragdoll, with speeds set by hand, to measure
 * its joints.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/physics/BallJoint.h"
#include "engine/scene/Project.h"
#include "engine/scene/SceneLoader.h"

#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "platform/moto/Ragdoll.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A bike with an inactive two-part ragdoll under it, the chest jointed to the hips.
class RagdollTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    SceneObject& hips = world.createObject("Ragdoll", &bike);
    SceneObject& chest = world.createObject("Tronco", &hips);

    RagdollTest() {
        bike.transform().setPosition({0, 5, 0});
        auto& bikeBody = bike.addComponent<RigidBody>();
        // Without gravity the bike's speed stays along +Z, so a copy's speed can be compared with
        // a plain 6.
        bikeBody.gravityOn = false;
        bikeBody.kinematic = false;
        hips.transform().setLocalPosition({0, 1.2f, 0});
        // Switched off before its parts are added, so the template itself does not fall during the
        // fixture's frame.
        hips.setActive(false);
        hips.addComponent<Ragdoll>().inheritVelocityFrom = &bike;
        hips.addComponent<RigidBody>().mass = 12;
        hips.addComponent<CapsuleCollider>().setRadius(0.15f);
        chest.transform().setLocalPosition({0, 0.5f, 0});
        chest.addComponent<RigidBody>().mass = 15;
        chest.addComponent<CapsuleCollider>().setRadius(0.15f);
        chest.addComponent<ConfigurableJoint>().connectedBody = hips.getComponent<RigidBody>();
        frames(1);
        bikeBody.setVelocity({0, 0, 6});
    }
};

}  // namespace

TEST_F(RagdollTest, ACopyFallsAsJointedBodiesCarryingTheBikesSpeed) {
    SceneObject& copy = world.instantiate(hips);
    // The template's place in the world is the bike's height of 5 plus 1.2, so the copy starts at
    // y 6.2.
    copy.transform().setPositionAndRotation(hips.transform().position(), hips.transform().rotation());
    copy.setActive(true);
    EXPECT_EQ(copy.getComponent<Ragdoll>()->bodyCount(), 2);
    frames(1);
    Vec3 v = copy.getComponent<RigidBody>()->velocity();
    // The copy has its own bodies but must still take its speed from the original bike.
    EXPECT_NEAR(v.z, 6, 0.05f);
    Vec3 start = copy.transform().position();
    SceneObject& copyChest = copy.transform().child(0)->object();
    // Measured on the copy itself, so the later check does not depend on the offset set in the
    // fixture.
    float apart = distance(copyChest.transform().position(), start);
    runFor(1.0f);
    Vec3 now = copy.transform().position();
    EXPECT_LT(now.y, start.y - 2.0f);  // falling under gravity
    // A second at 6 m/s is about 6 m; asking for 4 leaves room for damping.
    EXPECT_GT(now.z, start.z + 4.0f);  // and flying on
    EXPECT_NEAR(distance(copyChest.transform().position(), now), apart, 0.05f);  // the joint holds the parts together
    EXPECT_FALSE(hips.activeSelf());  // the template stays as it was
}

// The bundled rider's ragdoll, thrown off the city's bike at speed and spinning onto the
// ground: its parts stay together at their joints and no part turns far past its limit.
TEST(BundledRagdoll, ThrownOffItHoldsTogetherAsOneBodyWithinItsLimits) {
    test::TempFolder data;
    // Set before the world is made, so that files go to the temporary folder.
    Application::setDataFolder(data.path());
    LogCapture log;
    World world;
    Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
    loadScene(world, std::filesystem::path(ZAV_SOURCE_DIR) / "content/scenes/city.json", &project);
    world.step(1.0f / 60);
    SceneObject& templ = *world.findByPath("Selecao/Moto1A/Ragdoll");
    SceneObject& copy = world.instantiate(templ);
    copy.transform().setPositionAndRotation({0, 1.5f, 0}, Quat::euler(0, 30, 0));
    copy.setActive(true);
    world.step(1.0f / 60);
    auto bodies = copy.getComponentsInChildren<RigidBody>();
    // Five parts and four joints: one part is the root, and the others hang from it or from each
    // other.
    ASSERT_EQ(bodies.size(), 5u);
    for (RigidBody* b : bodies) {
        // The parts all get the same speed, so any later difference comes from the spin, the
        // joints and the ground.
        b->setVelocity({0, 4, 14});
        b->setAngularVelocity({6, 0, 3});  // tumbling
    }
    auto joints = copy.getComponentsInChildren<BallJoint>();
    ASSERT_EQ(joints.size(), 4u);
    // The pose at the start is what the turns are measured from: each part's rotation as seen from
    // its parent.
    std::vector<Quat> rest;
    std::vector<Vec3> onParent;  // each joint's point in its parent part's axes
    for (BallJoint* j : joints) {
        Transform& part = j->object().transform();
        Transform& parent = j->connectedBody->transform();
        rest.push_back(parent.rotation().inverse() * part.rotation());
        onParent.push_back(parent.inverseTransformPoint(part.transformPoint(j->anchor)));
    }
    float worstGap = 0, worstTurn = 0, worstSpread = 0;
    // Four seconds in steps of a sixtieth.
    for (int i = 0; i < 240; ++i) {
        world.step(1.0f / 60);
        for (size_t k = 0; k < joints.size(); ++k) {
            Transform& part = joints[k]->object().transform();
            Transform& parent = joints[k]->connectedBody->transform();
            // The joint's point is worked out twice, from the part and from its parent. While the
            // joint holds, the two agree and the gap is near 0.
            worstGap = std::fmax(worstGap, distance(part.transformPoint(joints[k]->anchor), parent.transformPoint(onParent[k])));
            // What is left after taking away the parent's movement and the starting pose; a part
            // that has not turned against its parent gives the identity.
            Quat d = part.rotation() * (parent.rotation() * rest[k]).inverse();
            // The angle is twice the arc cosine of w: a w of 0.866 is 30 degrees, doubled to 60.
            // fabs is needed because q and -q are the same rotation, and fmin keeps rounding from
            // taking acos past 1.
            worstTurn = std::fmax(worstTurn, 2 * std::acos(std::fmin(1.0f, std::fabs(d.w))) * 57.29578f);
            worstSpread = std::fmax(worstSpread, distance(part.position(), copy.transform().position()));
        }
    }
    EXPECT_GT(copy.transform().position().z, 5.0f) << "flew on";
    std::printf("ragdoll thrown: joint gap %.3f m, turn %.1f degrees, spread %.2f m\n", worstGap, worstTurn, worstSpread);
    EXPECT_LT(worstGap, 0.08f) << "a joint came apart";
    EXPECT_LT(worstSpread, 1.2f) << "a part came loose";
    // The angle measured cannot exceed 180, so this check means something only while jointLimit is
    // below 150.
    EXPECT_LT(worstTurn, copy.getComponent<Ragdoll>()->jointLimit + 30) << "a part turned far past its limit";  // unlimited: 180
}
