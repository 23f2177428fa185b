/*
 * Feeds the rider's animation from the bike each frame and moves the rider between seat and
 * ground. The update handles Return first, then passes on speed and air state, then compares the
 * playing clip with the last one seen and starts a foot fade for four particular changes. The
 * fades are sequences that write weights frame by frame, so they go on beside later updates.
 * Whether the rider is seated or thrown off is kept in motoStatus, and either being off the bike
 * or thrown off ends the update before the clip comparison.
 */
#include "game/moto/MotoAnimController.h"

#include <cmath>

#include "engine/animation/RigConstraints.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "game/moto/MotoController.h"
#include "game/moto/MotoStatus.h"

namespace zav {

namespace {
// Longer than a whole get-off, about a third of a second of fading plus the 0.2 s delay, so one
// change is over before Return can start the next.
constexpr float kReturnCooldown = 1.5f;
constexpr float kStillSpeed = 0.1f;   // forward units per second at most, for Return
constexpr float kFadeRate = 3.0f;     // each fade takes a third of a second
constexpr float kGetOffDelay = 0.2f;

// The fade of the rider's weights: from about 1.05 down to about -0.05 towards d = 1,
// up to about 1.05 towards d = 0. The overshoot past 0 and 1 is kept as the rig expects it.
float fadeWeight(float d, float t) { return std::min(std::fabs(d - t), 1.0f) * 1.1f - 0.05f; }

TwoBoneIKConstraint* twoBone(const Ref<SceneObject>& o) { return o ? o->getComponent<TwoBoneIKConstraint>() : nullptr; }
void setWeight(const Ref<SceneObject>& o, float w) {
    if (auto* c = twoBone(o)) c->weight = w;
}
}  // namespace

void MotoAnimController::onStarted() {
    // The rider's own bike first: with two bikes out (a second selection leaves the first one
    // standing), the first in the scene may be the other one.
    motoController = object().getComponentInParent<MotoController>();
    if (!motoController) motoController = world().findFirst<MotoController>();
    motoStatus = object().getComponentInParent<MotoStatus>();
    if (!motoStatus) motoStatus = world().findFirst<MotoStatus>();
    // The Rig is looked for on the direct parent of hipIK; anywhere else it is not found, rig
    // stays null and the weight fade has no effect.
    if (hipIK && hipIK->transform().parent()) rig = hipIK->transform().parent()->object().getComponent<Rig>();
    // One flag decides both figures, so the seated and the standing one are not shown together;
    // without a status it keeps its default, false, and the standing one is out.
    if (motoStatus) onOffBike = motoStatus->onBike;
    if (characterGeometry) characterGeometry->setActive(onOffBike);
    if (externalCharacter) externalCharacter->setActive(!onOffBike);
    anim = object().getComponent<AnimationController>();
    // This constraint starts at zero and is raised by LeftFootIK(false) when the bike pulls away.
    setWeight(leftFootIK, 0);
}

// The bike's body: the controller's, or, while the controller has not started yet (a bike
// whose controller was switched off before it first came out), the one on its object.
RigidBody& MotoAnimController::body() const {
    MotoController& controller = *motoController;
    if (RigidBody* rb = controller.rb.get()) return *rb;
    Ref<RigidBody> own = controller.object().getComponent<RigidBody>();
    return *own;
}

float MotoAnimController::forwardSpeed() const {
    RigidBody& rb = body();
    // Turned into the rider's frame the speed has a sign: rolling backwards at 2 gives -2, and
    // sliding sideways adds nothing.
    return transform().inverseTransformDirection(rb.velocity()).z;
}

float MotoAnimController::bodyForwardSpeed() const {
    RigidBody& rb = body();
    return rb.transform().inverseTransformDirection(rb.velocity()).z;
}

void MotoAnimController::placeExternalCharacter() {
    // Starts from the root's position but goes along the rider's own axes: half a unit to the left
    // and a tenth ahead.
    Vec3 beside = transform().root().position() - transform().right() * 0.5f + transform().forward() * 0.1f;
    externalCharacter->transform().setPosition(beside);
}

void MotoAnimController::onUpdate() {
    Input& input = world().input();
    float dt = world().time().frameDelta;

    if (characterGeometry && externalCharacter && input.keyDown("Return") && bodyForwardSpeed() <= kStillSpeed &&
        waitTime == 0) {
        waitTime = kReturnCooldown;
        placeExternalCharacter();
        MotoStatus& status = *motoStatus;
        // The flag flips at once, but the figures follow later: the seated one appears as the
        // getting-on fade begins, the standing one 0.2 s after the getting-off fade ends.
        status.onBike = !status.onBike;
        if (status.onBike) {
            anim->play("OnBike");
            startSequence(AdjustRigWeight(0));
        } else {
            anim->play("OffBike");
            startSequence(AdjustRigWeight(1));
        }
    }
    // The clamp brings the timer to exactly 0, which the equality test above relies on; a plain
    // subtraction would step past it.
    waitTime = clamp(waitTime - dt, 0.0f, kReturnCooldown);

    speed = forwardSpeed();
    isAirborne = motoController->isAirborne;
    anim->setFloat("Speed", speed);
    anim->setBool("isAirborne", isAirborne);

    if (motoStatus && motoStatus->dislodged) {
        if (characterGeometry) characterGeometry->setActive(false);
        if (input.keyDown("R")) {
            if (characterGeometry) characterGeometry->setActive(true);
            motoStatus->dislodged = false;
        }
        return;
    }
    // clipInfoLast is not updated on this way out, so the first comparison after landing or
    // getting on is with the clip seen before.
    if (isAirborne || (motoStatus && !motoStatus->onBike)) return;

    auto clips = anim->currentClips(0);
    // With no clip playing the name is empty and matches none of the pairs below.
    std::string_view now = clips.empty() ? std::string_view{} : clips[0].clip;
    clipInfoCurrent.assign(now);
    if (clipInfoLast == "MotoIdle" && clipInfoCurrent == "MotoIdleToStart") startSequence(LeftFootIK(false));
    else if (clipInfoLast == "MotoIdleToStart" && clipInfoCurrent == "MotoIdle") startSequence(LeftFootIK(true));
    else if (clipInfoLast == "MotoReverse" && clipInfoCurrent == "MotoIdle") startSequence(LeftFootIdleIK(false));
    else if (clipInfoLast == "MotoIdle" && clipInfoCurrent == "MotoReverse") startSequence(LeftFootIdleIK(true));
    // Stored after the comparison, so a change starts its fade once: in the next frame both names
    // are equal.
    clipInfoLast = clipInfoCurrent;
}

// A cross-fade whose two weights add up to 1: false raises leftFootIK and lowers leftFootIdleIK,
// true does the opposite.
Sequence MotoAnimController::LeftFootIK(bool toggle) {
    float d = toggle ? 1.0f : 0.0f;
    for (float t = 0; t <= 1;) {
        // Advanced before use, so the last pass runs with t just past 1. At 0.05 s a frame t grows
        // by 0.15 and ends at 1.05 after seven frames, leaving a weight of about 0.005 for d = 1
        // and 1.05 for d = 0.
        t += kFadeRate * world().time().frameDelta;
        float w = fadeWeight(d, t);
        setWeight(leftFootIK, w);
        setWeight(leftFootIdleIK, 1 - w);
        co_await nextFrame();
    }
}

// Touches the idle constraint alone: true lowers it on going into reverse, false raises it on
// coming back to idle.
Sequence MotoAnimController::LeftFootIdleIK(bool toggle) {
    float d = toggle ? 1.0f : 0.0f;
    for (float t = 0; t <= 1;) {
        t += kFadeRate * world().time().frameDelta;
        setWeight(leftFootIdleIK, fadeWeight(d, t));
        co_await nextFrame();
    }
}

Sequence MotoAnimController::AdjustRigWeight(int direction) {
    startSequence(LeftFootIK(true));
    if (direction == 0) {
        if (characterGeometry) characterGeometry->setActive(true);
        if (externalCharacter) externalCharacter->setActive(false);
    }
    // Direction 0 raises the rig's weight for getting on, direction 1 lowers it for getting off.
    float d = direction == 1 ? 1.0f : 0.0f;
    for (float t = 0; t <= 1;) {
        t += kFadeRate * world().time().frameDelta;
        if (rig) rig->weight = fadeWeight(d, t);
        co_await nextFrame();
    }
    if (direction == 1) {
        co_await waitSeconds(kGetOffDelay);
        if (characterGeometry) characterGeometry->setActive(false);
        if (externalCharacter) {
            externalCharacter->setActive(true);
            // Placed a second time because the bike may have moved during the fade and the delay.
            placeExternalCharacter();
            Vec3 own = externalCharacter->transform().eulerAngles();
            float rootYaw = transform().root().eulerAngles().y;
            // Only the yaw comes from the root, so the figure keeps its own pitch and roll; a root
            // yaw of 30 gives 110.
            externalCharacter->transform().setEulerAngles({own.x, rootYaw + 80.0f, own.z});
        }
    }
}

ZAV_COMPONENT(MotoAnimController) {
    t.state("motoController", &MotoAnimController::motoController);
    t.state("anim", &MotoAnimController::anim);
    t.state("clipInfoCurrent", &MotoAnimController::clipInfoCurrent);
    t.state("clipInfoLast", &MotoAnimController::clipInfoLast);
    t.state("speed", &MotoAnimController::speed);
    t.state("isAirborne", &MotoAnimController::isAirborne);
    t.field("hipIK", &MotoAnimController::hipIK);
    t.field("chestIK", &MotoAnimController::chestIK);
    t.field("leftFootIK", &MotoAnimController::leftFootIK);
    t.field("leftFootIdleIK", &MotoAnimController::leftFootIdleIK);
    t.field("headIK", &MotoAnimController::headIK);
    t.state("motoStatus", &MotoAnimController::motoStatus);
    t.state("rig", &MotoAnimController::rig);
    t.state("onOffBike", &MotoAnimController::onOffBike);
    t.field("characterGeometry", &MotoAnimController::characterGeometry);
    t.field("externalCharacter", &MotoAnimController::externalCharacter);
    t.state("waitTime", &MotoAnimController::waitTime);
    // The three ops only start their sequence and return without waiting for the fade.
    t.opWith<int>("AdjustRigWeight", [](MotoAnimController& c, int d) { c.startSequence(c.AdjustRigWeight(d)); });
    t.opWith<bool>("LeftFootIK", [](MotoAnimController& c, bool on) { c.startSequence(c.LeftFootIK(on)); });
    t.opWith<bool>("LeftFootIdleIK", [](MotoAnimController& c, bool on) { c.startSequence(c.LeftFootIdleIK(on)); });
}

}  // namespace zav
