/*
 * Simulates an advert network behind an asynchronous interface. Requests put jobs on one worker
 * thread and timed events in a queue; pump, run once a frame from the world's tasks, fires the due
 * events, which wait for their job before reading its result. Callbacks go through deliver, on the
 * main thread or on the worker while the main thread waits. Full-screen adverts belong to whoever
 * received them and are held weakly here, while banners are held by the SDK until destroyed.
 */
#include "platform/ads/AdsSdk.h"

#include <algorithm>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace zav::ads {

namespace {
// Unscaled times are sums of float deltas: a due time this close counts as reached.
constexpr double kDueSlack = 1e-6;

void notice(const std::string& text) { std::cerr << "[adverts] " << text << '\n'; }

const char* formatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "advert";
}

// Overwrites out just when the key exists with a fitting type, so the field's default survives a
// bad or missing value. Numbers must also be 0 or more: -1 for a delay is reported and ignored.
template <class V>
void readKey(const nlohmann::json& j, const char* key, V& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    bool ok = false;
    if constexpr (std::is_same_v<V, bool>) ok = it->is_boolean();
    else if constexpr (std::is_same_v<V, double>) ok = it->is_number() && it->template get<double>() >= 0;
    else ok = it->is_string();
    if (ok) out = it->template get<V>();
    else notice(std::string("adSimulation.") + key + " has the wrong type or is negative; its default is kept");
}
}  // namespace

Simulation Simulation::fromJson(const nlohmann::json& j) {
    Simulation s;
    if (!j.is_object()) {
        // Null means the setting is absent, which is normal and passes without a notice.
        if (!j.is_null()) notice("adSimulation is not an object; the defaults are used");
        return s;
    }
    readKey(j, "initDelay", s.initDelay);
    readKey(j, "loadLatency", s.loadLatency);
    readKey(j, "fill", s.fill);
    readKey(j, "loadError", s.loadError);
    readKey(j, "showError", s.showError);
    readKey(j, "closedBeforeReward", s.closedBeforeReward);
    readKey(j, "callbacksOnWorkerThread", s.callbacksOnWorkerThread);
    readKey(j, "showSeconds", s.showSeconds);
    readKey(j, "rewardType", s.rewardType);
    readKey(j, "rewardAmount", s.rewardAmount);
    readKey(j, "inspectorError", s.inspectorError);
    return s;
}

// --- adverts ---------------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdsSdk& sdk, AdFormat format, std::string unitId, std::string responseInfo)
    : sdk_(&sdk), format_(format), unitId_(std::move(unitId)), responseInfo_(std::move(responseInfo)) {}

void FullScreenAd::show() { sdk_->showAd(*this); }

void FullScreenAd::show(std::function<void(const Reward&)> onReward) {
    // The handler is replaced only when the showing can go ahead; a refused second call would
    // otherwise overwrite the handler of the showing under way.
    if (canShow()) onReward_ = std::move(onReward);
    sdk_->showAd(*this);
}

void FullScreenAd::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // Drops the advert's queued events, so closing or reward callbacks still waiting do not arrive
    // after destruction.
    sdk_->cancelEventsOf(*this);
    if (sdk_->showing_.lock().get() == this) sdk_->showing_.reset();
}

BannerView::BannerView(AdsSdk& sdk, std::string unitId, AdSize size, AdPosition position)
    : sdk_(&sdk), unitId_(std::move(unitId)), size_(size), position_(position) {}

void BannerView::load(const AdRequest&) {
    if (destroyed_) return;
    // The worker gets its own copy of the settings and shares no SDK state with the main thread.
    const Simulation sim = sdk_->sim_;
    auto outcome = std::make_shared<std::string>();  // empty: filled; else why not
    // A plain future can only be moved, but std::function needs a copyable closure, hence the
    // shared future.
    auto done = std::make_shared<std::shared_future<void>>(sdk_->onWorker([outcome, sim] {
        if (!sim.loadError.empty()) *outcome = sim.loadError;
        else if (!sim.fill) *outcome = "no fill";
    }).share());
    // Takes a weak reference from the SDK's list, so a pending load does not keep a destroyed
    // banner alive.
    std::weak_ptr<BannerView> self;
    for (auto& b : sdk_->banners_)
        if (b.get() == this) self = b;
    sdk_->schedule(sim.loadLatency, [self, outcome, done] {
        // The latency may pass before the worker has finished. Waiting here also makes its write
        // to outcome visible to this thread.
        done->wait();
        auto b = self.lock();
        if (!b || b->destroyed_) return;
        if (outcome->empty()) {
            b->loaded_ = true;
            notice("banner loaded for unit " + b->unitId_);
        } else {
            notice("banner failed to load for unit " + b->unitId_ + ": " + *outcome);
        }
    }, {}, false);
}

