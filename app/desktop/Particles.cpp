/*
 * Each update() matches an active effect the camera draws to a pool by the effect's address, then
 * runs step(), emit() and gather() on it in that order: old particles move first, new ones join,
 * and the survivors are written to `instances`. Between frames the pool carries the random state,
 * the fraction of a particle still owed and the live particles. A pool not seen during an update
 * is freed at its end, so an effect that comes back starts empty, with its seed set anew. camera_
 * is stored before the walk because emit() reads it for effects that follow the camera.
 */
#include "app/desktop/Particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"

namespace zav::desktop {

namespace {

constexpr uint64_t kSeed = 0x9e3779b97f4a7c15ull;

// A small generator of our own (splitmix64): the game's random numbers are left alone.
float next01(uint64_t& s) {
    s += 0x9e3779b97f4a7c15ull;
    uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Mixes the bytes in order, wrapping at 64 bits, so the same path gives the same seed in each run.
uint64_t hashOf(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

Vec3 unitOr(Vec3 v, Vec3 fallback) {
    float m = v.magnitude();
    return m > 1e-6f ? v / m : fallback;
}

}  // namespace

// The reference points into pools_, and a later call may grow that vector: use it up before asking
// for the next pool.
ParticleField::Pool& ParticleField::poolFor(const ParticleSystem& system) {
    Pool* free = nullptr;
    for (Pool& p : pools_) {
        if (p.system == &system) return p;
        if (!p.system && !free) free = &p;
    }
    if (!free) free = &pools_.emplace_back();
    free->system = &system;
    free->random = kSeed ^ hashOf(system.object().path());
    free->owed = 0;
    // clear() keeps the capacity, so a reused pool need not allocate again.
    free->live.clear();
    return *free;
}

void ParticleField::step(Pool& pool, const ParticleSystem& s, float dt) {
    auto& live = pool.live;
    for (size_t i = 0; i < live.size();) {
        Particle& p = live[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap, which leaves the order unkept but costs no
            // shifting. `i` stays put so that the moved one is aged too.
            p = live.back();
            live.pop_back();
            continue;
        }
        p.velocity.y -= s.gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
}

void ParticleField::emit(Pool& pool, const ParticleSystem& s, float dt) {
    if (!s.isPlaying() || s.rateOverTime <= 0 || s.startLifetime <= 0 || dt <= 0) {
        // Nothing builds up while stopped, so a restart gives no burst.
        pool.owed = 0;
        return;
    }
    const size_t most = static_cast<size_t>(std::max(s.maxParticles, 0));
    if (pool.live.capacity() < most) pool.live.reserve(most);
    // At 10 a second and a step of 0.25 s, 2.5 are owed: 2 are emitted and 0.5 waits for the next
    // step. Whole ones that find the pool full are dropped, not saved up.
    pool.owed += static_cast<double>(s.rateOverTime) * dt;
    const double whole = std::floor(pool.owed);
    pool.owed -= whole;
    // Where the emitter stands and how it is turned.
    const Transform& t = s.transform();
    const bool follow = s.followCamera && camera_;
    // A following effect uses its local position as an offset along the world's axes; the camera's
    // rotation plays no part.
    const Vec3 origin = follow ? camera_->transform().position() + t.localPosition() : t.position();
    const Quat turn = follow ? Quat::identity() : t.rotation();
    const Vec3 heading = unitOr(s.direction, Vec3::up());
    const Vec3 worldHeading = unitOr(turn * heading, Vec3::up());
    // Two axes across the heading, for the cone.
    const Vec3 side = unitOr(cross(heading, std::fabs(heading.y) < 0.99f ? Vec3::up() : Vec3::right()), Vec3::right());
    const Vec3 side2 = cross(heading, side);
    // 0 degrees gives 1, a single direction; 180 gives -1, the whole sphere.
    const float cosMax = std::cos(std::clamp(s.coneAngle, 0.0f, 180.0f) * 3.14159265f / 180.0f);
    const Vec3 scaleOf = follow ? Vec3::one() : t.lossyScale();
    for (double n = 0; n < whole && pool.live.size() < most; ++n) {
        Particle p;
        Vec3 dir;
        if (s.shape == ParticleShape::Box) {
            Vec3 local{(next01(pool.random) - 0.5f) * s.boxSize.x, (next01(pool.random) - 0.5f) * s.boxSize.y,
                       (next01(pool.random) - 0.5f) * s.boxSize.z};
            p.position = origin + turn * scale(local, scaleOf);
            dir = worldHeading;
        } else {
            // Evenly over the cap of the unit sphere within the cone.
            const float c = 1 - next01(pool.random) * (1 - cosMax);
            const float r = std::sqrt(std::max(0.0f, 1 - c * c));
            const float a = next01(pool.random) * 6.2831853f;
            p.position = origin;
            dir = unitOr(turn * (heading * c + side * (r * std::cos(a)) + side2 * (r * std::sin(a))), worldHeading);
        }
        p.velocity = dir * s.startSpeed;
        p.lifetime = s.startLifetime;
        // Born somewhere within this step, so a slow frame does not emit in bands.
        p.age = next01(pool.random) * dt;
        // Velocity before position, as in step(), so a newborn moves by the same rule as the
        // others.
        p.velocity.y -= s.gravity * p.age;
        p.position += p.velocity * p.age;
        pool.live.push_back(p);
    }
}

void ParticleField::gather(const Pool& pool, const ParticleSystem& s) {
    if (pool.live.empty()) return;
    ++systems;
    const Color& c = s.startColor;
    const float size = std::max(s.startSize, 0.0f);
    for (const Particle& p : pool.live) {
        ParticleInstance& out = instances.emplace_back();
        out.position[0] = p.position.x;
        out.position[1] = p.position.y;
        out.position[2] = p.position.z;
        out.size = size;
        // Fading out over the last quarter of its life.
        const float left = (p.lifetime - p.age) / (0.25f * p.lifetime);
        out.color[0] = c.r;
        out.color[1] = c.g;
        out.color[2] = c.b;
        out.color[3] = c.a * std::clamp(left, 0.0f, 1.0f);
        const float speed = p.velocity.magnitude();
        const float length = s.stretch > 0 ? speed * s.stretch : 0;
        const Vec3 axis = speed > 1e-6f ? p.velocity / speed : Vec3::up();
        out.axis[0] = axis.x;
        out.axis[1] = axis.y;
        out.axis[2] = axis.z;
        // A streak no longer than the dot is wide is drawn as the dot.
        out.length = length > size ? length : 0;
    }
}

void ParticleField::update(const World& world, const Camera* camera) {
    instances.clear();
    systems = 0;
    camera_ = camera;
    const double now = world.time().time;
    // Another world, or time run backwards (a new scene): start afresh.
    if (&world != world_ || now < time_) {
        for (Pool& p : pools_) p.system = nullptr;
        world_ = &world;
        // This makes dt 0 below, so the first update of a new scene emits nothing.
        time_ = now;
    }
    const float dt = static_cast<float>(std::min(now - time_, kMaxStep));
    // The full time is taken over even when dt was cut, so a stall is not caught up later.
    time_ = now;
    for (Pool& p : pools_) p.seen = false;
    for (const auto& o : world.objects()) {
        if (o->isDestroyed() || !o->activeInHierarchy()) continue;
        if (camera && !camera->drawsLayer(o->layer())) continue;
        for (const auto& c : o->components()) {
            auto* s = dynamic_cast<const ParticleSystem*>(c.get());
            if (!s || !s->isActiveAndEnabled()) continue;
            Pool& pool = poolFor(*s);
            pool.seen = true;
            const float simDt = dt * std::max(s->simulationSpeed, 0.0f);
            // Stepping comes before emitting, since a newborn has already been moved by its own
            // share of this step.
            step(pool, *s, simDt);
            emit(pool, *s, simDt);
            gather(pool, *s);
        }
    }
    // Effects gone from the view (or the scene) free their pools, keeping the storage.
    for (Pool& p : pools_)
        if (!p.seen) p.system = nullptr;
}

}  // namespace zav::desktop
