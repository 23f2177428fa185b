/*
 * Takes open or closed from the panel object's own active flag and keeps no copy, so a panel
 * hidden by something else counts as closed at the next Toggle.
 */
#include "game/world/PausePanel.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void PausePanel::onUpdate() {
    // An empty key turns the keyboard toggle off; the operations still work.
    if (!key.empty() && world().input().keyDown(key)) Toggle();
}

bool PausePanel::isOpen() const {
    const SceneObject* p = panel.get();
    return p && p->activeSelf();
}

void PausePanel::Open() {
    // Panel and menu are checked apart: with one unset, the other still does its part.
    if (SceneObject* p = panel.get()) p->setActive(true);
    if (MenuControl* m = menu.get()) m->Pause();
}

void PausePanel::Close() {
    if (SceneObject* p = panel.get()) p->setActive(false);
    if (MenuControl* m = menu.get()) m->Resume();
}

void PausePanel::Toggle() {
    if (isOpen()) Close();
    else Open();
}

ZAV_COMPONENT(PausePanel) {
    t.field("panel", &PausePanel::panel);
    t.field("menu", &PausePanel::menu);
    t.field("key", &PausePanel::key);
    t.property("isOpen", [](const PausePanel& p) { return p.isOpen(); });
    t.op("Open", &PausePanel::Open);
    t.op("Close", &PausePanel::Close);
    t.op("Toggle", &PausePanel::Toggle);
}

}  // namespace zav
