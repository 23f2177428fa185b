#pragma once
// A keyframed curve: authored keys (time, value, in- and out-tangent) evaluated
// with cubic Hermite segments; flat before the first and after the last key.
#include <vector>

namespace zav {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

struct Curve {
    std::vector<Keyframe> keys;
    float evaluate(float t) const;
    bool operator==(const Curve&) const = default;
    static Curve linear(float t0, float v0, float t1, float v1);
    static Curve constant(float v);
};

}  // namespace zav
