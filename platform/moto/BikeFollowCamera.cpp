#include "platform/moto/BikeFollowCamera.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "platform/moto/BikeCameraInputs.h"

namespace zav {

namespace {
template <class I>
const I* findOn(const Ref<SceneObject>& o) {
    return o ? o->getComponent<I>() : nullptr;
}
}  // namespace

SceneObject* BikeFollowCamera::bike() const { return target ? target.get() : found_.get(); }

const RiderCrashState* BikeFollowCamera::crashState() const {
    SceneObject* b = bike();
    return b ? b->getComponent<RiderCrashState>() : nullptr;
}
const CameraLookState* BikeFollowCamera::lookState() const { return findOn<CameraLookState>(lookPivot); }

SceneObject* BikeFollowCamera::focus() const {
    if (const RiderCrashState* s = crashState(); s && s->riderThrownOff())
        if (SceneObject* ragdoll = s->thrownRiderRagdoll()) return ragdoll;
    return bike();
}

Vec3 BikeFollowCamera::desiredPosition(const SceneObject& f) const {
    Quat orbit = Quat::euler(0, heading_, 0);
    if (lookPivot) orbit = orbit * lookPivot->transform().localRotation;
    Vec3 lookAt = f.transform().position() + Vec3::up() * lookHeight;
    return lookAt + orbit * Vec3(0, height - lookHeight, -distance);
}

void BikeFollowCamera::onEnabled() {
    placed_ = false;
    found_.reset();
}

void BikeFollowCamera::snap() {
    SceneObject* f = focus();
    if (!f) return;
    if (f == bike()) heading_ = f->transform().eulerAngles().y;
    Vec3 lookAt = f->transform().position() + Vec3::up() * lookHeight;
    Vec3 p = desiredPosition(*f);
    transform().setPosition(p);
    if ((lookAt - p).sqrMagnitude() > 1e-8f) transform().setRotation(Quat::lookRotation(lookAt - p));
    placed_ = true;
}

void BikeFollowCamera::onLateUpdate() {
    if (!target && (!found_ || !found_->activeInHierarchy())) {
        found_.reset();
        // Searched every frame until a bike is active: allocation-free.
        if (SceneObject* o = world().findObjectIf(
                [](const SceneObject& x) { return x.compareTag("Motos") && x.getComponent<RiderCrashState>(); })) {
            found_ = o;
            placed_ = false;
        }
    }
    SceneObject* f = focus();
    if (!f) return;
    if (!placed_) {
        snap();
        return;
    }
    float dt = world().time().frameDelta;
    const CameraLookState* look = lookState();
    bool playerTurning = look && look->lookMoving();
    // Only the bike has a heading worth turning behind; a tumbling ragdoll has none.
    if (!playerTurning && f == bike())
        heading_ = lerpAngle(heading_, f->transform().eulerAngles().y, clamp01(rotationDamping * dt));

    Vec3 lookAt = f->transform().position() + Vec3::up() * lookHeight;
    Vec3 p = lerp(transform().position(), desiredPosition(*f), clamp01(followDamping * dt));
    transform().setPosition(p);
    if ((lookAt - p).sqrMagnitude() > 1e-8f) transform().setRotation(Quat::lookRotation(lookAt - p));
}

ZAV_COMPONENT(BikeFollowCamera) {
    t.field("target", &BikeFollowCamera::target);
    t.field("lookPivot", &BikeFollowCamera::lookPivot);
    t.field("distance", &BikeFollowCamera::distance);
    t.field("height", &BikeFollowCamera::height);
    t.field("lookHeight", &BikeFollowCamera::lookHeight);
    t.field("followDamping", &BikeFollowCamera::followDamping);
    t.field("rotationDamping", &BikeFollowCamera::rotationDamping);
    t.property("bike", [](const BikeFollowCamera& c) { return Ref<SceneObject>(c.bike()); });
    t.property("focus", [](const BikeFollowCamera& c) { return Ref<SceneObject>(c.focus()); });
    t.property("heading", [](const BikeFollowCamera& c) { return c.heading(); });
    t.op("snap", &BikeFollowCamera::snap);
}

}  // namespace zav
