/*
 * Keeps the playback clock of a particle effect: whether it runs and how far it is into its
 * duration. Enabling may start it, updates advance it, and disabling stops and rewinds it.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void ParticleSystem::play() {
    // Calling play() during playback does not restart the effect; call stop() first for that.
    if (playing_) return;
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::stop() {
    playing_ = false;
    time_ = 0;
}

void ParticleSystem::onEnabled() {
    if (playWhenEnabled) play();
}

void ParticleSystem::onDisabled() { stop(); }

void ParticleSystem::onUpdate() {
    if (!playing_) return;
    time_ += world().time().frameDelta * simulationSpeed;
    if (time_ < duration) return;
    // A loop with zero duration ends like a single run, which also keeps fmod from dividing by
    // zero and giving NaN.
    if (loop && duration > 0) {
        // The overshoot carries into the next round: with duration 5, a time of 5.5 becomes 0.5.
        time_ = std::fmod(time_, duration);
        return;
    }
    playing_ = false;
    // A finished run rests at its full duration, unlike stop(), which goes back to 0.
    time_ = duration;
}

ZAV_COMPONENT(ParticleSystem) {
    t.field("duration", &ParticleSystem::duration);
    t.field("loop", &ParticleSystem::loop);
    t.field("playWhenEnabled", &ParticleSystem::playWhenEnabled);
    t.field("simulationSpeed", &ParticleSystem::simulationSpeed);
    t.field("startLifetime", &ParticleSystem::startLifetime);
    t.field("startSpeed", &ParticleSystem::startSpeed);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("rateOverTime", &ParticleSystem::rateOverTime);
    t.field("shape", &ParticleSystem::shape);
    t.field("direction", &ParticleSystem::direction);
    t.field("coneAngle", &ParticleSystem::coneAngle);
    t.field("boxSize", &ParticleSystem::boxSize);
    t.field("gravity", &ParticleSystem::gravity);
    t.field("maxParticles", &ParticleSystem::maxParticles);
    t.field("stretch", &ParticleSystem::stretch);
    t.field("followCamera", &ParticleSystem::followCamera);
    t.property("isPlaying", [](const ParticleSystem& p) { return p.isPlaying(); });
    t.property("time", [](const ParticleSystem& p) { return p.time(); });
    t.op("play", &ParticleSystem::play);
    t.op("stop", &ParticleSystem::stop);
}

}  // namespace zav
