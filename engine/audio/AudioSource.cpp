/*
 * Keeps the play state and the clock of a source in the engine and passes changes on to the
 * backend when there is one, so timing is the same without it. The operations change the state
 * first and notify afterwards. While the source plays, onUpdate compares volume, pitch and mix
 * version with what was last sent, sends the differences, then advances the position and wraps or
 * ends the clip.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

AudioBackend* AudioSource::backend() const { return world().service<AudioBackend>(); }

void AudioSource::play() {
    if (clip.empty() || !isActiveAndEnabled()) return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    if (auto* b = backend()) {
        // Noting what is sent keeps the next onUpdate from sending it again. Volume and pitch go
        // out before start, so the sound begins with them.
        sentVolume_ = volume;
        sentPitch_ = pitch;
        sentMix_ = AudioMix::version();
        b->setVolume(*this, heardVolume());
        b->setPitch(*this, pitch);
        b->start(*this, 0);
    }
}

void AudioSource::stop() {
    // A paused source still has playing_ set, so the backend hears of its stop too; a second stop
    // stays quiet.
    bool was = playing_;
    playing_ = paused_ = false;
    position_ = 0;
    if (was)
        if (auto* b = backend()) b->stop(*this);
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (auto* b = backend()) b->pause(*this);
}

void AudioSource::unPause() {
    if (!playing_ || !paused_) return;
    paused_ = false;
    if (auto* b = backend()) b->resume(*this);
}

void AudioSource::setTime(float seconds) {
    // With the 0 as first argument, a NaN also becomes 0. There is no upper limit: a position past
    // the end is wrapped or ended by the next onUpdate that finds the source playing.
    position_ = std::max(0.0f, seconds);
    if (playing_ && !paused_)
        if (auto* b = backend()) b->start(*this, position_);
}

void AudioSource::onEnabled() {
    if (playWhenEnabled) play();
}

void AudioSource::onDisabled() { stop(); }

void AudioSource::onDestroyed() {
    if (auto* b = backend()) b->release(*this);
}

void AudioSource::onUpdate() {
    if (!isPlaying()) return;
    if (auto* b = backend()) {
        if (volume != sentVolume_ || AudioMix::version() != sentMix_) {
            sentVolume_ = volume;
            sentMix_ = AudioMix::version();
            b->setVolume(*this, heardVolume());
        }
        if (pitch != sentPitch_) b->setPitch(*this, sentPitch_ = pitch);
    }
    // The clock runs forwards for a negative pitch too: a clip of 2 seconds at pitch -2 is over
    // after 1 second.
    position_ += world().time().frameDelta * std::fabs(pitch);
    if (position_ < clip.length) return;
    // A looping clip of length 0 ends like any other, because fmod by 0 would make the position
    // NaN. Otherwise the overshoot is kept, so loops do not drift: with length 0.8, a position of
    // 0.85 becomes 0.05.
    if (loop && clip.length > 0) {
        position_ = std::fmod(position_, clip.length);
        return;
    }
    // Played out: the backend's own sound ends by itself at the same moment.
    playing_ = false;
    position_ = 0;
}

AudioListener* AudioListener::current(const World& world) {
    // First means in the world's object order, then in component order on the object. The search
    // is made afresh on each call.
    for (auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* l = dynamic_cast<AudioListener*>(c.get()); l && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

ZAV_RECORD(AudioClip) {
    t.field("file", &AudioClip::file);
    t.field("length", &AudioClip::length);
}

ZAV_COMPONENT(AudioSource) {
    t.field("clip", &AudioSource::clip);
    t.field("volume", &AudioSource::volume);
    t.field("pitch", &AudioSource::pitch);
    t.field("loop", &AudioSource::loop);
    t.field("playWhenEnabled", &AudioSource::playWhenEnabled);
    t.field("spatialBlend", &AudioSource::spatialBlend);
    t.field("group", &AudioSource::group);
    t.property("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    t.property("time", [](const AudioSource& s) { return s.time(); });
    t.op("play", &AudioSource::play);
    t.op("stop", &AudioSource::stop);
    t.op("pause", &AudioSource::pause);
    t.op("unPause", &AudioSource::unPause);
}

ZAV_COMPONENT(AudioListener) {}

}  // namespace zav

