/*
 * Checks what a triggerScript zone does when tagged colliders pass it: the wallet balance, the
 * saved data, the logged messages and the two events. The fixture builds a zone whose events are
 * bound by name to two probes that count calls. One test drives a real car body through the zone
 * under physics, while the others call the trigger handlers directly with colliders placed out of
 * reach. A frame has to run after zone() and before the checks, because the zone's start sets its
 * reward.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/economy/triggerScript.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace zav::test {
// The bindings made in zone() find the probe by the strings "EconomyProbe" and "Ping", so both
// must match this registration.
ZAV_COMPONENT(EconomyProbe) { t.op("Ping", &EconomyProbe::Ping); }
}  // namespace zav::test

namespace {

class TriggerScriptTest : public test::EconomyTest {
protected:
    // A reward zone whose onEnter and onExit are bound to two probes, as in a scene.
    triggerScript& zone() {
        // Two separate probes let a test tell an enter from an exit; a swapped pair of events
        // would show in the counts.
        SceneObject& entered = world.createObject("Entered");
        SceneObject& left = world.createObject("Left");
        enterProbe = &entered.addComponent<test::EconomyProbe>();
        exitProbe = &left.addComponent<test::EconomyProbe>();
        return spawn<triggerScript>("Reward", [&](triggerScript& t) {
            t.object().transform().setLocalPosition({0, 0, 3});
            t.object().addComponent<BoxCollider>().setTrigger(true);
            t.valorRecompensaBase = 5;  // the start puts 200 back
            t.onEnter.bindings.push_back({Ref<SceneObject>(&entered), "EconomyProbe", "Ping", {}});
            t.onExit.bindings.push_back({Ref<SceneObject>(&left), "EconomyProbe", "Ping", {}});
        });
    }
    Collider& collider(const char* tag) {
        SceneObject& o = world.createObject(std::string("Collider ") + tag);
        o.tag = tag;
        o.transform().setLocalPosition({20, 0, 0});  // far from the zone: reports come from the calls below
        return o.addComponent<BoxCollider>();
    }
    // Null until zone() has run, so a test must call it before reading the counts.
    test::EconomyProbe* enterProbe = nullptr;
    test::EconomyProbe* exitProbe = nullptr;
};

}  // namespace

TEST_F(TriggerScriptTest, EachCarColliderDrivingThroughPaysTheRewardAndRaisesBothEvents) {
    world.time().fixedDelta = 0.02f;
    // There is no ground in this scene; with gravity the car and the player would drop away from
    // the zone's height.
    Physics::setGravity(world, {});
    ManagerCoin& w = wallet(0);
    triggerScript& t = zone();
    // A car of two colliders, both tagged, on one body; and a player on foot behind it.
    SceneObject& car = world.createObject("Car");
    car.tag = "Car";
    auto& body = car.addComponent<RigidBody>();
    // The parts have no body of their own and ride on the car's. The offset of -1.2 brings the
    // second one into the zone later, so the log can be checked after a single payment.
    for (auto [name, z] : {std::pair{"Carroceria", 0.0f}, std::pair{"Roda", -1.2f}}) {
        SceneObject& part = world.createObject(name, &car);
        part.tag = "Car";
        part.transform().setLocalPosition({0, 0, z});
        part.addComponent<SphereCollider>();
    }
    SceneObject& player = world.createObject("Player");
    player.tag = "Player";
    player.transform().setLocalPosition({0, 0, -3});  // follows the car through the zone
    player.addComponent<RigidBody>().setVelocity({0, 0, 5});
    player.addComponent<BoxCollider>();
    frames(1, 0.02f);
    EXPECT_EQ(t.valorRecompensaBase, 200);
    // Drops the start-up messages, so the comparison below sees only those of the first payment.
    log.clear();

    body.setVelocity({0, 0, 5});
    // At 5 units per second, 30 frames of 0.02 s move the car about 3 units, which puts the front
    // collider at the zone's centre (z = 3) and the rear one near 1.8.
    frames(30, 0.02f);  // the front collider is in the zone
    EXPECT_EQ(logTexts(), (Strings{"Ganhou 200 Zav Azers!", "Jogo salvo com sucesso!", "Dados salvos com sucesso!",
                                   "Jogo salvo com sucesso!"}));
    frames(60, 0.02f);  // through and out
    // Two colliders at 200 each make 400. The player also crosses the zone in this time and adds
    // nothing.
    EXPECT_EQ(w.carteira, 400);
    EXPECT_EQ(enterProbe->calls, 2);
    EXPECT_EQ(exitProbe->calls, 2);

    car.transform().setPosition({0, 0, 0});  // round again: it pays again
    body.setVelocity({0, 0, 5});
    frames(90, 0.02f);
    EXPECT_EQ(w.carteira, 800);
    EXPECT_EQ(w.totalGanho, 800);
    EXPECT_EQ(enterProbe->calls, 4);
    EXPECT_EQ(stored(), (SaveData{800, 800, 0, 0, 0}));
}

TEST_F(TriggerScriptTest, OtherTagsNeitherPayNorRaiseEvents) {
    ManagerCoin& w = wallet(0);
    triggerScript& t = zone();
    frames(1);
    // The lower-case "car" shows that the tag comparison is case-sensitive.
    for (const char* tag : {"Player", "Motos", "Untagged", "car"}) {
        SCOPED_TRACE(tag);
        Collider& o = collider(tag);
        t.onTriggerEnter(o);
        t.onTriggerLeave(o);
    }
    EXPECT_EQ(w.carteira, 0);
    EXPECT_EQ(enterProbe->calls, 0);
    EXPECT_EQ(exitProbe->calls, 0);
    EXPECT_FALSE(stored());
}

TEST_F(TriggerScriptTest, WithoutAWalletNothingIsPaidButOnEnterIsStillRaised) {
    triggerScript& t = zone();
    frames(1);
    log.clear();
    // No wallet was created here, so the handler must cope with its absence and still go on to
    // raise the event.
    t.onTriggerEnter(collider("Car"));
    EXPECT_EQ(enterProbe->calls, 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(stored());
}
