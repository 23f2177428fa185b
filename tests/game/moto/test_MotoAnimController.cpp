#include <gtest/gtest.h>

#include "engine/animation/RigConstraints.h"
#include "engine/physics/RigidBody.h"
#include "game/moto/MotoAnimController.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoStatus.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

AnimationGraphRef riderGraph() {
    auto g = std::make_shared<AnimationGraph>();
    g->name = "rider";
    g->parameters = {{"Speed", AnimationParameterType::Float}, {"isAirborne", AnimationParameterType::Bool}};
    AnimationLayer base;
    base.name = "Base";
    AnimationState on;
    on.name = "OnBike";
    on.loop = true;
    on.blendParameter = "Speed";
    on.motions = {{"MotoReverse", -1, 1.2f}, {"MotoIdle", 0, 2}, {"MotoIdleToStart", 1, 1}};
    AnimationState off;
    off.name = "OffBike";
    off.clip = "GetOff";
    base.states = {on, off};
    g->layers = {base};
    g->compile();
    return g;
}

// The bike (body, controller, status) facing +X, with the rider on it: the rider
// carries the animation controller, its geometry and its rig with the two
// left-foot constraints; the standing character waits at the scene root.
class MotoAnimControllerTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    RigidBody& rb = bike.addComponent<RigidBody>();
    MotoController& controller = bike.addComponent<MotoController>();
    MotoStatus& status = bike.addComponent<MotoStatus>();
    SceneObject& rider = world.createObject("Rider", &bike);
    AnimationController& anim = rider.addComponent<AnimationController>();
    SceneObject& geometry = world.createObject("Geometry", &rider);
    SceneObject& rigObject = world.createObject("Rig 1", &rider);
    Rig& rig = rigObject.addComponent<Rig>();
    SceneObject& hip = world.createObject("HipIK", &rigObject);
    SceneObject& footPeg = world.createObject("LeftFootIK", &rigObject);
    SceneObject& footGround = world.createObject("LeftFootIdleIK", &rigObject);
    SceneObject& standing = world.createObject("Standing");
    MotoAnimController* mac = nullptr;

    MotoAnimControllerTest() {
        bike.transform().setPosition({10, 0.5f, 3});
        bike.transform().setEulerAngles({0, 90, 0});
        rb.gravityOn = false;
        anim.graph = riderGraph();
        footPeg.addComponent<TwoBoneIKConstraint>();
        footGround.addComponent<TwoBoneIKConstraint>();
        standing.transform().setEulerAngles({0, 10, 0});
        rider.setActive(false);
        mac = &rider.addComponent<MotoAnimController>();
        mac->hipIK = &hip;
        mac->leftFootIK = &footPeg;
        mac->leftFootIdleIK = &footGround;
        mac->characterGeometry = &geometry;
        mac->externalCharacter = &standing;
        rider.setActive(true);
        frames(1);
    }
    float pegWeight() { return footPeg.getComponent<TwoBoneIKConstraint>()->weight; }
    float groundWeight() { return footGround.getComponent<TwoBoneIKConstraint>()->weight; }
    void press(const char* key) {
        world.input().setKey(key, true);
        frames(1);
        world.input().setKey(key, false);
    }
    void forward(float v) { rb.setVelocity(bike.transform().forward() * v); }
};

}  // namespace

TEST_F(MotoAnimControllerTest, StartFindsItsPartnersAndShowsTheRiderOnTheBike) {
    EXPECT_EQ(mac->motoController.get(), &controller);
    EXPECT_EQ(mac->motoStatus.get(), &status);
    EXPECT_EQ(mac->rig.get(), &rig);
    EXPECT_EQ(mac->anim.get(), &anim);
    EXPECT_TRUE(mac->onOffBike);
    EXPECT_TRUE(geometry.activeSelf());
    EXPECT_FALSE(standing.activeSelf());
    EXPECT_EQ(pegWeight(), 0.0f);
}

TEST_F(MotoAnimControllerTest, ReturnGetsOffAndOnWithItsCooldown) {
    press("Return");
    EXPECT_FALSE(status.onBike);
    EXPECT_EQ(anim.currentStateName(), "OffBike");
    EXPECT_FLOAT_EQ(mac->waitTime, 1.5f - 1.0f / 60);
    runFor(world.time().time + 0.6f);  // the rig fades out, then the standing character appears
    EXPECT_NEAR(rig.weight, -0.05f, 0.06f);
    EXPECT_FALSE(geometry.activeSelf());
    EXPECT_TRUE(standing.activeSelf());
    Vec3 beside = bike.transform().position() - rider.transform().right() * 0.5f + rider.transform().forward() * 0.1f;
    EXPECT_NEAR(distance(standing.transform().position(), beside), 0, 1e-4f);
    EXPECT_NEAR(standing.transform().eulerAngles().y, 170, 1e-3f);  // the bike's yaw + 80

    press("Return");  // still cooling down: ignored
    EXPECT_FALSE(status.onBike);
    runFor(world.time().time + 1.0f);
    EXPECT_EQ(mac->waitTime, 0.0f);
    press("Return");
    EXPECT_TRUE(status.onBike);
    EXPECT_EQ(anim.currentStateName(), "OnBike");
    EXPECT_TRUE(geometry.activeSelf());
    EXPECT_FALSE(standing.activeSelf());
    runFor(world.time().time + 0.4f);
    EXPECT_NEAR(rig.weight, 1.05f, 0.06f);
}

