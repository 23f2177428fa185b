/*
 * Puts the vehicle picked by a stored index into the driving scene and hands it to the player.
 * When the spawner starts it asks the shared template list for that entry, copies the template
 * into the world, switched off for driving, and then registers the copy with the scene manager
 * before it makes it controllable. The list must have been created by then, because the spawner
 * looks for it just once. Cameras and other code learn which vehicle counts from the references
 * the manager holds.
 */
#include "platform/vehicles/VehicleScene.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "platform/vehicles/VehicleCamera.h"
#include "platform/vehicles/VehicleController.h"

namespace zav {

namespace {
// A static inside a function is built at the first call, so the slot exists whichever file's code
// asks for it first. It is returned by reference so that the hooks below can fill and empty it.
Ref<VehicleTemplates>& templatesInstance() {
    static Ref<VehicleTemplates> instance;
    return instance;
}
}  // namespace

// --- templates -----------------------------------------------------------------------------

VehicleTemplates* VehicleTemplates::instance() { return templatesInstance().get(); }

void VehicleTemplates::onCreated() {
    // A second list created while the first is still held changes nothing.
    if (!templatesInstance()) templatesInstance() = this;
}

void VehicleTemplates::onDestroyed() {
    // Only the list in the slot empties it; destroying a duplicate leaves the first one reachable.
    if (templatesInstance().get() == this) templatesInstance().reset();
}

VehicleController* placeVehicle(World& world, const SceneObject& vehicleTemplate, Vec3 position, const Quat& rotation) {
    SceneObject& copy = world.instantiate(vehicleTemplate);
    copy.transform().setPositionAndRotation(position, rotation);
    auto* controller = copy.getComponent<VehicleController>();
    if (!controller) {
        log::error("Vehicle template " + vehicleTemplate.name + " has no VehicleController.");
        // The copy is already in the world, so it must go again or a vehicle nobody can drive
        // would stay behind.
        world.destroy(copy);
        return nullptr;
    }
    // Overrides what the template was authored with, before the copy is switched on.
    controller->controllable = false;
    controller->engineRunning = false;
    copy.setActive(true);
    return controller;
}

// --- scene manager -------------------------------------------------------------------------

VehicleSceneManager& VehicleSceneManager::of(World& world) {
    if (auto* m = world.findFirst<VehicleSceneManager>()) return *m;
    return world.createObject("VehicleSceneManager").addComponent<VehicleSceneManager>();
}

void VehicleSceneManager::setActivePlayerVehicle(VehicleController* vehicle) { activePlayerVehicle = vehicle; }

void VehicleSceneManager::registerPlayerVehicle(VehicleController& vehicle) {
    // Both references move together here, while setActivePlayerVehicle and deregisterPlayerVehicle
    // each touch one: after deregistering, the active vehicle is still set.
    registeredVehicle = &vehicle;
    activePlayerVehicle = &vehicle;
}

void VehicleSceneManager::deregisterPlayerVehicle() { registeredVehicle.reset(); }

VehicleCamera* VehicleSceneManager::playerCamera() {
    // The search is repeated on each call until a camera is found, then the stored reference
    // answers.
    if (!activePlayerCamera) activePlayerCamera = world().findFirst<VehicleCamera>();
    return activePlayerCamera.get();
}

// --- spawner -------------------------------------------------------------------------------

void VehicleSpawner::onStarted() {
    VehicleTemplates* list = VehicleTemplates::instance();
    if (!list || list->count() == 0) {
        log::error("VehicleSpawner: the vehicle template list is empty; no vehicle is spawned.");
        return;
    }
    int index = Preferences::getInt("SelectedVelozVehicle", 0);
    // With 3 templates the valid indexes are 0 to 2, so a stored 3 or -1 becomes 0. Index 0 exists
    // because an empty list has returned above.
    if (index < 0 || index >= list->count()) {
        log::warning("VehicleSpawner: the stored vehicle " + std::to_string(index) + " is outside the list of " +
                     std::to_string(list->count()) + " vehicles; vehicle 0 is spawned.");
        index = 0;
    }
    SceneObject* tmpl = list->vehicles[static_cast<size_t>(index)].get();
    if (!tmpl) {
        log::error("VehicleSpawner: vehicle template " + std::to_string(index) + " is missing.");
        return;
    }
    const Transform* at = &transform();
    if (boatSpawnPoint && tmpl->getComponent<BoatController>()) at = &boatSpawnPoint->transform();
    VehicleController* v = placeVehicle(world(), *tmpl, at->position(), at->rotation());
    // placeVehicle has already logged the reason.
    if (!v) return;
    spawned = v;
    spawnedIndex = index;
    DriveSpawned();
}

void VehicleSpawner::DriveSpawned() {
    VehicleController* v = spawned.get();
    // Nothing has been spawned, or the start failed, so there is nothing to hand over.
    if (!v) return;
    VehicleSceneManager::of(world()).registerPlayerVehicle(*v);
    v->controllable = true;
    if (startEngine) v->StartEngine();
}

ZAV_COMPONENT(VehicleTemplates) { t.field("vehicles", &VehicleTemplates::vehicles); }

ZAV_COMPONENT(VehicleSceneManager) {
    t.field("activePlayerVehicle", &VehicleSceneManager::activePlayerVehicle);
    t.field("activePlayerCamera", &VehicleSceneManager::activePlayerCamera);
    t.state("registeredVehicle", &VehicleSceneManager::registeredVehicle);
    t.op("deregisterPlayerVehicle", &VehicleSceneManager::deregisterPlayerVehicle);
}

ZAV_COMPONENT(VehicleSpawner) {
    t.field("boatSpawnPoint", &VehicleSpawner::boatSpawnPoint);
    t.field("startEngine", &VehicleSpawner::startEngine);
    t.state("spawned", &VehicleSpawner::spawned);
    t.state("spawnedIndex", &VehicleSpawner::spawnedIndex);
    t.op("DriveSpawned", &VehicleSpawner::DriveSpawned);
}

}  // namespace zav
