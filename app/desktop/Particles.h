#pragma once
// The particles of every playing effect, for drawing. The game knows only each effect's
// clock (ParticleSystem): the particles themselves live here, on the desktop, moved by
// the world's game time (a paused game freezes them) and drawn from each system's own
// random stream with a fixed seed, so the game's random numbers and its log stay the same
// with or without a window.
//
// Each frame, update() walks the effects the camera draws: a playing one emits
// `rateOverTime` particles a second of game time (up to `maxParticles` alive), each lives
// `startLifetime` seconds; a stopped one emits no more and its particles live out their
// time. The live ones become one record each in `instances`, ready for one instanced draw.
//
// Storage is pooled: once every effect has been seen at its fullest, a frame allocates nothing.
#include <cstdint>
#include <vector>

#include "engine/math/Vec3.h"

namespace zav {
class Camera;
class ParticleSystem;
class World;
}  // namespace zav

namespace zav::desktop {

// One particle as shaders/particle.vert reads it.
struct ParticleInstance {
    float position[3];
    float size;
    float color[4];
    float axis[3];  // the streak's direction (unit), for stretched particles
    float length;   // the streak's length; 0: a round dot
};
static_assert(sizeof(ParticleInstance) == 12 * sizeof(float));

class ParticleField {
public:
    // Moves every effect on to the world's game time and gathers the live particles of those
    // on active objects whose layer `camera` draws (every layer when null).
    void update(const World& world, const Camera* camera);

    std::vector<ParticleInstance> instances;
    int systems = 0;  // effects with particles alive

    // The most game time one update moves the particles on (a long stall is cut to this).
    static constexpr double kMaxStep = 0.25;

private:
    struct Particle {
        Vec3 position, velocity;
        float age, lifetime;
    };
    struct Pool {
        const ParticleSystem* system = nullptr;  // null: free for the next new effect
        bool seen = false;
        uint64_t random = 0;
        double owed = 0;  // particles due but not yet emitted (fractions carry over)
        std::vector<Particle> live;
    };
    Pool& poolFor(const ParticleSystem& system);
    void step(Pool& pool, const ParticleSystem& system, float dt);
    void emit(Pool& pool, const ParticleSystem& system, float dt);
    void gather(const Pool& pool, const ParticleSystem& system);

    std::vector<Pool> pools_;
    const World* world_ = nullptr;
    const Camera* camera_ = nullptr;
    double time_ = 0;
};

}  // namespace zav::desktop
