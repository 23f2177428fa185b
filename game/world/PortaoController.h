#pragma once
// A gate: opening and closing play its "PortaoOpen" and "PortaoClose" states and the
// matching sound. It starts closed whatever its animation shows. Without an animation
// controller it says so once at start and the operations change nothing.
#include "engine/animation/AnimationController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace zav {

class PortaoController : public Component {
public:
    Ref<AnimationController> animator;
    Ref<AudioSource> audioSource;
    AudioClip somAbrir;
    AudioClip somFechar;
    bool portaoAberto = false;

    void onStarted() override;
    void AbrirPortao();
    void FecharPortao();
    void AlternarPortao();

private:
    void Play(const char* state, const AudioClip& sound);
};

}  // namespace zav
