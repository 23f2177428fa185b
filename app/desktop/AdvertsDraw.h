#pragma once
// The simulated adverts on the desktop: a banner strip along the top of the window while a
// banner is loaded, and a shown advert as an overlay with its seconds left and a close
// button. A left click on the close button closes the advert (a rewarded one closed early
// pays nothing): the desktop player turns that click into the script command "advert close",
// so a recording replays it. Nothing is drawn for a world that has not started the SDK.
namespace zav {
class World;
}

namespace zav::desktop {

// Where the banner strip lies in a window of `width` x `height` pixels: the standard 320 x 50
// shape centred at the top, scaled to the window's height. The HUD keeps clear of it.
struct BannerArea {
    float left = 0, top = 0, right = 0, bottom = 0;
};
BannerArea bannerArea(int width, int height);
// The close button of a shown advert, in window pixels from the top left.
BannerArea closeButtonArea(int width, int height);

void drawAdverts(World& world, int width, int height);

}  // namespace zav::desktop
