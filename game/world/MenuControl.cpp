/*
 * Hands scene changes and quitting to Scenes and the world, and keeps GameIsPaused in step with
 * the time scale, as Pause and Resume write both together.
 */
#include "game/world/MenuControl.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/scene/Scenes.h"

namespace zav {

void MenuControl::LoadLevel(std::string levelName) { Scenes::requestLoad(world(), levelName); }

void MenuControl::Restart() { Scenes::requestRestart(world()); }

void MenuControl::Pause() {
    world().time().timeScale = 0;
    GameIsPaused = true;
}

void MenuControl::Resume() {
    // The scale goes back to 1, not to what it was before Pause: a scale of 0.5 set elsewhere is
    // lost.
    world().time().timeScale = 1;
    GameIsPaused = false;
}

void MenuControl::QuitGame() { world().quit(); }

ZAV_COMPONENT(MenuControl) {
    t.state("GameIsPaused", &MenuControl::GameIsPaused);
    t.op("LoadLevel", &MenuControl::LoadLevel);
    t.op("Restart", &MenuControl::Restart);
    t.op("Pause", &MenuControl::Pause);
    t.op("Resume", &MenuControl::Resume);
    t.op("QuitGame", &MenuControl::QuitGame);
}

}  // namespace zav