void BannerView::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    auto& list = sdk_->banners_;
    // The list may hold the last reference, so this can delete the banner itself: touch no member
    // after it.
    list.erase(std::remove_if(list.begin(), list.end(), [this](auto& b) { return b.get() == this; }), list.end());
}

// --- the SDK ---------------------------------------------------------------------------------

AdsSdk& AdsSdk::of(World& world) {
    if (auto* s = world.service<AdsSdk>()) return *s;
    // The settings are read once, when the first caller creates the service. The object test comes
    // first because value() throws on JSON that is not an object.
    return world.addService(std::make_unique<AdsSdk>(world, Simulation::fromJson(Application::buildSettings().is_object()
                                                                                     ? Application::buildSettings().value("adSimulation", nlohmann::json())
                                                                                     : nlohmann::json())));
}

AdsSdk::AdsSdk(World& world, Simulation simulation) : world_(world), sim_(std::move(simulation)) {
    // Started in the body, when the members are all built, because workerLoop uses the mutex and
    // queue at once.
    worker_ = std::thread([this] { workerLoop(); });
    // The SDK's clock: once a frame, at the task queue's drain; the pump posts its next turn
    // first, so what a callback posts runs after it in the next drain.
    struct Pump {
        World* world;
        void operator()() const {
            // Looks the service up afresh each turn instead of keeping a pointer; once it is gone
            // the pump does not post itself again.
            if (AdsSdk* sdk = world->service<AdsSdk>()) {
                world->tasks().post(Pump{world});
                sdk->pump();
            }
        }
    };
    world.tasks().post(Pump{&world});
}

AdsSdk::~AdsSdk() {
    {
        std::lock_guard lock(workerMutex_);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. Jobs already queued still run before join returns.
        stopping_ = true;
    }
    workerWake_.notify_all();
    worker_.join();
}

std::future<void> AdsSdk::onWorker(std::function<void()> job) {
    // The packaged task carries a result or an exception to the returned future, so a throwing job
    // does not end the worker.
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(workerMutex_);
        jobs_.push_back(std::move(task));
    }
    workerWake_.notify_one();
    return done;
}

void AdsSdk::workerLoop() {
    for (;;) {
        std::packaged_task<void()> job;
        {
            std::unique_lock lock(workerMutex_);
            workerWake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, nothing left
            // The job is taken out under the lock but run after its release, so other threads can
            // queue work meanwhile and a job may queue another.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();  // what it throws lands in its future
    }
}

// Unscaled time keeps adverts running while the game is paused with a time scale of 0.
double AdsSdk::now() const { return world_.time().unscaledTime; }

void AdsSdk::schedule(double delay, std::function<void()> fire, std::weak_ptr<FullScreenAd> ad, bool isCallback) {
    // Remembered now because an expired weak pointer later looks the same as one that was never
    // set, and pump treats the two differently.
    const bool forAd = !ad.expired();
    events_.push_back(Event{now() + std::max(0.0, delay), order_++, std::move(fire), std::move(ad), forAd, isCallback});
}

void AdsSdk::pump() {
    const double t = now() + kDueSlack;
    // Due events leave the queue before any fires, so a callback may schedule or cancel without
    // upsetting the loop. What it schedules waits for a later pump, even with a delay of 0.
    std::vector<Event> due;
    for (auto it = events_.begin(); it != events_.end();) {
        if (it->due <= t) {
            due.push_back(std::move(*it));
            it = events_.erase(it);
        } else {
            ++it;
        }
    }
    // Earlier due times go first and ties follow scheduling order: events due at 1.0 (order 5),
    // 1.0 (order 3) and 0.9 (order 7) fire as 7, 3, 5.
    std::stable_sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Event& e : due) {
        std::shared_ptr<FullScreenAd> ad = e.ad.lock();  // held while its event fires
        // This test is needed besides cancelEventsOf, which cannot reach events already moved into
        // this batch when an earlier one destroys the advert.
        if (e.forAd && (!ad || ad->destroyed_)) continue;  // a destroyed advert's events never fire
        if (e.isCallback) deliver(std::move(e.fire));
        else World::guarded(nullptr, "advert", e.fire);
    }
}

