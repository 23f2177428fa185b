#pragma once
// The graphics settings of the options panel: four quality buttons (levels 0, 2, 3 and 5 of
// the project's quality presets) and the shadow toggle, with its two marks `sol` and
// `confirm`. Both choices are kept in the preferences ("QualityLevel", "ShadowEnabled") and
// applied again at start. A level that is not one of the project's presets, stored or asked
// for, is refused with one warning: the level in use stays and nothing is written.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"

namespace zav {

class QualitySettingsManager : public Component {
public:
    static constexpr const char* QualityPrefsKey = "QualityLevel";
    static constexpr const char* ShadowPrefsKey = "ShadowEnabled";

    std::int32_t currentQualityLevel = 0;
    Ref<Button> lowQuality;     // level 0
    Ref<Button> mediumQuality;  // level 2
    Ref<Button> highQuality;    // level 3
    Ref<Button> ultraQuality;   // level 5
    bool shadowsEnabled = true;
    Ref<SceneObject> sol;
    Ref<SceneObject> confirm;

    void onStarted() override;
    void ChangeQualityLevel(std::int32_t level);
    void ToggleShadows();

private:
    void UpdateQualityButtons();
    void SetShadowsEnabled(bool enabled);
    bool isPreset(std::int32_t level) const;
};

}  // namespace zav
