/*
 * Loads a rewarded advert, shows it on request and hides the button behind it once the reward
 * callback runs. Each component asks for SDK initialisation in onStarted, which leads to
 * LoadRewardedAd; the result is kept in _rewardedAd for ShowRewardedAd, which checks canShow
 * first. The SDK callbacks test a token from alive_, which onDestroyed ends, before they pass
 * scene and field changes to adverts::post. Rewarded and RewardPerson also work out their button's
 * visibility on every update and start a timed wait when no advert can be shown, while RewardCloth
 * gives each button its own click listener.
 */
#include "game/ads/Rewarded.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/characters/CharacterSelection.h"
#include "game/trucks/VehicleSelector.h"
#include "platform/net/Reachability.h"

namespace zav {

namespace adverts {
// Type "coin" with amount 10 gives "Type: coin, amount: 10".
std::string rewardText(const ads::Reward& r) {
    char buf[32];
    // to_chars writes no terminating zero, so the end pointer it returns has to bound the text;
    // reading buf as a C string would run past the digits.
    auto end = std::to_chars(buf, buf + sizeof buf, r.amount).ptr;
    return "Type: " + r.type + ", amount: " + std::string(buf, end);
}
}  // namespace adverts

namespace {
using adverts::setActive;
constexpr float kWaitSeconds = 10.0f;
}  // namespace

// --- Rewarded: the vehicle selector's locked vehicles ----------------------------------------

void Rewarded::onStarted() {
    // The unit id has to be in place before initialiseThen, because the function passed there
    // leads to LoadRewardedAd, which sends _adUnitId with the request.
    _adUnitId = adverts::unitId("rewardedAdUnitId");
    adverts::initialiseThen(*this, alive_, "Ads Initialised !!", [](Rewarded& r) { r.LoadRewardedAd(); });
}

void Rewarded::LoadRewardedAd() {
    // An advert held from an earlier load is destroyed explicitly before this component drops its
    // share. From here until a new load succeeds the pointer is null, which ShowRewardedAd has to
    // allow for.
    if (_rewardedAd) {
        _rewardedAd->destroy();
        _rewardedAd.reset();
    }
    log::info("Loading the rewarded ad.");
    ads::AdsSdk::of(world()).loadRewarded(
        _adUnitId, ads::AdRequest{},
        [alive = alive_.token(), self = Ref<Rewarded>(this), &w = world()](std::shared_ptr<ads::FullScreenAd> ad,
                                                                            std::optional<ads::AdError> error) {
            // The answer can arrive after the component is gone, so the token is tested before
            // self or the world reference is used.
            if (!adverts::alive(alive)) return;
            // A missing advert counts as a failure even without an error object, hence the empty
            // text as a fallback. _rewardedAd then stays null and nothing here retries.
            if (error || !ad) {
                log::error("Rewarded ad failed to load an ad with error : " + (error ? error->text() : std::string()));
                return;
            }
            log::info("Rewarded ad loaded with response : " + ad->responseInfo());
            // The lambda holds its own share of the advert, which keeps it alive until the posted
            // function has stored it. The pointer and isAdReady are set together.
            adverts::post(w, self, [ad](Rewarded& r) {
                r._rewardedAd = ad;
                r.isAdReady = true;
            });
        });
}

// Switches the button and the loading text on first, then takes one of three ways out: the
// no-internet text, the advert itself, or the timed wait.
void Rewarded::ShowRewardedAd() {
    setActive(adButton, true);
    setActive(loadingAdText, true);
    if (!net::reachable()) {
        setActive(noInternetText, true);
        setActive(loadingAdText, false);
        return;
    }
    setActive(noInternetText, false);
    // isAdReady alone is not enough: LoadRewardedAd empties the pointer without clearing the flag,
    // so during a reload the flag can be true with no advert held. The pointer test must also come
    // before canShow.
    if (isAdReady && _rewardedAd && _rewardedAd->canShow()) {
        _rewardedAd->show([alive = alive_.token(), self = Ref<Rewarded>(this), &w = world()](const ads::Reward& reward) {
            if (!adverts::alive(alive)) return;
            log::info("Rewarded ad rewarded the user. " + adverts::rewardText(reward));
            // The button goes away here, in the reward callback, and not when the advert opens; an
            // advert that yields no reward leaves it showing.
            adverts::post(w, self, [](Rewarded& r) {
                setActive(r.adButton, false);
                setActive(r.loadingAdText, false);
            });
        });
        return;
    }
    WaitAndDisableButtonIfAdNotShown();
}

void Rewarded::WaitAndDisableButtonIfAdNotShown() { startSequence(waitAndHide()); }

// Adds up frame times until kWaitSeconds is reached, giving control back to the engine after each
// addition. The frame that starts the sequence counts too: at a steady 0.5 s per frame the timer
// passes through 0.5, 1.0 and so on, and the check below runs after 20 frames.
Sequence Rewarded::waitAndHide() {
    float timer = 0;
    timer += world().time().frameDelta;
    co_await nextFrame();
    while (timer < kWaitSeconds) {
        timer += world().time().frameDelta;
        co_await nextFrame();
    }
    // The pointer is read afresh after the wait, since a load may have finished or been restarted
    // meanwhile; it is null while no load has succeeded.
    if (_rewardedAd && !_rewardedAd->canShow())
        adverts::post(world(), Ref<Rewarded>(this), [](Rewarded& r) {
            setActive(r.adButton, false);
            setActive(r.loadingAdText, false);
        });
}

void Rewarded::onUpdate() {
    if (!carSelectionScript) {
        if (!toldNoSelector_) log::error("Rewarded: carSelectionScript is not set; the vehicle advert button is left as it is.");
        toldNoSelector_ = true;
        return;
    }
    const int index = carSelectionScript->selectedIndex;
    // The button is switched on once, when the index leaves 0, and not on every update. Going from
    // 0 to 2 shows it and sets the flag; going on from 2 to 3 matches neither branch, so a button
    // hidden by a reward stays hidden until index 0 has cleared the flag.
    if (index != 0 && !adButtonActive) {
        adverts::post(world(), Ref<Rewarded>(this), [](Rewarded& r) { setActive(r.adButton, true); });
        adButtonActive = true;
    } else if (index == 0) {
        adverts::post(world(), Ref<Rewarded>(this), [](Rewarded& r) { setActive(r.adButton, false); });
        adButtonActive = false;
    }
}

// --- RewardPerson: the character chooser's locked characters ---------------------------------

void RewardPerson::onStarted() {
    // A chooser set in the scene wins; the search is only for an empty field, and onUpdate repeats
    // it until one turns up.
    if (!characterSelectionScript) characterSelectionScript = world().findFirst<CharacterSelection>();
    _adUnitId = adverts::unitId("rewardedAdUnitId");
    adverts::initialiseThen(*this, alive_, "Ads Initialised !!", [](RewardPerson& r) { r.LoadRewardedAd(); });
}

void RewardPerson::LoadRewardedAd() {
    if (_rewardedAd) {
        _rewardedAd->destroy();
        _rewardedAd.reset();
    }
    log::info("Loading the rewarded ad.");
    ads::AdsSdk::of(world()).loadRewarded(
        _adUnitId, ads::AdRequest{},
        [alive = alive_.token(), self = Ref<RewardPerson>(this), &w = world()](std::shared_ptr<ads::FullScreenAd> ad,
                                                                                std::optional<ads::AdError> error) {
            if (!adverts::alive(alive)) return;
            if (error || !ad) {
                log::error("Rewarded ad failed to load an ad with error: " + (error ? error->text() : std::string()));
                return;
            }
            adverts::post(w, self, [ad](RewardPerson& r) {
                log::info("Rewarded ad loaded with response: " + ad->responseInfo());
                r._rewardedAd = ad;
                r.isAdReady = true;
            });
        });
}

void RewardPerson::ShowRewardedAd() {
    World& w = world();
    Ref<RewardPerson> self(this);
    adverts::post(w, self, [](RewardPerson& r) { setActive(r.loadingAdText, true); });
    if (!net::reachable()) {
        // This undoes the loading text switched on by the first post, so the two must run in the
        // order they are posted.
        adverts::post(w, self, [](RewardPerson& r) {
            setActive(r.noInternetText, true);
            setActive(r.loadingAdText, false);
        });
        return;
    }
    adverts::post(w, self, [](RewardPerson& r) { setActive(r.noInternetText, false); });
    if (isAdReady && _rewardedAd && _rewardedAd->canShow()) {
        _rewardedAd->show([alive = alive_.token(), self, &w](const ads::Reward& reward) {
            if (!adverts::alive(alive)) return;
            // The reward text is built while the reward is at hand and travels by value, so the
            // posted function keeps no reference to the SDK's object.
            adverts::post(w, self, [text = adverts::rewardText(reward)](RewardPerson& r) {
                log::info("Rewarded ad rewarded the user. " + text);
                // onUpdate reads this flag, and nothing here sets it back: one reward removes the
                // button for every character, not just the one on display.
                r.characterRewarded = true;
                setActive(r.adButton, false);
                setActive(r.loadingAdText, false);
            });
        });
        return;
    }
    WaitAndDisableButtonIfAdNotShown();
}

void RewardPerson::WaitAndDisableButtonIfAdNotShown() { startSequence(waitAndHide()); }

Sequence RewardPerson::waitAndHide() {
    float timer = 0;
    timer += world().time().frameDelta;
    co_await nextFrame();
    while (timer < kWaitSeconds) {
        timer += world().time().frameDelta;
        co_await nextFrame();
    }
    if (_rewardedAd && !_rewardedAd->canShow())
        adverts::post(world(), Ref<RewardPerson>(this), [](RewardPerson& r) {
            setActive(r.adButton, false);
            setActive(r.loadingAdText, false);
            r.adButtonActive = false;
        });
}

void RewardPerson::onUpdate() {
    if (!characterSelectionScript) characterSelectionScript = world().findFirst<CharacterSelection>();
    if (!characterSelectionScript) return;
    const int index = characterSelectionScript->currentCharacterIndex;
    const bool free = std::find(disabledAdIndices.begin(), disabledAdIndices.end(), index) != disabledAdIndices.end();
    // Worked out afresh on each update, so a change made to adButton elsewhere lasts only until
    // the next one. With disabledAdIndices holding 2, index 0 hides the button, 1 shows it and 2
    // hides it.
    setActive(adButton, index != 0 && !characterRewarded && !free);
}

// --- RewardCloth: one button per locked item --------------------------------------------------

void RewardCloth::onStarted() {
    _adUnitId = adverts::unitId("rewardedAdUnitId");
    adverts::initialiseThen(*this, alive_, "Ads Initialized!!", [](RewardCloth& r) { r.LoadRewardedAd(); });
    for (size_t i = 0; i < adButtons.size(); ++i) {
        const Ref<SceneObject>& o = adButtons[i];
        Button* b = o ? o->getComponent<Button>() : nullptr;
        if (!b) {
            // One bad entry costs only itself: the buttons after it are still wired.
            log::error("RewardCloth: adButtons." + std::to_string(i) + (o ? " (\"" + o->path() + "\")" : std::string(" (none)")) +
                       " has no Button; it gets no advert.");
            continue;
        }
        // Capturing o copies the Ref out of the list, so each listener remembers its own button
        // and does not depend on adButtons afterwards. The self test covers a click that comes
        // after the component is gone.
        b->onClick.addListener([self = Ref<RewardCloth>(this), o] {
            if (self) self->ShowRewardedAd(o);
        });
    }
}

void RewardCloth::LoadRewardedAd() {
    if (_rewardedAd) {
        _rewardedAd->destroy();
        _rewardedAd.reset();
    }
    log::info("Loading the rewarded ad.");
    ads::AdsSdk::of(world()).loadRewarded(
        _adUnitId, ads::AdRequest{},
        [alive = alive_.token(), self = Ref<RewardCloth>(this), &w = world()](std::shared_ptr<ads::FullScreenAd> ad,
                                                                               std::optional<ads::AdError> error) {
            if (!adverts::alive(alive)) return;
            if (error || !ad) {
                log::error("Rewarded ad failed to load: " + (error ? error->text() : std::string()));
                return;
            }
            log::info("Rewarded ad loaded successfully.");
            adverts::post(w, self, [ad](RewardCloth& r) { r._rewardedAd = ad; });
        });
}

// The pressed button is carried through the advert into the reward callback, so that one alone is
// hidden. Without a showable advert the press is logged and the button stays.
void RewardCloth::ShowRewardedAd(Ref<SceneObject> button) {
    if (!_rewardedAd || !_rewardedAd->canShow()) {
        log::error("Rewarded ad is not ready yet.");
        return;
    }
    _rewardedAd->show([alive = alive_.token(), self = Ref<RewardCloth>(this), &w = world(), button](const ads::Reward& reward) {
        if (!adverts::alive(alive)) return;
        log::info("Rewarded ad rewarded the user. " + adverts::rewardText(reward) + ".");
        adverts::post(w, self, [button](RewardCloth&) { setActive(button, false); });
    });
}

ZAV_COMPONENT(Rewarded) {
    // Registered as a yes-or-no value: it tells whether an advert is held without handing out the
    // pointer.
    t.property("_rewardedAd", [](const Rewarded& r) { return r._rewardedAd != nullptr; });
    t.field("adButton", &Rewarded::adButton);
    t.field("carSelectionScript", &Rewarded::carSelectionScript);
    t.state("adButtonActive", &Rewarded::adButtonActive);
    t.field("noInternetText", &Rewarded::noInternetText);
    t.field("loadingAdText", &Rewarded::loadingAdText);
    t.state("isAdReady", &Rewarded::isAdReady);
    t.state("_adUnitId", &Rewarded::_adUnitId);
    t.op("LoadRewardedAd", &Rewarded::LoadRewardedAd);
    t.op("ShowRewardedAd", &Rewarded::ShowRewardedAd);
    t.op("WaitAndDisableButtonIfAdNotShown", &Rewarded::WaitAndDisableButtonIfAdNotShown);
}

ZAV_COMPONENT(RewardPerson) {
    t.property("_rewardedAd", [](const RewardPerson& r) { return r._rewardedAd != nullptr; });
    t.field("adButton", &RewardPerson::adButton);
    t.field("characterSelectionScript", &RewardPerson::characterSelectionScript);
    t.field("adButtonActive", &RewardPerson::adButtonActive);  // the character chooser clears it by name
    t.state("isAdReady", &RewardPerson::isAdReady);
    t.state("characterRewarded", &RewardPerson::characterRewarded);
    t.field("noInternetText", &RewardPerson::noInternetText);
    t.field("loadingAdText", &RewardPerson::loadingAdText);
    t.field("disabledAdIndices", &RewardPerson::disabledAdIndices);
    t.state("_adUnitId", &RewardPerson::_adUnitId);
    t.op("LoadRewardedAd", &RewardPerson::LoadRewardedAd);
    t.op("ShowRewardedAd", &RewardPerson::ShowRewardedAd);
    t.op("WaitAndDisableButtonIfAdNotShown", &RewardPerson::WaitAndDisableButtonIfAdNotShown);
}

// Unlike the other two components there is no ready flag to register; holding an advert that can
// show is the whole condition.
ZAV_COMPONENT(RewardCloth) {
    t.property("_rewardedAd", [](const RewardCloth& r) { return r._rewardedAd != nullptr; });
    t.field("adButtons", &RewardCloth::adButtons);
    t.state("_adUnitId", &RewardCloth::_adUnitId);
    t.op("LoadRewardedAd", &RewardCloth::LoadRewardedAd);
    t.op("ShowRewardedAd", &RewardCloth::ShowRewardedAd);
}

}  // namespace zav
