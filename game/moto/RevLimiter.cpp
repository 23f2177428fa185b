/*
 * Passes one button's press and release to two independent listeners, a sound that moves through
 * three clips and an engine that heats up while held. Start finds both by object name, and each
 * can be missing without stopping the other. Both count their hold in double and publish it as a
 * float. The engine keeps its glow in the material itself, easing it towards hot or cold each
 * frame, and a full hold ends in an explosion and a raised `dislodged` flag on the bike.
 */
#include "game/moto/RevLimiter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/moto/MotoStatus.h"

namespace zav {

namespace {
Color add(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
Color sub(const Color& a, const Color& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
// Left squared to spare the root; alpha counts as much as the other channels.
float squaredDistance(const Color& a, const Color& b) {
    const Color d = sub(a, b);
    return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a;
}
// A squared distance, so it stands for colours about 0.00001 apart.
constexpr float kColorTolerance2 = 1e-10f;
}  // namespace

// --- the button ----------------------------------------------------------------------------

void ButtonCorte::onStarted() {
    // A missing "Corte" is only reported, and the search for "Motor" below still runs.
    if (SceneObject* corte = world().findObject("Corte")) corteController = corte->getComponent<CorteController>();
    else log::error("Objeto 'Corte' não encontrado na cena.");
    SceneObject* motor = world().findObject("Motor");
    if (!motor) {
        log::error("Objeto 'Motor' não encontrado na cena.");
        return;
    }
    explosionEffect = motor->getComponent<ExplosionEffect>();
}

void ButtonCorte::ButtonDown() {
    if (CorteController* c = corteController.get()) c->OnButtonDown();
    if (ExplosionEffect* e = explosionEffect.get()) e->StartHold();
}

void ButtonCorte::ButtonUp() {
    if (CorteController* c = corteController.get()) c->OnButtonUp();
    if (ExplosionEffect* e = explosionEffect.get()) e->StopHold();
}

// --- the limiter sound -----------------------------------------------------------------------

void CorteController::onStarted() {
    AudioSource& source = object().addComponent<AudioSource>();
    // Keeps the new source quiet until the first press plays it.
    source.playWhenEnabled = false;
    source.clip = audioClip1;
    audioSource = &source;
}

void CorteController::OnButtonDown() {
    // Each press counts from zero, however long the one before lasted.
    holdTimer = 0;
    held_ = 0;
    if (AudioSource* source = audioSource.get()) {
        source->stop();
        source->clip = audioClip1;
        source->play();
    }
    isHolding = true;
}

void CorteController::onUpdate() {
    if (!isHolding) return;
    held_ += world().time().frameDelta;
    holdTimer = static_cast<float>(held_);
    AudioSource* source = audioSource.get();
    // Both conditions must hold: with a holdTime of 0.5, a rev-up of 1.2 s delays the loop to 1.2
    // s, while one of 0.3 s leaves a short silence until 0.5 s. Once the loop plays, isPlaying
    // keeps it from being restarted each frame.
    if (source && held_ >= holdTime && !source->isPlaying()) {
        source->stop();
        source->clip = audioClip2;
        source->loop = true;
        source->play();
    }
}

void CorteController::OnButtonUp() {
    isHolding = false;
    if (AudioSource* source = audioSource.get()) {
        source->stop();
        // Without this the closing clip would repeat, as the limiter loop leaves looping on.
        source->loop = false;
        source->clip = audioClip3;
        source->play();
    }
}

// --- the engine ------------------------------------------------------------------------------

void ExplosionEffect::onStarted() {
    if (SceneObject* bike = motoStatusObject.get()) motoStatus = bike->getComponent<MotoStatus>();
    else log::error("Objeto 'Motor' não atribuído no ExplosionEffect.");
    if (targetMaterial) setColor(emissionStartColor);
}

// As a share of the remaining gap, this makes the glow slow down as it nears its goal. With a
// holdTime of 30 s at 60 frames a second it is about 0.00056 a frame, and a full hold covers
// roughly 63% of the way to the hot colour.
float ExplosionEffect::step(float dt) const { return holdTime > 0 ? std::clamp(dt / holdTime, 0.0f, 1.0f) : 1.0f; }

Color ExplosionEffect::currentColor() const {
    if (emissionIntensity == 0 || !std::isfinite(emissionIntensity) || !targetMaterial) return ramp_;
    // Undoes the multiplication in setColor: at intensity 2 a stored 0.74 reads back as 0.37.
    // Reading the material lets a colour set elsewhere be the new starting point.
    return targetMaterial->emissionColor * (1.0f / emissionIntensity);
}

void ExplosionEffect::setColor(const Color& c) {
    ramp_ = c;
    EnableEmission(targetMaterial.get(), c * emissionIntensity);
}

void ExplosionEffect::onUpdate() {
    const float dt = world().time().frameDelta;
    // holdTimer is heat_ rounded to float. While the two agree the finer double is kept; when they
    // differ the new holdTimer wins.
    heat_ = holdTimer == static_cast<float>(heat_) ? heat_ : holdTimer;  // set from outside (a script, ResetHold)
    if (isHolding) {
        heat_ += dt;
        holdTimer = static_cast<float>(heat_);
        if (targetMaterial) {
            const Color current = currentColor();
            setColor(add(current, sub(emissionEndColor, current) * step(dt)));
        }
        // The heat restarts from zero after the explosion, but emissionResetting stays false, so
        // the glow keeps its heat colour until the release calls StopHold.
        if (heat_ >= holdTime) {
            ActivateExplosion();
            if (MotoStatus* status = motoStatus.get()) status->dislodged = true;
            isHolding = false;
            holdTimer = 0;
            heat_ = 0;
        }
    } else if (emissionResetting && targetMaterial) {
        const Color current = currentColor();
        setColor(add(current, sub(emissionStartColor, current) * step(dt)));
        // Drains holdTime seconds of heat per second, so a full load is gone in one second and
        // half a load in half a second, whatever holdTime is. The glow fades far more slowly.
        heat_ = holdTime > 0 ? std::max(0.0, heat_ - static_cast<double>(dt) * holdTime) : 0.0;
        holdTimer = static_cast<float>(heat_);
        // Tests the colour from before this frame's step, so the fade ends one step after coming
        // within tolerance.
        if (squaredDistance(current, emissionStartColor) < kColorTolerance2) emissionResetting = false;
    }
}

// The heat is not cleared, so a press during the drain goes on from what is left and explodes
// sooner.
void ExplosionEffect::StartHold() {
    isHolding = true;
    emissionResetting = false;
}

void ExplosionEffect::StopHold() {
    isHolding = false;
    emissionResetting = true;
}

// Clears the heat only; the glow keeps its colour and a fade under way goes on.
void ExplosionEffect::ResetHold() {
    isHolding = false;
    holdTimer = 0;
    heat_ = 0;
}

void ExplosionEffect::ActivateExplosion() {
    // A sound or effect still running is left to finish rather than started again.
    if (AudioSource* a = explosionAudio.get(); a && !a->isPlaying()) a->play();
    if (ParticleSystem* p = explosionParticle.get(); p && !p->isPlaying()) p->play();
}

void ExplosionEffect::EnableEmission(Material* material, const Color& color) {
    if (!material) return;
    material->emission = true;
    material->emissionColor = color;
}

ZAV_COMPONENT(ButtonCorte) {
    t.state("corteController", &ButtonCorte::corteController);
    t.state("explosionEffect", &ButtonCorte::explosionEffect);
    t.op("ButtonDown", &ButtonCorte::ButtonDown);
    t.op("ButtonUp", &ButtonCorte::ButtonUp);
}

ZAV_COMPONENT(CorteController) {
    t.state("audioSource", &CorteController::audioSource);
    t.field("audioClip1", &CorteController::audioClip1);
    t.field("audioClip2", &CorteController::audioClip2);
    t.field("audioClip3", &CorteController::audioClip3);
    t.field("holdTime", &CorteController::holdTime);
    t.state("isHolding", &CorteController::isHolding);
    t.state("holdTimer", &CorteController::holdTimer);
    t.op("OnButtonDown", &CorteController::OnButtonDown);
    t.op("OnButtonUp", &CorteController::OnButtonUp);
}

ZAV_COMPONENT(ExplosionEffect) {
    t.field("explosionAudio", &ExplosionEffect::explosionAudio);
    t.field("explosionParticle", &ExplosionEffect::explosionParticle);
    t.field("targetMaterial", &ExplosionEffect::targetMaterial);
    t.field("motoStatusObject", &ExplosionEffect::motoStatusObject);
    t.field("holdTime", &ExplosionEffect::holdTime);
    t.field("emissionStartColor", &ExplosionEffect::emissionStartColor);
    t.field("emissionEndColor", &ExplosionEffect::emissionEndColor);
    t.field("emissionIntensity", &ExplosionEffect::emissionIntensity);
    t.state("holdTimer", &ExplosionEffect::holdTimer);
    t.state("isHolding", &ExplosionEffect::isHolding);
    t.state("emissionResetting", &ExplosionEffect::emissionResetting);
    t.state("motoStatus", &ExplosionEffect::motoStatus);
    t.op("StartHold", &ExplosionEffect::StartHold);
    t.op("StopHold", &ExplosionEffect::StopHold);
    t.op("ResetHold", &ExplosionEffect::ResetHold);
    t.op("ActivateExplosion", &ExplosionEffect::ActivateExplosion);
}

}  // namespace zav
