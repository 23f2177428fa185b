#pragma once
// The rider's posture on the bike: every frame it moves the targets of the rider's rig so
// that the body reacts to the ride. The constraints fade in with speed; chest and hips lean
// against the steering and are thrown by inertia; the chest follows the bike's pitch and
// heading on the ground and keeps its rotation in the air; the head swings with the lean,
// follows the flight in freestyle air time and drops back on a wheelie while the chest
// rises; the right hand twists the throttle while W or an accelerate button is held.
//
// Every chain is looked up once at start; one whose constraint has no target (or no first
// source) is reported once and left alone, the others still move.
#include "engine/animation/RigConstraints.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Quat.h"

namespace zav {

class MotoController;
class MotoAnimController;

class MotoProceduralIKHandler : public Component {
public:
    Vec2 chestIKRange, hipIKRange, headIKRange;
    Ref<SceneObject> accelerateButton, secondAccelerateButton, thirdAccelerateButton;
    float handMoveOffsetY = -0.075f;
    Vec3 handRotation{74.7f, 34.7f, 19.5f};

    Ref<MotoController> motoController;
    Ref<MotoAnimController> motoAnimController;
    Ref<SceneObject> hipIKTarget, chestIKTarget, headIKTarget, rightHandIKTarget;
    Ref<TwoBoneIKConstraint> chestRange;
    Ref<MultiParentConstraint> hipRange;
    Ref<MultiAimConstraint> headRange;

    Vec3 hipOffset, chestOffset, headOffset, rightHandInitialPos;
    Quat rightHandInitialRot;
    float initialChestRotationX = 0;

    float turnAngleX = 0;
    float stuntModeBody = 0;
    Vec3 impact, velocity, impactDirection, stuntModeHead;
    float wheelieFactor = 0;
    bool isButtonPressed = false;

    void onStarted() override;
    void onUpdate() override;

    void SetupButtonEvents(SceneObject* button);
    void OnAccelerateButtonDown() { isButtonPressed = true; }
    void OnAccelerateButtonUp() { isButtonPressed = false; }

private:
    bool ready_ = false;
};

}  // namespace zav
