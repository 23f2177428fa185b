/*
 * Runs each constraint as a cycle: put the driven bones back to their base pose, compute
 * world-space goals from there, blend by the effective weight, write, then record what was
 * written. The record lets the next frame tell the constraint's own output from a pose set
 * elsewhere, so it is made even when the weight is 0 or no source counts. In the two-bone solver
 * the order of writes matters, because turning an upper bone moves the ones below it and later
 * steps read the moved positions back. The registrations at the end expose the fields by name.
 */
#include "engine/animation/RigConstraints.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace zav {

// The rig is looked up on first use and kept; while none is found, each call looks again. The
// rig's weight is clamped before the product as well as after it, so a rig at 3 and a constraint
// at 0.5 give 0.5, not 1.
float RigConstraint::effectiveWeight() {
    if (!rig_) rig_ = Ref<Rig>(object().getComponentInParent<Rig>());
    float rigWeight = rig_ ? rig_->weight : 1.0f;
    return clamp01(clamp01(rigWeight) * weight);
}

void RigConstraint::DrivenPose::restore(Transform& t) {
    // A difference in either position or rotation makes the whole current pose the new base. The
    // comparison is with values that wrote() read back from the transform, so a change made by the
    // setters themselves does not pass for an outside edit.
    if (!known || !(t.localPosition() == writtenPosition) || !(t.localRotation() == writtenRotation)) {
        restPosition = t.localPosition();
        restRotation = t.localRotation();
        known = true;
    }
    t.setLocalPosition(restPosition);
    t.setLocalRotation(restRotation);
}

void RigConstraint::DrivenPose::wrote(const Transform& t) {
    writtenPosition = t.localPosition();
    writtenRotation = t.localRotation();
}

// --- two-bone IK ---------------------------------------------------------------------------

namespace {
constexpr float kEpsilon = 1e-8f;

// The angle opposite the side `a` in a triangle of sides a, b, c (radians).
float triangleAngle(float a, float b, float c) {
    // Law of cosines. The clamp covers sides that cannot close a triangle: a = 3 with b = c = 1
    // gives (1 + 1 - 9) / 2 = -3.5, taken as -1, so the angle is pi and the chain lies straight.
    // Neither b nor c may be 0; the caller checks both.
    float cosine = clamp((b * b + c * c - a * a) / (2.0f * b * c), -1.0f, 1.0f);
    return std::acos(cosine);
}
}  // namespace

