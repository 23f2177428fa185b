#pragma once
// The rev limiter and the engine's overheating. The limiter button's press and release
// (ButtonCorte, bound in the scene) reach the limiter sound on the object "Corte"
// (CorteController: a rev-up clip, then the limiter loop once the rev-up has ended and
// `holdTime` has passed, a closing clip on release) and the engine on the object "Motor"
// (ExplosionEffect: the engine material's glow creeps from cold to hot while held; a hold
// of `holdTime` seconds explodes the engine and throws the rider off; released, the glow
// fades back and the accumulated heat drains).
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace zav {

class MotoStatus;
class CorteController;
class ExplosionEffect;

class ButtonCorte : public Component {
public:
    Ref<CorteController> corteController;
    Ref<ExplosionEffect> explosionEffect;

    void onStarted() override;
    void ButtonDown();
    void ButtonUp();
};

class CorteController : public Component {
public:
    Ref<AudioSource> audioSource;  // added at start
    AudioClip audioClip1;          // rev-up
    AudioClip audioClip2;          // limiter loop
    AudioClip audioClip3;          // closing
    float holdTime = 0.5f;
    bool isHolding = false;
    float holdTimer = 0;

    void onStarted() override;
    void onUpdate() override;
    void OnButtonDown();
    void OnButtonUp();

private:
    double held_ = 0;  // holdTimer summed in double, so 30 frames of 1/60 s make exactly half a second
};

class ExplosionEffect : public Component {
public:
    Ref<AudioSource> explosionAudio;
    Ref<ParticleSystem> explosionParticle;
    MaterialRef targetMaterial;
    Ref<SceneObject> motoStatusObject;
    float holdTime = 30;
    Color emissionStartColor{0, 0, 0, 1};
    Color emissionEndColor{1, 0.37f, 0, 1};
    float emissionIntensity = 1;
    float holdTimer = 0;
    bool isHolding = false;
    bool emissionResetting = false;
    Ref<MotoStatus> motoStatus;

    void onStarted() override;
    void onUpdate() override;

    void StartHold();
    void StopHold();
    void ResetHold();
    void ActivateExplosion();
    static void EnableEmission(Material* material, const Color& color);

private:
    // The glow's colour in the ramp's own units (the material stores it times the intensity).
    Color currentColor() const;
    void setColor(const Color& c);
    // The fraction of the gap one frame closes: delta / holdTime, and all of it for a
    // holdTime of 0 or less (an instant full hold rather than a division by zero).
    float step(float dt) const;
    Color ramp_{0, 0, 0, 1};
    double heat_ = 0;  // holdTimer summed in double: the explosion comes on the frame the hold reaches holdTime  // the last colour set, for an intensity the material cannot be divided by
};

}  // namespace zav
