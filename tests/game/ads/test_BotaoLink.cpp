// The one-time channel link and the plain address opener.
#include <gtest/gtest.h>


#include "engine/core/Preferences.h"
#include "game/ads/BotaoLink.h"
#include "game/trucks/VehicleSelector.h"
#include "platform/browser/Browser.h"
#include "tests/game/ads/AdsFixture.h"

using namespace zav;

namespace {
class BotaoLinkTest : public test::AdsFixture {
public:
    // The list of opened addresses belongs to no world, so it is cleared on both sides of a test
    // to keep one test's clicks out of the next.
    BotaoLinkTest() { browser::clearOpened(); }
    ~BotaoLinkTest() override { browser::clearOpened(); }
    // The vehicle choice screen with a link button; `started` frames later it is running.
    struct Screen {
        Screen(World& world) : w(world) {
            selector.setEnabled(false);  // no vehicles: only its index is read
            link.meuBotao = &button;
            link.carSelectionScript = &selector;
        }
        // Members initialise in declaration order: the world reference comes first because the
        // three below create their objects through it.
        World& w;
        VehicleSelector& selector = w.createObject("Selector").addComponent<VehicleSelector>();
        Button& button = w.createObject("Canal").addComponent<Button>();
        BotaoLink& link = w.createObject("Link").addComponent<BotaoLink>();
        void stepTo(int index) {
            selector.selectedIndex = index;
            link.canalButtonActive = false;  // what the selector's step does
        }
        bool shown() const { return button.object().activeSelf(); }
    };
};
}  // namespace

TEST_F(BotaoLinkTest, OnAFreshStoreTheButtonShowsOnVehicle15OnlyAndOneOpenHidesItForGood) {
    Screen s{world};
    // 15 comes twice, so leaving it and returning must bring the button back as long as the link
    // has not been opened.
    const std::pair<int, bool> steps[] = {{0, false}, {14, false}, {15, true}, {16, false}, {15, true}};
    for (auto [index, expected] : steps) {
        s.stepTo(index);
        frames(1);
        EXPECT_EQ(s.shown(), expected) << "vehicle " << index;
    }
    s.button.click();
    EXPECT_EQ(browser::opened(), std::vector<std::string>{"https://example.com/channel"});
    EXPECT_FALSE(s.shown());
    // Reading the store again from disk shows that the click itself saved the flag, with no later
    // save needed.
    Preferences::reload();
    EXPECT_EQ(Preferences::getInt("LinkAberto", 0), 1) << "on disk at once";
    frames(1);
    EXPECT_FALSE(s.shown()) << "switched on and off within the frame";

    // A restart: a new world over the same store.
    auto next = std::make_unique<World>();
    Screen again{*next};
    // Index 15 would show the button on a fresh store, so only the stored flag can be what hides
    // it here.
    again.stepTo(15);
    next->step(1.0f / 60);
    EXPECT_FALSE(again.shown());
    EXPECT_TRUE(again.link.linkAberto);
    again.button.click();
    EXPECT_EQ(browser::opened().size(), 1u) << "no click handler once opened";
}

// A refused address must not use up the one-time link: the button stays, and neither the field nor
// the stored key is set. The changed settings are put back by the fixture's destructor.
TEST_F(BotaoLinkTest, AnAddressTheOpenerRefusesIsOneErrorAndTheButtonStays) {
    nlohmann::json settings = Application::buildSettings();
    settings["channelUrl"] = "javascript:alert(1)";
    Application::setBuildSettings(settings);
    Screen s{world};
    s.stepTo(15);
    frames(1);
    // Empties the log, so the comparison below sees only what the click writes.
    take();
    s.button.click();
    EXPECT_EQ(take(), std::vector<std::string>{"1 error: Browser: refused to open \"javascript:alert(1)\": only https:// and http:// addresses are opened."});
    EXPECT_TRUE(s.shown());
    EXPECT_FALSE(s.link.linkAberto);
    EXPECT_FALSE(Preferences::hasKey("LinkAberto"));
}

TEST_F(BotaoLinkTest, UrlOpenOpensItsAddress) {
    urlOpen& u = world.createObject("Url").addComponent<urlOpen>();
    u.urlParaAbrir = "https://example.org/page";
    u.AbrirURL();
    EXPECT_EQ(browser::opened(), std::vector<std::string>{"https://example.org/page"});
}
