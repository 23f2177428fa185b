/*
 * Poses the rider on the moving bike by shifting the targets that the hip, chest, head and
 * right-hand IK constraints follow. At start it looks up the two controllers and each chain's
 * constraint and target, records the targets' rest poses, and hooks up the throttle buttons. Each
 * frame it reads lean, pitch, deceleration, air time and wheelie state from the bike and rewrites
 * the targets as rest pose plus offsets. Smoothed values such as the impact and the wheelie factor
 * carry over between frames, so the order of the update steps matters.
 */
#include "game/moto/MotoProceduralIKHandler.h"

#include <limits>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoAnimController.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
constexpr float kImpactSmoothing = 0.25f;
// Passed to smoothDamp as its top speed, so that only the smoothing time limits how fast the push
// follows the bike.
constexpr float kNoSpeedLimit = std::numeric_limits<float>::infinity();

// Used to turn a speed into a constraint weight: with a range of (0.3, 0.9), speed 0 gives 0.3,
// 0.5 stays 0.5 and 12 gives 0.9.
float clampTo(float v, Vec2 range) { return v < range.x ? range.x : v > range.y ? range.y : v; }
// Maps 0..360 to -180..180, so 350 becomes -10 and a slight tilt does not read as almost a full
// turn; exactly 180 stays 180.
float signedAngle(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }
SceneObject* objectOf(const Ref<Transform>& t) { return t ? &t->object() : nullptr; }
// Only the first weighted source is moved by this code; an empty list gives null, which is
// reported as a missing target.
SceneObject* firstSource(const std::vector<WeightedSource>& sources) {
    return sources.empty() ? nullptr : objectOf(sources.front().transform);
}
}  // namespace

void MotoProceduralIKHandler::onStarted() {
    motoController = transform().root().object().getComponent<MotoController>();
    if (!motoController) motoController = object().getComponentInParent<MotoController>();
    motoAnimController = object().getComponent<MotoAnimController>();
    if (!motoController || !motoAnimController) {
        // If both controllers are missing, the message names only the MotoController.
        World::logError(&object(), "MotoProceduralIKHandler",
                        motoController ? "no MotoAnimController on this object: the posture stays at rest"
                                       : "no MotoController on the root of this bike: the posture stays at rest");
        return;
    }
    // Set before the chains are looked up: the update needs both controllers, but a missing chain
    // is only logged and skipped while the others still move.
    ready_ = true;

    // Each chain once: its constraint and the object that constraint follows.
    auto missing = [&](const char* chain) {
        World::logError(&object(), "MotoProceduralIKHandler",
                        std::string("the ") + chain + " constraint has no target: that chain stays as it is");
    };
    const MotoAnimController& anim = *motoAnimController;
    // A missing object, constraint or source each leaves the target null, so the single check
    // after the lookups covers all three cases.
    if (SceneObject* o = anim.hipIK.get()) hipRange = o->getComponent<MultiParentConstraint>();
    if (hipRange) hipIKTarget = firstSource(hipRange->sources);
    if (!hipIKTarget) missing("hip");
    if (SceneObject* o = anim.chestIK.get()) chestRange = o->getComponent<TwoBoneIKConstraint>();
    if (chestRange) chestIKTarget = objectOf(chestRange->target);
    if (!chestIKTarget) missing("chest");
    if (SceneObject* o = anim.headIK.get()) headRange = o->getComponent<MultiAimConstraint>();
    if (headRange) headIKTarget = firstSource(headRange->sources);
    if (!headIKTarget) missing("head");
    // Unlike the other chains, the hand is found by its path below this object, so renaming either
    // node in the hierarchy disconnects it.
    if (Transform* hand = transform().find("Rig 1/RightHandIK"))
        if (auto* ik = hand->object().getComponent<TwoBoneIKConstraint>()) rightHandIKTarget = objectOf(ik->target);
    if (!rightHandIKTarget) missing("right hand");

    // Rest poses must be taken before the first update moves the targets. The update adds its
    // offsets to these stored values, not to the current position, so nothing accumulates from
    // frame to frame.
    if (SceneObject* t = hipIKTarget.get()) hipOffset = t->transform().localPosition();
    if (SceneObject* t = chestIKTarget.get()) {
        chestOffset = t->transform().localPosition();
        initialChestRotationX = t->transform().eulerAngles().x;
    }
    if (SceneObject* t = headIKTarget.get()) headOffset = t->transform().localPosition();
    if (SceneObject* t = rightHandIKTarget.get()) {
        rightHandInitialPos = t->transform().localPosition();
        rightHandInitialRot = t->transform().localRotation();
    }

    SetupButtonEvents(accelerateButton.get());
    SetupButtonEvents(secondAccelerateButton.get());
    SetupButtonEvents(thirdAccelerateButton.get());
}

