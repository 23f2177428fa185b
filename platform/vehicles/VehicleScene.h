#pragma once
// The vehicle package's scene-wide pieces:
//
// - VehicleTemplates: the list of vehicle templates, one per drivable vehicle (inactive
//   objects written in the scene). The first one created is the single instance; it is
//   forgotten when destroyed, so every scene brings its own.
// - placeVehicle: a copy of a template at a pose, active, not registered as the player's
//   vehicle, not controllable, engine off; returns its controller (null, with an error,
//   when the template has none).
// - VehicleSceneManager: the scene's player vehicle and camera. The active player vehicle
//   is the one the vehicle camera looks at; the registered one is the one the player
//   drives (it is also made the active one). One is found or made on first use.
// - VehicleSpawner: in the driving scene, places the template whose index is stored
//   under "SelectedVelozVehicle" (0 when absent; 0 with one warning when outside the
//   list), at its own object's pose (a boat at `boatSpawnPoint` when set), registers it
//   as the player's vehicle and makes it controllable.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

namespace zav {

class VehicleController;
class VehicleCamera;
class World;

class VehicleTemplates : public Component {
public:
    std::vector<Ref<SceneObject>> vehicles;

    static VehicleTemplates* instance();
    int count() const { return static_cast<int>(vehicles.size()); }

    void onCreated() override;
    void onDestroyed() override;
};

VehicleController* placeVehicle(World& world, const SceneObject& vehicleTemplate, Vec3 position, const Quat& rotation);

class VehicleSceneManager : public Component {
public:
    Ref<VehicleController> activePlayerVehicle;
    Ref<VehicleController> registeredVehicle;
    Ref<VehicleCamera> activePlayerCamera;  // empty: the first vehicle camera found

    // The scene's manager: the first one found, or a new object "VehicleSceneManager".
    static VehicleSceneManager& of(World& world);

    void setActivePlayerVehicle(VehicleController* vehicle);
    void registerPlayerVehicle(VehicleController& vehicle);
    void deregisterPlayerVehicle();
    VehicleCamera* playerCamera();
};

class VehicleSpawner : public Component {
public:
    Ref<SceneObject> boatSpawnPoint;  // optional
    bool startEngine = true;

    Ref<VehicleController> spawned;  // state
    int spawnedIndex = -1;           // state

    void onStarted() override;
    // Makes the spawned vehicle the player's again (after another vehicle was driven).
    void DriveSpawned();
};

}  // namespace zav
