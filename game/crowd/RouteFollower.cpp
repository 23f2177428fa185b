/*
 * Spends a travel allowance of speed times step time along the waypoints, carrying what is left
 * past each point reached, so the pace does not depend on how the points are spaced.
 */
#include "game/crowd/RouteFollower.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace zav {

void RouteFollower::onPhysicsStep() {
    const int n = static_cast<int>(waypoints.size());
    if (n == 0 || speed <= 0) return;
    zav::Transform& t = transform();
    float step = speed * world().time().delta();
    // A short step may pass several close points; an empty or gone point is passed over.
    for (int tries = 0; tries < n && step > 0; ++tries) {
        // The index can be set from outside or the list can shrink, so a value out of range
        // restarts at the first point.
        if (currentWaypoint < 0 || currentWaypoint >= n) currentWaypoint = 0;
        zav::Transform* target = waypoints[static_cast<size_t>(currentWaypoint)].get();
        if (!target) {
            currentWaypoint = (currentWaypoint + 1) % n;
            continue;
        }
        Vec3 to = target->position() - t.position();
        float distance = to.magnitude();
        // Almost on the point there is no usable direction, so the old heading stays.
        if (distance > 1e-4f) {
            float yaw = std::atan2(to.x, to.z) * 57.29578f;
            t.setEulerAngles({0, yaw, 0});
        }
        if (distance > step) {
            t.setPosition(t.position() + to * (step / distance));
            return;
        }
        t.setPosition(target->position());
        // With a step of 0.12 and a point 0.05 away, 0.07 is left for the next one.
        step -= distance;
        currentWaypoint = (currentWaypoint + 1) % n;
    }
}

ZAV_COMPONENT(RouteFollower) {
    t.field("waypoints", &RouteFollower::waypoints);
    t.field("speed", &RouteFollower::speed);
    t.field("currentWaypoint", &RouteFollower::currentWaypoint);
}

}  // namespace zav