// A null button is skipped, so the three button slots are optional.
void MotoProceduralIKHandler::SetupButtonEvents(SceneObject* button) {
    if (!button) return;
    auto* events = button->getComponent<PointerEvents>();
    if (!events) events = &button->addComponent<PointerEvents>();
    // The listeners hold a Ref and test it on each event, so a button that outlives this component
    // does not call into a destroyed object.
    Ref<MotoProceduralIKHandler> self(this);
    events->onPointerDown.addListener([self] {
        if (auto* s = self.get()) s->OnAccelerateButtonDown();
    });
    events->onPointerUp.addListener([self] {
        if (auto* s = self.get()) s->OnAccelerateButtonUp();
    });
}

void MotoProceduralIKHandler::onUpdate() {
    if (!ready_) return;
    const MotoController* moto = motoController.get();
    const MotoAnimController* anim = motoAnimController.get();
    if (!moto || !anim) return;
    const float dt = world().time().frameDelta;
    const float lean = moto->customLeanAxis;
    const Transform& bike = moto->transform();

    // 1. Weights.
    if (auto* c = chestRange.get()) c->weight = clampTo(moto->pickUpSpeed, chestIKRange);
    // Chest and hips follow the bike's pickUpSpeed, while the head follows the speed kept by the
    // animation controller.
    if (auto* c = hipRange.get()) c->weight = clampTo(moto->pickUpSpeed, hipIKRange);
    if (auto* c = headRange.get()) c->weight = clampTo(anim->speed, headIKRange);

    // 2-4. Pitch, the air, and the inertial push.
    const Vec3 bikeEuler = bike.eulerAngles();
    turnAngleX = signedAngle(bikeEuler.x);
    // Eases towards 1 in the air and 0 on the ground. At a 0.02 s frame it closes a fifth of the
    // gap, going 0, 0.2, 0.36; clamp01 stops a frame longer than 0.1 s from overshooting.
    stuntModeBody += ((moto->isAirborne ? 1.0f : 0.0f) - stuntModeBody) * clamp01(10 * dt);
    // The push opposes the deceleration vector: 20 along an axis aims for -2. velocity is
    // smoothDamp's own running state and must persist between frames.
    impact = smoothDamp(impact, moto->deceleration * -0.1f, velocity, kImpactSmoothing, kNoSpeedLimit, dt);
    // The smoothed push is turned into this object's axes because it is added to local positions
    // below.
    impactDirection = transform().inverseTransformDirection(impact);

    // 5-6. Chest: wheelieFactor is last frame's (step 9 updates it).
    if (SceneObject* chest = chestIKTarget.get()) {
        Transform& t = chest->transform();
        // Lean moves the chest and the hips in opposite directions, 0.1 each way at a lean of 1,
        // so the body bends instead of sliding sideways as a whole. A full wheelie raises the
        // chest by 1.
        t.setLocalPosition({chestOffset.x - 0.1f * lean + 0.1f * impactDirection.x,
                            chestOffset.y + wheelieFactor + 0.1f * impactDirection.y, chestOffset.z + 0.1f * impactDirection.z});
        const Quat ground = Quat::euler(initialChestRotationX + turnAngleX, bikeEuler.y - 0.5f * lean, 0.5f * lean);
        // At 0 the chest takes the ground rotation outright; at 1 it keeps the rotation it already
        // has, so in the air it is no longer steered by the bike's pitch and lean.
        t.setRotation(lerp(ground, t.rotation(), stuntModeBody));
    }
    // 7. Hips.
    if (SceneObject* hip = hipIKTarget.get())
        hip->transform().setLocalPosition({hipOffset.x + 0.1f * lean + 0.1f * impactDirection.x,
                                           hipOffset.y + 0.1f * impactDirection.y, hipOffset.z + 0.1f * impactDirection.z});

    // 8. The head follows the flight in freestyle air time.
    Vec3 headGoal;
    // Outside freestyle air time the goal keeps its default value, and the easing below brings the
    // head back from its flight offset.
    if (moto->isAirborne && moto->airTimeSettings.freestyle)
        if (const RigidBody* body = moto->rb.get()) headGoal = transform().inverseTransformDirection(body->velocity());
    // Slower than the body blend: 4% of the gap at a 0.02 s frame. Only x and z of the result
    // reach the head target.
    stuntModeHead += (headGoal - stuntModeHead) * clamp01(2 * dt);

    // 9. Wheelie posture: half a second to build, one to fade.
    if (moto->wheelieInput && moto->wheeliePower > 100) wheelieFactor = clamp01(wheelieFactor + 2 * dt);
    else wheelieFactor = clamp01(wheelieFactor - dt);

    // 10. Head: the inertial push at full strength.
    if (SceneObject* head = headIKTarget.get())
        head->transform().setLocalPosition({headOffset.x + 1.5f * lean + stuntModeHead.x + impactDirection.x,
                                            headOffset.y + impactDirection.y,
                                            headOffset.z + stuntModeHead.z - 3 * wheelieFactor + impactDirection.z});

    // 11. Throttle hand, at once.
    if (SceneObject* hand = rightHandIKTarget.get()) {
        Transform& t = hand->transform();
        if (world().input().key("W") || isButtonPressed) {
            // Built from the rest position each frame, so holding the throttle does not creep the
            // hand further; the rotation below replaces the rest rotation instead of adding to it.
            t.setLocalPosition(rightHandInitialPos + Vec3{0, handMoveOffsetY, 0});
            t.setLocalRotation(Quat::euler(handRotation));
        } else {
            t.setLocalPosition(rightHandInitialPos);
            t.setLocalRotation(rightHandInitialRot);
        }
    }
}

