#pragma once
// A world with a made-up save key, a private data folder and helpers to put the
// economy's pieces in it the way a scene load would (fields first, then awaken).
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Registry.h"
#include "engine/io/Files.h"
#include "game/economy/ManagerCoin.h"
#include "game/economy/PerformanceTracker.h"
#include "game/economy/SaveSystem.h"
#include "support/TestWorld.h"

namespace zav::test {

// Counts the calls a scene binding makes to it.
struct EconomyProbe : Component {
    int calls = 0;
    void Ping() { ++calls; }
};

class EconomyTest : public TestWorld {
protected:
    EconomyTest() : oldSettings_(Application::buildSettings()) {
        Application::setBuildSettings({{"saveKey", "Zk3vQ9wLm2Tx8RbN5cYe1HuA7sJd4FgP"}, {"saveIv", "8302749165038271"}});
        SaveSystem::forgetSettings();
    }
    ~EconomyTest() override {
        worldPtr.reset();
        Application::setBuildSettings(oldSettings_);
        SaveSystem::forgetSettings();
    }

    // An object whose components are set up by `fill` before its lifecycle starts.
    template <class T, class F>
    T& spawn(const std::string& name, F&& fill) {
        SceneObject& o = world.createObjectLoading(name);
        T& c = o.addComponent<T>();
        fill(c);
        world.awaken({&o});
        return c;
    }
    ManagerCoin& wallet(std::int32_t carteira = 0) {
        return spawn<ManagerCoin>("ManagerCoin", [&](ManagerCoin& w) { w.carteira = carteira; });
    }
    PerformanceTracker& tracker() { return spawn<PerformanceTracker>("PerformanceTracker", [](PerformanceTracker&) {}); }

    void store(const SaveData& d) { SaveSystem::SalvarJogo(d); }
    std::optional<SaveData> stored() {
        if (!files::exists(saveFile())) return std::nullopt;
        return SaveSystem::fromJson(SaveSystem::Descriptografar(files::readText(saveFile())));
    }
    std::filesystem::path saveFile() const { return data.path() / "saveData.json"; }

    // The log from the first line that contains `from` on.
    std::vector<std::string> logFrom(const std::string& from) const {
        auto all = log.texts();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].find(from) != std::string::npos) return {all.begin() + static_cast<long>(i), all.end()};
        return {};
    }

private:
    nlohmann::json oldSettings_;
};

}  // namespace zav::test
