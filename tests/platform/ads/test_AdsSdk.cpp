// The simulated advertising SDK: results at the frame their delay fixes, every outcome the
// settings can ask for, destroyed adverts staying quiet, and callbacks from the worker thread.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/ads/AdsSdk.h"
#include "support/TestWorld.h"

using namespace zav;
using namespace zav::ads;

namespace {

// Records "frame N: what" for every callback, so runs can be compared line by line.
class AdsSdkFixture : public test::TestWorld {
public:
    AdsSdk& sdk = AdsSdk::of(world);
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    std::mutex mutex;  // callbacks may come from the worker

    void note(const std::string& what) {
        std::lock_guard lock(mutex);
        seen.push_back("frame " + std::to_string(world.time().frameCount) + ": " + what);
        threads.push_back(std::this_thread::get_id());
    }
    LoadCallback keep(std::shared_ptr<FullScreenAd>& into) {
        return [this, &into](std::shared_ptr<FullScreenAd> ad, std::optional<AdError> error) {
            note(std::string(ad ? "advert" : "no advert") + (error ? ", error " + error->text() : ""));
            into = std::move(ad);
        };
    }
    void listen(FullScreenAd& ad) {
        ad.onOpened = [this] { note("opened"); };
        ad.onClosed = [this] { note("closed"); };
        ad.onFailedToShow = [this](const AdError& e) { note("failed to show: " + e.text()); };
    }
    // Initialise at frame 1, load a rewarded advert once initialised, show it once loaded.
    std::vector<std::string> initLoadAndShow() {
        std::shared_ptr<FullScreenAd> ad;
        sdk.setRaiseEventsOnMainThread(true);
        frames(1);
        sdk.initialise([this] { note("initialised"); });
        while (!sdk.initialised()) frames(1);
        frames(1);
        sdk.loadRewarded("unit-r", {}, keep(ad));
        frames(61);
        if (ad) {
            listen(*ad);
            ad->show([this](const Reward& r) { note("reward " + r.type + " " + std::to_string(int(r.amount))); });
        }
        frames(400);
        return seen;
    }
};

using AdsSdkTest = AdsSdkFixture;
using AdsSdkThreads = AdsSdkFixture;

}  // namespace

