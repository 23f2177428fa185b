#pragma once
// The bike's riding and crash status: `onBike` (off the side stand, ridable) and
// `dislodged` (the rider has been thrown off). Other components set the flags;
// each frame this compares them with the previous frame's values and reacts:
// - thrown off: the controller (and, with fallen-bike colliders, the wheel colliders)
//   goes off, the centre of mass drops to the body's centre, a ragdoll copy of the
//   rider falls where the rider was, the crash sound plays, the controls panel hides,
//   the restart panel shows 2 seconds later and the game camera stops drawing "Mask";
// - put back: all of that is undone (the restart panel's timer is not);
// - riding mode changed: the bike is stood up and freed, or parked on its stand.
// A collision harder than `impactThreshold` throws the rider off.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "platform/moto/BikeCameraInputs.h"

namespace zav {

class MotoController;
class RigidBody;

class MotoStatus : public Component, public RiderCrashState {
public:
    bool onBike = true;
    bool dislodged = false;
    float impactThreshold = 0;
    Ref<SceneObject> ragdollPrefab;
    Ref<SceneObject> instantiatedRagdoll;
    Ref<SceneObject> inactiveColliders;
    Ref<SceneObject> RestartPanel;
    Ref<AudioSource> dislodgedAudio;
    Ref<Camera> gameCamera;
    Ref<SceneObject> PanelDisable;

    bool prevOnBike = false, prevDislodged = false;
    Ref<MotoController> motoController;
    Ref<RigidBody> rb;
    int maskLayer = -1;

    void onStarted() override;
    void onUpdate() override;
    void onCollision(const Collision& collision) override;

    void HandleDislodged();
    void HandleReattached();
    void UpdateCameraMask(bool show);
    Sequence BikeStand(bool instruction);
    Sequence ActivateRestartPanelWithDelay(float delay);
    Sequence MotocontrollerToggle(bool toggle);

    // For the bike camera.
    bool riderThrownOff() const override { return dislodged; }
    SceneObject* thrownRiderRagdoll() const override { return instantiatedRagdoll.get(); }

private:
    void setWheelCollidersEnabled(bool on);
};

// The tip-over detector, on an object that pitches with the bike: the front raised
// more than 84 degrees throws the rider off. It never clears the flag.
class Queda : public Component {
public:
    Ref<MotoStatus> motoStatus;

    void onUpdate() override;
    // The pitch of its object in -180..180 degrees (negative: front up).
    float pitch() const;
};

}  // namespace zav
