// Rewarded adverts: the vehicle, character and clothing unlocks, with their notices, the
// 10-second fallback, a missing network and a missing selector.
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "game/ads/Rewarded.h"
#include "game/trucks/VehicleSelector.h"
#include "platform/net/Reachability.h"
#include "tests/game/ads/AdsFixture.h"

using namespace zav;
using Lines = std::vector<std::string>;

namespace {

// The vehicle choice screen, cut down: a selector whose index the test moves as a step would.
class RewardedFixture : public test::AdsFixture {
public:
    // Runs after the members below have created their objects. Both notices are switched off by
    // hand so that a later true in shown() can only come from the component.
    RewardedFixture() {
        selector.setEnabled(false);  // no vehicles: only its index is read
        rewarded.adButton = &button;
        rewarded.carSelectionScript = &selector;
        rewarded.noInternetText = &noInternet;
        rewarded.loadingAdText = &loading;
        noInternet.setActive(false);
        loading.setActive(false);
    }
    // The override is not tied to a world and would carry over into the next test; nullopt removes
    // it.
    ~RewardedFixture() override { net::setReachableOverride(std::nullopt); }
    void stepTo(int index) {
        selector.selectedIndex = index;
        rewarded.adButtonActive = false;  // what the selector's step does
    }
    // The order is button, loading notice, no-network notice, as in the constants below.
    std::vector<bool> shown() const { return {button.activeSelf(), loading.activeSelf(), noInternet.activeSelf()}; }

    VehicleSelector& selector = world.createObject("Selector").addComponent<VehicleSelector>();
    SceneObject& button = world.createObject("AdButton");
    SceneObject& noInternet = world.createObject("NoInternet");
    SceneObject& loading = world.createObject("Loading");
    Rewarded& rewarded = world.createObject("Rewarded").addComponent<Rewarded>();
};
using RewardedTest = RewardedFixture;
using RewardedThreads = RewardedFixture;

const std::vector<bool> kButtonOnly{true, false, false}, kNothing{false, false, false}, kButtonAndLoading{true, true, false};

// Started in 1, initialised in 31, loaded in 92, held in 93; a press then pays its reward 5 s on.
Lines watchOnVehicle2(RewardedFixture& t) {
    t.frames(93);
    t.stepTo(2);
    t.frames(2);
    EXPECT_EQ(t.shown(), kButtonOnly) << "shown the frame after the step's update posted it";
    t.rewarded.ShowRewardedAd();
    EXPECT_EQ(t.shown(), kButtonAndLoading);
    t.frames(301);
    EXPECT_EQ(t.shown(), kNothing) << "the reward hides the button and the loading notice";
    return t.take();
}

const Lines kWatched = {"31 info: Ads Initialised !!", "32 info: Loading the rewarded ad.",
                        "92 info: Rewarded ad loaded with response : {ResponseId: simulated-1, Format: rewarded, AdUnit: unit-rewarded, Adapter: simulated}",
                        "395 info: Rewarded ad rewarded the user. Type: Reward, amount: 1"};

}  // namespace

TEST_F(RewardedTest, AWatchedAdvertHidesTheButtonAndAUsedOneHidesItAfterTenSecondsOfGameTime) {
    EXPECT_EQ(watchOnVehicle2(*this), kWatched);
    EXPECT_TRUE(rewarded.isAdReady);

    stepTo(3);
    frames(2);
    EXPECT_EQ(shown(), kButtonOnly) << "the next step shows the button again";
    rewarded.ShowRewardedAd();  // the one advert is used: the wait starts
    world.time().timeScale = 0;
    frames(900);
    EXPECT_EQ(shown(), kButtonAndLoading) << "paused: the wait does not advance";
    world.time().timeScale = 1;
    frames(598);
    EXPECT_EQ(shown(), kButtonAndLoading) << "not before 10 s";
    frames(3);
    EXPECT_EQ(shown(), kNothing);
    EXPECT_TRUE(take().empty());

    // Vehicle 0 asks for no advert, so a step to it leaves the button hidden.
    stepTo(0);
    frames(2);
    EXPECT_FALSE(button.activeSelf());
}

