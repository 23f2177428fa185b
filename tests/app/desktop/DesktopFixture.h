#pragma once
// A desktop player in an offscreen window, silent, unpaced, with a private data folder.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cli/Runner.h"
#include "app/desktop/App.h"
#include "app/desktop/Notices.h"
#include "engine/scene/Project.h"
#include "game/economy/SaveSystem.h"
#include "support/TestWorld.h"

namespace zav::test {

inline std::filesystem::path sourceDir() { return ZAV_SOURCE_DIR; }
inline std::filesystem::path fixture(const char* name) { return sourceDir() / "tests/app/desktop/fixtures" / name; }

// Replays a recorded script headless on the project's first scene, with a fresh data folder,
// and returns the log lines (the recording's quit ends it). `code` receives the run's result.
inline std::vector<std::string> replayHeadless(const Project& project, const std::filesystem::path& script,
                                               const std::filesystem::path& dataDir, int& code, bool summary = false) {
    cli::RunOptions o;
    o.scene = project.scenes[0].file;
    o.script = script;
    o.frames = 1000;
    o.dataDir = dataDir;
    o.summary = summary;
    std::vector<std::string> lines;
    code = cli::runScene(o, &project, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

// SDL unloads the GL driver when its window closes, and the leak checker then takes
// the memory the driver keeps for itself for leaks it cannot name: keep it loaded.
inline void keepGlDriverLoaded() {
    static const bool kept = [] {
        for (const char* lib : {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", "swrast_dri.so",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
        return true;
    }();
    (void)kept;
}

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        keepGlDriverLoaded();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Application::setDataFolder(data.path());
        SaveSystem::forgetSettings();  // the save's path is formed once per run: form it in this test's folder
        Application::resetQuit();
        desktop::takeNotices();
    }
    desktop::App& open(int width = 320, int height = 180, const Project* project = nullptr) {
        desktop::AppOptions o;
        o.window.width = width;
        o.window.height = height;
        o.audio = false;
        o.pace = false;
        o.project = project;
        app = std::make_unique<desktop::App>(o);
        app->keepPictures = true;
        return *app;
    }
    // The colour at (x, y) of the last picture, top-left origin.
    std::array<int, 3> pixel(int x, int y) const {
        const auto& p = app->picture();
        size_t i = (static_cast<size_t>(y) * static_cast<size_t>(app->window().width()) + static_cast<size_t>(x)) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    TempFolder data;
    LogCapture log;
    std::unique_ptr<desktop::App> app;
};

}  // namespace zav::test
