#include <gtest/gtest.h>

#include "engine/physics/RigidBody.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoAnimController.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoProceduralIKHandler.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

AnimationGraphRef ikRiderGraph() {
    auto g = std::make_shared<AnimationGraph>();
    g->parameters = {{"Speed", AnimationParameterType::Float}, {"isAirborne", AnimationParameterType::Bool}};
    AnimationLayer base;
    AnimationState idle;
    idle.name = "MotoIdle";
    idle.loop = true;
    base.states = {idle};
    g->layers = {base};
    g->compile();
    return g;
}

// A bike whose controller values the test sets (the controller itself is off), with its
// rider: animation controller, rider animation, posture, and the rig's four chains, each
// pointing at its target object.
class PostureTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    RigidBody& rb = bike.addComponent<RigidBody>();
    MotoController& moto = bike.addComponent<MotoController>();
    SceneObject& rider = world.createObject("Piloto", &bike);
    SceneObject& rigObject = world.createObject("Rig 1", &rider);
    SceneObject& hip = world.createObject("HipIK", &rigObject);
    SceneObject& chest = world.createObject("ChestIK", &rigObject);
    SceneObject& head = world.createObject("HeadIK", &rigObject);
    SceneObject& hand = world.createObject("RightHandIK", &rigObject);
    SceneObject& targets = world.createObject("Alvos", &rider);
    SceneObject& hipTarget = world.createObject("Quadril", &targets);
    SceneObject& chestTarget = world.createObject("Peito", &targets);
    SceneObject& headTarget = world.createObject("Cabeca", &targets);
    SceneObject& handTarget = world.createObject("MaoDireita", &targets);
    SceneObject& gas = world.createObject("Acelerar");
    MotoProceduralIKHandler* posture = nullptr;

    PostureTest() {
        rb.gravityOn = false;
        moto.setEnabled(false);
        rigObject.addComponent<Rig>();
        rider.addComponent<AnimationController>().graph = ikRiderGraph();
        hipTarget.transform().setLocalPosition({0, 1, 0});
        chestTarget.transform().setLocalPosition({0, 1.4f, 0.1f});
        headTarget.transform().setLocalPosition({0, 1.7f, 2});
        handTarget.transform().setLocalPosition({0.3f, 1.2f, 0.5f});
        handTarget.transform().setLocalRotation(Quat::euler(5, 6, 7));
        gas.addComponent<PointerEvents>();
    }
    MotoProceduralIKHandler& make(bool withTargets = true) {
        rider.setActive(false);
        auto& mp = hip.addComponent<MultiParentConstraint>();
        auto& ch = chest.addComponent<TwoBoneIKConstraint>();
        auto& ma = head.addComponent<MultiAimConstraint>();
        auto& rh = hand.addComponent<TwoBoneIKConstraint>();
        if (withTargets) {
            mp.sources = {{&hipTarget.transform(), 1}};
            ch.target = &chestTarget.transform();
            ma.sources = {{&headTarget.transform(), 1}};
            rh.target = &handTarget.transform();
        }
        auto& mac = rider.addComponent<MotoAnimController>();
        mac.hipIK = &hip;
        mac.chestIK = &chest;
        mac.headIK = &head;
        posture = &rider.addComponent<MotoProceduralIKHandler>();
        posture->accelerateButton = &gas;
        posture->chestIKRange = {0.2f, 0.8f};
        posture->hipIKRange = {0.5f, 0.5f};
        posture->headIKRange = {0, 1};
        rider.setActive(true);
        frames(1);
        return *posture;
    }
    static void expectSameRotation(const Quat& a, const Quat& b) {
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-6f);
    }
};

}  // namespace