TEST_F(RewardedTest, WithoutANetworkAPressShowsOnlyTheNoNetworkNotice) {
    frames(93);
    stepTo(1);
    frames(2);
    // Set only after the load, so an advert is ready and the network check alone stops the press.
    net::setReachableOverride(false);
    rewarded.ShowRewardedAd();
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    // 700 frames are more than the 10 s wait, which would have hidden the button had it started.
    frames(700);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true})) << "no advert and no wait";
    EXPECT_FALSE(sdk().showing());
}

// Here no advert was ever held, unlike the used one above, and no wait starts: after 1200 frames,
// 20 s, the button and the notice still stand.
TEST_F(RewardedTest, AfterAFailedLoadAPressLeavesTheLoadingNoticeForGood) {
    sdk().settings().loadError = "Network error";
    frames(93);
    EXPECT_EQ(take().back(), "92 error: Rewarded ad failed to load an ad with error : Network error");
    stepTo(1);
    frames(2);
    rewarded.ShowRewardedAd();
    frames(1200);
    EXPECT_EQ(shown(), kButtonAndLoading);
    EXPECT_TRUE(take().empty()) << "no retry";
}

TEST_F(RewardedTest, WithoutTheSelectorOneErrorAndTheButtonIsLeftAlone) {
    rewarded.carSelectionScript = nullptr;
    // Switched on by the test, so that staying on proves the component did not touch it.
    button.setActive(true);
    frames(120);
    Lines lines = take();
    // 120 frames of updates must yield the message once, not once per frame.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "1 error: Rewarded: carSelectionScript is not set; the vehicle advert button is left as it is."),
              1);
    EXPECT_TRUE(button.activeSelf());
}

// The callbacks arrive on another thread, yet the frame stamps must equal those of the main-thread
// run.
TEST_F(RewardedThreads, WorkerCallbacksGiveTheSameLinesAtTheSameFrames) {
    sdk().settings().callbacksOnWorkerThread = true;
    EXPECT_EQ(watchOnVehicle2(*this), kWatched);
}

// --- RewardPerson, against a chooser stand-in with the same index field -----------------------

namespace {
class ChooserStandIn : public Component {
public:
    int currentCharacterIndex = 0;
};
// Registers the index under its field name, because the person is handed only a Ref<Component> and
// not this type.
ZAV_COMPONENT_NAMED(ChooserStandIn, "TestCharacterChooser") { t.field("currentCharacterIndex", &ChooserStandIn::currentCharacterIndex); }

class RewardPersonTest : public test::AdsFixture {
public:
    RewardPersonTest() {
        person.adButton = &button;
        person.characterSelectionScript = Ref<Component>(&chooser);
        person.loadingAdText = &loading;
        person.noInternetText = &noInternet;
        // Character 3 is listed as asking for no advert, so the button stays off there as it does
        // for character 0.
        person.disabledAdIndices = {3};
    }
    ChooserStandIn& chooser = world.createObject("Chooser").addComponent<ChooserStandIn>();
    SceneObject& button = world.createObject("AdButton");
    SceneObject& noInternet = world.createObject("NoInternet");
    SceneObject& loading = world.createObject("Loading");
    RewardPerson& person = world.createObject("RewardPerson").addComponent<RewardPerson>();
};
}  // namespace

