#include <gtest/gtest.h>

#include "platform/ik/BipedIK.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// An arm along +X from the shoulder at the origin: upper arm and forearm of 1 each.
class BipedIKTest : public test::TestWorld {
protected:
    SceneObject& body = world.createObject("Corpo");
    SceneObject& shoulder = world.createObject("Ombro", &body);
    SceneObject& elbow = world.createObject("Cotovelo", &shoulder);
    SceneObject& hand = world.createObject("Mao", &elbow);
    SceneObject& target = world.createObject("Alvo");

    BipedIKTest() {
        elbow.transform().localPosition = {1, 0, 0};
        hand.transform().localPosition = {1, 0, 0};
        target.transform().setPosition({1, 1, 0});
    }
    IKLimb arm() {
        IKLimb l;
        l.root = &shoulder.transform();
        l.mid = &elbow.transform();
        l.tip = &hand.transform();
        l.target = &target.transform();
        return l;
    }
};

TEST_F(BipedIKTest, LimbIKPosesTheArmOnlyWhileEnabled) {
    auto& ik = body.addComponent<LimbIK>();
    ik.limb = arm();
    ik.setEnabled(false);
    frames(1);
    EXPECT_LT((hand.transform().position() - Vec3(2, 0, 0)).magnitude(), 1e-4f);
    ik.setEnabled(true);
    frames(1);
    EXPECT_LT((hand.transform().position() - Vec3(1, 1, 0)).magnitude(), 1e-3f);
}

TEST_F(BipedIKTest, FullBodyIKReachesWithEachLimbAndSkipsUnsetOnes) {
    auto& ik = body.addComponent<FullBodyBipedIK>();
    ik.rightHand = arm();
    ik.leftHand.root = &shoulder.transform();  // incomplete: left alone
    frames(1);
    EXPECT_LT((hand.transform().position() - Vec3(1, 1, 0)).magnitude(), 1e-3f);
    ik.weight = 0;
    hand.transform().localPosition = {1, 0, 0};
    elbow.transform().localRotation = Quat::identity();
    shoulder.transform().localRotation = Quat::identity();
    frames(1);
    EXPECT_LT((hand.transform().position() - Vec3(2, 0, 0)).magnitude(), 1e-4f);
}

// Switched off, either kind lets the arm down again: the bones go back to the pose they had
// before the IK bent them, rather than staying where the last solve left them.
TEST_F(BipedIKTest, SwitchingTheIKOffPutsTheArmBack) {
    for (bool fullBody : {false, true}) {
        SCOPED_TRACE(fullBody ? "FullBodyBipedIK" : "LimbIK");
        Component* ik;
        if (fullBody) {
            auto& c = body.addComponent<FullBodyBipedIK>();
            c.rightHand = arm();
            ik = &c;
        } else {
            auto& c = body.addComponent<LimbIK>();
            c.limb = arm();
            ik = &c;
        }
        frames(2);
        EXPECT_LT((hand.transform().position() - Vec3(1, 1, 0)).magnitude(), 1e-3f);
        ik->setEnabled(false);
        EXPECT_LT((hand.transform().position() - Vec3(2, 0, 0)).magnitude(), 1e-4f);
        frames(1);
        EXPECT_LT((hand.transform().position() - Vec3(2, 0, 0)).magnitude(), 1e-4f);
        ik->setEnabled(true);  // and it bends the arm again from there
        frames(1);
        EXPECT_LT((hand.transform().position() - Vec3(1, 1, 0)).magnitude(), 1e-3f);
        ik->setEnabled(false);  // out of the way of the next kind
    }
}

}  // namespace
