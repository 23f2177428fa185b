#pragma once
// Where sources' sound really goes. The engine keeps time and state headless;
// a backend installed in the world (world.addService<AudioBackend>(...)) hears
// every change and makes the noise. None is installed by default: the game
// then plays silently with the same timing.
//
// Calls come on the main thread, from AudioSource operations and from its
// per-frame update (volume and pitch changes made by writing the fields, a clip
// that played out). A backend must not throw and should not allocate per call.
#include "engine/core/World.h"

namespace zav {

class AudioSource;

class AudioBackend : public World::Service {
public:
    static constexpr int kServiceKey = 0;

    // The source starts its clip from `offset` seconds (of the clip), or restarts it.
    virtual void start(const AudioSource& source, float offset) = 0;
    virtual void stop(const AudioSource& source) = 0;
    virtual void pause(const AudioSource& source) = 0;
    virtual void resume(const AudioSource& source) = 0;
    virtual void setVolume(const AudioSource& source, float volume) = 0;
    virtual void setPitch(const AudioSource& source, float pitch) = 0;
    // The source is going away: forget it.
    virtual void release(const AudioSource&) {}
};

}  // namespace zav