void TwoBoneIKConstraint::solve(float w) {
    if (!root || !mid || !tip) return;
    Transform& a = *root;
    Transform& b = *mid;
    Transform& c = *tip;
    // All three go back before a world position is read, since a root or mid still turned from the
    // last frame would shift the bones below it.
    rootPose_.restore(a);
    midPose_.restore(b);
    tipPose_.restore(c);
    if (w > 0 && target) {
        Vec3 aPos = a.position(), bPos = b.position(), cPos = c.position();
        // The goal slides from the tip's own place to the target, so at half weight the chain is
        // solved in full for the halfway point. Both goals are fixed here, before a bone turns.
        Vec3 tPos = lerp(cPos, target->position(), w * targetPositionWeight);
        Quat tRot = lerp(c.rotation(), target->rotation(), w * targetRotationWeight);
        bool useHint = hint && w * hintWeight > 0;

        Vec3 ab = bPos - aPos, bc = cPos - bPos, ac = cPos - aPos, at = tPos - aPos;
        float abLen = ab.magnitude(), bcLen = bc.magnitude();
        // A bone of no length would mean dividing by zero in triangleAngle. The chain is then left
        // unbent, but the tip still takes its rotation.
        if (abLen > 1e-6f && bcLen > 1e-6f) {
            // Open or close the middle joint so the chain is as long as the distance to the target...
            float oldAngle = triangleAngle(ac.magnitude(), abLen, bcLen);
            float newAngle = triangleAngle(at.magnitude(), abLen, bcLen);
            // The joint bends about the normal of the chain's plane. A straight chain has no such
            // plane, so the hint, then the target direction, then plain up stand in for it.
            Vec3 axis = cross(ab, bc);
            if (axis.sqrMagnitude() < kEpsilon) {
                axis = useHint ? cross(hint->position() - aPos, bc) : Vec3{};
                if (axis.sqrMagnitude() < kEpsilon) axis = cross(at, bc);
                if (axis.sqrMagnitude() < kEpsilon) axis = Vec3::up();
            }
            axis = axis.normalized();
            // A quaternion holds the sine and cosine of half the turn. With two bones of length 1,
            // a straight chain has an angle of pi and a target at distance sqrt(2) needs pi/2, so
            // half is pi/4 and the lower bone turns by 90 degrees. A positive value closes the
            // joint, a negative one opens it.
            float half = 0.5f * (oldAngle - newAngle);
            float s = std::sin(half);
            Quat bend{axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
            b.setRotation((bend * b.rotation()).normalized());

            // ...then swing the root so the tip lies on the line to the target...
            ac = c.position() - aPos;
            if (ac.sqrMagnitude() > kEpsilon && at.sqrMagnitude() > kEpsilon)
                a.setRotation((Quat::fromTo(ac, at) * a.rotation()).normalized());

            // ...and turn the chain about that line towards the hint.
            if (useHint) {
                ac = c.position() - aPos;
                float acSqr = ac.sqrMagnitude();
                if (acSqr > kEpsilon) {
                    Vec3 abNow = b.position() - aPos;
                    Vec3 ah = hint->position() - aPos;
                    // Taking away the part along the root-tip line leaves what stands at right
                    // angles to it, so the turn between the two is about that line and does not
                    // pull the tip off its goal. A straight chain or a hint on the line leaves
                    // nothing to turn, hence the check below.
                    Vec3 abProj = abNow - ac * (dot(abNow, ac) / acSqr);
                    Vec3 ahProj = ah - ac * (dot(ah, ac) / acSqr);
                    if (abProj.sqrMagnitude() > kEpsilon && ahProj.sqrMagnitude() > kEpsilon) {
                        Quat toHint = lerp(Quat::identity(), Quat::fromTo(abProj, ahProj), w * hintWeight);
                        a.setRotation((toHint * a.rotation()).normalized());
                    }
                }
            }
        }
        // Written last, because the turns of root and mid carry the tip with them and would spoil
        // a rotation set earlier.
        c.setRotation(tRot);
    }
    rootPose_.wrote(a);
    midPose_.wrote(b);
    tipPose_.wrote(c);
}

// --- multi-parent and multi-aim ------------------------------------------------------------

namespace {
// Weighted mean of the live sources' positions; false when no source counts.
bool meanPosition(const std::vector<WeightedSource>& sources, Vec3& out) {
    Vec3 sum;
    float total = 0;
    for (auto& s : sources) {
        // Written as !(weight > 0) so that a NaN weight is dropped too; a test for weight <= 0
        // would let it into the sum.
        if (!s.transform || !(s.weight > 0)) continue;
        sum += s.transform->position() * s.weight;
        total += s.weight;
    }
    if (!(total > 0)) return false;
    out = sum / total;
    return true;
}
}  // namespace

void MultiParentConstraint::solve(float w) {
    if (!constrainedObject) return;
    Transform& t = *constrainedObject;
    pose_.restore(t);
    // This runs at weight 0 as well, and a changed number of sources takes all the offsets again.
    if (maintainOffset && offsets_.size() != sources.size()) {
        // The offsets are taken in each source's frame, once, from the base pose.
        offsets_.resize(sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i].transform) {
                Transform& s = *sources[i].transform;
                // The rotation offset is inverse(source) * object, so source * offset below gives
                // the object's base rotation back while the source has not turned.
                offsets_[i] = {s.inverseTransformPoint(t.position()), s.rotation().inverse() * t.rotation()};
            }
    }
    if (w > 0) {
        Vec3 position;
        Quat rotation;
        float total = 0;
        for (size_t i = 0; i < sources.size(); ++i) {
            const WeightedSource& src = sources[i];
            if (!src.transform || !(src.weight > 0)) continue;
            Transform& s = *src.transform;
            Vec3 p = s.position();
            Quat r = s.rotation();
            if (maintainOffset) {
                p = s.transformPoint(offsets_[i].position);
                r = r * offsets_[i].rotation;
            }
            total += src.weight;
            position += p * src.weight;
            // A running mean: each source is blended in by its share of the weight so far. Weights
            // 1, 1 and 2 take the first rotation as it is, then blend by 1/2, then by 2/4. The
            // total equals the source's own weight at the first one counted, which has nothing to
            // blend with.
            rotation = total == src.weight ? r : lerp(rotation, r, src.weight / total);
        }
        if (total > 0) {
            Vec3 p0 = t.position();
            Quat r0 = t.rotation();
            t.setPosition(lerp(p0, position / total, w));
            t.setRotation(lerp(r0, rotation, w));
        }
    }
    pose_.wrote(t);
}

