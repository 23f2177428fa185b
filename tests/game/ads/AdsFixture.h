#pragma once
// A world with the advert unit ids in its build settings, the simulated SDK at round
// delays (initialise 0.5 s, load 1 s, a shown advert 5 s) and a log stamped with frames.
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "platform/ads/AdsSdk.h"
#include "support/TestWorld.h"

namespace zav::test {

class AdsFixture : public TestWorld {
public:
    using TestWorld::frames;
    using TestWorld::runFor;
    using TestWorld::world;
    using TestWorld::log;
    // A fixture can also be made inside a test, for a case of its own.
    void TestBody() override {}

    AdsFixture() {
        oldSettings_ = Application::buildSettings();
        nlohmann::json s = oldSettings_.is_object() ? oldSettings_ : nlohmann::json::object();
        s["bannerAdUnitId"] = "unit-banner";
        s["interstitialAdUnitId"] = "unit-interstitial";
        s["rewardedAdUnitId"] = "unit-rewarded";
        s["channelUrl"] = "https://example.com/channel";
        s.erase("adSimulation");
        Application::setBuildSettings(s);
        sinkId_ = Log::addSink([this](LogLevel level, std::string_view text) {
            std::lock_guard lock(mutex_);
            stamped_.push_back(std::to_string(world.time().frameCount) + " " + std::string(levelName(level)) + ": " + std::string(text));
        });
    }
    ~AdsFixture() override {
        Log::removeSink(sinkId_);
        Application::setBuildSettings(oldSettings_);
    }
    ads::AdsSdk& sdk() { return ads::AdsSdk::of(world); }
    // "FRAME LEVEL: TEXT" for every line since the last call.
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(stamped_, {});
    }

private:
    nlohmann::json oldSettings_;
    int sinkId_ = 0;
    std::mutex mutex_;
    std::vector<std::string> stamped_;
};

}  // namespace zav::test
