/*
 * Keeps a light and its lamp materials in step through one boolean, and runs a repeating countdown
 * for the horn. A click on the interface passes through BotaoFarol to MotoFarol, which flips the
 * boolean and applies it to both light and materials.
 */
#include "game/moto/BikeLights.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void MotoFarol::onStarted() {
    farol = object().getComponent<Light>();
    if (Light* light = farol.get()) light->setEnabled(farolLigado);
    else World::logError(&object(), "MotoFarol", "no Light on this object: only the lamp materials switch");
    if (materiaisFarol.empty()) log::error("Nenhum material foi atribuído à lista de materiais do farol.");
    // Applied at start so that the materials match farolLigado, whatever emission state they were
    // left in.
    AtualizarEmission(farolLigado);
}

void MotoFarol::AlternarFarol() {
    farolLigado = !farolLigado;
    if (Light* light = farol.get()) light->setEnabled(farolLigado);
    AtualizarEmission(farolLigado);
}

// Touches the materials only; farolLigado and the light stay as they are, so a direct call can set
// them apart.
void MotoFarol::AtualizarEmission(bool estado) {
    for (const MaterialRef& m : materiaisFarol) {
        if (!m) {
            log::error("Um dos materiais do farol não foi encontrado.");
            continue;
        }
        m->emission = estado;
        // The colour is written only when switching on, so a new colour or intensity shows from
        // the next call with true.
        if (estado) m->emissionColor = corEmission * intensidadeEmission;
    }
}

void BotaoFarol::onStarted() {
    motoFarol = world().findFirst<MotoFarol>();
    if (!motoFarol) log::error("Não foi possível encontrar o script MotoFarol na cena!");
}

void BotaoFarol::AlternarFarol() {
    if (MotoFarol* f = motoFarol.get()) f->AlternarFarol();
    else log::error("Farol da moto não foi encontrado!");
}

void BuzinaManager::onStarted() {
    audioSource = object().getComponent<AudioSource>();
    if (!audioSource) log::error("Nenhum componente FonteSonora encontrado no Elemento. Adicione um FonteSonora.");
    timer = interval;
    left_ = interval;
}

void BuzinaManager::onUpdate() {
    // After each update timer is left_ rounded to float, so a difference means that something else
    // wrote it. Setting timer to 5 makes the horn due five seconds later.
    if (timer != static_cast<float>(left_)) left_ = timer;  // set from outside (a script)
    left_ -= world().time().frameDelta;
    if (left_ <= 0) {
        PlayAudio();
        // The overshoot is dropped: a countdown that reaches -0.02 restarts at the full 300, not
        // at 299.98.
        left_ = interval;
    }
    // Must come last, or the comparison at the top of the next update would mistake the countdown
    // itself for an outside change.
    timer = static_cast<float>(left_);
}

void BuzinaManager::PlayAudio() {
    if (AudioSource* a = audioSource.get(); a && !a->isPlaying()) a->play();
}

ZAV_COMPONENT(MotoFarol) {
    t.state("farol", &MotoFarol::farol);
    t.field("farolLigado", &MotoFarol::farolLigado);
    t.field("materiaisFarol", &MotoFarol::materiaisFarol);
    t.field("corEmission", &MotoFarol::corEmission);
    t.field("intensidadeEmission", &MotoFarol::intensidadeEmission);
    t.op("AlternarFarol", &MotoFarol::AlternarFarol);
    t.op("AtualizarEmission", &MotoFarol::AtualizarEmission);
}

ZAV_COMPONENT(BotaoFarol) {
    t.state("motoFarol", &BotaoFarol::motoFarol);
    t.op("AlternarFarol", &BotaoFarol::AlternarFarol);
}

ZAV_COMPONENT(BuzinaManager) {
    t.state("audioSource", &BuzinaManager::audioSource);
    t.field("interval", &BuzinaManager::interval);
    t.state("timer", &BuzinaManager::timer);
    t.op("PlayAudio", &BuzinaManager::PlayAudio);
}

}  // namespace zav