TEST_F(AdsSdkTest, EachOutcomeArrivesAtTheFrameItsDelayFixes) {
    struct Case {
        const char* name;
        void (*configure)(Simulation&);
        std::vector<std::string> expected;
    };
    // At 60 frames a second: initialise 0.5 s after frame 1 (frame 31), the load asked at frame
    // 32 lands 1 s later (frame 92), the show asked after frame 93 opens in frame 94 and ends
    // 5 s after it was asked (frame 393).
    const Case cases[] = {
        {"fill", [](Simulation&) {},
         {"frame 31: initialised", "frame 92: advert", "frame 94: opened", "frame 393: reward Reward 1", "frame 393: closed"}},
        {"no fill", [](Simulation& s) { s.fill = false; }, {"frame 31: initialised", "frame 92: no advert"}},
        {"load error", [](Simulation& s) { s.loadError = "Network error"; },
         {"frame 31: initialised", "frame 92: no advert, error Network error"}},
        {"show failure", [](Simulation& s) { s.showError = "Ad failed to show"; },
         {"frame 31: initialised", "frame 92: advert", "frame 94: failed to show: Ad failed to show"}},
        {"closed before the reward", [](Simulation& s) { s.closedBeforeReward = true; },
         {"frame 31: initialised", "frame 92: advert", "frame 94: opened", "frame 393: closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on a world of its own.
        struct Run : AdsSdkFixture {
            void TestBody() override {}
        };
        Run run;
        c.configure(run.sdk.settings());
        EXPECT_EQ(run.initLoadAndShow(), c.expected);
    }
}

TEST_F(AdsSdkTest, ADestroyedAdvertsEventsNeverFireAndAShownAdvertCannotShowAgain) {
    sdk.setRaiseEventsOnMainThread(true);
    sdk.settings().initDelay = 0;
    sdk.settings().loadLatency = 0;
    std::shared_ptr<FullScreenAd> ad;
    sdk.loadInterstitial("unit-i", {}, keep(ad));
    frames(2);
    ASSERT_TRUE(ad);
    listen(*ad);
    ad->show();
    ad->destroy();
    frames(400);
    EXPECT_EQ(seen, (std::vector<std::string>{"frame 1: advert"})) << "nothing of the destroyed advert fired";
    EXPECT_FALSE(sdk.showing());

    std::shared_ptr<FullScreenAd> second;
    sdk.loadInterstitial("unit-i", {}, keep(second));
    frames(1);
    listen(*second);
    second->show();
    EXPECT_FALSE(second->canShow());
    second->show();
    frames(1);
    EXPECT_EQ(seen.back(), "frame 404: failed to show: The ad has already been shown.");
    EXPECT_TRUE(sdk.showing());
    sdk.closeShowing();
    EXPECT_FALSE(sdk.showing()) << "the close button takes it off the screen at once";
    frames(1);
    EXPECT_EQ(seen.back(), "frame 405: closed");
}

TEST_F(AdsSdkTest, EveryInitialiserGetsItsCompletionAndABannerStaysUntilDestroyed) {
    sdk.settings().loadLatency = 0.25;
    sdk.initialise([this] { note("first"); });
    sdk.initialise([this] { note("second"); });
    frames(31);
    sdk.initialise([this] { note("late"); });
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"frame 30: first", "frame 30: second", "frame 32: late"}));

    auto banner = sdk.createBanner("unit-b", AdSize::Banner, AdPosition::Top);
    banner->load({});
    std::weak_ptr<BannerView> weak = banner;
    banner.reset();  // nobody holds it: it still shows
    frames(15);
    ASSERT_EQ(sdk.visibleBanners().size(), 1u);
    sdk.visibleBanners()[0]->destroy();
    EXPECT_TRUE(sdk.visibleBanners().empty());
    EXPECT_TRUE(weak.expired());
}

TEST_F(AdsSdkTest, SettingsAreReadWithDefaultsForWhatIsMissingOrWrong) {
    Simulation s = Simulation::fromJson(nlohmann::json::parse(
        R"({"initDelay": 2, "fill": false, "loadError": "x", "showSeconds": "long", "loadLatency": -1})"));
    EXPECT_EQ(s.initDelay, 2);
    EXPECT_FALSE(s.fill);
    EXPECT_EQ(s.loadError, "x");
    EXPECT_EQ(s.showSeconds, 5) << "wrong type: default kept";
    EXPECT_EQ(s.loadLatency, 1) << "negative: default kept";
}

// With the switch off (or forced by the settings) callbacks come from the worker thread, at
// the same frames as on the main thread.
TEST_F(AdsSdkThreads, WorkerCallbacksComeAtTheSameFramesAsMainThreadOnes) {
    const std::vector<std::string> onMain = initLoadAndShow();
    std::set<std::thread::id> mainIds(threads.begin(), threads.end());
    EXPECT_EQ(mainIds, (std::set<std::thread::id>{std::this_thread::get_id()}));

    struct Run : AdsSdkFixture {
        void TestBody() override {}
    };
    Run run;
    run.sdk.settings().callbacksOnWorkerThread = true;
    EXPECT_EQ(run.initLoadAndShow(), onMain);
    for (std::thread::id id : run.threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(AdsSdkThreads, AWorkerCallbackPostsToTheQueueAndLogsWithoutRacingTheMainThread) {
    sdk.settings().callbacksOnWorkerThread = true;
    sdk.settings().loadLatency = 0;
    int held = 0;
    for (int i = 0; i < 20; ++i)
        sdk.loadRewarded("unit-r", {}, [this, &held](std::shared_ptr<FullScreenAd> ad, std::optional<AdError>) {
            log::info("loaded on the worker");
            world.tasks().post([&held, ad] { held += ad ? 1 : 0; });
        });
    frames(2);
    EXPECT_EQ(held, 20);
    auto texts = logTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "loaded on the worker"), 20);
}
