/*
 * Checks components that switch groups of objects when a listed character enters a zone or a
 * button is clicked, and components that move characters to a respawn point. AtivarAI takes lists
 * per character and applies them one second after the event, so the tests look both before and
 * after that delay. Trigger entries are made by calling onTriggerEnter directly, with no physics
 * involved. The spawn tests compare positions and headings, because some components keep the
 * rotation and another replaces it.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/crowd/CrowdActivation.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

class AtivarAITest : public test::TestWorld {
protected:
    SceneObject& joao = world.createObject("Joao");
    SceneObject& maria = world.createObject("Maria");
    SceneObject& grupoA = world.createObject("GrupoA");
    SceneObject& grupoB = world.createObject("GrupoB");
    SceneObject& ambos = world.createObject("Ambos");
    Button& button = world.createObject("Botao").addComponent<Button>();
    AtivarAI& ai = world.createObject("Zona").addComponent<AtivarAI>();
    AtivarAITest() {
        ai.object().addComponent<BoxCollider>().setTrigger(true);
        ai.clickButton = &button;
        AtivarAI::CharacterData j;
        j.character = &joao;
        j.objectsToActivateTrigger = {&grupoA, &ambos};
        // Ambos is in both lists to show their order: activation is applied first and deactivation
        // second, so it ends inactive. The null entry has to be skipped.
        j.objectsToDeactivateTrigger = {&grupoB, &ambos, nullptr};
        j.objectsToActivateClick = {&grupoA};
        AtivarAI::CharacterData m;
        m.character = &maria;
        m.objectsToDeactivateClick = {&grupoB};
        ai.characters = {j, m};
        // Only GrupoA starts inactive, the opposite of what the lists will do to it and to GrupoB,
        // so each change can be seen.
        for (SceneObject* o : {&grupoA, &grupoB, &ambos}) o->setActive(o != &grupoA);
        grupoB.setActive(true);
        frames(1);
    }
    Collider& colliderOn(SceneObject& o) { return o.addComponent<BoxCollider>(); }
};

TEST_F(AtivarAITest, OnlyTheObjectCarryingTheColliderMatchesAndEachEntryIsAppliedAfterItsDelay) {
    SceneObject& hand = world.createObject("Mao", &joao);
    // The collider sits on a child of Joao. The match is on the collider's own object, not its
    // parents, so nothing happens even after 1.5 s, longer than the delay.
    ai.onTriggerEnter(colliderOn(hand));
    runFor(float(world.time().time) + 1.5f);
    EXPECT_FALSE(grupoA.activeSelf());

    // With this entry at time T and the next at T + 0.5, the checks at T + 1.05 see the first one
    // applied. GrupoA is then switched off, and by T + 1.55 the second, due at T + 1.5, has
    // switched it on again.
    ai.onTriggerEnter(colliderOn(joao));
    runFor(float(world.time().time) + 0.5f);
    grupoA.setActive(false);
    ai.onTriggerEnter(*joao.getComponent<Collider>());  // a second entry within the delay
    runFor(float(world.time().time) + 0.55f);
    EXPECT_TRUE(grupoA.activeSelf());  // the first entry's lists
    EXPECT_FALSE(grupoB.activeSelf());
    EXPECT_FALSE(ambos.activeSelf());  // in both lists: as the deactivate list gives
    grupoA.setActive(false);
    runFor(float(world.time().time) + 0.5f);
    EXPECT_TRUE(grupoA.activeSelf());  // the second entry's, a delay after its own entry
}

TEST_F(AtivarAITest, AClickAppliesEveryActiveCharacter) {
    EXPECT_TRUE(button.click());
    frames(1);
    // One frame after the click the delay is still running, so nothing has changed yet.
    EXPECT_FALSE(grupoA.activeSelf());
    runFor(float(world.time().time) + 1.05f);
    EXPECT_TRUE(grupoA.activeSelf());
    EXPECT_FALSE(grupoB.activeSelf());

    // GrupoB is switched back on first, so it would go off again if Maria's click list were still
    // applied.
    maria.setActive(false);
    grupoB.setActive(true);
    button.click();
    runFor(float(world.time().time) + 1.05f);
    EXPECT_TRUE(grupoB.activeSelf());  // Maria is not active: her lists are left alone
}

TEST_F(AtivarAITest, AMissingButtonIsOneMessage) {
    // The fixture's own AtivarAI has its button, so the single message can come only from this
    // one; three frames show that it is not repeated.
    world.createObject("Zona2").addComponent<AtivarAI>();
    frames(3);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"AtivarAI em 'Zona2': 'clickButton' não foi atribuído."});
}

class SpawnTest : public test::TestWorld {
protected:
    SceneObject& player = world.createObject("Player");
    SceneObject& point = world.createObject("Ponto");
    SpawnTest() {
        player.transform().setPosition({5, 1, 5});
        // The player faces 30 degrees and the point 90, so a kept rotation can be told from a
        // copied one.
        player.transform().setEulerAngles({0, 30, 0});
        point.transform().setPosition({-2, 3, 7});
        point.transform().setEulerAngles({0, 90, 0});
    }
    void expectAtPointFacingAsBefore() {
        EXPECT_NEAR((player.transform().position() - Vec3{-2, 3, 7}).magnitude(), 0, 1e-5f);
        EXPECT_NEAR(player.transform().eulerAngles().y, 30, 1e-3f);
    }
};

TEST_F(SpawnTest, SpawnAndSpawnKasaMoveThePlayerKeepingItsRotation) {
    auto& s = world.createObject("Spawn").addComponent<Spawn>();
    s.player = &player.transform();
    s.respawnPoint = &point.transform();
    s.Transform();
    expectAtPointFacingAsBefore();

    // Moved away again, or the check below would pass on the position left by Spawn.
    player.transform().setPosition({0, -50, 0});
    auto& kasa = world.createObject("Rede").addComponent<SpawnKasa>();
    kasa.player = &player.transform();
    kasa.respawnPoint = &point.transform();
    kasa.onTriggerEnter(world.createObject("Carro").addComponent<BoxCollider>());  // anything at all
    expectAtPointFacingAsBefore();
}

TEST_F(SpawnTest, TheCrowdTakesThePointsPositionAndRotation) {
    SceneObject& a = world.createObject("AI1");
    auto& r = world.createObject("Respawn").addComponent<AIRespawnManager>();
    // The null entry must be skipped once there is a point to move to.
    r.aiObjects = {&a, nullptr};
    r.TransformPosition();  // no point: one message, nobody moves
    EXPECT_EQ(logTexts(), std::vector<std::string>{"AIRespawnManager em 'Respawn': 'spawnPoint' não foi atribuído."});
    r.spawnPoint = &point.transform();
    r.TransformPosition();
    EXPECT_NEAR((a.transform().position() - Vec3{-2, 3, 7}).magnitude(), 0, 1e-5f);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90, 1e-3f);
}

}  // namespace
