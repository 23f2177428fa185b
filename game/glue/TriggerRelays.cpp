/*
 * Filters trigger contacts by component or by tag, then passes them on as scene events or as a
 * change of visibility. Each contact is handled by itself in the callback that reports it, with
 * nothing remembered between entering and leaving.
 */
#include "game/glue/TriggerRelays.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "game/glue/Missing.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
// Parents are not searched, so a collider on a child object without its own MotoController does
// not qualify.
bool isMotorcycle(const Collider& c) { return c.object().getComponent<MotoController>() != nullptr; }
}  // namespace

// --- TriggerEventController -------------------------------------------------------------------

void TriggerEventController::onCreated() {
    Collider* own = object().getComponent<Collider>();
    if (!own) {
        glue::reportMissing(*this, "Collider");
        return;
    }
    // Corrected at creation, since trigger callbacks depend on the collider being a trigger and
    // not a solid one. The change is logged so that the scene setting can be adjusted.
    if (!own->isTrigger()) {
        log::warning("O Collider em " + object().name + " não está configurado como trigger. Configurando como trigger.");
        own->setTrigger(true);
    }
}

void TriggerEventController::onTriggerEnter(Collider& other) {
    if (isMotorcycle(other)) onTriggerEnterEvent.raise(this);
}

void TriggerEventController::onTriggerLeave(Collider& other) {
    if (isMotorcycle(other)) onTriggerExitEvent.raise(this);
}

// --- triggerEvent -----------------------------------------------------------------------------

void triggerEvent::onTriggerEnter(Collider& other) {
    // The tag test comes before the log line, so other visitors leave no trace in the log.
    if (!other.object().compareTag("Car")) return;
    log::info("O jogador entrou no trigger!");
    onEnter.raise(this);
}

void triggerEvent::onTriggerLeave(Collider& other) {
    if (!other.object().compareTag("Car")) return;
    log::info("O jogador saiu do trigger!");
    onExit.raise(this);
}

// --- AtivarComColisao -------------------------------------------------------------------------

void AtivarComColisao::onTriggerEnter(Collider& other) {
    if (other.object().compareTag("Motos")) AtivarObjetos();
}

void AtivarComColisao::onTriggerLeave(Collider& other) {
    // The latest contact decides what is shown, as no count of visitors is kept.
    if (other.object().compareTag("Motos")) DesativarObjetos();
}

void AtivarComColisao::AtivarObjetos() {
    // Empty or destroyed entries are skipped and the rest are still switched.
    for (auto& o : objetosParaAtivar)
        if (SceneObject* obj = o.get()) obj->setActive(true);
}

void AtivarComColisao::DesativarObjetos() {
    for (auto& o : objetosParaAtivar)
        if (SceneObject* obj = o.get()) obj->setActive(false);
}

ZAV_COMPONENT(TriggerEventController) {
    t.field("onTriggerEnterEvent", &TriggerEventController::onTriggerEnterEvent);
    t.field("onTriggerExitEvent", &TriggerEventController::onTriggerExitEvent);
}

ZAV_COMPONENT(triggerEvent) {
    t.field("onEnter", &triggerEvent::onEnter);
    t.field("onExit", &triggerEvent::onExit);
}

ZAV_COMPONENT(AtivarComColisao) { t.field("objetosParaAtivar", &AtivarComColisao::objetosParaAtivar); }

}  // namespace zav
