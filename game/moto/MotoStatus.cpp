/*
 * Compares two flags with their values of the previous frame and runs the crash, recovery,
 * boarding or parking work when one has changed. Collisions and the tip-over check only raise
 * `dislodged`; the work itself waits for the next status update. Immediate changes happen in the
 * handlers, while the ones that take time run as sequences spread over frames. Those sequences
 * share the controller and the body with the handlers, so the order in which they switch things
 * matters.
 */
#include "game/moto/MotoStatus.h"

#include "engine/core/Collision.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Scenes.h"
#include "game/moto/MotoController.h"

namespace zav {

namespace {
constexpr float kStandRate = 5.0f;       // each stand ramp takes about 1/5 s
constexpr float kStandRoll = 5.0f;       // degrees to the left, parked
constexpr float kRagdollScale = 1.16f;   // the ragdoll model is authored smaller than the rider
constexpr float kRestartPanelDelay = 2.0f;
constexpr float kControllerToggleDelay = 0.25f;

// Gives -1 when the world has no Scenes, which UpdateCameraMask has to cope with.
int layerNamed(World& world, std::string_view name) {
    Scenes* scenes = Scenes::of(world);
    return scenes ? scenes->project().layerIndex(name) : -1;
}
}  // namespace

void MotoStatus::onStarted() {
    motoController = object().getComponent<MotoController>();
    rb = object().getComponent<RigidBody>();
    maskLayer = layerNamed(world(), "Mask");
    startSequence(BikeStand(onBike));
}

void MotoStatus::onUpdate() {
    // Only a difference between two updates counts: a flag raised and lowered again in between
    // goes unnoticed.
    if (dislodged != prevDislodged) {
        if (dislodged) {
            HandleDislodged();
            UpdateCameraMask(false);
        } else {
            HandleReattached();
            UpdateCameraMask(true);
        }
    }
    // Boarding while thrown off asks for parking instead of standing up, and that sequence ends at
    // its first onBike check, so a fallen bike is not raised by it.
    if (onBike != prevOnBike) startSequence(BikeStand(onBike && !dislodged));
    // Saved after the reactions, or the comparisons above would find no change.
    prevOnBike = onBike;
    prevDislodged = dislodged;
}

void MotoStatus::onCollision(const Collision& collision) {
    // Without a ragdoll prefab no collision throws the rider off, whatever its speed. At a
    // threshold of 0, contact with some relative speed is enough.
    if (collision.relativeVelocity.magnitude() > impactThreshold && ragdollPrefab) dislodged = true;
}

void MotoStatus::setWheelCollidersEnabled(bool on) {
    for (const Ref<SceneObject>* wheel : {&motoController->motoGeometry.fPhysicsWheel, &motoController->motoGeometry.rPhysicsWheel})
        if (*wheel)
            if (auto* sphere = (*wheel)->getComponent<SphereCollider>()) sphere->setEnabled(on);
}

void MotoStatus::HandleDislodged() {
    MotoController& controller = *motoController;
    // With fallen-bike colliders the swap is immediate: wheels off, body colliders on, controller
    // off. Without them only the controller goes off, after the toggle delay.
    if (inactiveColliders) {
        setWheelCollidersEnabled(false);
        inactiveColliders->setActive(true);
        controller.setEnabled(false);
    } else {
        startSequence(MotocontrollerToggle(false));
    }

    if (auto* box = controller.object().getComponent<BoxCollider>()) rb->setCenterOfMass(box->center());

    if (ragdollPrefab) {
        SceneObject& templ = *ragdollPrefab;
        // The scale is set on the template before copying, so the copy inherits it. It is an
        // absolute value, so repeated crashes do not make the ragdoll grow.
        templ.transform().setLocalScale(Vec3::one() * kRagdollScale);
        SceneObject& copy = world().instantiate(templ);
        // A copy keeps its template's local placement; it stands in the world where the template stands.
        copy.transform().setPositionAndRotation(templ.transform().position(), templ.transform().rotation());
        copy.setActive(true);
        // Kept so that HandleReattached can destroy it and the bike camera can find it.
        instantiatedRagdoll = &copy;
    }

    if (RestartPanel) startSequence(ActivateRestartPanelWithDelay(kRestartPanelDelay));
    if (dislodgedAudio && !dislodgedAudio->isPlaying()) dislodgedAudio->play();
    if (PanelDisable) PanelDisable->setActive(false);
}

void MotoStatus::HandleReattached() {
    MotoController& controller = *motoController;
    if (inactiveColliders) {
        setWheelCollidersEnabled(true);
        inactiveColliders->setActive(false);
        controller.setEnabled(true);
    } else {
        startSequence(MotocontrollerToggle(true));
    }

    rb->setCenterOfMass(controller.centerOfMassOffset);

    // The handle is empty when no ragdoll was made or it is already gone, and then there is
    // nothing to destroy.
    if (SceneObject* ragdoll = instantiatedRagdoll.get()) world().destroy(*ragdoll);
    if (RestartPanel) RestartPanel->setActive(false);
    if (PanelDisable) PanelDisable->setActive(true);
}

void MotoStatus::UpdateCameraMask(bool show) {
    if (!gameCamera) return;
    // A scene without a "Mask" layer has maskLayer -1, which lands on bit 31.
    uint32_t bit = Project::slotBit(maskLayer).value_or(1u << 31);
    // Only this one bit changes, so the camera's other layers stay as they were.
    if (show) gameCamera->cullingMask |= bit;
    else gameCamera->cullingMask &= ~bit;
}

// True stands the bike up and hands it over to the rider; false parks it in three stages: steer to
// the lock, wait a second, lean on the stand. Run it through startSequence, since it waits between
// frames.
Sequence MotoStatus::BikeStand(bool instruction) {
    Transform& tr = transform();
    if (instruction) {
        for (float t = 0; t <= 1;) {
            t += kStandRate * world().time().frameDelta;
            Vec3 e = tr.eulerAngles();
            // Pitch and yaw are read afresh each frame, so only the roll is taken out. Each blend
            // starts from the rotation already reached, which makes the roll vanish faster than a
            // straight ramp would.
            tr.setRotation(lerp(tr.rotation(), Quat::euler(e.x, e.y, 0), t));
            co_await nextFrame();
        }
        // Control and free movement come back only once the ramp has ended.
        motoController->setEnabled(true);
        rb->setFrozen(freeze::None);
    } else {
        // Nothing cancels this sequence, but a rider who boards while it runs (onBike true
        // again) must not have the bike locked, switched off or frozen under them: each step
        // after a wait stops the parking then.
        for (float t = 0; t <= 1;) {
            // At 60 frames a second t grows by about 0.083 a frame, so the ramp takes some dozen
            // frames.
            t += kStandRate * world().time().frameDelta;
            motoController->customSteerAxis = -t;  // full lock, overshooting by the last step
            co_await nextFrame();
            if (onBike) co_return;
        }
        motoController->setEnabled(false);
        co_await waitSeconds(1.0f);
        if (onBike) co_return;
        for (float l = 0; l <= 1;) {
            l += kStandRate * world().time().frameDelta;
            Vec3 e = tr.eulerAngles();
            // The roll is set outright from l, not added to: at l = 0.5 the bike leans 2.5
            // degrees.
            tr.setRotation(Quat::euler(e.x, e.y, kStandRoll * l));
            co_await nextFrame();
            if (onBike) co_return;
        }
        // The last step of the ramp goes past 1, for instance to 1.08 and 5.4 degrees, so the
        // exact parking angle is set before the body is frozen.
        Vec3 e = tr.eulerAngles();
        tr.setRotation(Quat::euler(e.x, e.y, kStandRoll));
        rb->setFrozen(freeze::All);
    }
}

Sequence MotoStatus::ActivateRestartPanelWithDelay(float delay) {
    co_await waitSeconds(delay);
    if (RestartPanel) RestartPanel->setActive(true);
}

Sequence MotoStatus::MotocontrollerToggle(bool toggle) {
    co_await waitSeconds(kControllerToggleDelay);
    motoController->setEnabled(toggle);
}

ZAV_COMPONENT(MotoStatus) {
    t.field("onBike", &MotoStatus::onBike);
    t.field("dislodged", &MotoStatus::dislodged);
    t.field("impactThreshold", &MotoStatus::impactThreshold);
    t.field("ragdollPrefab", &MotoStatus::ragdollPrefab);
    t.state("instantiatedRagdoll", &MotoStatus::instantiatedRagdoll);
    t.field("inactiveColliders", &MotoStatus::inactiveColliders);
    t.field("RestartPanel", &MotoStatus::RestartPanel);
    t.field("dislodgedAudio", &MotoStatus::dislodgedAudio);
    t.field("gameCamera", &MotoStatus::gameCamera);
    t.field("PanelDisable", &MotoStatus::PanelDisable);
    t.state("prevOnBike", &MotoStatus::prevOnBike);
    t.state("prevDislodged", &MotoStatus::prevDislodged);
    t.state("motoController", &MotoStatus::motoController);
    t.state("rb", &MotoStatus::rb);
    t.state("maskLayer", &MotoStatus::maskLayer);
    t.op("HandleDislodged", &MotoStatus::HandleDislodged);
    t.op("HandleReattached", &MotoStatus::HandleReattached);
    t.op("UpdateCameraMask", &MotoStatus::UpdateCameraMask);
    t.opWith<bool>("BikeStand", [](MotoStatus& s, bool on) { s.startSequence(s.BikeStand(on)); });
    t.opWith<float>("ActivateRestartPanelWithDelay",
                    [](MotoStatus& s, float delay) { s.startSequence(s.ActivateRestartPanelWithDelay(delay)); });
    t.opWith<bool>("MotocontrollerToggle", [](MotoStatus& s, bool on) { s.startSequence(s.MotocontrollerToggle(on)); });
}

float Queda::pitch() const {
    float x = transform().eulerAngles().x;  // 0..360
    // Readings above 180 become negative: 350 turns into -10 and 276 into -84, while 90 stays 90.
    return x > 180.0f ? x - 360.0f : x;
}

void Queda::onUpdate() {
    // An authored -84 reads back a few millionths of a degree to either side; the
    // slack keeps "exactly -84" on the safe side without moving the threshold.
    constexpr float kTipOver = -84.0f, kReadBackSlack = 1e-3f;
    // Only the flag is raised here; MotoStatus reacts to it in its own update.
    if (pitch() < kTipOver - kReadBackSlack) motoStatus->dislodged = true;
}

ZAV_COMPONENT(Queda) {
    t.field("motoStatus", &Queda::motoStatus);
    t.property("pitch", [](const Queda& q) { return q.pitch(); });
}

}  // namespace zav
