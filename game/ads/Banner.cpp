/*
 * Holds one banner view at a time. When SDK initialisation completes, a posted action calls
 * RequestBanner, which creates the view and starts its load; DestroyBannerView takes it down. Both
 * are also registered as operations.
 */
#include "game/ads/Banner.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace zav {

void Banner::onStarted() {
    adverts::initialiseThen(*this, alive_, "Ads Initialized!!", [](Banner& b) { b.RequestBanner(); });
}

void Banner::RequestBanner() {
    if (bannerView) bannerView->destroy();  // else it would stay on screen with nothing to remove it
    bannerView = ads::AdsSdk::of(world()).createBanner(adverts::unitId("bannerAdUnitId"), ads::AdSize::Banner, ads::AdPosition::Top);
    bannerView->load(ads::AdRequest{});
}

void Banner::DestroyBannerView() {
    if (!bannerView) return;
    log::info("Destroying banner view.");
    bannerView->destroy();
    // Dropping the pointer makes a repeated call return early and turns the bannerView property
    // false.
    bannerView.reset();
}

ZAV_COMPONENT(Banner) {
    t.property("bannerView", [](const Banner& b) { return b.bannerView != nullptr; });
    t.op("RequestBanner", &Banner::RequestBanner);
    t.op("DestroyBannerView", &Banner::DestroyBannerView);
}

}  // namespace zav
