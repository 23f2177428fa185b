#pragma once
// A particle effect (smoke, sparks, an explosion). Headless there are no particles:
// the component keeps the effect's clock, which is what the game asks about
// (play, stop, isPlaying). The emission values are for the desktop player.
//
// A played effect runs for `duration` seconds of game time (times
// `simulationSpeed`) and then stops by itself, unless it loops. With
// `playWhenEnabled` it starts each time it becomes active and enabled; it stops when
// disabled or deactivated.
#include <array>
#include <utility>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vec3.h"
#include "engine/render/EnumText.h"

namespace zav {

// Where new particles start: at the object's position, heading anywhere within
// `coneAngle` of `direction`; or anywhere in a box of `boxSize` around the object,
// all heading along `direction`.
enum class ParticleShape { Cone, Box };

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
    // Emission (drawing only): the shape, the heading in the object's own space, the cone's
    // half angle in degrees, the box's full size in the object's own space.
    ParticleShape shape = ParticleShape::Cone;
    Vec3 direction{0, 1, 0};
    float coneAngle = 25;
    Vec3 boxSize{1, 1, 1};
    // Downward pull on the particles, in units a second per second (0: they fly straight).
    float gravity = 0;
    // At most this many alive at once; emission waits for room.
    int maxParticles = 1000;
    // Drawn around the camera (weather): the emitter stands at the drawing camera's position
    // plus this object's own local position, and `direction` and the box's axes are the
    // world's, whatever the object's turn. Particles already out stay where they are.
    bool followCamera = false;
    // 0: each particle is a round dot of startSize. Above 0: a streak along its motion, as
    // long as the way it covers in this many seconds (rain, sparks).
    float stretch = 0;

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

inline constexpr std::array<std::pair<ParticleShape, const char*>, 2> kParticleShapeNames{
    {{ParticleShape::Cone, "cone"}, {ParticleShape::Box, "box"}}};
ZAV_ENUM_TEXT_CODEC(ParticleShape, kParticleShapeNames);

}  // namespace zav
