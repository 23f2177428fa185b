/*
 * Tests three components that turn trigger reports into scene events or object activation, each
 * with its own filter on who entered. Probes bound to the events count how often they are raised.
 * The handlers are called directly with colliders kept far away, so physics adds no reports of its
 * own and the counts depend only on those calls. A frame runs first to let the relays start.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/glue/TriggerRelays.h"
#include "game/moto/MotoController.h"
#include "support/TestWorld.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace zav::test {
// Counts the raises of the events bound to it.
struct RelayProbe : Component {
    int pings = 0;
    void Ping() { ++pings; }
};
// Makes Ping callable by name; the strings used in bind() must match this registration.
ZAV_COMPONENT(RelayProbe) { t.op("Ping", &RelayProbe::Ping); }
}  // namespace zav::test

namespace {

class TriggerRelaysTest : public test::TestWorld {
protected:
    test::RelayProbe& enter = world.createObject("Entrou").addComponent<test::RelayProbe>();
    test::RelayProbe& leave = world.createObject("Saiu").addComponent<test::RelayProbe>();
    // The binding holds the probe's object plus the component and operation names, not a pointer
    // to the probe itself.
    void bind(SceneEvent& e, test::RelayProbe& p) { e.bindings.push_back({Ref<SceneObject>(&p.object()), "RelayProbe", "Ping", {}}); }
    Collider& collider(const char* name, const char* tag, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject(name, parent);
        o.tag = tag;
        // This is a local position: a collider created with a parent sits this far from the
        // parent, not from the origin.
        o.transform().setLocalPosition({50, 0, 0});  // far from everything: the reports come from the calls
        return o.addComponent<BoxCollider>();
    }
};

TEST_F(TriggerRelaysTest, ASolidColliderIsMadeATriggerWithOneWarning) {
    SceneObject& ramp = world.createObject("Rampa");
    auto& box = ramp.addComponent<BoxCollider>();
    ramp.addComponent<TriggerEventController>();
    // Three frames but one message: the collider is corrected once and not reported again.
    frames(3);
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(logTexts(), Strings{"O Collider em Rampa não está configurado como trigger. Configurando como trigger."});
}

TEST_F(TriggerRelaysTest, OnlyTheBikesChassisRaisesTheMotorcycleEvents) {
    SceneObject& ramp = world.createObject("Rampa");
    ramp.addComponent<BoxCollider>().setTrigger(true);
    auto& relay = ramp.addComponent<TriggerEventController>();
    bind(relay.onTriggerEnterEvent, enter);
    bind(relay.onTriggerExitEvent, leave);
    Collider& chassis = collider("Moto", "Motos");
    // The relay must accept this bike although its controller is disabled. Disabling it keeps the
    // riding code from running on a bike that has no wheels or handles assigned.
    chassis.object().addComponent<MotoController>().setEnabled(false);
    chassis.object().addComponent<RigidBody>().kinematic = true;
    // The wheel shares the chassis's tag and hangs under it, so neither the tag nor a controller
    // on a parent may be enough to raise the event.
    Collider& wheel = collider("Roda", "Motos", &chassis.object());
    Collider& walker = collider("Jogador", "Player");
    frames(1);
    // Three colliders enter and one ping results. The leaving loop puts the chassis last, so the
    // outcome cannot rest on the bike being reported first.
    for (Collider* c : {&chassis, &wheel, &walker}) relay.onTriggerEnter(*c);
    EXPECT_EQ(enter.pings, 1);
    for (Collider* c : {&wheel, &walker, &chassis}) relay.onTriggerLeave(*c);
    EXPECT_EQ(leave.pings, 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TriggerRelaysTest, TriggerEventLogsAndRaisesForCarsOnly) {
    SceneObject& zone = world.createObject("ZonaCarro");
    zone.addComponent<BoxCollider>().setTrigger(true);
    auto& relay = zone.addComponent<triggerEvent>();
    bind(relay.onEnter, enter);
    bind(relay.onExit, leave);
    frames(1);
    // The bike must be turned away before the message is written, not just before the event is
    // raised.
    relay.onTriggerEnter(collider("Moto", "Motos"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(enter.pings, 0);
    Collider& car = collider("Carro", "Car");
    relay.onTriggerEnter(car);
    relay.onTriggerLeave(car);
    EXPECT_EQ(logTexts(), (Strings{"O jogador entrou no trigger!", "O jogador saiu do trigger!"}));
    EXPECT_EQ(enter.pings, 1);
    EXPECT_EQ(leave.pings, 1);
}

TEST_F(TriggerRelaysTest, AtivarComColisaoHidesAtTheFirstBikeLeaving) {
    SceneObject& sign = world.createObject("Placa");
    // Hidden from the outset, so that finding it active later can only come from the relay.
    sign.setActive(false);
    SceneObject& zone = world.createObject("ZonaMotos");
    zone.addComponent<BoxCollider>().setTrigger(true);
    auto& relay = zone.addComponent<AtivarComColisao>();
    relay.objetosParaAtivar = {&sign};
    frames(1);
    Collider& a = collider("MotoA", "Motos");
    Collider& b = collider("MotoB", "Motos");
    // The car has to be ignored; otherwise the sign would already be up before a bike arrives.
    relay.onTriggerEnter(collider("Carro", "Car"));
    EXPECT_FALSE(sign.activeSelf());
    relay.onTriggerEnter(a);
    relay.onTriggerEnter(b);
    EXPECT_TRUE(sign.activeSelf());
    // The relay keeps no count of the bikes inside: two entered, and one leaving is enough to hide
    // the sign. Counting them would change this behaviour and fail the check below.
    relay.onTriggerLeave(a);  // b is still inside
    EXPECT_FALSE(sign.activeSelf());
}

}  // namespace
