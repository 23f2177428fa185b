/*
 * Runs the three stunts as one exclusive choice. Start finds and hides the stunt objects and ties
 * each button's click to one activating method, which clears all three objects before switching
 * its own on. The two free functions near the end give the trigger volumes and the bike controller
 * one common way to switch the buttons and to recognise ground.
 */
#include "game/moto/ManobraController.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace zav {

namespace {
void activate(const Ref<SceneObject>& stunt) {
    if (stunt) stunt->setActive(true);
}
void deactivate(const Ref<SceneObject>& stunt) {
    if (stunt) stunt->setActive(false);
}
// Hidden at once, so play begins with no stunt on; a name that is not found gives a null handle,
// which the two helpers above skip.
Ref<SceneObject> findAndHide(World& world, const char* name) {
    SceneObject* found = world.findObject(name);
    if (found) found->setActive(false);
    return Ref<SceneObject>(found);
}
}  // namespace

void ManobraController::onStarted() {
    manobra1 = findAndHide(world(), "Manobra 1");
    manobra2 = findAndHide(world(), "Manobra 2");
    manobra3 = findAndHide(world(), "Manobra 3");

    // The listeners hold a handle: a controller destroyed before its buttons leaves them harmless.
    // A missing button is a scene error: dereferencing it ends the start here, logged.
    Ref<ManobraController> self(this);
    botao1->onClick.addListener([self] { if (self) self.get()->AtivarManobra1(); });
    botao2->onClick.addListener([self] { if (self) self.get()->AtivarManobra2(); });
    botao3->onClick.addListener([self] { if (self) self.get()->AtivarManobra3(); });
}

void ManobraController::AtivarManobra1() {
    // Clearing all three first keeps the choice exclusive; pressing the button of the running
    // stunt switches its object off and on again.
    DesativarTodasManobras();
    activate(manobra1);
}

void ManobraController::AtivarManobra2() {
    DesativarTodasManobras();
    activate(manobra2);
}

void ManobraController::AtivarManobra3() {
    DesativarTodasManobras();
    activate(manobra3);
}

void ManobraController::DesativarTodasManobras() {
    deactivate(manobra1);
    deactivate(manobra2);
    deactivate(manobra3);
}

void setStuntButtonsActive(ManobraController* controller, bool isActive) {
    if (!controller) return;
    // The list holds pointers, so no handle is copied, and an unset button does not keep the
    // others from switching.
    for (const Ref<Button>* button : {&controller->botao1, &controller->botao2, &controller->botao3})
        if (Button* b = button->get()) b->object().setActive(isActive);
}

bool isGroundCollider(const Collider& collider) { return collider.object().compareTag("Ground"); }

ZAV_COMPONENT(ManobraController) {
    t.field("manobra1", &ManobraController::manobra1);
    t.field("manobra2", &ManobraController::manobra2);
    t.field("manobra3", &ManobraController::manobra3);
    t.field("botao1", &ManobraController::botao1);
    t.field("botao2", &ManobraController::botao2);
    t.field("botao3", &ManobraController::botao3);
    t.op("AtivarManobra1", &ManobraController::AtivarManobra1);
    t.op("AtivarManobra2", &ManobraController::AtivarManobra2);
    t.op("AtivarManobra3", &ManobraController::AtivarManobra3);
    t.op("DesativarTodasManobras", &ManobraController::DesativarTodasManobras);
}

}  // namespace zav
