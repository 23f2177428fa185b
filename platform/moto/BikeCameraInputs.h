#pragma once
// What the bike follow camera reads from the game without knowing its types:
// the game's crash status on the bike and the look camera on the pivot
// implement these next to their Component base.
namespace zav {

class SceneObject;

// On the bike: whether the rider has been thrown off, and the ragdoll copy lying
// where the rider fell (null when there is none or it is gone).
class RiderCrashState {
public:
    virtual bool riderThrownOff() const = 0;
    virtual SceneObject* thrownRiderRagdoll() const = 0;

protected:
    ~RiderCrashState() = default;
};

// On the look pivot: whether the player is turning the camera this frame.
class CameraLookState {
public:
    virtual bool lookMoving() const = 0;

protected:
    ~CameraLookState() = default;
};

}  // namespace zav
