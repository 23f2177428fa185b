#pragma once
#include <cstdint>

namespace zav {

// The game's one random generator (PCG32). Seeded by --seed, so runs repeat.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t next();
    // Uniform in [0, 1].
    float value();
    // Uniform float in [min, max].
    float range(float min, float max);
    // Uniform integer in [min, max) (max exclusive); min when max <= min.
    int range(int min, int max);

private:
    uint64_t state_ = 0, inc_ = 1;
};

}  // namespace zav
