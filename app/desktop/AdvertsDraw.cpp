/*
 * Draws simulated adverts over the picture and computes the rectangles they occupy. drawAdverts
 * asks the world's AdsSdk service for its state on each call and keeps none of its own. The banner
 * and the close button get their places from bannerArea and closeButtonArea, which depend on the
 * window size alone, so other code can find the same rectangles. Nothing here reacts to clicks.
 */
#include "app/desktop/AdvertsDraw.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include <imgui.h>

#include "engine/core/World.h"
#include "platform/ads/AdsSdk.h"

namespace zav::desktop {

namespace {
void centredText(ImDrawList* d, ImVec2 centre, ImU32 colour, const char* text) {
    ImVec2 size = ImGui::CalcTextSize(text);
    d->AddText(ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), colour, text);
}
}  // namespace

BannerArea bannerArea(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float stripH = std::max(50.0f, h * 0.08f);
    const float bannerW = std::min(w, stripH * 6.4f);
    return {(w - bannerW) / 2, 0, (w + bannerW) / 2, stripH};
}

BannerArea closeButtonArea(int width, int height) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float side = std::max(28.0f, h * 0.06f);
    // The fractions 0.85 and 0.15 are the panel's right and top edges in drawAdverts and must
    // change with them. At 1280x720 the button's right edge is 1080 and its top 116, 8 pixels
    // inside the panel.
    const float right = w * 0.85f - 8, top = h * 0.15f + 8;
    return {right - side, top, right, top + side};
}

void drawAdverts(World& world, int width, int height) {
    ads::AdsSdk* sdk = world.service<ads::AdsSdk>();
    if (!sdk) return;
    // The foreground list is drawn above the ImGui windows, so they cannot cover an advert.
    ImDrawList* d = ImGui::GetForegroundDrawList();
    const float w = static_cast<float>(width), h = static_cast<float>(height);

    // The banner's text is sized to its strip, so the strip keeps its shape at every size.
    if (sdk->anyBannerVisible()) {
        const char* text = "Advert (simulated)";
        const BannerArea b = bannerArea(width, height);
        const float stripH = b.bottom - b.top, bannerW = b.right - b.left;
        ImFont* font = ImGui::GetFont();
        float size = stripH * 0.5f;
        const float textW = font->CalcTextSizeA(size, FLT_MAX, 0, text).x;
        // Text width grows in step with font size, so scaling by the ratio leaves about 8 pixels
        // free on both sides. The text is measured again afterwards to centre it at its final
        // size.
        if (textW > bannerW - 16) size *= (bannerW - 16) / textW;
        const ImVec2 textSize = font->CalcTextSizeA(size, FLT_MAX, 0, text);
        d->AddRectFilled(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), IM_COL32(250, 250, 250, 255), 4);
        d->AddRect(ImVec2(b.left, b.top), ImVec2(b.right, b.bottom), IM_COL32(120, 120, 120, 255), 4);
        d->AddText(font, size, ImVec2(w / 2 - textSize.x / 2, stripH / 2 - textSize.y / 2), IM_COL32(40, 40, 40, 255), text);
    }

    auto ad = sdk->showing();
    if (!ad) return;
    // The shade comes after the banner in the same list, so it dims a visible banner along with
    // the scene.
    d->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(0, 0, 0, 200));
    const ImVec2 panelMin(w * 0.15f, h * 0.15f), panelMax(w * 0.85f, h * 0.85f);
    d->AddRectFilled(panelMin, panelMax, IM_COL32(245, 245, 245, 255), 8);
    const bool rewarded = ad->format() == ads::AdFormat::Rewarded;
    char text[160];
    std::snprintf(text, sizeof text, "%s advert (simulated)", rewarded ? "Rewarded" : "Interstitial");
    centredText(d, ImVec2(w / 2, h * 0.45f), IM_COL32(30, 30, 30, 255), text);
    // A negative remaining time is shown as 0. The value is rounded, so 0 can appear shortly
    // before the time is up.
    std::snprintf(text, sizeof text, "%.0f s", std::max(0.0, sdk->showingSecondsLeft()));
    centredText(d, ImVec2(w / 2, h * 0.55f), IM_COL32(90, 90, 90, 255), text);

    const BannerArea close = closeButtonArea(width, height);
    const ImVec2 closeMin(close.left, close.top), closeMax(close.right, close.bottom);
    d->AddRectFilled(closeMin, closeMax, IM_COL32(60, 60, 60, 255), 4);
    centredText(d, ImVec2((closeMin.x + closeMax.x) / 2, (closeMin.y + closeMax.y) / 2), IM_COL32(255, 255, 255, 255), "X");
}

}  // namespace zav::desktop
