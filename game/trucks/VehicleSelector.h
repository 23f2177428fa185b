#pragma once
// The vehicle choice screen: one placed copy of every vehicle template, one shown at a
// time on its stand (the boat, index 12, on the boat stand when there is one), an orbit
// camera around it, and the confirmation that makes it the player's vehicle and stores
// its index under "SelectedVelozVehicle" for the driving scene's spawner.
//
// After each step to the next or previous vehicle it clears the advert button's and the
// channel link button's shown-flags, so that both look at the new index again.
// With an empty template list it logs one error at start and every operation does nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class VehicleController;
class VehicleCamera;
class Rewarded;
class BotaoLink;

class VehicleSelector : public Component {
public:
    static constexpr int kBoatIndex = 12;

    std::vector<Ref<VehicleController>> _spawnedVehicles;
    Ref<SceneObject> spawnPosition;
    Ref<SceneObject> boatSpawnPosition;
    int selectedIndex = 0;
    Ref<VehicleCamera> VelozCamera;
    std::string nextScene;
    // The vehicle rewarded-advert component and the channel link button, whose shown-flags
    // are cleared after each step.
    Ref<Rewarded> rewardedScript;
    Ref<BotaoLink> botaoScript;

    void onStarted() override;

    void NextVehicle();
    void PreviousVehicle();
    void SelectVehicle();
    void DeSelectVehicle();
    void OpenScene();

private:
    int count() const { return static_cast<int>(_spawnedVehicles.size()); }
    void CreateVehicles();
    void SpawnVehicle();
    void afterStep();
    void setOrbit(bool on);
    const Transform& standFor(int index) const;
};

}  // namespace zav