void AdsSdk::deliver(std::function<void()> callback) {
    if (callbacksOnMain()) {
        World::guarded(nullptr, "advert callback", callback);
        return;
    }
    // The main thread blocks until the worker has run the callback, so the two do not touch game
    // state together, and get() rethrows its exception inside the guard. There is one worker, so a
    // callback running there must not wait for another job.
    std::future<void> done = onWorker(std::move(callback));
    World::guarded(nullptr, "advert callback", [&] { done.get(); });
}

void AdsSdk::initialise(std::function<void()> onComplete) {
    // Once started, a caller is answered through the queue, not from inside this call. Callers
    // that come during the start join the waiters, and just the first of them begins it.
    if (initialised_) {
        schedule(0, std::move(onComplete));
        return;
    }
    initWaiters_.push_back(std::move(onComplete));
    if (initialising_) return;
    initialising_ = true;
    notice("simulated advert network starting (no real adverts on this device)");
    auto done = std::make_shared<std::shared_future<void>>(onWorker([] {}).share());
    schedule(sim_.initDelay, [this, done] {
        done->wait();
        initialised_ = true;
        notice("simulated advert network started");
        // The list is emptied before delivery, so a waiter that calls initialise again cannot
        // alter the list being walked; initialised_ is already true and sends it to the queue.
        std::vector<std::function<void()>> waiters = std::move(initWaiters_);
        initWaiters_.clear();
        for (auto& w : waiters) deliver(std::move(w));
    }, {}, false);
}

std::shared_ptr<BannerView> AdsSdk::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
    auto b = std::make_shared<BannerView>(*this, unitId, size, position);
    // A banner view stays on screen until destroyed, whoever still holds it.
    banners_.push_back(b);
    return b;
}

void AdsSdk::loadInterstitial(const std::string& unitId, const AdRequest&, LoadCallback onLoaded) {
    load(AdFormat::Interstitial, unitId, std::move(onLoaded));
}

void AdsSdk::loadRewarded(const std::string& unitId, const AdRequest&, LoadCallback onLoaded) {
    load(AdFormat::Rewarded, unitId, std::move(onLoaded));
}

// Leads to one of three results for the callback: an advert, an error, or neither, which stands
// for no fill. A configured load error wins over fill.
void AdsSdk::load(AdFormat format, const std::string& unitId, LoadCallback onLoaded) {
    struct Outcome {
        std::optional<AdError> error;
        std::string responseInfo;
        bool filled = false;
    };
    auto outcome = std::make_shared<Outcome>();
    const Simulation sim = sim_;
    const uint64_t n = ++loads_;
    auto done = std::make_shared<std::shared_future<void>>(onWorker([outcome, sim, unitId, format, n] {
        if (!sim.loadError.empty()) outcome->error = AdError{sim.loadError};
        else if (sim.fill) {
            outcome->filled = true;
            outcome->responseInfo = "{ResponseId: simulated-" + std::to_string(n) + ", Format: " + formatName(format) +
                                    ", AdUnit: " + unitId + ", Adapter: simulated}";
        }
    }).share());
    schedule(sim.loadLatency, [this, outcome, done, format, unitId, onLoaded = std::move(onLoaded)] {
        done->wait();
        std::shared_ptr<FullScreenAd> ad;
        // Created when the result is delivered and handed straight to the callback. The SDK keeps
        // no owning reference, so a caller that drops the pointer loses the advert.
        if (outcome->filled) ad = std::make_shared<FullScreenAd>(*this, format, unitId, outcome->responseInfo);
        onLoaded(std::move(ad), outcome->error);
    });
}

