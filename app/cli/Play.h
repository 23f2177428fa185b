#pragma once
// `zav play`: the hook through which the desktop player takes over. The
// desktop code sets it once at start-up:
//
//   static const bool installed = (zav::cli::setDesktopPlayer(&playOnDesktop), true);
//
// (in a file the linker keeps: the desktop library is static, so the file must
// also hold something the program uses, or be linked as an object library).
// When no player is set, or there is no display, or --headless is given, the
// bundled game runs headless through the runner.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace zav {
class Project;
}

namespace zav::cli {

struct PlayOptions {
    const Project* project = nullptr;             // loaded; its first scene is the one to play
    std::filesystem::path scene;                  // that scene's file
    std::optional<std::filesystem::path> script;  // --script; headless, else content/scripts/demo.txt when present
    double seconds = 30;
    bool secondsGiven = false;                    // --seconds was given (a window otherwise plays until closed)
    std::optional<int64_t> frames;                // --frames N instead of --seconds
    std::optional<std::filesystem::path> record;  // --record FILE: the session as a script
    bool fullscreen = false;                      // --fullscreen
    int windowWidth = 1280, windowHeight = 720;   // --window WxH
    std::optional<std::filesystem::path> dataDir;
    uint64_t seed = 1;
    std::optional<std::filesystem::path> screenshot;  // --screenshot FILE.png
};

// Returns the exit code.
using DesktopPlayer = int (*)(const PlayOptions&);

void setDesktopPlayer(DesktopPlayer player);
DesktopPlayer desktopPlayer();
// True when a window could be opened: $DISPLAY or $WAYLAND_DISPLAY, or $SDL_VIDEODRIVER set.
bool displayAvailable();

}  // namespace zav::cli