// Fields are the settings this code reads, states are the references and running values it works
// out during play, and ops are the handlers the button listeners call.
ZAV_COMPONENT(MotoProceduralIKHandler) {
    t.field("chestIKRange", &MotoProceduralIKHandler::chestIKRange);
    t.field("hipIKRange", &MotoProceduralIKHandler::hipIKRange);
    t.field("headIKRange", &MotoProceduralIKHandler::headIKRange);
    t.field("accelerateButton", &MotoProceduralIKHandler::accelerateButton);
    t.field("secondAccelerateButton", &MotoProceduralIKHandler::secondAccelerateButton);
    t.field("thirdAccelerateButton", &MotoProceduralIKHandler::thirdAccelerateButton);
    t.field("handMoveOffsetY", &MotoProceduralIKHandler::handMoveOffsetY);
    t.field("handRotation", &MotoProceduralIKHandler::handRotation);
    t.state("motoController", &MotoProceduralIKHandler::motoController);
    t.state("motoAnimController", &MotoProceduralIKHandler::motoAnimController);
    t.state("hipIKTarget", &MotoProceduralIKHandler::hipIKTarget);
    t.state("chestIKTarget", &MotoProceduralIKHandler::chestIKTarget);
    t.state("headIKTarget", &MotoProceduralIKHandler::headIKTarget);
    t.state("rightHandIKTarget", &MotoProceduralIKHandler::rightHandIKTarget);
    t.state("chestRange", &MotoProceduralIKHandler::chestRange);
    t.state("hipRange", &MotoProceduralIKHandler::hipRange);
    t.state("headRange", &MotoProceduralIKHandler::headRange);
    t.state("hipOffset", &MotoProceduralIKHandler::hipOffset);
    t.state("chestOffset", &MotoProceduralIKHandler::chestOffset);
    t.state("headOffset", &MotoProceduralIKHandler::headOffset);
    t.state("rightHandInitialPos", &MotoProceduralIKHandler::rightHandInitialPos);
    t.state("rightHandInitialRot", &MotoProceduralIKHandler::rightHandInitialRot);
    t.state("initialChestRotationX", &MotoProceduralIKHandler::initialChestRotationX);
    t.state("turnAngleX", &MotoProceduralIKHandler::turnAngleX);
    t.state("stuntModeBody", &MotoProceduralIKHandler::stuntModeBody);
    t.state("impact", &MotoProceduralIKHandler::impact);
    t.state("velocity", &MotoProceduralIKHandler::velocity);
    t.state("impactDirection", &MotoProceduralIKHandler::impactDirection);
    t.state("stuntModeHead", &MotoProceduralIKHandler::stuntModeHead);
    t.state("wheelieFactor", &MotoProceduralIKHandler::wheelieFactor);
    t.state("isButtonPressed", &MotoProceduralIKHandler::isButtonPressed);
    t.op("OnAccelerateButtonDown", &MotoProceduralIKHandler::OnAccelerateButtonDown);
    t.op("OnAccelerateButtonUp", &MotoProceduralIKHandler::OnAccelerateButtonUp);
}

}  // namespace zav