void AdsSdk::showAd(FullScreenAd& ad) {
    std::weak_ptr<FullScreenAd> weak = ad.weak_from_this();
    if (!ad.canShow()) {
        if (ad.destroyed_) return;
        // The captured reference is valid because the event also carries the weak pointer: pump
        // skips it if the advert is gone and holds the advert while it fires.
        schedule(0, [&ad] { if (ad.onFailedToShow) ad.onFailedToShow(AdError{"The ad has already been shown."}); }, weak);
        return;
    }
    // Set before the simulated failure is tested, so an advert that fails to show is marked as
    // shown too.
    ad.shown_ = true;
    if (!sim_.showError.empty()) {
        schedule(0, [&ad, text = sim_.showError] { if (ad.onFailedToShow) ad.onFailedToShow(AdError{text}); }, weak);
        return;
    }
    showing_ = weak;
    showingEnds_ = now() + sim_.showSeconds;
    // Ties the timed end to this showing. If token 4 is closed early the counter becomes 5, and
    // the event still holding 4 does nothing.
    const uint64_t token = ++showToken_;
    // Scheduled before the end, so with showSeconds at 0 both fall due together and the opening
    // still comes first.
    schedule(0, [&ad] { if (ad.onOpened) ad.onOpened(); }, weak);
    schedule(sim_.showSeconds, [this, weak, token] {
        if (token != showToken_) return;  // closed early by the player
        if (auto ad = weak.lock()) endShow(ad, false);
    }, weak, false);
}

// Gives the reward before the closing callback. The reward needs a rewarded format, a full-length
// showing, a handler and closedBeforeReward off; closing is reported either way.
void AdsSdk::endShow(const std::shared_ptr<FullScreenAd>& ad, bool early) {
    // Another advert may have been shown since, so the slot is cleared only if it still holds this
    // one.
    if (showing_.lock() == ad) showing_.reset();
    FullScreenAd* a = ad.get();
    if (a->format_ == AdFormat::Rewarded && !early && !sim_.closedBeforeReward && a->onReward_) {
        Reward r{sim_.rewardType, sim_.rewardAmount};
        deliver([a, r] { a->onReward_(r); });
    }
    if (a->destroyed_) return;  // the reward's reaction may have destroyed it
    if (a->onClosed) deliver([a] { a->onClosed(); });
}

void AdsSdk::closeShowing() {
    auto ad = showing_.lock();
    if (!ad) return;
    // The slot is freed at once, so a second call before the next pump finds nothing to close. The
    // closing callbacks themselves wait for that pump.
    showing_.reset();
    ++showToken_;
    std::weak_ptr<FullScreenAd> weak = ad;
    schedule(0, [this, weak] {
        if (auto a = weak.lock()) endShow(a, true);
    }, weak, false);
}

// Returns 0 when nothing is showing, and also when the end time has passed but its event has not
// yet fired.
double AdsSdk::showingSecondsLeft() const { return showing_.expired() ? 0 : std::max(0.0, showingEnds_ - now()); }

std::vector<std::shared_ptr<BannerView>> AdsSdk::visibleBanners() const {
    std::vector<std::shared_ptr<BannerView>> out;
    for (auto& b : banners_)
        if (b->loaded()) out.push_back(b);
    return out;
}

bool AdsSdk::anyBannerVisible() const {
    return std::any_of(banners_.begin(), banners_.end(), [](const auto& b) { return b->loaded(); });
}

void AdsSdk::cancelEventsOf(const FullScreenAd& ad) {
    // Events without an advert lock to null and so do not match; they stay queued.
    events_.erase(std::remove_if(events_.begin(), events_.end(), [&](const Event& e) { return e.ad.lock().get() == &ad; }),
                  events_.end());
}

void AdsSdk::openInspector(std::function<void(std::optional<AdError>)> onDone) {
    notice("advert inspector opened (simulated)");
    std::optional<AdError> error;
    if (!sim_.inspectorError.empty()) error = AdError{sim_.inspectorError};
    // Success reaches the callback as an empty optional, through the queue and not during this
    // call.
    schedule(0, [onDone = std::move(onDone), error] { onDone(error); });
}

}  // namespace zav::ads
