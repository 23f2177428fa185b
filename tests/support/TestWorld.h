#pragma once
// The usual way into a test: a world with a fixed frame delta, a captured log
// and a private data folder.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "support/TempFolder.h"

namespace zav::test {

class TestWorld : public ::testing::Test {
protected:
    TestWorld();
    ~TestWorld() override;

    // Steps `n` frames of `dt` seconds.
    void frames(int n, float dt = 1.0f / 60.0f);
    // Steps frames until the game time reaches `seconds`.
    void runFor(float seconds, float dt = 1.0f / 60.0f);
    std::vector<std::string> logTexts() const { return log.texts(); }

    TempFolder data;
    LogCapture log;
    std::unique_ptr<World> worldPtr = std::make_unique<World>();
    World& world = *worldPtr;
};

}  // namespace zav::test
