// Hands the desktop player to `zav play`. Compiled into the zav program itself.
#include "app/cli/Play.h"
#include "app/desktop/Player.h"

namespace {
const bool installed = (zav::cli::setDesktopPlayer(&zav::desktop::playOnDesktop), true);
}
