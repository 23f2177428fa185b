/*
 * Follows a bike from behind, switching to the rider's ragdoll while the rider is thrown off. Each
 * late update finds a bike if needed, picks the focus, turns the heading, and glides towards the
 * desired position. Each placement first shortens the line from the look point if something blocks
 * it, then aims the camera and records the focus position for the next frame. The first placement
 * after enabling or finding a bike is a snap instead of a glide.
 */
#include "platform/moto/BikeFollowCamera.h"

#include <cmath>

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "platform/moto/BikeCameraInputs.h"

namespace zav {

namespace {
// Clears one layer's bit: layer 3 gives 0xFFFFFFF7. Masking with 31 keeps the shift within the
// 32-bit width.
uint32_t allBut(int layer) { return ~(1u << (static_cast<unsigned>(layer) & 31u)); }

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

// Falls back to the bike when the rider is off but no ragdoll exists; null only when there is no
// bike either.
SceneObject* BikeFollowCamera::focus() const {
    if (const RiderCrashState* s = crashState(); s && s->riderThrownOff())
        if (SceneObject* ragdoll = s->thrownRiderRagdoll()) return ragdoll;
    return bike();
}

// With height 3, lookHeight 1, distance 6, heading 0 and no pivot, the offset from the look point
// is (0, 2, -6), which puts the camera 3 above the focus. The pivot's rotation is applied within
// the heading, so the player's look turns along with the bike.
Vec3 BikeFollowCamera::desiredPosition(const SceneObject& f) const {
    Quat orbit = Quat::euler(0, heading_, 0);
    if (lookPivot) orbit = orbit * lookPivot->transform().localRotation();
    Vec3 lookAt = f.transform().position() + Vec3::up() * lookHeight;
    return lookAt + orbit * Vec3(0, height - lookHeight, -distance);
}

// Forgetting both makes the next update search afresh and snap, rather than glide from wherever
// the camera was left.
void BikeFollowCamera::onEnabled() {
    placed_ = false;
    found_.reset();
}

Vec3 BikeFollowCamera::unblocked(const SceneObject& f, Vec3 lookAt, Vec3 wanted) const {
    Vec3 out = wanted - lookAt;
    float reach = out.magnitude();
    // Too short to give a direction; dividing by it below would be meaningless.
    if (reach < 1e-4f) return wanted;
    const SceneObject* b = bike();
    uint32_t mask = collisionMask;
    if (mask == 0) mask = allBut(f.layer()) & (b ? allBut(b->layer()) : ~0u);
    auto own = [&](const RayHit& h) {
        const Transform& t = h.collider->transform();
        return (b && t.isChildOf(b->transform())) || t.isChildOf(f.transform());
    };
    Vec3 dir = out / reach, from = lookAt;
    float left = reach;
    // The bike's and the ragdoll's own parts (wheels, rider) do not count: the cast goes on
    // from just past them, where the sphere starts inside and so passes through.
    for (int tries = 0; tries < 4 && left > 0; ++tries) {
        RayHit hit;
        if (!Physics::sphereCast(world(), from, collisionRadius, dir, hit, left, mask)) return wanted;
        if (!hit.collider || !own(hit)) return from + dir * std::fmax(0.0f, hit.distance);
        // Example: with a reach of 6, an own part hit at 1.2 moves the start to 1.25 and leaves
        // 4.75 to cast.
        float skip = hit.distance + 0.05f;
        from += dir * skip;
        left -= skip;
    }
    // Reached after four own hits, or once the skips have used up the reach.
    return wanted;
}

void BikeFollowCamera::place(SceneObject& f, Vec3 p) {
    Vec3 lookAt = f.transform().position() + Vec3::up() * lookHeight;
    p = unblocked(f, lookAt, p);
    transform().setPosition(p);
    // With the camera practically on the look point there is no direction to face, so the old
    // rotation stays.
    if ((lookAt - p).sqrMagnitude() > 1e-8f) transform().setRotation(Quat::lookRotation(lookAt - p));
    lastFocus_ = &f;
    lastFocusPosition_ = f.transform().position();
}

void BikeFollowCamera::snap() {
    SceneObject* f = focus();
    if (!f) return;
    // A ragdoll leaves the heading as it was, so the camera keeps its side.
    if (f == bike()) heading_ = f->transform().eulerAngles().y;
    place(*f, desiredPosition(*f));
    placed_ = true;
}

void BikeFollowCamera::onLateUpdate() {
    // An explicit target is never searched for; a found bike is dropped once it goes inactive, and
    // its replacement is snapped to.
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

    // Carried along with the focus it kept; a new focus (the ragdoll) is glided to.
    Vec3 from = transform().position();
    // Adding the focus's own movement first means damping works only on the remaining gap, so a
    // fast bike does not pull away from the camera.
    if (lastFocus_.get() == f) from += f->transform().position() - lastFocusPosition_;
    // With damping 5 and a 0.02 s frame, a tenth of the gap closes. The clamp stops a long frame
    // from overshooting: 12 times 0.1 s would be 1.2.
    place(*f, lerp(from, desiredPosition(*f), clamp01(followDamping * dt)));
}

ZAV_COMPONENT(BikeFollowCamera) {
    t.field("target", &BikeFollowCamera::target);
    t.field("lookPivot", &BikeFollowCamera::lookPivot);
    t.field("distance", &BikeFollowCamera::distance);
    t.field("height", &BikeFollowCamera::height);
    t.field("lookHeight", &BikeFollowCamera::lookHeight);
    t.field("followDamping", &BikeFollowCamera::followDamping);
    t.field("rotationDamping", &BikeFollowCamera::rotationDamping);
    t.field("collisionRadius", &BikeFollowCamera::collisionRadius);
    t.field("collisionMask", &BikeFollowCamera::collisionMask);
    t.property("bike", [](const BikeFollowCamera& c) { return Ref<SceneObject>(c.bike()); });
    t.property("focus", [](const BikeFollowCamera& c) { return Ref<SceneObject>(c.focus()); });
    t.property("heading", [](const BikeFollowCamera& c) { return c.heading(); });
    t.op("snap", &BikeFollowCamera::snap);
}

}  // namespace zav
