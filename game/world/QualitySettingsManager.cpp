/*
 * Passes the player's graphics choices to Application and mirrors them in preferences, buttons and
 * marks. Start applies the stored quality first and the shadows after it. Later changes come
 * through ChangeQualityLevel and ToggleShadows, which apply, store and save in one go.
 */
#include "game/world/QualitySettingsManager.h"

#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Registry.h"

namespace zav {

bool QualitySettingsManager::isPreset(std::int32_t level) const {
    // Valid levels run from 0 to the count less one: with 6 presets, 5 passes and 6 is refused.
    // The warning is logged here, so callers just return or skip.
    if (level >= 0 && level < Application::qualityPresetCount()) return true;
    log::warning("Nível de qualidade " + std::to_string(level) + " fora das predefinições do projeto (" +
                 (Application::qualityPresetCount() ? "0 a " + std::to_string(Application::qualityPresetCount() - 1) : "nenhuma") +
                 "): mantido o nível " + std::to_string(Application::qualityLevel()));
    return false;
}

void QualitySettingsManager::onStarted() {
    if (Preferences::hasKey(QualityPrefsKey)) {
        const int stored = Preferences::getInt(QualityPrefsKey, 0);
        // The level in use is taken first, so a refused stored value leaves the field, and the
        // buttons drawn from it, telling the truth.
        currentQualityLevel = Application::qualityLevel();
        if (isPreset(stored)) {
            currentQualityLevel = stored;
            Application::setQualityLevel(stored);
        }
    } else {
        currentQualityLevel = Application::qualityLevel();
        // A first run picks level 0 and stores it, so later starts take the branch above. With no
        // presets this is refused and the field keeps the level read just before.
        ChangeQualityLevel(0);
    }
    UpdateQualityButtons();
    // Shadows start on just for a stored 1; a missing key means off, whatever the field's initial
    // value. Nothing is written here.
    const bool on = Preferences::hasKey(ShadowPrefsKey) && Preferences::getInt(ShadowPrefsKey, 0) == 1;
    shadowsEnabled = on;
    SetShadowsEnabled(on);
}

void QualitySettingsManager::ChangeQualityLevel(std::int32_t level) {
    if (!isPreset(level)) return;
    Application::setQualityLevel(level);
    currentQualityLevel = level;
    Preferences::setInt(QualityPrefsKey, level);
    Preferences::save();
    UpdateQualityButtons();
}

void QualitySettingsManager::UpdateQualityButtons() {
    // The button of the level in use is made unclickable. A level without a button, such as 1 or
    // 4, leaves all four clickable.
    if (Button* b = lowQuality.get()) b->interactable = currentQualityLevel != 0;
    if (Button* b = mediumQuality.get()) b->interactable = currentQualityLevel != 2;
    if (Button* b = highQuality.get()) b->interactable = currentQualityLevel != 3;
    if (Button* b = ultraQuality.get()) b->interactable = currentQualityLevel != 5;
}

// Applies without storing, so start can use it too; ToggleShadows does the saving.
void QualitySettingsManager::SetShadowsEnabled(bool enabled) {
    Application::setShadowsEnabled(enabled);
    if (SceneObject* o = confirm.get()) o->setActive(enabled);
    if (SceneObject* o = sol.get()) o->setActive(enabled);
}

void QualitySettingsManager::ToggleShadows() {
    shadowsEnabled = !shadowsEnabled;
    SetShadowsEnabled(shadowsEnabled);
    Preferences::setInt(ShadowPrefsKey, shadowsEnabled ? 1 : 0);
    Preferences::save();
}

ZAV_COMPONENT(QualitySettingsManager) {
    t.state("currentQualityLevel", &QualitySettingsManager::currentQualityLevel);
    t.field("lowQuality", &QualitySettingsManager::lowQuality);
    t.field("mediumQuality", &QualitySettingsManager::mediumQuality);
    t.field("highQuality", &QualitySettingsManager::highQuality);
    t.field("ultraQuality", &QualitySettingsManager::ultraQuality);
    t.state("shadowsEnabled", &QualitySettingsManager::shadowsEnabled);
    t.field("sol", &QualitySettingsManager::sol);
    t.field("confirm", &QualitySettingsManager::confirm);
    t.op("ChangeQualityLevel", &QualitySettingsManager::ChangeQualityLevel);
    t.op("ToggleShadows", &QualitySettingsManager::ToggleShadows);
}

}  // namespace zav
