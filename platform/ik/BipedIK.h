#pragma once
// The IK package's stand-in: a limb IK component for one arm or leg and a full-body biped IK
// component for both hands and both feet. While enabled, each poses its limbs after the
// frame's updates with the engine's two-bone solver (root, mid and tip bones reaching for
// `target`, bending towards `hint`); disabled, it leaves the bones to the animation.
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

private:
    TwoBoneIKConstraint chain_;
};

class LimbIK : public Component {
public:
    IKLimb limb;
    float weight = 1;

    void onLateUpdate() override;

private:
    IKLimbSolver solver_;
};

class FullBodyBipedIK : public Component {
public:
    IKLimb leftHand, rightHand, leftFoot, rightFoot;
    float weight = 1;

    void onLateUpdate() override;

private:
    IKLimbSolver leftHandSolver_, rightHandSolver_, leftFootSolver_, rightFootSolver_;
};

}  // namespace zav
