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
#include "app/cli/RunOptions.h"

namespace zav {
class Project;
}

namespace zav::cli {

// Plays `options.scene` of the loaded `project` in a window; returns the exit code.
using DesktopPlayer = int (*)(const RunOptions& options, const Project& project);

void setDesktopPlayer(DesktopPlayer player);
DesktopPlayer desktopPlayer();
// True when a window could be opened: $DISPLAY or $WAYLAND_DISPLAY, or $SDL_VIDEODRIVER set.
bool displayAvailable();

}  // namespace zav::cli
