/*
 * Places a camera in late update, either behind a vehicle with damping or fixed at its driver's
 * view, and holds the orbit that can take the placement over. Both components find their vehicle
 * through VehicleCamera and share one aiming helper. The first placement after enabling, a mode
 * change or a change of vehicle jumps to the resting place, and later ones ease toward it by the
 * frame's time.
 */
#include "platform/vehicles/VehicleCamera.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "platform/vehicles/VehicleController.h"
#include "platform/vehicles/VehicleScene.h"

namespace zav {

namespace {
// A point within 0.0001 units leaves the rotation as it was, because so short a direction gives no
// usable heading.
void lookAt(Transform& t, Vec3 point) {
    Vec3 d = point - t.position();
    if (d.sqrMagnitude() > 1e-8f) t.setRotation(Quat::lookRotation(d));
}
}  // namespace

VehicleController* VehicleCamera::vehicle() const {
    if (target) return target.get();
    // The manager is kept once found; while there is none, each call searches again.
    if (!manager_) manager_ = world().findFirst<VehicleSceneManager>();
    return manager_ ? manager_->activePlayerVehicle.get() : nullptr;
}

void VehicleCamera::ChangeMode() {
    mode = (mode + 1) % kModeCount;
    placed_ = false;
}

void VehicleCamera::onEnabled() { placed_ = false; }

void VehicleCamera::onUpdate() {
    if (!changeModeKey.empty() && world().input().keyDown(changeModeKey)) ChangeMode();
}

void VehicleCamera::snap() { place(1.0f); }

void VehicleCamera::place(float t) {
    VehicleController* v = vehicle();
    if (!v || !v->object().activeInHierarchy()) return;
    const Transform& vt = v->transform();
    Transform& me = transform();
    if (mode == kFirstPerson) {
        if (SceneObject* seat = v->driverView.get()) me.setPositionAndRotation(seat->transform().position(), seat->transform().rotation());
        else me.setPositionAndRotation(vt.transformPoint(firstPersonOffset), vt.rotation());
        return;
    }
    float vehicleHeading = vt.eulerAngles().y;
    // Here t is 1 for a jump, otherwise the frame's seconds. With rotationDamping 3, a 0.02 s
    // frame closes 6% of the remaining angle.
    heading_ = t >= 1.0f ? vehicleHeading : lerpAngle(heading_, vehicleHeading, clamp01(rotationDamping * t));
    Vec3 focus = vt.position() + Vec3::up() * lookHeight;
    Vec3 wanted = focus + Quat::euler(0, heading_, 0) * Vec3(0, height - lookHeight, -distance);
    me.setPosition(t >= 1.0f ? wanted : lerp(me.position(), wanted, clamp01(followDamping * t)));
    lookAt(me, focus);
}

void VehicleCamera::onLateUpdate() {
    // Leaving before placed_ changes means that, for the same vehicle, the camera eases back from
    // where the orbit left it.
    if (auto* orbit = object().getComponent<VehicleCameraOrbit>(); orbit && orbit->enabled()) return;
    VehicleController* v = vehicle();
    if (v != placedFor_) placed_ = false;
    placedFor_ = v;
    if (!placed_) {
        place(1.0f);
        // Without a vehicle this stays false, so the next one found is jumped to.
        placed_ = v != nullptr;
        return;
    }
    place(world().time().frameDelta);
}

void VehicleCameraOrbit::onLateUpdate() {
    auto* cam = object().getComponent<VehicleCamera>();
    VehicleController* v = cam ? cam->vehicle() : nullptr;
    if (!v || !v->object().activeInHierarchy()) return;
    float dt = world().time().frameDelta;
    // Mouse motion is already a per-frame amount, so only the steady turn is scaled by dt: at the
    // defaults, 0.02 s and 10 pixels give 0.3 + 2.5 = 2.8 degrees.
    yaw = std::fmod(yaw + orbitSpeed * dt + world().input().mouseDelta().x * mouseSensitivity, 360.0f);
    Vec3 focus = v->transform().position() + Vec3::up() * lookHeight;
    transform().setPosition(focus + Quat::euler(0, yaw, 0) * Vec3(0, height - lookHeight, -distance));
    lookAt(transform(), focus);
}

ZAV_COMPONENT(VehicleCamera) {
    t.field("target", &VehicleCamera::target);
    t.field("mode", &VehicleCamera::mode);
    t.field("changeModeKey", &VehicleCamera::changeModeKey);
    t.field("distance", &VehicleCamera::distance);
    t.field("height", &VehicleCamera::height);
    t.field("lookHeight", &VehicleCamera::lookHeight);
    t.field("followDamping", &VehicleCamera::followDamping);
    t.field("rotationDamping", &VehicleCamera::rotationDamping);
    t.field("firstPersonOffset", &VehicleCamera::firstPersonOffset);
    t.op("ChangeMode", &VehicleCamera::ChangeMode);
    t.op("snap", &VehicleCamera::snap);
}

ZAV_COMPONENT(VehicleCameraOrbit) {
    t.field("distance", &VehicleCameraOrbit::distance);
    t.field("height", &VehicleCameraOrbit::height);
    t.field("lookHeight", &VehicleCameraOrbit::lookHeight);
    t.field("orbitSpeed", &VehicleCameraOrbit::orbitSpeed);
    t.field("mouseSensitivity", &VehicleCameraOrbit::mouseSensitivity);
    t.field("yaw", &VehicleCameraOrbit::yaw);
}

}  // namespace zav
