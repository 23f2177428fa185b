#pragma once
// The engine's voice: the engine loop on the bike's audio source, its pitch and volume
// bent every frame from what the bike does (coasting or flying, pulling with throttle,
// or a wheelie the player revs with the pitch button or W), each change smoothed at
// `EngineFlow` per second. The source goes on and off with the bike's controller, so the
// engine is silent on foot and after a crash.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Curve.h"

namespace zav {

class MotoController;

class MotoSound : public Component {
public:
    Ref<AudioSource> audioSource;       // found at start: the first on this object
    Ref<MotoController> motoController;  // found at start: this bike's, else the first in the scene
    Curve engineRPM;                     // base pitch over the gear ratio (0..1)
    float EngineFlow = 1;
    float prevPitch = 0;
    float minPitch = 0.8f;
    float maxPitch = 2;
    float speedInfluence = 0.02f;
    float gearInfluence = 0.1f;
    bool buttonPressed = false;
    Ref<SceneObject> pitchButton;

    void onStarted() override;
    void onUpdate() override;

    void OnButtonDown() { buttonPressed = true; }
    void OnButtonUp() { buttonPressed = false; }
    void ConfigureButtonEvents();

private:
    bool ready_ = false;  // both partners were found at start
};

}  // namespace zav
