/*
 * Each qualifying entry runs in a fixed order: coins go to the shared ManagerCoin, its record is
 * built and written, and then the onEnter listeners run. Without a ManagerCoin the payment and the
 * save are skipped, but the event is still raised.
 */
#include "game/economy/triggerScript.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/economy/ManagerCoin.h"

namespace zav {

void triggerScript::onStarted() {
    // Whatever the scene gave it: the reward is fixed for now.
    valorRecompensaBase = 200;
}

void triggerScript::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("Car")) return;
    if (ManagerCoin* carteira = ManagerCoin::instancia.get()) {
        carteira->AdicionarZavAzer(valorRecompensaBase);
        SalvarDados();
    }
    onEnter.raise();
}

void triggerScript::onTriggerLeave(Collider& other) {
    if (other.object().compareTag("Car")) onExit.raise();
}

// The record is built from the purse's state at the moment of the call, so coins must be added
// first.
void triggerScript::SalvarDados() {
    if (ManagerCoin* carteira = ManagerCoin::instancia.get()) carteira->gravar(carteira->montarRegistro());
}

ZAV_COMPONENT(triggerScript) {
    t.field("onEnter", &triggerScript::onEnter);
    t.field("onExit", &triggerScript::onExit);
    t.field("valorRecompensaBase", &triggerScript::valorRecompensaBase);
    t.op("SalvarDados", &triggerScript::SalvarDados);
}

}  // namespace zav
