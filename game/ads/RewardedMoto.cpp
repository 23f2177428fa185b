/*
 * Runs the advert buttons for the rider and bike choice, and the refuel panel of a driving scene.
 * RewardedMoto keeps a single advert that both buttons share through showFor, and compares the
 * chooser's two indices with its own flags on each update to switch the buttons. Its select
 * methods adjust the buttons and pass the choice on to the chooser. FuelAds is independent of the
 * adverts in this code: it finds a vehicle, watches its fuel and refills it on request. Both
 * components check for the object they depend on before each use and log its absence once.
 */
#include "game/ads/RewardedMoto.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "game/ads/Rewarded.h"
#include "game/moto/CharacterMotoSelect.h"
#include "platform/vehicles/VehicleController.h"
#include "platform/vehicles/VehicleScene.h"

namespace zav {

namespace {
using adverts::setActive;
}  // namespace

void RewardedMoto::onStarted() {
    _adUnitId = adverts::unitId("rewardedAdUnitId");
    adverts::initialiseThen(*this, alive_, "Ads Initialised !!", [](RewardedMoto& r) { r.LoadRewardedAd(); });
}

void RewardedMoto::LoadRewardedAd() {
    if (_rewardedAd) {
        _rewardedAd->destroy();
        _rewardedAd.reset();
    }
    log::info("Loading the rewarded ad.");
    ads::AdsSdk::of(world()).loadRewarded(
        _adUnitId, ads::AdRequest{},
        [alive = alive_.token(), self = Ref<RewardedMoto>(this), &w = world()](std::shared_ptr<ads::FullScreenAd> ad,
                                                                                std::optional<ads::AdError> error) {
            if (!adverts::alive(alive)) return;
            // The whole answer is handled in the posted function, logging included, so advert and
            // error are both copied into it. An answer with neither counts as a failed load and
            // leaves _rewardedAd null.
            adverts::post(w, self, [ad, error](RewardedMoto& r) {
                if (error) {
                    log::error("Rewarded ad failed to load with error: " + error->text());
                } else if (ad) {
                    log::info("Rewarded ad loaded with response: " + ad->responseInfo());
                    r._rewardedAd = ad;
                } else {
                    log::error("Rewarded ad failed to load with error: ");
                }
            });
        });
}

// Common path of both advert buttons. The button is switched on before the advert is checked, so
// it remains visible when nothing can be shown; the reward callback hides the same button it was
// given.
void RewardedMoto::showFor(Ref<SceneObject> button) {
    setActive(button, true);
    if (!_rewardedAd || !_rewardedAd->canShow()) {
        log::warning("Rewarded ad is not ready yet.");
        return;
    }
    _rewardedAd->show([alive = alive_.token(), self = Ref<RewardedMoto>(this), &w = world(), button](const ads::Reward& reward) {
        if (!adverts::alive(alive)) return;
        adverts::post(w, self, [button, text = adverts::rewardText(reward)](RewardedMoto&) {
            log::info("Rewarded ad rewarded the user. " + text);
            setActive(button, false);
        });
    });
}

void RewardedMoto::ShowRewardedAdForCharacter() { showFor(characterAdButton); }
void RewardedMoto::ShowRewardedAdForBike() { showFor(bikeAdButton); }

// Guard for the methods that use the chooser. The flag keeps the per-frame call from repeating the
// error, but the field is tested each time, so a chooser assigned later is picked up.
bool RewardedMoto::hasChooser() {
    if (characterSelectScript) return true;
    if (!toldNoChooser_) log::error("RewardedMoto: characterSelectScript is not set; the rider and bike advert buttons do nothing.");
    toldNoChooser_ = true;
    return false;
}

// Acts only when an index moves to or from 0, with a separate flag for rider and bike. Rider 0 to
// 2 shows the button; 2 to 3 does nothing, so a button hidden by a reward is not brought back by
// stepping on; 3 to 0 hides it and readies the flag for the next time.
void RewardedMoto::UpdateAdButtonVisibility() {
    if (!hasChooser()) return;
    const int rider = characterSelectScript->currentCharacterIndex;
    if (rider != 0 && !characterAdButtonActive) {
        setActive(characterAdButton, true);
        characterAdButtonActive = true;
    } else if (rider == 0 && characterAdButtonActive) {
        setActive(characterAdButton, false);
        characterAdButtonActive = false;
    }
    const int bike = characterSelectScript->currentNonControllableBikeIndex;
    if (bike != 0 && !bikeAdButtonActive) {
        setActive(bikeAdButton, true);
        bikeAdButtonActive = true;
    } else if (bike == 0 && bikeAdButtonActive) {
        setActive(bikeAdButton, false);
        bikeAdButtonActive = false;
    }
}

void RewardedMoto::onUpdate() { UpdateAdButtonVisibility(); }

void RewardedMoto::SelectCharacter() {
    if (!hasChooser()) return;
    log::info("Personagem selecionado: " + std::to_string(characterSelectScript->currentCharacterIndex));
    setActive(characterAdButton, false);
    // Clearing the flag makes the call to UpdateAdButtonVisibility at the end decide afresh: if
    // the rider index is then still 2 the button comes back, and if it is 0 it stays hidden.
    characterAdButtonActive = false;
    characterSelectScript->SelectCharacter();
    UpdateAdButtonVisibility();
}

void RewardedMoto::SelectBike() {
    if (!hasChooser()) return;
    // The scene may lack the chosen bike: the message then ends after its colon.
    SceneObject* bike = characterSelectScript->GetSelectedControllableBike();
    log::info("Moto selecionada: " + (bike ? bike->name : std::string()));
    // Here the button is settled before the chooser confirms, the reverse of SelectCharacter, so
    // it follows the bike index as it stood before the confirmation. The bike flag is not cleared
    // either, so a button already hidden by a reward stays hidden.
    UpdateAdButtonVisibility();
    characterSelectScript->SelectBike();
}

// --- FuelAds ----------------------------------------------------------------------------------

bool FuelAds::hasController() {
    if (carControllerScript) return true;
    // The driving scene's truck is placed at run time: unset, the field takes the player's
    // vehicle once the scene has one.
    if (auto* m = world().findFirst<VehicleSceneManager>(); m && m->activePlayerVehicle) {
        // The vehicle found is kept in the field, so later calls return at the first test and do
        // not search again while it is set.
        carControllerScript = m->activePlayerVehicle;
        return true;
    }
    // Logged once, yet the search above goes on with every call, so a vehicle that arrives after
    // this message is still taken.
    if (!toldNoController_) log::error("FuelAds: carControllerScript is not set and the scene has no player vehicle; the refuel panel is off.");
    toldNoController_ = true;
    return false;
}

void FuelAds::onStarted() { setActive(fuelCanvas, false); }

void FuelAds::onUpdate() {
    if (!hasController()) return;
    if (carControllerScript->fuel <= 0) setActive(fuelCanvas, true);
}

// Sets the fuel to kRefill rather than adding to it: a tank at 12 ends at 60, not 72. The refill
// comes before StartEngine so that the engine starts with the new level already in place.
void FuelAds::Fuel() {
    if (!hasController()) return;
    carControllerScript->fuel = kRefill;
    carControllerScript->StartEngine();
}

ZAV_COMPONENT(RewardedMoto) {
    t.property("_rewardedAd", [](const RewardedMoto& r) { return r._rewardedAd != nullptr; });
    t.field("characterAdButton", &RewardedMoto::characterAdButton);
    t.field("bikeAdButton", &RewardedMoto::bikeAdButton);
    t.field("characterSelectScript", &RewardedMoto::characterSelectScript);
    t.state("characterAdButtonActive", &RewardedMoto::characterAdButtonActive);
    t.state("bikeAdButtonActive", &RewardedMoto::bikeAdButtonActive);
    t.state("_adUnitId", &RewardedMoto::_adUnitId);
    t.op("LoadRewardedAd", &RewardedMoto::LoadRewardedAd);
    t.op("ShowRewardedAdForCharacter", &RewardedMoto::ShowRewardedAdForCharacter);
    t.op("ShowRewardedAdForBike", &RewardedMoto::ShowRewardedAdForBike);
    t.op("SelectCharacter", &RewardedMoto::SelectCharacter);
    t.op("SelectBike", &RewardedMoto::SelectBike);
    t.op("UpdateAdButtonVisibility", &RewardedMoto::UpdateAdButtonVisibility);
}

ZAV_COMPONENT(FuelAds) {
    t.field("carControllerScript", &FuelAds::carControllerScript);
    t.field("fuelCanvas", &FuelAds::fuelCanvas);
    t.op("Fuel", &FuelAds::Fuel);
}

}  // namespace zav
