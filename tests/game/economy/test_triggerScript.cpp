#include "game/economy/triggerScript.h"
#include "tests/game/economy/EconomyTest.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace zav::test {
ZAV_COMPONENT(EconomyProbe) { t.op("Ping", &EconomyProbe::Ping); }
}  // namespace zav::test

namespace {

class TriggerScriptTest : public test::EconomyTest {
protected:
    // A reward zone whose onEnter and onExit are bound to two probes, as in a scene.
    triggerScript& zone() {
        SceneObject& entered = world.createObject("Entered");
        SceneObject& left = world.createObject("Left");
        enterProbe = &entered.addComponent<test::EconomyProbe>();
        exitProbe = &left.addComponent<test::EconomyProbe>();
        return spawn<triggerScript>("Reward", [&](triggerScript& t) {
            t.valorRecompensaBase = 5;  // the start puts 200 back
            t.onEnter.bindings.push_back({Ref<SceneObject>(&entered), "EconomyProbe", "Ping", {}});
            t.onExit.bindings.push_back({Ref<SceneObject>(&left), "EconomyProbe", "Ping", {}});
        });
    }
    SceneObject& collider(const char* tag) {
        SceneObject& o = world.createObject(std::string("Collider ") + tag);
        o.tag = tag;
        return o;
    }
    test::EconomyProbe* enterProbe = nullptr;
    test::EconomyProbe* exitProbe = nullptr;
};

}  // namespace

TEST_F(TriggerScriptTest, EachCarColliderEnteringPaysTheRewardAndRaisesOnEnter) {
    ManagerCoin& w = wallet(0);
    triggerScript& t = zone();
    frames(1);
    EXPECT_EQ(t.valorRecompensaBase, 200);
    SceneObject& body = collider("Car");
    SceneObject& wheel = collider("Car");
    log.clear();
    t.vehicleEntered(body);
    EXPECT_EQ(logTexts(), (Strings{"Ganhou 200 Zav Azers!", "Jogo salvo com sucesso!", "Dados salvos com sucesso!",
                                   "Jogo salvo com sucesso!"}));
    t.vehicleEntered(wheel);
    t.vehicleLeft(body);
    t.vehicleEntered(body);
    EXPECT_EQ(w.carteira, 600);
    EXPECT_EQ(w.totalGanho, 600);
    EXPECT_EQ(enterProbe->calls, 3);
    EXPECT_EQ(exitProbe->calls, 1);
    EXPECT_EQ(stored(), (SaveData{600, 600, 0, 0, 0}));
}

TEST_F(TriggerScriptTest, OtherTagsNeitherPayNorRaiseEvents) {
    ManagerCoin& w = wallet(0);
    triggerScript& t = zone();
    frames(1);
    for (const char* tag : {"Player", "Motos", "Untagged", "car"}) {
        SCOPED_TRACE(tag);
        SceneObject& o = collider(tag);
        t.vehicleEntered(o);
        t.vehicleLeft(o);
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
    t.vehicleEntered(collider("Car"));
    EXPECT_EQ(enterProbe->calls, 1);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(stored());
}
