/*
 * Checks how an element's rectangle is worked out: first alone, with placeIn against a given
 * parent, then through ui::rectOf in a tree of objects, and last from screen points scaled into
 * the canvas. Each stage rests on the one before: a child is placed in its parent's rectangle, and
 * the canvas's referenceResolution supplies the outermost one. Rectangles are held as lower-left
 * corner and size, with y growing upwards.
 */
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

using UIRectTest = test::TestWorld;

struct Layout {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    ScreenRect expected;  // inside a 1000 x 500 parent at (0, 0)
};

}  // namespace

// The size is the anchor span plus sizeDelta, and the pivot decides which point of the rectangle
// sits at the anchored position. With 20 px margins the span is 1000 x 500 and the size 960 x 460,
// centred on (500, 250), so the corner is (20, 20). For the top-right case it is (1000, 500) -
// (10, 10) - (300, 80) = (690, 410).
TEST(UIRect, PlacesItselfInItsParent) {
    const ScreenRect parent{{0, 0}, {1000, 500}};
    for (const Layout& c : {
             Layout{"centred, fixed size", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{400, 200}, {200, 100}}},
             Layout{"moved from the centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100}, {{410, 180}, {200, 100}}},
             Layout{"stretched with 20 px margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{20, 20}, {960, 460}}},
             Layout{"top-right corner, pivot at its corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {300, 80}, {{690, 410}, {300, 80}}},
             Layout{"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 60}, {{0, 0}, {1000, 60}}},
         }) {
        SCOPED_TRACE(c.what);
        UIRect r;
        r.anchorMin = c.anchorMin;
        r.anchorMax = c.anchorMax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.anchoredPosition;
        r.sizeDelta = c.sizeDelta;
        EXPECT_EQ(r.placeIn(parent), c.expected);
    }
}

TEST_F(UIRectTest, NestedElementsResolveUpToTheirCanvas) {
    SceneObject& canvasObject = world.createObject("Canvas");
    auto& canvas = canvasObject.addComponent<Canvas>();
    canvas.referenceResolution = {1920, 1080};
    SceneObject& shop = world.createObject("Shop", &canvasObject);
    auto& shopRect = shop.addComponent<UIRect>();
    shopRect.anchorMin = shopRect.anchorMax = {0, 0};
    shopRect.pivot = {0, 0};
    shopRect.anchoredPosition = {100, 50};
    shopRect.sizeDelta = {400, 200};
    SceneObject& fill = world.createObject("Fill", &shop);  // no rectangle of its own: fills its parent
    SceneObject& buy = world.createObject("Buy", &fill);
    auto& buyRect = buy.addComponent<UIRect>();
    buyRect.anchorMin = {0, 0};
    // The anchors span the full width and the lower half of Fill, 400 x 100. With a zero sizeDelta
    // the size equals the span, so the pivot, left at its default, cancels out.
    buyRect.anchorMax = {1, 0.5f};
    buyRect.sizeDelta = {0, 0};

    EXPECT_EQ(ui::canvasOf(buy), &canvas);
    EXPECT_EQ(ui::rectOf(canvasObject), (ScreenRect{{0, 0}, {1920, 1080}}));
    EXPECT_EQ(ui::rectOf(fill), (ScreenRect{{100, 50}, {400, 200}}));
    ScreenRect r = ui::rectOf(buy);
    EXPECT_EQ(r, (ScreenRect{{100, 50}, {400, 100}}));
    EXPECT_TRUE(r.contains({100, 50}));
    // x = 500 is the right edge, 100 + 400, while y = 100 lies well inside 50 to 150, so x alone
    // decides.
    EXPECT_FALSE(r.contains({500, 100}));  // the far edges belong to the neighbour

    // An element with no canvas above it is no error: its canvas is null and its rectangle empty.
    SceneObject& loose = world.createObject("Loose");
    loose.addComponent<UIRect>();
    EXPECT_EQ(ui::canvasOf(loose), nullptr);
    EXPECT_EQ(ui::rectOf(loose), ScreenRect{});
}

// Touches come in screen pixels (origin bottom left); a canvas spans the whole screen at the
// geometric-mean scale, so an area anchored to the right half stays the right half of any
// screen, and a fixed-size corner button keeps its corner and grows with the scale.
TEST_F(UIRectTest, ScreenPointsMapIntoCanvasRectanglesOnAnyScreen) {
    SceneObject& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<Canvas>().referenceResolution = {1920, 1080};
    SceneObject& look = world.createObject("LookArea", &canvasObject);
    auto& lookRect = look.addComponent<UIRect>();
    lookRect.anchorMin = {0.5f, 0};
    lookRect.anchorMax = {1, 1};
    lookRect.sizeDelta = {0, 0};
    SceneObject& corner = world.createObject("Horn", &canvasObject);
    auto& cornerRect = corner.addComponent<UIRect>();
    cornerRect.anchorMin = cornerRect.anchorMax = cornerRect.pivot = {1, 1};
    cornerRect.sizeDelta = {300, 80};
    SceneObject& outside = world.createObject("NotUI");

    // The reference comes first, the screen second: sqrt(1280/1920 * 720/1080) = 2/3. A zero
    // reference width gives a scale of 1.
    EXPECT_FLOAT_EQ(ui::canvasScale({1920, 1080}, {1280, 720}), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(ui::canvasScale({0, 1080}, {1280, 720}), 1.0f);
    EXPECT_EQ(ui::rectOf(look, {1920, 1080}), ui::rectOf(look));
    struct Case {
        Vec2 screen, point;
        bool inLook, inCorner;
    };
    // sqrt(2560/1920 * 720/1080) is about 0.943, so the 300 x 80 button covers about 283 x 75
    // screen pixels; the last case lies about one pixel inside its lower-left corner.
    const float wide = ui::canvasScale({1920, 1080}, {2560, 720});
    for (const Case& c : {
             Case{{1920, 1080}, {961, 10}, true, false},
             Case{{1920, 1080}, {959, 10}, false, false},
             Case{{1920, 1080}, {1919, 1079}, true, true},
             Case{{1920, 1080}, {1619, 1079}, true, false},  // just left of the 300-pixel corner
             Case{{1280, 720}, {641, 700}, true, false},
             Case{{1280, 720}, {639, 700}, false, false},
             Case{{1280, 720}, {1279 - 199, 719}, true, true},  // 300 canvas pixels are 200 screen pixels
             Case{{1280, 720}, {1279 - 201, 719}, true, false},
             Case{{2560, 720}, {1281, 5}, true, false},
             Case{{2560, 720}, {1279, 5}, false, false},
             Case{{2560, 720}, {2559 - 300 * wide + 2, 719 - 80 * wide + 2}, true, true},
         }) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " at " << c.point.x << ", " << c.point.y);
        EXPECT_EQ(ui::containsScreenPoint(look, c.point, c.screen), c.inLook);
        EXPECT_EQ(ui::containsScreenPoint(corner, c.point, c.screen), c.inCorner);
        EXPECT_FALSE(ui::containsScreenPoint(outside, c.point, c.screen));
    }
}
