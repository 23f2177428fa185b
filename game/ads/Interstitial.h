#pragma once
// Keeps one full-screen interstitial advert loaded, shows it when asked (a scene binding)
// and loads the next after each showing or failed showing; a failed load ends the cycle
// until the scene is loaded again. Also opens the SDK's advert inspector.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdsCommon.h"
#include "platform/ads/AdsSdk.h"

namespace zav {

class Interstitial : public Component {
public:
    std::shared_ptr<ads::FullScreenAd> _interstitialAd;
    std::string _adUnitId;

    void onStarted() override;
    void onDestroyed() override { alive_.end(); }

    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void OpenInspector();

private:
    void loaded(std::shared_ptr<ads::FullScreenAd> ad, const std::optional<ads::AdError>& error);
    bool holds(const std::weak_ptr<ads::FullScreenAd>& ad) const { return _interstitialAd && _interstitialAd == ad.lock(); }
    adverts::Alive alive_;
};

}  // namespace zav
