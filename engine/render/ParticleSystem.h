#pragma once
// A particle effect (smoke, sparks, an explosion). Headless there are no particles:
// the component keeps the effect's clock, which is what the game asks about
// (play, stop, isPlaying). The emission values are for the desktop player.
//
// A played effect runs for `duration` seconds of game time (times
// `simulationSpeed`) and then stops by itself, unless it loops. With
// `playWhenEnabled` it starts each time it becomes active and enabled; it stops when
// disabled or deactivated.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace zav {

class ParticleSystem : public Component {
public:
    float duration = 5;
    bool loop = true;
    bool playWhenEnabled = true;
    float simulationSpeed = 1;
    // What each particle starts with, and how many are emitted per second (drawing only).
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white();
    float rateOverTime = 10;

    // Starts the effect from its beginning; a playing effect goes on undisturbed.
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the current cycle.
    float time() const { return time_; }

    void onEnabled() override;
    void onDisabled() override;
    void onUpdate() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace zav
