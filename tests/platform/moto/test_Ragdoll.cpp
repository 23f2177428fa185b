#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/RigidBody.h"
#include "platform/moto/Ragdoll.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

class RagdollTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    SceneObject& hips = world.createObject("Ragdoll", &bike);
    SceneObject& chest = world.createObject("Tronco", &hips);

    RagdollTest() {
        bike.transform().setPosition({0, 5, 0});
        auto& bikeBody = bike.addComponent<RigidBody>();
        bikeBody.gravityOn = false;
        bikeBody.kinematic = false;
        hips.transform().localPosition = {0, 1.2f, 0};
        hips.setActive(false);
        hips.addComponent<Ragdoll>().inheritVelocityFrom = &bike;
        hips.addComponent<RigidBody>().mass = 12;
        hips.addComponent<CapsuleCollider>().radius = 0.15f;
        chest.transform().localPosition = {0, 0.5f, 0};
        chest.addComponent<RigidBody>().mass = 15;
        chest.addComponent<CapsuleCollider>().radius = 0.15f;
        chest.addComponent<ConfigurableJoint>().connectedBody = hips.getComponent<RigidBody>();
        frames(1);
        bikeBody.setVelocity({0, 0, 6});
    }
};

}  // namespace

TEST_F(RagdollTest, ACopyFallsAsJointedBodiesCarryingTheBikesSpeed) {
    SceneObject& copy = world.instantiate(hips);
    copy.transform().setPositionAndRotation(hips.transform().position(), hips.transform().rotation());
    copy.setActive(true);
    EXPECT_EQ(copy.getComponent<Ragdoll>()->bodyCount(), 2);
    frames(1);
    Vec3 v = copy.getComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.z, 6, 0.05f);
    Vec3 start = copy.transform().position();
    SceneObject& copyChest = copy.transform().child(0)->object();
    float apart = distance(copyChest.transform().position(), start);
    runFor(1.0f);
    Vec3 now = copy.transform().position();
    EXPECT_LT(now.y, start.y - 2.0f);  // falling under gravity
    EXPECT_GT(now.z, start.z + 4.0f);  // and flying on
    EXPECT_NEAR(distance(copyChest.transform().position(), now), apart, 0.05f);  // the joint holds the parts together
    EXPECT_FALSE(hips.activeSelf());  // the template stays as it was
}
