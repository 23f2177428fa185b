#pragma once
// Drives an object (a kinematic vehicle: one that follows its transform) along a
// closed route of points at a steady speed, turned to face where it goes. It
// moves in physics steps, so whatever hangs under it (a hitched rider) rides
// along, and it halts while the time scale is 0.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace zav {

class RouteFollower : public Component {
public:
    std::vector<Ref<Transform>> waypoints;  // in order; the last leads back to the first
    float speed = 6;                        // units per second
    int currentWaypoint = 0;                // the point it is heading for

    void onPhysicsStep() override;
};

}  // namespace zav
