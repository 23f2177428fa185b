/*
 * On touching ground this volume first switches off the stunt objects through the controller it
 * looked up at start, then hides the stunt buttons, so none of them can be pressed for a new stunt
 * until they are shown again.
 */
#include "game/moto/DesativarManobra.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void DesativarManobra::onStarted() {
    manobraController = world().findFirst<ManobraController>();
    if (!manobraController) log::warning("ManobraController não encontrado na cena.");
}

void DesativarManobra::onTriggerEnter(Collider& other) {
    if (!isGroundCollider(other)) return;
    if (manobraController) {
        manobraController->DesativarTodasManobras();
        log::info("Manobras desativadas ao colidir com Ground.");
    }
    // Needs no check of its own: with a null controller the shared helper returns at once.
    SetButtonsActive(false);
}

void DesativarManobra::SetButtonsActive(bool isActive) { setStuntButtonsActive(manobraController.get(), isActive); }

ZAV_COMPONENT(DesativarManobra) {
    t.field("manobraController", &DesativarManobra::manobraController);
    t.op("SetButtonsActive", &DesativarManobra::SetButtonsActive);
}

}  // namespace zav
