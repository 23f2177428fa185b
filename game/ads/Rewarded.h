#pragma once
// Rewarded adverts that unlock choices: while a locked choice is on display its advert
// button shows; watching the advert hides it, which is the whole reward (what the button
// blocks is arranged in the scene). Each component loads one advert once the SDK has
// started and never another, so it shows at most one advert while its scene is loaded.
//
//   Rewarded      every vehicle of the vehicle selector but the first
//   RewardPerson  every walking character but the first and the free ones, until one advert
//   RewardCloth   one advert button per locked item; the pressed one goes
//
// Without the selector (or chooser) it needs, a component logs one error and skips its
// per-frame rule; an advert button object without a button is named in one error and the
// others are still wired.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "game/ads/AdsCommon.h"
#include "platform/ads/AdsSdk.h"

namespace zav {

class VehicleSelector;

namespace adverts {
// "Type: T, amount: A" with the amount in its shortest form.
std::string rewardText(const ads::Reward& r);
}  // namespace adverts

class Rewarded : public Component {
public:
    std::shared_ptr<ads::FullScreenAd> _rewardedAd;
    Ref<SceneObject> adButton;
    Ref<VehicleSelector> carSelectionScript;
    bool adButtonActive = false;
    Ref<SceneObject> noInternetText;
    Ref<SceneObject> loadingAdText;
    bool isAdReady = false;
    std::string _adUnitId;

    void onStarted() override;
    void onUpdate() override;
    void onDestroyed() override { alive_.end(); }

    void LoadRewardedAd();
    void ShowRewardedAd();
    void WaitAndDisableButtonIfAdNotShown();

private:
    Sequence waitAndHide();
    adverts::Alive alive_;
    bool toldNoSelector_ = false;
};

// The chooser's index is read through the registry, by the chooser's registered type
// "CharacterSelection" and its field "currentCharacterIndex".
class RewardPerson : public Component {
public:
    std::shared_ptr<ads::FullScreenAd> _rewardedAd;
    Ref<SceneObject> adButton;
    Ref<Component> characterSelectionScript;
    bool adButtonActive = false;
    bool isAdReady = false;
    bool characterRewarded = false;
    Ref<SceneObject> noInternetText;
    Ref<SceneObject> loadingAdText;
    std::vector<std::int32_t> disabledAdIndices;
    std::string _adUnitId;

    void onStarted() override;
    void onUpdate() override;
    void onDestroyed() override { alive_.end(); }

    void LoadRewardedAd();
    void ShowRewardedAd();
    void WaitAndDisableButtonIfAdNotShown();

private:
    Sequence waitAndHide();
    void lookUpChooser();
    adverts::Alive alive_;
};

class RewardCloth : public Component {
public:
    std::shared_ptr<ads::FullScreenAd> _rewardedAd;
    std::vector<Ref<SceneObject>> adButtons;
    std::string _adUnitId;

    void onStarted() override;
    void onDestroyed() override { alive_.end(); }

    void LoadRewardedAd();
    void ShowRewardedAd(Ref<SceneObject> button);

private:
    adverts::Alive alive_;
};

}  // namespace zav
