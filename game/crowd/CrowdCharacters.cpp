/*
 * Shows and hides scene objects when the player touches a trigger volume or clicks a button.
 * PersonagensController draws its two picks in onEnabled and keeps them in fields. The trigger and
 * the button both start switchWithDelay, which reads those fields before it waits and then flips
 * picks and counterparts in opposite directions. Pessoas works on one tagged object, which
 * FindPeoples must have found before ActivatePeoples or DeactivatePeoples can act on it.
 */
#include "game/crowd/CrowdCharacters.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace zav {

// --- PersonagensController --------------------------------------------------------------------

SceneObject* PersonagensController::AtivarPersonagemAleatorio(const Objects& personagens) {
    if (personagens.empty()) {
        log::warning("A lista de personagens está vazia ou não configurada!");
        return nullptr;
    }
    // The upper bound is the list size, so the draw relies on range leaving it out: with 3
    // entries, i must be 0, 1 or 2.
    int i = world().random().range(0, static_cast<int>(personagens.size()));
    // An empty entry drawn counts as no pick.
    SceneObject* pick = personagens[static_cast<size_t>(i)].get();
    if (pick) pick->setActive(true);
    return pick;
}

void PersonagensController::onEnabled() {
    personagemEsquerdoAtivo = AtivarPersonagemAleatorio(personagensLadoEsquerdo);
    personagemDireitoAtivo = AtivarPersonagemAleatorio(personagensLadoDireito);
    // A second enabling would otherwise stack another listener on the button, and one click would
    // then start two sequences.
    removeListener();
    if (Button* b = botaoDespongar.get()) {
        // The listener keeps a Ref instead of this, because the button can still fire after the
        // component is gone.
        Ref<PersonagensController> me(this);
        listening_.id = b->onClick.addListener([me] {
            if (PersonagensController* p = me.get()) p->startSequence(p->DespongarComDelay());
        });
        listening_.button = b;
    }
}

void PersonagensController::onDisabled() { removeListener(); }

void PersonagensController::removeListener() {
    // The listener is taken off the button it was put on, which listening_ remembers, since
    // botaoDespongar may have been pointed elsewhere in between. An id of 0 means there is none.
    if (Button* b = listening_.button.get(); b && listening_.id) b->onClick.removeListener(listening_.id);
    listening_.button.reset();
    listening_.id = 0;
}

void PersonagensController::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) startSequence(AtivarPersonagensComDelay());
}

Sequence PersonagensController::AtivarPersonagensComDelay() { return switchWithDelay(true); }

Sequence PersonagensController::DespongarComDelay() { return switchWithDelay(false); }

namespace {
// Where an object stands in a list of candidates, or -1. Plain functions rather than lambdas:
// a lambda kept in a sequence's frame has a type of no linkage.
int indexInList(const std::vector<Ref<SceneObject>>& list, SceneObject* o) {
    // An object listed twice is found at its first position.
    auto it = std::find_if(list.begin(), list.end(), [o](const Ref<SceneObject>& r) { return r.get() == o; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A position of -1, one past the end of a shorter list and an empty entry all do nothing, so the
// crowd list need not be as long as the list of candidates.
void setActiveAt(const std::vector<Ref<SceneObject>>& list, int i, bool active) {
    if (i >= 0 && i < static_cast<int>(list.size()))
        if (SceneObject* o = list[static_cast<size_t>(i)].get()) o->setActive(active);
}
}  // namespace

// Shows (or hides) the picks and hides (or shows) their counterparts, a delay after the call;
// the positions are taken before the wait.
Sequence PersonagensController::switchWithDelay(bool showPicks) {
    // Copies of the picks are taken because onEnabled may draw new ones during the wait; this run
    // finishes with those it began with.
    Ref<SceneObject> left = personagemEsquerdoAtivo, right = personagemDireitoAtivo;
    // Both sides are needed: with only one pick, neither side is switched.
    if (!left || !right) co_return;
    // If the left pick is third in its list, li is 2 and aiLadoEsquerdo[2] is the object switched
    // the other way.
    int li = indexInList(personagensLadoEsquerdo, left.get());
    int ri = indexInList(personagensLadoDireito, right.get());
    co_await waitSeconds(delayTime);
    if (SceneObject* o = left.get()) o->setActive(showPicks);
    if (SceneObject* o = right.get()) o->setActive(showPicks);
    setActiveAt(aiLadoEsquerdo, li, !showPicks);
    setActiveAt(aiLadoDireito, ri, !showPicks);
}

// --- Pessoas ----------------------------------------------------------------------------------

void Pessoas::onStarted() { FindPeoples(); }

void Pessoas::FindPeoples() {
    peoples = world().findObjectWithTag("Peoples");
    if (SceneObject* p = peoples.get()) {
        p->setActive(false);
        return;
    }
    log::warning("Objeto 'Peoples' não encontrado na cena. Tentando novamente em breve...");
    // The delayed call goes by the name registered with t.op below, so the two strings must stay
    // the same.
    callLater("FindPeoples", 0.2f);
}

void Pessoas::showPanel(bool on) {
    if (SceneObject* p = panel.get()) p->setActive(on);
    else log::error("Painel não atribuído ao script.");
}

void Pessoas::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Player")) showPanel(true);
}

void Pessoas::onTriggerLeave(Collider& other) {
    if (other.object().compareTag("Player")) showPanel(false);
}

void Pessoas::ActivatePeoples() {
    if (SceneObject* p = peoples.get()) p->setActive(true);
    else log::error("Objeto 'Peoples' não encontrado na cena.");
}

void Pessoas::DeactivatePeoples() {
    if (SceneObject* p = peoples.get()) p->setActive(false);
    else log::error("Objeto 'Peoples' não encontrado na cena.");
}

ZAV_COMPONENT(PersonagensController) {
    t.field("personagensLadoEsquerdo", &PersonagensController::personagensLadoEsquerdo);
    t.field("aiLadoEsquerdo", &PersonagensController::aiLadoEsquerdo);
    t.field("personagensLadoDireito", &PersonagensController::personagensLadoDireito);
    t.field("aiLadoDireito", &PersonagensController::aiLadoDireito);
    t.field("botaoDespongar", &PersonagensController::botaoDespongar);
    t.field("delayTime", &PersonagensController::delayTime);
    t.state("personagemEsquerdoAtivo", &PersonagensController::personagemEsquerdoAtivo);
    t.state("personagemDireitoAtivo", &PersonagensController::personagemDireitoAtivo);
}

ZAV_COMPONENT(Pessoas) {
    t.state("peoples", &Pessoas::peoples);
    t.field("panel", &Pessoas::panel);
    t.op("FindPeoples", &Pessoas::FindPeoples);
    t.op("ActivatePeoples", &Pessoas::ActivatePeoples);
    t.op("DeactivatePeoples", &Pessoas::DeactivatePeoples);
}

}  // namespace zav
