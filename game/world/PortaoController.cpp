/*
 * Keeps the gate's state in portaoAberto, which the operations test before they act and change
 * once Play has started the animation. The flag therefore flips when the movement begins, not when
 * it ends.
 */
#include "game/world/PortaoController.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void PortaoController::onStarted() {
    if (!animator) World::logError(&object(), "PortaoController", "no animator: the gate cannot open or close");
}

// Needs a set animator, which it does not check: both callers return first without one. The sound
// is optional, so a missing source or an empty clip leaves a silent gate.
void PortaoController::Play(const char* state, const AudioClip& sound) {
    animator->play(state);
    if (AudioSource* source = audioSource.get(); source && !sound.empty()) {
        source->clip = sound;
        source->play();
    }
}

void PortaoController::AbrirPortao() {
    // A gate already open is left alone, so a repeated call restarts neither animation nor sound.
    if (portaoAberto || !animator) return;
    Play("PortaoOpen", somAbrir);
    portaoAberto = true;
}

void PortaoController::FecharPortao() {
    if (!portaoAberto || !animator) return;
    Play("PortaoClose", somFechar);
    portaoAberto = false;
}

void PortaoController::AlternarPortao() {
    if (portaoAberto) FecharPortao();
    else AbrirPortao();
}

ZAV_COMPONENT(PortaoController) {
    t.field("animator", &PortaoController::animator);
    t.field("audioSource", &PortaoController::audioSource);
    t.field("somAbrir", &PortaoController::somAbrir);
    t.field("somFechar", &PortaoController::somFechar);
    t.state("portaoAberto", &PortaoController::portaoAberto);
    t.op("AbrirPortao", &PortaoController::AbrirPortao);
    t.op("FecharPortao", &PortaoController::FecharPortao);
    t.op("AlternarPortao", &PortaoController::AlternarPortao);
}

}  // namespace zav
