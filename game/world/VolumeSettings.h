#pragma once
// The volume rows of the options panel: master, effects and music, each 0..1 in steps of
// `step`, shown as a percentage on its label. A change is heard at once and kept in the
// preferences ("MasterVolume", "EffectsVolume", "MusicVolume", saved at once); the run
// applies the stored ones when it starts (AudioMix::loadPreferences).
#include "engine/audio/AudioMix.h"
#include "engine/core/Component.h"
#include "engine/ui/TextLabel.h"

namespace zav {

class VolumeSettings : public Component {
public:
    Ref<TextLabel> masterText;
    Ref<TextLabel> effectsText;
    Ref<TextLabel> musicText;
    float step = 0.1f;

    void onStarted() override;
    void SetMaster(float volume);
    void SetEffects(float volume);
    void SetMusic(float volume);
    void RaiseMaster() { SetMaster(AudioMix::master() + step); }
    void LowerMaster() { SetMaster(AudioMix::master() - step); }
    void RaiseEffects() { SetEffects(AudioMix::effects() + step); }
    void LowerEffects() { SetEffects(AudioMix::effects() - step); }
    void RaiseMusic() { SetMusic(AudioMix::music() + step); }
    void LowerMusic() { SetMusic(AudioMix::music() - step); }
    // Writes the three percentages on their labels.
    void Show();

private:
    void set(void (*apply)(float), float (*read)(), std::string_view key, float volume);
};

}  // namespace zav