void MultiAimConstraint::solve(float w) {
    if (!constrainedObject) return;
    Transform& t = *constrainedObject;
    pose_.restore(t);
    Vec3 point;
    if (w > 0 && meanPosition(sources, point)) {
        Vec3 toPoint = point - t.position();
        Quat r0 = t.rotation();
        Vec3 aim = r0 * aimAxis.normalized();
        if (toPoint.sqrMagnitude() > kEpsilon && aim.sqrMagnitude() > kEpsilon) {
            // The turn is in world space, so it goes to the left of the current rotation. No up
            // direction takes part: the roll about the aim axis follows from the base pose.
            Quat aimed = (Quat::fromTo(aim, toPoint) * r0).normalized();
            t.setRotation(lerp(r0, aimed, w));
        }
    }
    pose_.wrote(t);
}

ZAV_RECORD(WeightedSource) {
    t.field("transform", &WeightedSource::transform);
    t.field("weight", &WeightedSource::weight);
}

ZAV_COMPONENT(Rig) { t.field("weight", &Rig::weight); }

ZAV_COMPONENT(TwoBoneIKConstraint) {
    // The weight is declared in RigConstraint, so this pointer's type is float RigConstraint::*,
    // and the value type is spelled out here.
    t.field<float>("weight", &TwoBoneIKConstraint::weight);
    t.field("root", &TwoBoneIKConstraint::root);
    t.field("mid", &TwoBoneIKConstraint::mid);
    t.field("tip", &TwoBoneIKConstraint::tip);
    t.field("target", &TwoBoneIKConstraint::target);
    t.field("hint", &TwoBoneIKConstraint::hint);
    t.field("targetPositionWeight", &TwoBoneIKConstraint::targetPositionWeight);
    t.field("targetRotationWeight", &TwoBoneIKConstraint::targetRotationWeight);
    t.field("hintWeight", &TwoBoneIKConstraint::hintWeight);
}

ZAV_COMPONENT(MultiParentConstraint) {
    t.field<float>("weight", &MultiParentConstraint::weight);
    t.field("constrainedObject", &MultiParentConstraint::constrainedObject);
    t.field("sources", &MultiParentConstraint::sources);
    t.field("maintainOffset", &MultiParentConstraint::maintainOffset);
}

ZAV_COMPONENT(MultiAimConstraint) {
    t.field<float>("weight", &MultiAimConstraint::weight);
    t.field("constrainedObject", &MultiAimConstraint::constrainedObject);
    t.field("sources", &MultiAimConstraint::sources);
    t.field("aimAxis", &MultiAimConstraint::aimAxis);
}

}  // namespace zav
