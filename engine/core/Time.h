#pragma once
#include <cstdint>

namespace zav {

// Game time of the running world. Inside a physics step `delta()` is the fixed step.
struct Time {
    float timeScale = 1.0f;
    float fixedDelta = 0.02f;
    int targetFrameRate = -1;

    float frameDelta = 0;     // this frame's scaled delta
    float unscaledDelta = 0;  // this frame's real delta
    double time = 0;          // game time at this frame (sum of scaled deltas)
    double unscaledTime = 0;
    double fixedTime = 0;     // game time of the last physics step
    int64_t frameCount = 0;
    bool inPhysicsStep = false;

    float delta() const { return inPhysicsStep ? fixedDelta : frameDelta; }

    // Times are sums of float deltas: comparisons of a time against a due time allow this much.
    static constexpr double kEpsilon = 1e-7;
};

}  // namespace zav
