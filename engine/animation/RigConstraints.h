#pragma once
// Rig constraints: procedural adjustments laid over a character's pose after
// every update (in onLateUpdate): two-bone IK chains for limbs, an object that
// follows another (multi-parent) and an object that aims at a point (multi-aim).
//
// Each constraint acts with its own `weight` times the `weight` of the Rig on
// its object or nearest parent (1 without a rig), clamped to 0..1. The scene's
// usual layout: the Rig on "Rig 1", each constraint on a child ("Rig 1/RightHandIK").
//
// A constraint solves from the pose the bones had before it first touched them,
// not from its own last result, so a weight below 1 blends the same way every
// frame instead of creeping towards the target. A bone moved by somebody else
// since the constraint's last write takes that new pose as its base.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace zav {

class Rig : public Component {
public:
    float weight = 1;  // over every constraint below it
};

// A source of a multi-parent or multi-aim constraint. Only sources of weight above 0 count.
struct WeightedSource {
    Ref<Transform> transform;
    float weight = 1;
};

class RigConstraint : public Component {
public:
    float weight = 1;

    RigConstraint() = default;
    // A copy (of a template) finds its own rig.
    RigConstraint(const RigConstraint& o) : Component(o), weight(o.weight) {}

    // The weight the constraint acts with now: rig weight x own weight, clamped 0..1.
    float effectiveWeight();
    void onLateUpdate() override { solve(effectiveWeight()); }
    virtual void solve(float weight) = 0;

protected:
    // Remembers a bone's base pose and what the constraint last wrote into it.
    struct DrivenPose {
        Vec3 restPosition, writtenPosition;
        Quat restRotation, writtenRotation;
        bool known = false;
        DrivenPose() = default;
        // A copy drives other bones: it learns their base pose afresh.
        DrivenPose(const DrivenPose&) {}
        DrivenPose& operator=(const DrivenPose&) {
            known = false;
            return *this;
        }
        // Puts the bone back into its base pose (taking a pose set by others as the new base).
        void restore(Transform& t);
        void wrote(const Transform& t);
    };

private:
    Ref<Rig> rig_;
};

// Bends root-mid-tip (upper arm, forearm, hand) so the tip reaches `target`,
// bending in the plane that holds `hint` (the elbow or knee's direction) when set.
// Out of reach, the chain points straight at the target. The tip also takes the
// target's rotation, blended by `targetRotationWeight`.
class TwoBoneIKConstraint : public RigConstraint {
public:
    Ref<Transform> root, mid, tip;
    Ref<Transform> target, hint;
    float targetPositionWeight = 1;
    float targetRotationWeight = 1;
    float hintWeight = 1;

    void solve(float weight) override;

private:
    DrivenPose rootPose_, midPose_, tipPose_;
};

// Moves and turns `constrainedObject` with its sources (their weighted mean
// position and rotation), blended with its own pose by the weight. With
// `maintainOffset`, the offset it had from each source the first time counts.
class MultiParentConstraint : public RigConstraint {
public:
    Ref<Transform> constrainedObject;
    std::vector<WeightedSource> sources;
    bool maintainOffset = false;

    void solve(float weight) override;

private:
    DrivenPose pose_;
    struct Offset {
        Vec3 position;
        Quat rotation;
    };
    std::vector<Offset> offsets_;
};

// Turns `constrainedObject` so that its local `aimAxis` points at its sources'
// weighted mean position, blended with its own rotation by the weight.
class MultiAimConstraint : public RigConstraint {
public:
    Ref<Transform> constrainedObject;
    std::vector<WeightedSource> sources;
    Vec3 aimAxis = Vec3::forward();

    void solve(float weight) override;

private:
    DrivenPose pose_;
};

}  // namespace zav
