#pragma once
// The bike camera's follow behaviour, on the bike camera's object. Each late
// update it places its object behind and above what it follows, looking at it:
// - the bike (`target`), turning itself behind the bike's heading at `rotationDamping`;
// - the ragdoll copy instead, while the bike's crash state says the rider is thrown off;
// - while the look pivot reports the player turning the camera, it holds its heading
//   where it is, so the drag is not fought; the pivot's own local rotation (the drag)
//   is added on top of the heading either way.
// It carries its placement along with the focus each frame, so only the swing of the
// orbit is smoothed, never the ride itself: at speed it stays behind the bike instead
// of trailing it. A sphere cast from the point looked at out to the camera pulls it in
// front of whatever stands between (a wall it crashed into), at once; it lets out again
// at the follow rate.
// Without a `target`, it follows the first active bike (tagged "Motos") that carries a
// crash state, looked up when it is enabled and again whenever that bike is gone or
// hidden; so one camera serves whichever rideable bike was chosen.
// Disabled, it leaves its object where it is.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class RiderCrashState;
class CameraLookState;

class BikeFollowCamera : public Component {
public:
    Ref<SceneObject> target;     // the bike; empty: the active rideable bike
    Ref<SceneObject> lookPivot;  // optional: carries the look camera
    float distance = 4.0f;       // behind the focus, world units
    float height = 1.4f;         // above the focus
    float lookHeight = 0.8f;     // the point looked at, above the focus object's origin
    float followDamping = 10.0f;   // rate of the position's smoothing around the focus, per second
    float rotationDamping = 8.0f;  // rate at which the heading turns behind the bike, per second
    float collisionRadius = 0.25f;  // the sphere cast that keeps it out of walls
    uint32_t collisionMask = 0;     // what it stops at; 0: every layer but the bike's and the focus's

    void onEnabled() override;
    void onLateUpdate() override;

    // What the camera is looking at now: the ragdoll while the rider is off, else the bike.
    SceneObject* focus() const;
    float heading() const { return heading_; }
    // Jumps to the resting place behind the focus (boarding, scene start).
    void snap();

    // The bike it follows: `target`, or the one it found.
    SceneObject* bike() const;

private:
    const RiderCrashState* crashState() const;
    const CameraLookState* lookState() const;
    Vec3 desiredPosition(const SceneObject& focus) const;
    // Where the camera can stand on the way from `lookAt` to `wanted`, clear of walls.
    Vec3 unblocked(const SceneObject& focus, Vec3 lookAt, Vec3 wanted) const;
    void place(SceneObject& focus, Vec3 p);
    Ref<SceneObject> found_;  // the bike found when `target` is empty
    float heading_ = 0;
    bool placed_ = false;
    Ref<SceneObject> lastFocus_;  // what it followed last frame, and where that stood
    Vec3 lastFocusPosition_;
};

}  // namespace zav
