#pragma once
// The IK package's stand-in: a limb IK component for one arm or leg and a full-body biped IK
// component for both hands and both feet. While enabled, each poses its limbs after the
// frame's updates with the engine's two-bone solver (root, mid and tip bones reaching for
// `target`, bending towards `hint`). Disabled, it puts the bones back into the pose they had
// before it bent them (unless something else has moved them since) and leaves them to the
// animation, so an arm raised by the IK comes down when the IK is switched off.
#include "engine/animation/RigConstraints.h"
#include "engine/core/Component.h"

namespace zav {

// One limb: upper bone, lower bone, end bone, what the end reaches for and the bend hint.
struct IKLimb {
    Ref<Transform> root, mid, tip;
    Ref<Transform> target, hint;
    float weight = 1;  // 0: the limb is left alone
};

// Solves one limb with the two-bone solver; kept apart from the components so both share it.
class IKLimbSolver {
public:
    void solve(const IKLimb& limb, float weight);
    // Puts the limb's bones back into their pose from before the solver bent them.
    void release(const IKLimb& limb);

private:
    TwoBoneIKConstraint chain_;
    bool solved_ = false;  // bent the bones since the last release
};

class LimbIK : public Component {
public:
    IKLimb limb;
    float weight = 1;

    void onLateUpdate() override;
    void onDisabled() override;

private:
    IKLimbSolver solver_;
};

class FullBodyBipedIK : public Component {
public:
    IKLimb leftHand, rightHand, leftFoot, rightFoot;
    float weight = 1;

    void onLateUpdate() override;
    void onDisabled() override;

private:
    IKLimbSolver leftHandSolver_, rightHandSolver_, leftFootSolver_, rightFootSolver_;
};

}  // namespace zav
