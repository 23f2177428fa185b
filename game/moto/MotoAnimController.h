#pragma once
// The rider on the bike: feeds the animation controller with the bike's forward
// speed and air state, fades the rig in and out for getting on and off, blends
// the left foot between the peg and the ground as the bike starts, stops and
// reverses, and owns two keys: Return switches between the rider seated on the
// bike and the standing character beside it (1.5 s cooldown, only while nearly
// still), R puts a thrown-off rider back on the bike.
#include <string>

#include "engine/animation/AnimationController.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace zav {

class MotoController;
class MotoStatus;
class Rig;
class RigidBody;

class MotoAnimController : public Component {
public:
    Ref<MotoController> motoController;
    Ref<AnimationController> anim;
    std::string clipInfoCurrent, clipInfoLast;
    float speed = 0;
    bool isAirborne = false;
    Ref<SceneObject> hipIK, chestIK, leftFootIK, leftFootIdleIK, headIK;
    Ref<MotoStatus> motoStatus;
    Ref<Rig> rig;
    bool onOffBike = false;
    Ref<SceneObject> characterGeometry;
    Ref<SceneObject> externalCharacter;
    float waitTime = 0;

    void onStarted() override;
    void onUpdate() override;

    Sequence AdjustRigWeight(int direction);
    Sequence LeftFootIK(bool toggle);
    Sequence LeftFootIdleIK(bool toggle);

private:
    // The body's velocity along the rider's forward axis (the animation's speed) and along
    // the body's own (the Return key's "nearly still"); they differ while the rider leans.
    float forwardSpeed() const;
    float bodyForwardSpeed() const;
    RigidBody& body() const;
    void placeExternalCharacter();
};

}  // namespace zav
