#pragma once
// The menu and pause buttons' operations: load a scene by name, restart the current one,
// pause and resume by the time scale, quit. The time scale is global and survives loads:
// a restart made while paused stays paused until Resume. It shows and hides no panel; the
// scene's bindings do that.
#include <string>

#include "engine/core/Component.h"

namespace zav {

class MenuControl : public Component {
public:
    bool GameIsPaused = false;

    void LoadLevel(std::string levelName);
    void Restart();
    void Pause();
    void Resume();
    // Raises onQuit on every component and ends the run.
    void QuitGame();
};

}  // namespace zav
