/*
 * Brings up the stunt buttons on ground contact, through the controller looked up at start; it
 * switches no stunt on itself, since that takes a press of a button.
 */
#include "game/moto/ManobraActivator.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void ManobraActivator::onStarted() {
    manobraController = world().findFirst<ManobraController>();
    if (!manobraController) log::warning("ManobraController não encontrado na cena.");
}

void ManobraActivator::onTriggerEnter(Collider& other) {
    if (!isGroundCollider(other)) return;
    SetButtonsActive(true);
    log::info("Botões ativados ao colidir com Ground.");
}

// The controller only supplies the buttons, and the helper accepts null.
void ManobraActivator::SetButtonsActive(bool isActive) { setStuntButtonsActive(manobraController.get(), isActive); }

ZAV_COMPONENT(ManobraActivator) {
    t.field("manobraController", &ManobraActivator::manobraController);
    t.op("SetButtonsActive", &ManobraActivator::SetButtonsActive);
}

}  // namespace zav
