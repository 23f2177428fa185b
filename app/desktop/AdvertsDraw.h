#pragma once
// The simulated adverts on the desktop: a banner strip along the top of the window while a
// banner is loaded, and a shown advert as an overlay with its seconds left and a close
// button. A left click on the close button closes the advert (a rewarded one closed early
// pays nothing). Nothing is drawn for a world that has not started the advertising SDK.
namespace zav {
class World;
}

namespace zav::desktop {

void drawAdverts(World& world, int width, int height);

}  // namespace zav::desktop