// The hand twists the throttle at once while W or an accelerate button is held, to exactly the
// authored rotation; released (or the button hidden), it is back in its rest pose.
TEST_F(PostureTest, TheThrottleHandTwistsAtOnceWithWOrTheButton) {
    make();
    const Quat rest = Quat::euler(5, 6, 7);
    struct Case {
        const char* how;
        std::function<void()> press, release;
    };
    const Case cases[] = {
        {"W", [&] { world.input().setKey("W", true); }, [&] { world.input().setKey("W", false); }},
        {"button", [&] { gas.getComponent<PointerEvents>()->pointerDown(); }, [&] { gas.getComponent<PointerEvents>()->pointerUp(); }},
        {"button hidden", [&] { gas.getComponent<PointerEvents>()->pointerDown(); }, [&] { gas.setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.press();
        frames(1);
        expectSameRotation(handTarget.transform().localRotation(), Quat::euler(74.7f, 34.7f, 19.5f));
        EXPECT_NEAR(handTarget.transform().localPosition().y, 1.2f - 0.075f, 1e-6f);
        c.release();
        frames(1);
        expectSameRotation(handTarget.transform().localRotation(), rest);
        EXPECT_EQ(handTarget.transform().localPosition(), (Vec3{0.3f, 1.2f, 0.5f}));
    }
}

// wheelieFactor builds in half a second with the wheelie held above 100 of power, fades in a
// second otherwise (exactly 100 fades), and lifts the chest and drops the head back.
TEST_F(PostureTest, TheWheeliePostureBuildsAndFades) {
    MotoProceduralIKHandler& p = make();
    moto.wheelieInput = true;
    moto.wheeliePower = 250;
    frames(15);
    EXPECT_NEAR(p.wheelieFactor, 0.5f, 1e-4f);
    frames(15);
    EXPECT_NEAR(p.wheelieFactor, 1.0f, 1e-6f);
    frames(1);
    EXPECT_NEAR(headTarget.transform().localPosition().z, 2 - 3, 1e-4f);
    EXPECT_NEAR(chestTarget.transform().localPosition().y, 1.4f + 1, 1e-4f);
    moto.wheeliePower = 100;
    frames(30);
    EXPECT_NEAR(p.wheelieFactor, 0.5f, 1e-3f);
    moto.wheelieInput = false;
    frames(30);
    EXPECT_NEAR(p.wheelieFactor, 0.0f, 1e-3f);
}

// Weights follow the speeds within their bounds; lean and pitch move chest, hips and head.
TEST_F(PostureTest, WeightsLeanAndPitch) {
    MotoProceduralIKHandler& p = make();
    moto.pickUpSpeed = 1;
    moto.customLeanAxis = 1;
    bike.transform().setEulerAngles({-30, 0, 0});  // nose up
    frames(1);
    EXPECT_FLOAT_EQ(chest.getComponent<TwoBoneIKConstraint>()->weight, 0.8f);
    EXPECT_FLOAT_EQ(hip.getComponent<MultiParentConstraint>()->weight, 0.5f);
    EXPECT_NEAR(p.turnAngleX, -30, 1e-3f);
    EXPECT_NEAR(chestTarget.transform().localPosition().x, -0.1f, 1e-5f);
    EXPECT_NEAR(hipTarget.transform().localPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(headTarget.transform().localPosition().x, 1.5f, 1e-5f);
    moto.pickUpSpeed = 0;
    frames(1);
    EXPECT_FLOAT_EQ(chest.getComponent<TwoBoneIKConstraint>()->weight, 0.2f);
}

// Constraints without targets (the bundled riders had them): each chain is reported once at
// start and left alone; the posture goes on with the others.
TEST_F(PostureTest, ChainsWithoutTargetsAreReportedOnceAndSkipped) {
    hand.setActive(false);
    make(false);
    EXPECT_EQ(log.lines().size(), 4u);
    for (const auto& l : log.lines()) {
        EXPECT_EQ(l.level, LogLevel::Error);
        EXPECT_NE(l.text.find("constraint has no target"), std::string::npos) << l.text;
    }
    log.clear();
    world.input().setKey("W", true);
    moto.customLeanAxis = 1;
    frames(30);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(handTarget.transform().localPosition(), (Vec3{0.3f, 1.2f, 0.5f}));
}
