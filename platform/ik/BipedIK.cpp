/*
 * Bends limbs towards their targets after the frame's updates and lets go of them on disable. Both
 * components pass each limb, with their overall weight, to a solver kept for that limb alone. The
 * solver remembers whether it has bent the bones, and a release touches them only then.
 */
#include "platform/ik/BipedIK.h"

#include "engine/core/Registry.h"
#include "engine/math/Vec3.h"

namespace zav {

// The two weights multiply: 0.5 on the component and 0.5 on the limb solve at 0.25. The references
// are copied on each solve, so a target swapped between frames is followed at once.
void IKLimbSolver::solve(const IKLimb& limb, float weight) {
    float w = clamp01(weight * limb.weight);
    if (w <= 0 || !limb.root || !limb.mid || !limb.tip || !limb.target) return;
    chain_.root = limb.root;
    chain_.mid = limb.mid;
    chain_.tip = limb.tip;
    chain_.target = limb.target;
    chain_.hint = limb.hint;
    chain_.solve(w);
    solved_ = true;
}

// Needs no target, so a limb whose target has gone can still be put back. Clearing the flag makes
// a second release do nothing.
void IKLimbSolver::release(const IKLimb& limb) {
    if (!limb.root || !limb.mid || !limb.tip || !solved_) return;
    chain_.root = limb.root;
    chain_.mid = limb.mid;
    chain_.tip = limb.tip;
    chain_.solve(0);  // at weight 0 the chain only restores its bones
    solved_ = false;
}

void LimbIK::onLateUpdate() { solver_.solve(limb, weight); }
void LimbIK::onDisabled() { solver_.release(limb); }

void FullBodyBipedIK::onDisabled() {
    leftHandSolver_.release(leftHand);
    rightHandSolver_.release(rightHand);
    leftFootSolver_.release(leftFoot);
    rightFootSolver_.release(rightFoot);
}

void FullBodyBipedIK::onLateUpdate() {
    leftHandSolver_.solve(leftHand, weight);
    rightHandSolver_.solve(rightHand, weight);
    leftFootSolver_.solve(leftFoot, weight);
    rightFootSolver_.solve(rightFoot, weight);
}

ZAV_RECORD(IKLimb) {
    t.field("root", &IKLimb::root);
    t.field("mid", &IKLimb::mid);
    t.field("tip", &IKLimb::tip);
    t.field("target", &IKLimb::target);
    t.field("hint", &IKLimb::hint);
    t.field("weight", &IKLimb::weight);
}

ZAV_COMPONENT(LimbIK) {
    t.field("limb", &LimbIK::limb);
    t.field("weight", &LimbIK::weight);
}

ZAV_COMPONENT(FullBodyBipedIK) {
    t.field("leftHand", &FullBodyBipedIK::leftHand);
    t.field("rightHand", &FullBodyBipedIK::rightHand);
    t.field("leftFoot", &FullBodyBipedIK::leftFoot);
    t.field("rightFoot", &FullBodyBipedIK::rightFoot);
    t.field("weight", &FullBodyBipedIK::weight);
}

}  // namespace zav
