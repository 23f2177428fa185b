#pragma once
// Small pieces of the on-screen controls and of scene objects.
//   ButtonSound: plays a clip while its element is held down.
//   ButtonController: hides an object while its element is held down.
//   SoundAndDisableScriptButton: plays a clip while held; whenever not held, keeps its
//     sound silent and a given component disabled.
//   TrocaBotoes: two buttons that take turns, with 1.5 s of neither between.
//   ObjectSound: plays a sound while a body is at rest and stops it when it moves.
// The first three follow the PointerEvents of their own object (added when missing).
// A setting they need that the scene left empty is reported once at start, and the
// steps that need it are skipped.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/physics/RigidBody.h"

namespace zav {

class ButtonSound : public Component {
public:
    Ref<AudioSource> audioSource;
    AudioClip soundClip;
    bool isButtonDown = false;

    void OnPointerDown();
    void OnPointerUp();
    void onStarted() override;
    void onUpdate() override;
};

class ButtonController : public Component {
public:
    Ref<SceneObject> objectToToggle;

    void OnPointerDown();
    void OnPointerUp();
    void onStarted() override;
};

class SoundAndDisableScriptButton : public Component {
public:
    Ref<AudioSource> audioSource;
    AudioClip audioClip;
    Ref<Component> scriptToDisable;
    bool isPressed = false;

    void OnPointerDown() { isPressed = true; }
    void OnPointerUp() { isPressed = false; }
    void onStarted() override;
    void onUpdate() override;
};

class TrocaBotoes : public Component {
public:
    Ref<SceneObject> botao1;
    Ref<SceneObject> botao2;

    void onStarted() override;
    void AtivarBotao1();
    void AtivarBotao2();

private:
    void Botao1Pressionado();
    void Botao2Pressionado();
};

class ObjectSound : public Component {
public:
    Ref<AudioSource> objectFonteSonora;
    Ref<RigidBody> objectRigidbody;
    float velocityThreshold = 0.1f;
    float objectStopSoundVolume = 0.5f;
    bool isObjectStopped = false;

    void onStarted() override;
    void onUpdate() override;

private:
    void PlayObjectStopSound();
    void StopObjectStopSound();
};

}  // namespace zav