TEST_F(MotoAnimControllerTest, ReturnOnlyWhileNotRollingForward) {
    struct Case {
        float forwardSpeed;
        bool switches;
    };
    for (Case c : {Case{0.09f, true}, Case{0.12f, false}, Case{-3.0f, true}}) {
        forward(c.forwardSpeed);
        press("Return");
        EXPECT_EQ(!status.onBike, c.switches) << c.forwardSpeed;
        runFor(world.time().time + 1.6f);
        if (!status.onBike) {  // back on (the parked bike is frozen still), for the next case
            press("Return");
            runFor(world.time().time + 1.6f);
        }
    }
}

TEST_F(MotoAnimControllerTest, RPutsTheRiderBackOnlyWhileThrownOff) {
    press("R");
    EXPECT_FALSE(status.dislodged);
    EXPECT_TRUE(geometry.activeSelf());

    status.dislodged = true;
    frames(1);
    EXPECT_FALSE(geometry.activeSelf());
    geometry.setActive(true);  // whoever shows it, the next frame hides it again
    frames(1);
    EXPECT_FALSE(geometry.activeSelf());
    press("R");
    EXPECT_FALSE(status.dislodged);
    EXPECT_TRUE(geometry.activeSelf());
    frames(1);
    EXPECT_TRUE(geometry.activeSelf());
}

TEST_F(MotoAnimControllerTest, LeftFootFollowsTheClipChangesExceptInTheAir) {
    frames(1);
    EXPECT_EQ(mac->clipInfoLast, "MotoIdle");
    forward(3);  // the blend moves on to MotoIdleToStart: the foot leaves the ground for the peg
    frames(1);
    EXPECT_EQ(mac->clipInfoCurrent, "MotoIdleToStart");
    runFor(world.time().time + 0.4f);
    EXPECT_NEAR(pegWeight(), 1.05f, 0.06f);
    EXPECT_NEAR(groundWeight(), 1 - pegWeight(), 1e-6f);

    controller.isAirborne = true;
    forward(0);
    runFor(world.time().time + 0.2f);
    EXPECT_EQ(mac->clipInfoLast, "MotoIdleToStart");  // not recorded in the air
    EXPECT_NEAR(pegWeight(), 1.05f, 0.06f);
}

// "Nearly still" for Return is the body's own forward velocity; the animation's speed is the
// velocity along the rider's axes. A rider turned on the bike tells the two apart.
TEST_F(MotoAnimControllerTest, ReturnMeasuresTheBodysForwardVelocityAndSpeedTheRiders) {
    rider.transform().setLocalRotation(Quat::euler(0, 90, 0));
    forward(3);  // rolling forward: for the rider, sideways
    press("Return");
    EXPECT_TRUE(status.onBike);
    EXPECT_NEAR(mac->speed, 0, 1e-4f);

    rb.setVelocity(rider.transform().forward() * 3);  // sideways for the body, forward for the rider
    press("Return");
    EXPECT_FALSE(status.onBike);
    EXPECT_NEAR(mac->speed, 3, 1e-4f);
}

namespace {
using MotoAnimControllerBikesTest = test::TestWorld;
}

// With two bikes out, each rider reads its own bike; a rider whose controller was switched off
// before its bike first came out (so the controller has not started) reads the body all the same.
TEST_F(MotoAnimControllerBikesTest, EachRiderReadsItsOwnBikeEvenBeforeItsControllerStarts) {
    auto bikeWithRider = [&](const char* name, float vz) {
        SceneObject& b = world.createObject(name);
        b.setActive(false);
        auto& body = b.addComponent<RigidBody>();
        body.gravityOn = false;
        b.addComponent<MotoController>().setEnabled(false);
        b.addComponent<MotoStatus>();
        SceneObject& r = world.createObject("Piloto", &b);
        r.addComponent<AnimationController>().graph = riderGraph();
        auto& m = r.addComponent<MotoAnimController>();
        b.setActive(true);
        body.setVelocity({0, 0, vz});
        return &m;
    };
    MotoAnimController* first = bikeWithRider("Moto1", 2);
    MotoAnimController* second = bikeWithRider("Moto2", 5);
    frames(2);
    EXPECT_TRUE(log.lines().empty()) << log.texts().front();
    EXPECT_EQ(second->motoController.get(), world.findByPath("Moto2")->getComponent<MotoController>());
    EXPECT_EQ(second->motoStatus.get(), world.findByPath("Moto2")->getComponent<MotoStatus>());
    EXPECT_NEAR(first->speed, 2, 1e-4f);
    EXPECT_NEAR(second->speed, 5, 1e-4f);
}
