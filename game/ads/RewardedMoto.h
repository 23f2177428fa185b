#pragma once
// The rider-and-bike choice screen's advert buttons: every rider but the first and every
// bike but the first shows its advert button; one rewarded advert, loaded once, serves both.
// It also stands in for the chooser's select buttons (bind them here, and leave the chooser's
// own select-button fields empty, or each press selects twice).
// Without the chooser it logs one error and does nothing.
//
// FuelAds shows the refuel panel once the truck's tank is empty; Fuel fills it to 60 and
// starts the engine (the panel stays until the scene hides it).
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdsCommon.h"
#include "platform/ads/AdsSdk.h"

namespace zav {

class CharacterMotoSelect;
class VehicleController;

class RewardedMoto : public Component {
public:
    std::shared_ptr<ads::FullScreenAd> _rewardedAd;
    Ref<SceneObject> characterAdButton;
    Ref<SceneObject> bikeAdButton;
    Ref<CharacterMotoSelect> characterSelectScript;
    bool characterAdButtonActive = false;
    bool bikeAdButtonActive = false;
    std::string _adUnitId;

    void onStarted() override;
    void onUpdate() override;
    void onDestroyed() override { alive_.end(); }

    void LoadRewardedAd();
    void ShowRewardedAdForCharacter();
    void ShowRewardedAdForBike();
    void SelectCharacter();
    void SelectBike();
    void UpdateAdButtonVisibility();

private:
    void showFor(Ref<SceneObject> button);
    bool hasChooser();
    adverts::Alive alive_;
    bool toldNoChooser_ = false;
};

class FuelAds : public Component {
public:
    static constexpr float kRefill = 60;

    Ref<VehicleController> carControllerScript;
    Ref<SceneObject> fuelCanvas;

    void onStarted() override;
    void onUpdate() override;
    void Fuel();

private:
    bool hasController();
    bool toldNoController_ = false;
};

}  // namespace zav
