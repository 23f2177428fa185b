#pragma once
// The bundled bike's tuning (the riding prefab's MotoController and body) put on the test rig,
// so that the rig rides the way the game's bike does.
#include <initializer_list>

#include "BikeRig.h"

namespace zav::test {

// Straight lines between the points, as a scene file's [[time, value], ...] curve.
inline Curve polyline(std::initializer_list<Vec2> points) {
    Curve c;
    for (Vec2 p : points) c.keys.push_back({p.x, p.y, 0, 0});
    for (size_t i = 0; i + 1 < c.keys.size(); ++i) {
        Keyframe &a = c.keys[i], &b = c.keys[i + 1];
        float slope = (b.value - a.value) / (b.time - a.time);
        a.outTangent = slope;
        b.inTangent = slope;
    }
    return c;
}

inline void tuneAsBundled(BikeRig& rig) {
    MotoController& m = *rig.moto;
    m.engineSettings.numOfGears = 5;
    m.engineSettings.torque = 80;
    m.engineSettings.accelerationCurve = polyline({{-1, 500}, {0, 1300}, {1, 1000}});
    m.engineSettings.topSpeed = 28;
    m.engineSettings.reversingSpeed = 3;
    m.wheelFrictionSettings.fFriction = {1.0f, 0.9f};
    m.wheelFrictionSettings.rFriction = {1.1f, 1.0f};
    m.steerAngle = polyline({{0, 30}, {8, 10}, {20, 3}, {30, 1.5f}});
    m.steerControls = {3, 3};
    m.leanCurve = polyline({{-1, -30}, {1, 30}});
    m.centerOfMassOffset = {0, 0.2f, -0.3f};
    m.airTimeSettings = {true, 0.05f, 4, 5};
    rig.body->drag = 0.3f;
    rig.body->angularDrag = 2;
    rig.body->maxAngularVelocity = kUnlimited;
}

}  // namespace zav::test
