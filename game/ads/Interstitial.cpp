/*
 * Runs a load, show and reload cycle for one advert. Once the SDK is initialised,
 * LoadInterstitialAd drops the held advert and asks for another; loaded() stores the result and
 * hooks its events, and a closing or a failed showing starts the next load. SDK callbacks test the
 * alive flag and then post their work, so the component is changed from the main-thread queue.
 */
#include "game/ads/Interstitial.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

void Interstitial::onStarted() {
    // Read before initialisation starts, because the load that follows its completion uses the id.
    _adUnitId = adverts::unitId("interstitialAdUnitId");
    adverts::initialiseThen(*this, alive_, "Ads Initialized.", [](Interstitial& i) { i.LoadInterstitialAd(); });
}

void Interstitial::LoadInterstitialAd() {
    if (_interstitialAd) {
        _interstitialAd->destroy();  // its events never fire after this
        _interstitialAd.reset();
    }
    log::info("Loading interstitial ad...");
    ads::AdsSdk::of(world()).loadInterstitial(
        _adUnitId, ads::AdRequest{},
        [alive = alive_.token(), self = Ref<Interstitial>(this), &w = world()](std::shared_ptr<ads::FullScreenAd> ad,
                                                                                std::optional<ads::AdError> error) {
            if (!adverts::alive(alive)) return;
            adverts::post(w, self, [ad, error](Interstitial& i) { i.loaded(ad, error); });
        });
}

void Interstitial::loaded(std::shared_ptr<ads::FullScreenAd> ad, const std::optional<ads::AdError>& error) {
    // A missing advert without an error counts as a failure too, logged with no detail; nothing is
    // stored and no new load starts.
    if (error || !ad) {
        log::error("Failed to load interstitial ad: " + (error ? error->text() : std::string()));
        return;
    }
    log::info("Interstitial ad loaded.");
    _interstitialAd = ad;
    // Each event posts its reaction; the reaction runs only while this advert is still the held one.
    std::weak_ptr<ads::FullScreenAd> weak = ad;
    auto alive = alive_.token();
    Ref<Interstitial> self(this);
    World& w = world();
    // The advert stores these callbacks, so capturing it by shared pointer would make it keep
    // itself alive; the weak pointer avoids that cycle.
    ad->onOpened = [alive, self, weak, &w] {
        if (!adverts::alive(alive)) return;
        adverts::post(w, self, [weak](Interstitial& i) {
            if (i.holds(weak)) log::info("Interstitial ad opened.");
        });
    };
    ad->onClosed = [alive, self, weak, &w] {
        if (!adverts::alive(alive)) return;
        adverts::post(w, self, [weak](Interstitial& i) {
            // An advert may be replaced between its event and this queued reaction; without the
            // check, the reload would destroy its successor.
            if (!i.holds(weak)) return;
            log::info("Interstitial ad closed.");
            i.LoadInterstitialAd();
        });
    };
    ad->onFailedToShow = [alive, self, weak, &w](const ads::AdError& e) {
        if (!adverts::alive(alive)) return;
        // The text is taken now because e is only a reference and the posted action runs after
        // this callback may have returned.
        adverts::post(w, self, [weak, text = e.text()](Interstitial& i) {
            if (!i.holds(weak)) return;
            log::error("Failed to show interstitial: " + text);
            i.LoadInterstitialAd();
        });
    };
}

void Interstitial::ShowInterstitialAd() {
    // The pointer is null until a load succeeds, and LoadInterstitialAd clears it again, so a
    // request made during a load ends here.
    if (!_interstitialAd || !_interstitialAd->canShow()) {
        log::warning("Interstitial ad not ready.");
        return;
    }
    log::info("Showing interstitial ad.");
    // The advert stays held while it is on screen, so that holds() still accepts its closing event
    // and the reload follows.
    _interstitialAd->show();
}

void Interstitial::OpenInspector() {
    ads::AdsSdk::of(world()).openInspector([alive = alive_.token(), self = Ref<Interstitial>(this), &w = world()](std::optional<ads::AdError> error) {
        if (!adverts::alive(alive)) return;
        // The action ignores the component, yet posting through its handle drops the message if
        // the component has gone.
        adverts::post(w, self, [error](Interstitial&) {
            if (error) log::error("Ad Inspector error: " + error->text());
            else log::info("Ad Inspector opened.");
        });
    });
}

ZAV_COMPONENT(Interstitial) {
    t.property("_interstitialAd", [](const Interstitial& i) { return i._interstitialAd != nullptr; });
    t.state("_adUnitId", &Interstitial::_adUnitId);
    t.op("LoadInterstitialAd", &Interstitial::LoadInterstitialAd);
    t.op("ShowInterstitialAd", &Interstitial::ShowInterstitialAd);
    t.op("OpenInspector", &Interstitial::OpenInspector);
}

}  // namespace zav
