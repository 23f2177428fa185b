#pragma once
// The advertising SDK as the game sees it: initialise, a banner view, interstitial and
// rewarded adverts, the advert inspector. No advert network exists on a desktop, so the
// adverts are simulated; how they behave (delays, fill, failures, which thread calls back)
// comes from the project's build settings ("adSimulation", docs/scene-format.md) or from
// tests through settings().
//
// Timing is fixed by the configured delays, not by the machine: a worker thread does the
// "network" work of each request, and its result reaches the game in the first frame whose
// unscaled time has reached the request's time plus its delay (waiting for the worker if it
// is late), so two runs of a scene print the same bytes. Results are handed out during the
// main-thread task queue's drain, never inside the call that asked.
//
// Threads: every operation here is called on the main thread. Callbacks run on the main
// thread once the game has switched on setRaiseEventsOnMainThread (and the settings do not
// force the worker); otherwise on the worker thread, while the main thread waits for them,
// so a callback must only post to the task queue, log, or copy handles.
//
// The SDK's own notices ("[adverts] ...") go to standard error.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/World.h"

namespace zav::ads {

class AdsSdk;

struct AdError {
    std::string message;
    const std::string& text() const { return message; }
};

struct Reward {
    std::string type;
    double amount = 0;
};

// A request carries nothing the simulation uses; it is kept so callers read as they should.
struct AdRequest {};

enum class AdFormat { Banner, Interstitial, Rewarded };
enum class AdSize { Banner };  // the standard 320 x 50 strip
enum class AdPosition { Top };

// How the simulated adverts behave. Delays are seconds of unscaled time.
struct Simulation {
    double initDelay = 0.5;          // initialise to its completion
    double loadLatency = 1.0;        // a load to its result
    bool fill = true;                // false: loads complete with neither advert nor error ("no fill")
    std::string loadError;           // not empty: every load fails with this text
    std::string showError;           // not empty: every show fails to open with this text
    bool closedBeforeReward = false; // a rewarded advert closes without paying its reward
    bool callbacksOnWorkerThread = false;  // callbacks on the worker, whatever the switch says
    double showSeconds = 5.0;        // how long a shown advert stays on screen
    std::string rewardType = "Reward";
    double rewardAmount = 1;
    std::string inspectorError;      // not empty: the inspector reports this error

    // Reads the "adSimulation" object; a missing key keeps its default, a key of the wrong
    // type is reported on standard error and keeps its default.
    static Simulation fromJson(const nlohmann::json& j);
};

// A full-screen advert (interstitial or rewarded). Handed out by a load; shown at most once.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    FullScreenAd(AdsSdk& sdk, AdFormat format, std::string unitId, std::string responseInfo);

    AdFormat format() const { return format_; }
    const std::string& unitId() const { return unitId_; }
    // Loaded, not yet shown and not destroyed.
    bool canShow() const { return !shown_ && !destroyed_; }
    // An interstitial shows without a reward; a rewarded advert pays `onReward` before it closes.
    void show();
    void show(std::function<void(const Reward&)> onReward);
    // Forgets the advert: none of its events fires after this, and it leaves the screen.
    void destroy();
    bool destroyed() const { return destroyed_; }
    // The response information's text ("unit ...; adapter ...").
    const std::string& responseInfo() const { return responseInfo_; }

    // The full-screen events; set before showing.
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;

private:
    friend class AdsSdk;
    AdsSdk* sdk_;
    AdFormat format_;
    std::string unitId_, responseInfo_;
    bool shown_ = false, destroyed_ = false;
    std::function<void(const Reward&)> onReward_;
};

class BannerView {
public:
    BannerView(AdsSdk& sdk, std::string unitId, AdSize size, AdPosition position);
    void load(const AdRequest& request);
    void destroy();
    const std::string& unitId() const { return unitId_; }
    AdPosition position() const { return position_; }
    bool loaded() const { return loaded_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }

private:
    friend class AdsSdk;
    AdsSdk* sdk_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool loaded_ = false, destroyed_ = false;
};

using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd>, std::optional<AdError>)>;

class AdsSdk : public World::Service {
public:
    static constexpr int kServiceKey = 0;
    // The world's SDK, made on first use with the build settings' simulation.
    static AdsSdk& of(World& world);

    explicit AdsSdk(World& world, Simulation simulation = {});
    ~AdsSdk() override;

    Simulation& settings() { return sim_; }

    void setRaiseEventsOnMainThread(bool on) { mainThreadSwitch_ = on; }
    // Every caller gets its own completion; after the first initialise has completed, a
    // later caller's completion comes in the next frame.
    void initialise(std::function<void()> onComplete);
    bool initialised() const { return initialised_; }

    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position);
    void loadInterstitial(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    void loadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback onLoaded);
    void openInspector(std::function<void(std::optional<AdError>)> onDone);

    // --- for the desktop's drawing -----------------------------------------------------------
    // Banner views alive and loaded, oldest first.
    std::vector<std::shared_ptr<BannerView>> visibleBanners() const;
    bool anyBannerVisible() const;  // the same question without a list (asked every drawn frame)
    // The advert on screen, or none; seconds it has left.
    std::shared_ptr<FullScreenAd> showing() const { return showing_.lock(); }
    double showingSecondsLeft() const;
    // The player's close button: the advert closes now (a rewarded one before its end pays nothing).
    void closeShowing();

    // Events waiting (tests).
    size_t pendingEvents() const { return events_.size(); }

private:
    friend class FullScreenAd;
    friend class BannerView;
    struct Event {
        double due;
        uint64_t order;
        std::function<void()> fire;  // the callback's call
        std::weak_ptr<FullScreenAd> ad;  // the advert it belongs to, if any
        bool forAd = false;              // dropped once that advert is destroyed
        bool isCallback = true;      // false: SDK bookkeeping, always on the main thread
    };

    // The worker: jobs in order, one at a time.
    std::future<void> onWorker(std::function<void()> job);
    void workerLoop();

    void schedule(double delay, std::function<void()> fire, std::weak_ptr<FullScreenAd> ad = {}, bool isCallback = true);
    void pump();
    // Runs a callback of the game's: on the main thread, or on the worker while this waits.
    void deliver(std::function<void()> callback);
    bool callbacksOnMain() const { return mainThreadSwitch_ && !sim_.callbacksOnWorkerThread; }
    void load(AdFormat format, const std::string& unitId, LoadCallback onLoaded);
    void showAd(FullScreenAd& ad);
    void endShow(const std::shared_ptr<FullScreenAd>& ad, bool early);
    void cancelEventsOf(const FullScreenAd& ad);
    double now() const;

    World& world_;
    Simulation sim_;
    bool mainThreadSwitch_ = false;
    bool initialising_ = false, initialised_ = false;
    std::vector<std::function<void()>> initWaiters_;
    std::vector<Event> events_;
    uint64_t order_ = 0;
    uint64_t loads_ = 0;
    std::vector<std::shared_ptr<BannerView>> banners_;  // alive until destroyed
    std::weak_ptr<FullScreenAd> showing_;
    double showingEnds_ = 0;
    uint64_t showToken_ = 0;  // the showing's end event checks it is still the same showing

    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    std::deque<std::packaged_task<void()>> jobs_;  // guarded by workerMutex_
    bool stopping_ = false;                        // guarded by workerMutex_
    std::thread worker_;
};

}  // namespace zav::ads
