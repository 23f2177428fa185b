#pragma once
// The banner at the top of the screen: started with the advertising SDK, removed only by
// DestroyBannerView (a scene binding). Unloading the scene leaves it on screen.
// A second RequestBanner destroys the banner it held before making a new one, so no banner
// is ever left that nothing can remove.
#include <memory>

#include "engine/core/Component.h"
#include "game/ads/AdsCommon.h"
#include "platform/ads/AdsSdk.h"

namespace zav {

class Banner : public Component {
public:
    std::shared_ptr<ads::BannerView> bannerView;

    void onStarted() override;
    void onDestroyed() override { alive_.end(); }

    void RequestBanner();
    void DestroyBannerView();

private:
    adverts::Alive alive_;
};

}  // namespace zav