// One reward sets characterRewarded, which then hides the button for every index tried, including
// 4 and 7, which were not visited before. The press falls at frame 98 (93 + 4 + 1); 300 frames and
// one more for the posted callback put the reward line at 399.
TEST_F(RewardPersonTest, OneRewardUnlocksEveryCharacterAndTheFreeOnesNeverAskForOne) {
    const std::pair<int, bool> before[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    frames(93);
    for (auto [index, shownExpected] : before) {
        chooser.currentCharacterIndex = index;
        // A single frame is enough, since the rule reads the chooser's index in each update;
        // Rewarded needs two after a step.
        frames(1);
        EXPECT_EQ(button.activeSelf(), shownExpected) << "character " << index;
    }
    chooser.currentCharacterIndex = 2;
    frames(1);
    person.ShowRewardedAd();
    frames(1);
    EXPECT_TRUE(loading.activeSelf()) << "the notice is posted, so it shows in the next frame";
    frames(301);
    EXPECT_TRUE(person.characterRewarded);
    EXPECT_FALSE(loading.activeSelf());
    for (int index : {1, 2, 4, 7}) {
        chooser.currentCharacterIndex = index;
        frames(1);
        EXPECT_FALSE(button.activeSelf()) << "character " << index;
    }
    const Lines lines = take();
    EXPECT_EQ(lines[0], "31 info: Ads Initialised !!");
    EXPECT_EQ(lines[2].rfind("93 info: Rewarded ad loaded with response: {", 0), 0u) << "posted, so a frame later";
    EXPECT_EQ(lines.back(), "399 info: Rewarded ad rewarded the user. Type: Reward, amount: 1");
}

// The queue drains before the updates, so the wait's hiding of the button is undone by the
// per-frame rule within the same frame; the loading notice stays hidden.
TEST_F(RewardPersonTest, AfterAnAdvertClosedEarlyTheWaitHidesOnlyTheLoadingNotice) {
    sdk().settings().closedBeforeReward = true;
    frames(93);
    chooser.currentCharacterIndex = 1;
    person.ShowRewardedAd();
    // The press at frame 93 plus 302 frames outlasts the 300-frame advert and its posted
    // callbacks.
    frames(302);  // closed without a reward: the advert is used, the button still asked for
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(person.characterRewarded);
    person.ShowRewardedAd();
    frames(1);
    EXPECT_TRUE(loading.activeSelf());
    // With the frame above this makes 599 frames, just short of the 600 in 10 s; the three after
    // it pass the limit.
    frames(598);
    EXPECT_TRUE(loading.activeSelf()) << "not before 10 s";
    frames(3);
    EXPECT_FALSE(loading.activeSelf());
    EXPECT_TRUE(button.activeSelf()) << "the per-frame rule shows it again";
}

// --- RewardCloth ------------------------------------------------------------------------------

TEST_F(RewardedTest, ClothOneAdvertUnlocksOneItemAndABrokenEntryCostsOnlyItself) {
    // The fixture's Rewarded component runs in the same world, so lines are searched by content;
    // its initialisation line is spelled differently, which tells the two apart.
    SceneObject& shirt = world.createObject("Shirt");
    shirt.addComponent<Button>();
    SceneObject& plain = world.createObject("NoButton");
    SceneObject& hat = world.createObject("Hat");
    hat.addComponent<Button>();
    RewardCloth& cloth = world.createObject("Cloth").addComponent<RewardCloth>();
    // The middle entry has no Button. Its error names it by zero-based position, adButtons.1, and
    // the hat after it must still be wired up.
    cloth.adButtons = {Ref<SceneObject>(&shirt), Ref<SceneObject>(&plain), Ref<SceneObject>(&hat)};
    frames(93);
    Lines lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 error: RewardCloth: adButtons.1 (\"NoButton\") has no Button; it gets no advert."),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "31 info: Ads Initialized!!"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "92 info: Rewarded ad loaded successfully."), lines.end());

    shirt.getComponent<Button>()->click();
    // Clicked at frame 93, the advert pays out at 393; by 395 the shirt's button is gone and the
    // hat's is untouched.
    frames(302);
    EXPECT_FALSE(shirt.activeSelf());
    EXPECT_TRUE(hat.activeSelf());
    // The only advert is used, so this click at frame 395 logs an error and unlocks nothing, and
    // the hat stays active.
    hat.getComponent<Button>()->click();
    frames(302);
    EXPECT_TRUE(hat.activeSelf());
    lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "393 info: Rewarded ad rewarded the user. Type: Reward, amount: 1."), lines.end());
    EXPECT_EQ(lines.back(), "395 error: Rewarded ad is not ready yet.");
}
