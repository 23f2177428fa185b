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
    buyRect.anchorMax = {1, 0.5f};
    buyRect.sizeDelta = {0, 0};

    EXPECT_EQ(ui::canvasOf(buy), &canvas);
    EXPECT_EQ(ui::rectOf(canvasObject), (ScreenRect{{0, 0}, {1920, 1080}}));
    EXPECT_EQ(ui::rectOf(fill), (ScreenRect{{100, 50}, {400, 200}}));
    ScreenRect r = ui::rectOf(buy);
    EXPECT_EQ(r, (ScreenRect{{100, 50}, {400, 100}}));
    EXPECT_TRUE(r.contains({100, 50}));
    EXPECT_FALSE(r.contains({500, 100}));  // the far edges belong to the neighbour

    SceneObject& loose = world.createObject("Loose");
    loose.addComponent<UIRect>();
    EXPECT_EQ(ui::canvasOf(loose), nullptr);
    EXPECT_EQ(ui::rectOf(loose), ScreenRect{});
}
