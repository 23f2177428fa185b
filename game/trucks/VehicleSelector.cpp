/*
 * Places one hidden copy of each vehicle template, shows the one at selectedIndex, and hands it to
 * the vehicle scene manager. Start fills _spawnedVehicles, and the other operations index into it,
 * so they return early while it is empty. Stepping changes the index, swaps the visible copy and
 * clears the button flags. Selecting registers the vehicle, gives it control and stores the index;
 * deselecting takes control back and returns it to its stand.
 */
#include "game/trucks/VehicleSelector.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scenes.h"
#include "game/ads/BotaoLink.h"
#include "game/ads/Rewarded.h"
#include "platform/vehicles/VehicleCamera.h"
#include "platform/vehicles/VehicleController.h"
#include "platform/vehicles/VehicleScene.h"

namespace zav {

namespace {
void setPose(VehicleController& v, const Transform& at) { v.transform().setPositionAndRotation(at.position(), at.rotation()); }
}  // namespace

// Falls back in turn: boat stand for the boat index, then the common stand, then this component's
// own transform.
const Transform& VehicleSelector::standFor(int index) const {
    if (index == kBoatIndex && boatSpawnPosition) return boatSpawnPosition->transform();
    return spawnPosition ? spawnPosition->transform() : transform();
}

void VehicleSelector::onStarted() {
    // The camera has to be known before CreateVehicles, whose last step switches its orbit on and
    // does nothing without a camera.
    if (!VelozCamera) VelozCamera = VehicleSceneManager::of(world()).playerCamera();
    CreateVehicles();
}

void VehicleSelector::CreateVehicles() {
    VehicleTemplates* list = VehicleTemplates::instance();
    if (!list || list->count() == 0) {
        log::error("VehicleSelector: a lista de veículos está vazia; a escolha de veículos não fará nada.");
        return;
    }
    // Every copy starts on the common stand, the boat too; SpawnVehicle moves a copy to its proper
    // stand when it is shown.
    const Transform& stand = spawnPosition ? spawnPosition->transform() : transform();
    for (const Ref<SceneObject>& tmpl : list->vehicles) {
        VehicleController* v = tmpl ? placeVehicle(world(), *tmpl, stand.position(), stand.rotation()) : nullptr;
        if (v) v->object().setActive(false);
        // A template that gives no vehicle still adds a null entry, so that list positions stay
        // equal to template indexes. The stored selection depends on that, and users of the list
        // have to test for null.
        _spawnedVehicles.emplace_back(v);
    }
    SpawnVehicle();
    setOrbit(true);
}

// Needs a filled list and selectedIndex within it. All copies are hidden first, so a null entry
// leaves the stand empty and the manager's active vehicle as it was.
void VehicleSelector::SpawnVehicle() {
    for (const Ref<VehicleController>& v : _spawnedVehicles)
        if (v) v->object().setActive(false);
    VehicleController* v = _spawnedVehicles[static_cast<size_t>(selectedIndex)].get();
    if (!v) return;
    // Posed before activation, so the vehicle appears on its stand wherever it was left.
    setPose(*v, standFor(selectedIndex));
    v->object().setActive(true);
    VehicleSceneManager::of(world()).setActivePlayerVehicle(v);
}

void VehicleSelector::afterStep() {
    if (!rewardedScript) return;
    rewardedScript->adButtonActive = false;
    if (botaoScript) botaoScript->canalButtonActive = false;
}

void VehicleSelector::NextVehicle() {
    if (count() == 0) return;
    // Wraps at the end: with 3 vehicles, index 2 would become 3, which is above 2, so it goes to
    // 0.
    selectedIndex = selectedIndex + 1 > count() - 1 ? 0 : selectedIndex + 1;
    SpawnVehicle();
    afterStep();
}

void VehicleSelector::PreviousVehicle() {
    if (count() == 0) return;
    // Wraps at the start: with 3 vehicles, index 0 would become -1, so it goes to 2.
    selectedIndex = selectedIndex - 1 < 0 ? count() - 1 : selectedIndex - 1;
    SpawnVehicle();
    afterStep();
}

void VehicleSelector::SelectVehicle() {
    if (count() == 0) return;
    VehicleController* v = _spawnedVehicles[static_cast<size_t>(selectedIndex)].get();
    if (v) {
        VehicleSceneManager::of(world()).registerPlayerVehicle(*v);
        v->controllable = true;
    }
    // Stored before the scene load is requested, and also when the entry is null.
    Preferences::setInt("SelectedVelozVehicle", selectedIndex);
    setOrbit(false);
    // With no scene named, the player stays here and DeSelectVehicle can undo the choice.
    if (!nextScene.empty()) OpenScene();
}

void VehicleSelector::OpenScene() {
    if (!nextScene.empty()) Scenes::requestLoad(world(), nextScene);
}

// Undoes the registration, control and camera change of SelectVehicle, but leaves the stored index
// as it is.
void VehicleSelector::DeSelectVehicle() {
    if (count() == 0) return;
    VehicleSceneManager::of(world()).deregisterPlayerVehicle();
    VehicleController* v = _spawnedVehicles[static_cast<size_t>(selectedIndex)].get();
    if (v) {
        v->StopEngine();
        v->controllable = false;
        setPose(*v, standFor(selectedIndex));
        if (RigidBody* rb = v->body()) {
            // A vehicle that was moving would otherwise keep its speed and leave the stand it was
            // just put on.
            rb->setVelocity(Vec3::zero());
            rb->setAngularVelocity(Vec3::zero());
        }
    }
    setOrbit(true);
}

void VehicleSelector::setOrbit(bool on) {
    if (!VelozCamera) return;
    if (auto* orbit = VelozCamera->object().getComponent<VehicleCameraOrbit>()) orbit->setEnabled(on);
}

ZAV_COMPONENT(VehicleSelector) {
    t.state("_spawnedVehicles", &VehicleSelector::_spawnedVehicles);
    t.field("spawnPosition", &VehicleSelector::spawnPosition);
    t.field("boatSpawnPosition", &VehicleSelector::boatSpawnPosition);
    t.state("selectedIndex", &VehicleSelector::selectedIndex);
    t.field("VelozCamera", &VehicleSelector::VelozCamera);
    t.field("nextScene", &VehicleSelector::nextScene);
    t.field("rewardedScript", &VehicleSelector::rewardedScript);
    t.field("botaoScript", &VehicleSelector::botaoScript);
    t.op("NextVehicle", &VehicleSelector::NextVehicle);
    t.op("PreviousVehicle", &VehicleSelector::PreviousVehicle);
    t.op("SelectVehicle", &VehicleSelector::SelectVehicle);
    t.op("DeSelectVehicle", &VehicleSelector::DeSelectVehicle);
    t.op("OpenScene", &VehicleSelector::OpenScene);
}

}  // namespace zav
