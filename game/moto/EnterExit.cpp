/*
 * Moves the player between walking and riding, with isOnBike as the state the rest hangs on.
 * ToggleEnterExit boards or leaves and then sets both canvases from the flag, so a refused
 * boarding leaves the walking canvas up. While riding, the physics step decides again from the
 * bike's speed whether the exit button shows. The two helper components read isOnBike and
 * currentBike as well: one to spare a ridden bike its delayed switch-off, the other to match the
 * rider models to the bike in use.
 */
#include "game/moto/EnterExit.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "game/glue/Missing.h"
#include "platform/moto/BikeFollowCamera.h"

namespace zav {

namespace {
// The camera and the audio listener on its object go on and off together, so
// exactly one of the two cameras hears the scene.
void switchCamera(Camera& camera, bool on) {
    camera.setEnabled(on);
    if (auto* listener = camera.object().getComponent<AudioListener>()) listener->setEnabled(on);
}

// Looked up by type name, so the code here depends on nothing of the controller but its being a
// component that can be switched on and off.
Component* bikeController(SceneObject& bike) { return bike.getComponent("MotoController"); }
}  // namespace

void EnterExit::onStarted() {
    if (!characterSelect) log::error("CharacterSelect não atribuído! Por favor, atribua no Inspector.");
    if (!enterExitButton) log::warning("Botão Enter/Exit não atribuído! Por favor, atribua no Inspector.");
}

void EnterExit::ToggleEnterExit() {
    if (!characterSelect) {
        log::warning("CharacterSelect não foi atribuído. Operação cancelada.");
        return;
    }
    if (isOnBike) ExitBike();
    else EnterBike();
    // Must follow the branch, because EnterBike and ExitBike change the flag that the canvases are
    // set from.
    UpdateCanvasState();
}

void EnterExit::EnterBike() {
    CharacterMotoSelect& chooser = *characterSelect;
    int index = chooser.currentCharacterIndex;
    // The index is a public field, so it is checked against the list; an empty list or a bad index
    // gives a null rider, and boarding is refused below.
    bool riderExists = index >= 0 && index < static_cast<int>(chooser.characters.size());
    currentCharacter = riderExists ? chooser.characters[index].character.get() : nullptr;
    // A rideable bike is out in the city only once the chooser has activated it; before a
    // selection the chooser still names rider 0's first bike, hidden. Boarding that one would
    // hide the walker inside an invisible bike and switch a controller that has never run.
    SceneObject* bikeChosen = chooser.GetSelectedControllableBike();
    currentBike = bikeChosen && bikeChosen->activeInHierarchy() ? bikeChosen : nullptr;
    if (!currentCharacter || !currentBike) {
        log::warning("Personagem ou moto não selecionados corretamente.");
        return;
    }
    SceneObject& character = *currentCharacter;
    SceneObject& bike = *currentBike;

    // As a child of the bike the hidden walker travels along, and ExitBike lets it go wherever the
    // ride has ended.
    character.transform().setParent(&bike.transform(), true);
    character.setActive(false);

    if (Component* controller = bikeController(bike)) controller->setEnabled(true);
    // Forces do not move a kinematic body, so the controller's drive would have no effect without
    // this.
    if (auto* rb = bike.getComponent<RigidBody>()) rb->setKinematic(false);

    if (characterCamera) switchCamera(*characterCamera, false);
    if (bikeCamera) {
        switchCamera(*bikeCamera, true);
        if (auto* follow = bikeCamera->object().getComponent<BikeFollowCamera>()) follow->setEnabled(true);
    }

    isOnBike = true;
    // From now on the physics step keeps the button current; the direct call below sets it without
    // waiting for that step.
    enableFixedUpdate = true;
    UpdateExitButtonState();
    log::info("Entrou na moto.");
}

void EnterExit::ExitBike() {
    if (SceneObject* character = currentCharacter.get()) {
        character->transform().setParent(nullptr, true);
        character->setActive(true);
        // Drops any tilt and heading taken over during the ride, so the character stands upright.
        character->transform().setRotation(Quat::identity());
    }
    if (SceneObject* bike = currentBike.get()) {
        if (Component* controller = bikeController(*bike)) controller->setEnabled(false);
        // Kinematic again, the parked bike stays where it was left and does not roll away or fall
        // over.
        if (auto* rb = bike->getComponent<RigidBody>()) rb->setKinematic(true);
    }
    if (characterCamera) switchCamera(*characterCamera, true);
    if (bikeCamera) {
        switchCamera(*bikeCamera, false);
        if (auto* follow = bikeCamera->object().getComponent<BikeFollowCamera>()) follow->setEnabled(false);
    }
    isOnBike = false;
    enableFixedUpdate = false;
    log::info("Saiu da moto.");
}

void EnterExit::UpdateExitButtonState() {
    if (!currentBike || !enterExitButton) return;
    auto* rb = currentBike->getComponent<RigidBody>();
    if (!rb) return;
    // 3.6 turns metres per second into km/h: 1.2 m/s is 4.32 km/h and shows the button, 1.5 m/s is
    // 5.4 km/h and hides it.
    float kmh = rb->velocity().magnitude() * 3.6f;
    enterExitButton->object().setActive(isOnBike && kmh < 5.0f);
}

void EnterExit::UpdateCanvasState() {
    if (CanvasPerson) CanvasPerson->setActive(!isOnBike);
    if (CanvasMoto) CanvasMoto->setActive(isOnBike);
}

void EnterExit::onPhysicsStep() {
    if (enableFixedUpdate) UpdateExitButtonState();
}

ZAV_COMPONENT(EnterExit) {
    t.field("characterSelect", &EnterExit::characterSelect);
    t.field("characterCamera", &EnterExit::characterCamera);
    t.field("bikeCamera", &EnterExit::bikeCamera);
    t.field("enterExitButton", &EnterExit::enterExitButton);
    t.field("CanvasPerson", &EnterExit::CanvasPerson);
    t.field("CanvasMoto", &EnterExit::CanvasMoto);
    t.state("currentCharacter", &EnterExit::currentCharacter);
    t.state("currentBike", &EnterExit::currentBike);
    t.state("isOnBike", &EnterExit::isOnBike);
    t.state("enableFixedUpdate", &EnterExit::enableFixedUpdate);
    t.op("ToggleEnterExit", &EnterExit::ToggleEnterExit);
    t.op("EnterBike", &EnterExit::EnterBike);
    t.op("ExitBike", &EnterExit::ExitBike);
    t.op("UpdateExitButtonState", &EnterExit::UpdateExitButtonState);
    t.op("UpdateCanvasState", &EnterExit::UpdateCanvasState);
}

// The delayed call names its method by a string, the same one the op below registers; rename them
// together.
void DisableMotoController::onStarted() { callLater("DisableMotoControllerScript", 1.0f); }

void DisableMotoController::DisableMotoControllerScript() {
    Component* controller = object().getComponent("MotoController");
    if (!controller) {
        log::warning("MotoController não encontrado no Elemento.");
        return;
    }
    // A bike boarded within its first second (chosen and boarded at once) is being ridden: it
    // is not the standing bike this switch is for, and switching it off would leave the rider
    // on a dead bike until they got off and on again.
    if (EnterExit* boarding = world().findFirst<EnterExit>(); boarding && boarding->isOnBike && boarding->currentBike == &object())
        return;
    controller->setEnabled(false);
    log::info("MotoController desabilitado após 1 segundo.");
}

ZAV_COMPONENT(DisableMotoController) { t.op("DisableMotoControllerScript", &DisableMotoController::DisableMotoControllerScript); }

void BoardedRider::onStarted() {
    if (!enterExit) glue::reportMissing(*this, "enterExit");
    Refresh();
}

void BoardedRider::onUpdate() { Refresh(); }

void BoardedRider::Refresh() {
    if (!enterExit) return;
    const EnterExit& boarding = *enterExit;
    for (const Ref<SceneObject>& ref : riders) {
        SceneObject* rider = ref.get();
        if (!rider) continue;
        Transform* bike = rider->transform().parent();
        // The bike is taken to be the rider's direct parent, so a model without a parent, or
        // nested deeper under the bike, counts as not riding and is hidden.
        bool riding = boarding.isOnBike && bike && boarding.currentBike == &bike->object();
        // Compared first, so that running every frame switches an object only when its state has
        // to change.
        if (rider->activeSelf() != riding) rider->setActive(riding);
    }
}

ZAV_COMPONENT(BoardedRider) {
    t.field("enterExit", &BoardedRider::enterExit);
    t.field("riders", &BoardedRider::riders);
    t.op("Refresh", &BoardedRider::Refresh);
}

}  // namespace zav
