#pragma once
// `zav play` in a window: the bundled game's first scene, with the options of the
// command line, until the window closes (or --seconds / --frames, or a quit).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/cli/Play.h"
#include "app/cli/RunOptions.h"

namespace zav::desktop {

// The run's options, and what only tests and benchmarks choose.
struct PlayerRun : cli::RunOptions {
    const Project* project = nullptr;
    bool audio = true;
    std::optional<bool> pace;
    // Called before each frame with its number (tests push window events here).
    std::function<void(class App&, int64_t frame)> beforeEachFrame;
};

// Runs it; the game's log and the script's prints go to `out` (standard output in
// `zav play`), the player's own notes to standard error. Returns the exit code.
//
// Each frame lasts the real time of the frame before it, at most 1/10 s so that a
// stall does not become one huge step (--dt fixes it; a script's delta lines set it).
// Without --frames or --seconds a window plays until it is closed; offscreen, or with
// --screenshot, for the default length.
int play(const PlayerRun& run, const std::function<void(std::string_view)>& out);

// The `zav play` hook (Install.cpp hands it to the command line).
int playOnDesktop(const cli::RunOptions& options, const Project& project);

}  // namespace zav::desktop
