/*
 * Checks the rig constraints by their geometry, mostly on an arm of two unit bones whose rest pose
 * puts the hand at (0, 2, 0). Each test places targets, sets weights, runs frames and then reads
 * the resulting world positions and rotations. Constraints work from a rest pose and not from
 * their own last result, so several tests run extra frames to show that a partial weight gives a
 * steady pose.
 */
#include <gtest/gtest.h>

#include "engine/animation/RigConstraints.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

void expectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// "Rig 1" with an arm of two unit bones standing straight up from the origin, and its IK.
class RigTest : public test::TestWorld {
protected:
    // Members are initialised in the order they are declared: the rig object must come before the
    // IK object made under it, and each bone before its child.
    SceneObject& rigObject = world.createObject("Rig 1");
    Rig& rig = rigObject.addComponent<Rig>();
    SceneObject& shoulder = world.createObject("Shoulder");
    SceneObject& elbow = world.createObject("Elbow", &shoulder);
    SceneObject& hand = world.createObject("Hand", &elbow);
    SceneObject& target = world.createObject("Target");
    SceneObject& hint = world.createObject("Hint");
    TwoBoneIKConstraint& ik = world.createObject("RightHandIK", &rigObject).addComponent<TwoBoneIKConstraint>();

    // The hint is left unset here; only the test that checks the bending direction assigns it.
    RigTest() {
        elbow.transform().setLocalPosition({0, 1, 0});
        hand.transform().setLocalPosition({0, 1, 0});
        ik.root = &shoulder.transform();
        ik.mid = &elbow.transform();
        ik.tip = &hand.transform();
        ik.target = &target.transform();
    }
    Vec3 handAt() { return hand.transform().position(); }
};

}  // namespace

TEST_F(RigTest, TwoBoneIKReachesAReachableTargetBendingTowardsTheHint) {
    struct Case {
        Vec3 target, hint;
    };
    // The targets lie 1.5, about 1.12 and 1.3 from the shoulder, all within the reach of 2, so the
    // tip can meet each one with a bent elbow.
    const Case cases[] = {
        {{1, 1, 0.5f}, {0, 1, 2}},
        {{0, 0.5f, 1}, {0, 2, 0}},
        {{-1.2f, 0.3f, -0.4f}, {-1, 1, 1}},
    };
    for (const Case& c : cases) {
        target.transform().setPosition(c.target);
        target.transform().setRotation(Quat::euler(10, 20, 30));
        hint.transform().setPosition(c.hint);
        ik.hint = &hint.transform();
        frames(1);
        expectNear(handAt(), c.target, 1e-3f, "tip on the target");
        EXPECT_NEAR(distance(elbow.transform().position(), Vec3{}), 1.0f, 1e-4f) << "bones keep their length";
        EXPECT_LT(angle(hand.transform().rotation(), Quat::euler(10, 20, 30)), 0.1f) << "tip takes the target's rotation";
        // The elbow lies on the hint's side of the shoulder-to-target line.
        Vec3 line = c.target.normalized();
        // The shoulder is at the origin, so the normalised target is the direction of the line.
        // Projecting removes the part along it, and a positive dot product then means that elbow
        // and hint point less than 90 degrees apart around the line.
        Vec3 elbowOff = projectOnPlane(elbow.transform().position(), line);
        Vec3 hintOff = projectOnPlane(c.hint, line);
        EXPECT_GT(dot(elbowOff, hintOff), 0.0f);
    }
}

TEST_F(RigTest, OutOfReachTheArmPointsStraightAtTheTarget) {
    target.transform().setPosition({3, 0, 4});
    frames(1);
    // The target is 5 away and the arm reaches 2, so the hand stops at 2/5 of the way: (1.2, 0,
    // 1.6).
    expectNear(handAt(), Vec3{3, 0, 4} * 0.4f, 1e-3f, "arm stretched along the line");
}

TEST_F(RigTest, WeightsBlendFromTheRestPoseWithoutCreeping) {
    target.transform().setPosition({1, 1, 0});
    ik.targetRotationWeight = 0;
    ik.weight = 0.5f;
    frames(1);
    // The exact blend is not fixed, only that it is clearly away from both the rest pose and the
    // target.
    Vec3 half = handAt();
    EXPECT_GT(distance(half, {0, 2, 0}), 0.2f);
    EXPECT_GT(distance(half, {1, 1, 0}), 0.2f);
    // If each frame blended from the previous result, twenty more frames would bring the hand ever
    // closer to the target.
    frames(20);
    expectNear(handAt(), half, 1e-4f, "the same blend every frame");

    // Rig weight times constraint weight; the rig's fade overshoot (1.05, -0.05) is clamped.
    ik.weight = 1;
    rig.weight = 1.05f;
    frames(1);
    expectNear(handAt(), {1, 1, 0}, 1e-3f, "full weight");
    rig.weight = -0.05f;
    frames(1);
    expectNear(handAt(), {0, 2, 0}, 1e-5f, "rig off: the rest pose comes back");

    // A pose that somebody else sets becomes the base the constraint works from.
    shoulder.transform().setLocalRotation(Quat::euler(0, 0, -90));  // arm along +X
    // The rig weight is still below zero, so the constraint adds nothing. Turning the arm by -90
    // degrees about Z takes the hand from (0, 2, 0) to (2, 0, 0), and the old rest pose must not
    // be written back over it.
    frames(1);
    expectNear(handAt(), {2, 0, 0}, 1e-4f, "new rest pose kept at weight 0");
}

TEST_F(RigTest, MultiParentFollowsItsSourceAndMultiAimTurnsTowardsIt) {
    auto& hips = world.createObject("Hips");
    auto& head = world.createObject("Head");
    head.transform().setPosition({0, 1, 0});
    auto& hipTarget = world.createObject("HipTarget");
    hipTarget.transform().setPosition({2, 0, 0});
    hipTarget.transform().setRotation(Quat::euler(0, 90, 0));
    auto& lookAt = world.createObject("LookAt");
    lookAt.transform().setPosition({5, 1, 0});

    auto& parent = world.createObject("HipIK", &rigObject).addComponent<MultiParentConstraint>();
    parent.constrainedObject = &hips.transform();
    // The weight of the empty source must not count either, or the hips would get only part of the
    // way to (2, 0, 0).
    parent.sources = {{&hipTarget.transform(), 1}, {nullptr, 1}};  // an empty source is skipped
    auto& aim = world.createObject("HeadIK", &rigObject).addComponent<MultiAimConstraint>();
    aim.constrainedObject = &head.transform();
    aim.sources = {{&lookAt.transform(), 1}};
    // Keeps the arm's IK, which sits under the same rig, from taking part.
    ik.weight = 0;

    frames(1);
    expectNear(hips.transform().position(), {2, 0, 0}, 1e-5f, "hips on the source");
    EXPECT_LT(angle(hips.transform().rotation(), Quat::euler(0, 90, 0)), 0.1f);
    // Head and source are both at height 1, so the direction between them is exactly +X.
    expectNear(head.transform().forward(), {1, 0, 0}, 1e-4f, "head aims at the source");

    parent.weight = 0.5f;
    aim.weight = 0.5f;
    frames(3);
    // Half way from the rest position at the origin to (2, 0, 0). Were the last result taken as
    // the base, the hips, already on the source, would stay at 2.
    expectNear(hips.transform().position(), {1, 0, 0}, 1e-5f, "half way, every frame");
    // The unturned forward axis is at right angles to +X, so half the weight gives half of 90
    // degrees.
    EXPECT_NEAR(angle(head.transform().forward(), Vec3::forward()), 45.0f, 0.1f);
}
