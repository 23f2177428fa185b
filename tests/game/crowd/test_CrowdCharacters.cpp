/*
 * Checks two crowd behaviours in a bare world, raising the trigger events by hand. A zone
 * component picks one character per side when enabled, shows the picks in place of their AI
 * figures about a second after the player enters, and swaps them back about a second after the
 * get-off button is clicked. The other component searches for the tagged crowd, hides it once
 * found, and opens a panel while the player is inside.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/crowd/CrowdCharacters.h"
#include "support/TestWorld.h"

using namespace zav;
using Strings = std::vector<std::string>;

namespace {

// One character and one AI figure per side make the pick certain, whatever rule chooses from a
// list. Characters start hidden and AI figures visible, as before an arrival.
class PersonagensTest : public test::TestWorld {
protected:
    SceneObject& esquerdo = hidden("Esquerdo");
    SceneObject& direito = hidden("Direito");
    SceneObject& aiEsquerdo = world.createObject("AIEsquerdo");
    SceneObject& aiDireito = world.createObject("AIDireito");
    Button& despongar = world.createObject("Despongar").addComponent<Button>();
    SceneObject& zone = world.createObject("Zona");
    PersonagensController* pc = nullptr;
    SceneObject& hidden(const char* name) {
        SceneObject& o = world.createObject(name);
        o.setActive(false);
        return o;
    }
    // Added inactive, so the lists are in place at its first enabling.
    PersonagensController& controller() {
        zone.setActive(false);
        pc = &zone.addComponent<PersonagensController>();
        pc->personagensLadoEsquerdo = {&esquerdo};
        pc->aiLadoEsquerdo = {&aiEsquerdo};
        pc->personagensLadoDireito = {&direito};
        pc->aiLadoDireito = {&aiDireito};
        pc->botaoDespongar = &despongar;
        zone.setActive(true);
        return *pc;
    }
    Collider& player() {
        SceneObject& p = world.createObject("Player");
        p.tag = "Player";
        p.transform().setLocalPosition({40, 0, 0});
        return p.addComponent<BoxCollider>();
    }
    // runFor takes a point on the world clock, not a length of time, so the current time is added:
    // at 1.05 s, after(0.5f) runs until 1.55 s.
    void after(float seconds) { runFor(float(world.time().time) + seconds); }
};

TEST_F(PersonagensTest, ThePlayerArrivingShowsThePicksAndTheGetOffButtonTheirCounterparts) {
    PersonagensController& c = controller();
    EXPECT_EQ(c.personagemEsquerdoAtivo.get(), &esquerdo);
    EXPECT_TRUE(esquerdo.activeSelf());  // picked: activated at once
    // Undoes the activation made by the pick, so that the check below can only pass if the arrival
    // itself shows the character.
    esquerdo.setActive(false);
    Collider& p = player();
    c.onTriggerEnter(p);
    after(0.5f);
    c.onTriggerEnter(p);  // a second entry within the delay: a second sequence
    after(0.55f);
    EXPECT_TRUE(esquerdo.activeSelf());
    EXPECT_TRUE(direito.activeSelf());
    EXPECT_FALSE(aiEsquerdo.activeSelf());
    EXPECT_FALSE(aiDireito.activeSelf());

    // Counted from the first entry, this click falls at 1.05 s. The second entry, made at 0.5 s,
    // has run by 1.55 s, and the get-off by 2.10 s, so the get-off has the last word.
    despongar.click();
    after(0.5f);  // the second arrival's sequence has run, the get-off waits its delay
    EXPECT_TRUE(esquerdo.activeSelf());
    after(0.55f);
    EXPECT_FALSE(esquerdo.activeSelf());
    EXPECT_FALSE(direito.activeSelf());
    EXPECT_TRUE(aiEsquerdo.activeSelf());
    EXPECT_TRUE(aiDireito.activeSelf());
}

TEST_F(PersonagensTest, TheButtonHoldsExactlyOneListenerWhateverTheEnablesAndDisables) {
    PersonagensController& c = controller();
    c.setEnabled(false);
    c.setEnabled(true);
    c.setEnabled(true);
    zone.setActive(false);
    zone.setActive(true);
    // The hard order: the component is enabled again while its object is still inactive, so the
    // listener must be added just once, when the object returns.
    c.setEnabled(false);
    zone.setActive(false);
    c.setEnabled(true);
    zone.setActive(true);
    EXPECT_EQ(despongar.onClick.listenerCount(), 1u);
    c.setEnabled(false);
    EXPECT_EQ(despongar.onClick.listenerCount(), 0u);
}

TEST_F(PersonagensTest, EmptyListsAndEmptyEntriesMakeNoPick) {
    zone.setActive(false);
    auto& c = zone.addComponent<PersonagensController>();
    // One empty entry on the left, no entries at all on the right: neither gives a pick, but a
    // single warning is expected.
    c.personagensLadoEsquerdo = {nullptr};
    zone.setActive(true);
    EXPECT_EQ(logTexts(), Strings{"A lista de personagens está vazia ou não configurada!"});  // the right side
    EXPECT_FALSE(c.personagemEsquerdoAtivo);
    c.onTriggerEnter(player());
    after(1.5f);
    EXPECT_EQ(log.lines().size(), 1u);
}

class PessoasTest : public test::TestWorld {
protected:
    SceneObject& panel = world.createObject("Painel");
    Pessoas& pessoas = world.createObject("Pessoas").addComponent<Pessoas>();
    int retries() const {
        auto t = logTexts();
        return int(std::count(t.begin(), t.end(), "Objeto 'Peoples' não encontrado na cena. Tentando novamente em breve..."));
    }
};

TEST_F(PessoasTest, RetriesFiveTimesASecondUntilTheCrowdExistsThenHidesIt) {
    pessoas.panel = &panel;
    frames(1);
    EXPECT_EQ(retries(), 1);
    // A search every 0.2 s adds five attempts to the first one by 1.0 s, hence 6; the extra
    // millisecond leaves room for rounding.
    runFor(1.0f + 1e-3f);
    EXPECT_EQ(retries(), 6);
    pessoas.ActivatePeoples();
    EXPECT_TRUE(log.contains("Objeto 'Peoples' não encontrado na cena."));

    SceneObject& crowd = world.createObject("Multidao");
    crowd.tag = "Peoples";
    runFor(1.5f);
    EXPECT_FALSE(crowd.activeSelf());
    int found = retries();
    runFor(3);
    EXPECT_EQ(retries(), found);
    pessoas.ActivatePeoples();
    EXPECT_TRUE(crowd.activeSelf());
    pessoas.DeactivatePeoples();
    EXPECT_FALSE(crowd.activeSelf());
}

TEST_F(PessoasTest, ThePanelFollowsThePlayerAndAMissingOneIsReportedEachTime) {
    SceneObject& crowd = world.createObject("Multidao");
    crowd.tag = "Peoples";
    SceneObject& p = world.createObject("Player");
    p.tag = "Player";
    Collider& c = p.addComponent<BoxCollider>();
    Collider& car = world.createObject("Carro").addComponent<BoxCollider>();
    // The crowd already exists in this first frame, so no retry message gets into the exact log
    // comparison below.
    frames(1);
    pessoas.onTriggerEnter(c);
    EXPECT_EQ(logTexts(), Strings{"Painel não atribuído ao script."});
    pessoas.panel = &panel;
    panel.setActive(false);
    pessoas.onTriggerEnter(car);
    EXPECT_FALSE(panel.activeSelf());
    pessoas.onTriggerEnter(c);
    EXPECT_TRUE(panel.activeSelf());
    pessoas.onTriggerLeave(c);
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
