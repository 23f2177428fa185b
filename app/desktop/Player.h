#pragma once
// `zav play` in a window: the bundled game's first scene, with the options of the
// command line, until the window closes (or --seconds / --frames, or a quit).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "app/cli/Play.h"

namespace zav::desktop {

struct PlayerRun {
    const Project* project = nullptr;
    std::filesystem::path scene;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> record;      // --record FILE
    std::optional<std::filesystem::path> screenshot;  // saved after the last frame
    std::optional<std::filesystem::path> dataDir;
    std::optional<int64_t> frames;                    // none: until the window closes
    uint64_t seed = 1;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool audio = true;
    std::optional<bool> pace;
    // Called before each frame with its number (tests push window events here).
    std::function<void(class App&, int64_t frame)> beforeEachFrame;
};

// Runs it; the game's log and the script's prints go to `out` (standard output in
// `zav play`), the player's own notes to standard error. Returns the exit code.
int play(const PlayerRun& run, const std::function<void(std::string_view)>& out);

// The `zav play` hook (Install.cpp hands it to the command line).
int playOnDesktop(const cli::PlayOptions& options);

}  // namespace zav::desktop
