// The banner and the interstitial cycle: every message at its frame, each load outcome, the
// second banner request, and a scene unloaded while a load is under way.
#include <gtest/gtest.h>

#include "game/ads/Banner.h"
#include "game/ads/Interstitial.h"
#include "tests/game/ads/AdsFixture.h"

using namespace zav;
using Lines = std::vector<std::string>;

namespace {
class InterstitialFixture : public test::AdsFixture {
public:
    // Declared before ads, which is initialised from it.
    SceneObject& holder = world.createObject("Ads");
    Interstitial& ads = holder.addComponent<Interstitial>();
    // Frames: start in 1 (at 1/60 s), initialised in 31 (0.5 s later), first load asked in
    // 32, loaded in 92 (1 s later), held in 93.
    Lines untilLoaded() {
        frames(93);
        return take();
    }
};
using InterstitialTest = InterstitialFixture;
using InterstitialThreads = InterstitialFixture;

const Lines kLoaded = {"31 info: Ads Initialized.", "32 info: Loading interstitial ad...", "93 info: Interstitial ad loaded."};
}  // namespace

// The advert is shown at frame 93 and closes 5 s later, 300 frames, with one more for the report:
// 394. The next load is asked for in that same frame, so it is held at 394 + 60 + 1 = 455.
TEST_F(InterstitialTest, ShowsOnceLoadedAndLoadsTheNextInTheTaskThatReportsTheClose) {
    frames(1);
    ads.ShowInterstitialAd();
    EXPECT_EQ(take(), Lines{"1 warning: Interstitial ad not ready."});
    frames(92);
    EXPECT_EQ(take(), kLoaded);
    ads.ShowInterstitialAd();
    frames(301);
    EXPECT_EQ(take(), (Lines{"93 info: Showing interstitial ad.", "95 info: Interstitial ad opened.",
                             "394 info: Interstitial ad closed.", "394 info: Loading interstitial ad..."}));
    frames(61);
    EXPECT_EQ(take(), Lines{"455 info: Interstitial ad loaded."}) << "the cycle goes on";
}

// Each failure is set before the first frame, so the first load or show already meets it. A failed
// load is final: the 400 frames after the press bring no new request. A failed show does ask
// again, at frame 95, and that load is held at 95 + 61 = 156.
TEST_F(InterstitialTest, LoadAndShowFailuresEachEndAsThePartSays) {
    struct Case {
        const char* name;
        void (*configure)(ads::Simulation&);
        Lines afterLoad;  // after kLoaded's first two lines
        Lines afterShow;
    };
    const Case cases[] = {
        {"load error", [](ads::Simulation& s) { s.loadError = "Network error"; },
         {"93 error: Failed to load interstitial ad: Network error"}, {"93 warning: Interstitial ad not ready."}},
        {"no fill", [](ads::Simulation& s) { s.fill = false; }, {"93 error: Failed to load interstitial ad: "},
         {"93 warning: Interstitial ad not ready."}},
        {"show failure", [](ads::Simulation& s) { s.showError = "Ad failed to show"; }, {"93 info: Interstitial ad loaded."},
         {"93 info: Showing interstitial ad.", "95 error: Failed to show interstitial: Ad failed to show",
          "95 info: Loading interstitial ad...", "156 info: Interstitial ad loaded."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world and log stamp. The test's own world is not stepped here, so
        // its component adds no lines to the run's.
        InterstitialFixture run;
        c.configure(run.sdk().settings());
        Lines expected = {kLoaded[0], kLoaded[1]};
        expected.insert(expected.end(), c.afterLoad.begin(), c.afterLoad.end());
        EXPECT_EQ(run.untilLoaded(), expected);
        run.ads.ShowInterstitialAd();
        run.frames(400);
        EXPECT_EQ(run.take(), c.afterShow) << "no retry after a failed load";
    }
}

// The load is asked for in frame 32 and due in 92, so at frame 40 it is still under way, and 200
// more frames go well past its end. The second half destroys the holder at frame 94, one frame
// before the opened line would come, and then waits out the whole advert.
TEST_F(InterstitialTest, AnUnloadedComponentHearsNothingOfItsLoadOrItsShow) {
    frames(40);
    world.destroy(holder);  // the scene goes while the first load is under way
    frames(200);
    EXPECT_EQ(take(), (Lines{"31 info: Ads Initialized.", "32 info: Loading interstitial ad..."}));

    InterstitialFixture run;
    run.untilLoaded();
    run.ads.ShowInterstitialAd();
    run.frames(1);
    run.world.destroy(run.holder);
    run.frames(400);
    EXPECT_EQ(run.take(), Lines{"93 info: Showing interstitial ad."});
    // The SDK's queue must be empty as well: an event kept for the destroyed component would show
    // here even though it logs nothing.
    EXPECT_EQ(run.sdk().pendingEvents(), 0u);
}

// Both answers come two frames after their call, and the test ends at frame 5, long before the
// initialisation at 31 could add lines. The error is set only after the first answer has arrived.
TEST_F(InterstitialTest, TheInspectorReportsOpenedOrItsError) {
    frames(1);
    ads.OpenInspector();
    frames(2);
    sdk().settings().inspectorError = "Inspector unavailable";
    ads.OpenInspector();
    frames(2);
    EXPECT_EQ(take(), (Lines{"3 info: Ad Inspector opened.", "5 error: Ad Inspector error: Inspector unavailable"}));
}

TEST_F(InterstitialThreads, CallbacksFromTheWorkerGiveTheSameLinesAtTheSameFrames) {
    sdk().settings().callbacksOnWorkerThread = true;
    EXPECT_EQ(untilLoaded(), kLoaded);
    ads.ShowInterstitialAd();
    frames(301);
    EXPECT_EQ(take(), (Lines{"93 info: Showing interstitial ad.", "95 info: Interstitial ad opened.",
                             "394 info: Interstitial ad closed.", "394 info: Loading interstitial ad..."}));
    // The load asked for in frame 394 is due in 454; the 100 frames run to 494, so its callback
    // would have had time to log.
    world.destroy(holder);  // while the next load is under way
    frames(100);
    EXPECT_TRUE(take().empty());
}

TEST_F(InterstitialTest, TheBannerShowsAfterItsLoadAndASecondRequestReplacesTheFirst) {
    SceneObject& b = world.createObject("Banner");
    Banner& banner = b.addComponent<Banner>();
    // The fixture's interstitial runs in the same world and logs too, so the lines are searched
    // instead of compared as a whole.
    frames(92);
    Lines started = take();
    EXPECT_NE(std::find(started.begin(), started.end(), "31 info: Ads Initialized!!"), started.end());
    ASSERT_EQ(sdk().visibleBanners().size(), 1u);
    EXPECT_EQ(sdk().visibleBanners()[0]->unitId(), "unit-banner");
    EXPECT_EQ(sdk().visibleBanners()[0]->position(), ads::AdPosition::Top);

    banner.RequestBanner();
    frames(61);
    EXPECT_EQ(sdk().visibleBanners().size(), 1u) << "the first one was destroyed";
    // The second call finds no banner and logs nothing, hence the count of 1. Matching on frame
    // 153 (92 + 61) leaves out whatever the replacement logged at frame 92.
    banner.DestroyBannerView();
    banner.DestroyBannerView();
    EXPECT_TRUE(sdk().visibleBanners().empty());
    Lines lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "153 info: Destroying banner view."), 1);
}
