/*
 * Passes reads, settings and forces from the component to its body in the physics backend. Calls
 * that need the body go through live(), which lets the scene catch up first and yields null while
 * there is no body. Setters for authored fields write the field first, so the value is kept
 * without a body, and then give it to the backend and note it in link_. Velocities and forces have
 * no field here, so without a body reads give zero and writes are dropped.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsScene.h"

namespace zav {

void RigidBody::onEnabled() { PhysicsScene::of(world()).enable(*this); }
void RigidBody::onDisabled() {
    // The scene pointer is null if the component was never tied to a scene, and then there is
    // nothing to undo.
    if (link_.scene) link_.scene->disable(*this);
}

PhysicsWorld* RigidBody::live() {
    if (!link_.scene) return nullptr;
    // Settling has to come before the id is read, because the body may only be made here. Callers
    // therefore take link_.id after live() has returned, not before.
    link_.scene->settle();
    return link_.id ? &link_.scene->backend() : nullptr;
}
// Settling can change the link, so the const getters share the non-const path and only the
// returned backend is const.
const PhysicsWorld* RigidBody::live() const { return const_cast<RigidBody*>(this)->live(); }

Vec3 RigidBody::velocity() const {
    auto* b = live();
    return b ? b->velocity(link_.id) : Vec3{};
}
void RigidBody::setVelocity(Vec3 v) {
    if (auto* b = live()) b->setVelocity(link_.id, v);
}
Vec3 RigidBody::angularVelocity() const {
    auto* b = live();
    return b ? b->angularVelocity(link_.id) : Vec3{};
}
void RigidBody::setAngularVelocity(Vec3 w) {
    if (auto* b = live()) b->setAngularVelocity(link_.id, w);
}
Vec3 RigidBody::pointVelocity(Vec3 p) const {
    auto* b = live();
    return b ? b->pointVelocity(link_.id, p) : Vec3{};
}
Vec3 RigidBody::worldCenterOfMass() const {
    auto* b = live();
    // Without a body the authored centre is used, carried from local to world space by the
    // transform, even when automaticCenterOfMass is on.
    return b ? b->worldCenterOfMass(link_.id) : transform().transformPoint(centerOfMass);
}
Vec3 RigidBody::inertia() const {
    auto* b = live();
    return b ? b->inertia(link_.id) : Vec3{};
}

void RigidBody::setMass(float m) {
    mass = m;
    // The link copy records what the backend was last given. Updating it in the same call keeps
    // this change from later looking like an edit of the field that still has to be applied. The
    // setters below follow the same pattern.
    if (auto* b = live()) b->setMass(link_.id, link_.mass = m);
}
void RigidBody::setDrag(float d) {
    drag = d;
    if (auto* b = live()) b->setDrag(link_.id, link_.drag = d);
}
void RigidBody::setAngularDrag(float d) {
    angularDrag = d;
    if (auto* b = live()) b->setAngularDrag(link_.id, link_.angularDrag = d);
}
void RigidBody::setMaxAngularVelocity(float w) {
    maxAngularVelocity = w;
    if (auto* b = live()) b->setMaxAngularVelocity(link_.id, link_.maxAngular = w);
}
void RigidBody::setGravityOn(bool on) {
    gravityOn = on;
    if (auto* b = live()) b->setGravityOn(link_.id, link_.gravity = on);
}
void RigidBody::setKinematic(bool on) {
    kinematic = on;
    if (auto* b = live()) {
        // A transform edit made by code is dealt with while the body is still in its old mode,
        // before the switch changes how it follows the transform.
        link_.scene->teleportIfMoved(*this);
        b->setKinematic(link_.id, link_.kinematic = on);
    }
}
void RigidBody::setFrozen(uint8_t axes) {
    // Each flag bit becomes one bool, and axes left out of the mask are released: PositionX |
    // RotationY sets those two fields and clears the other four.
    freezePositionX = axes & freeze::PositionX;
    freezePositionY = axes & freeze::PositionY;
    freezePositionZ = axes & freeze::PositionZ;
    freezeRotationX = axes & freeze::RotationX;
    freezeRotationY = axes & freeze::RotationY;
    freezeRotationZ = axes & freeze::RotationZ;
    // Bits outside freeze::All are masked off, so the link holds the same set that frozen()
    // rebuilds from the fields.
    if (auto* b = live()) b->setFrozen(link_.id, link_.frozen = axes & freeze::All);
}
uint8_t RigidBody::frozen() const {
    return uint8_t((freezePositionX ? freeze::PositionX : 0) | (freezePositionY ? freeze::PositionY : 0) |
                   (freezePositionZ ? freeze::PositionZ : 0) | (freezeRotationX ? freeze::RotationX : 0) |
                   (freezeRotationY ? freeze::RotationY : 0) | (freezeRotationZ ? freeze::RotationZ : 0));
}
void RigidBody::setCenterOfMass(Vec3 local) {
    // An explicit centre turns automatic mode off in the field and, with a body, in the link too,
    // so both agree on the mode.
    automaticCenterOfMass = false;
    centerOfMass = local;
    if (auto* b = live()) {
        link_.autoCom = false;
        b->setCenterOfMass(link_.id, link_.com = local);
    }
}
void RigidBody::resetCenterOfMass() {
    automaticCenterOfMass = true;
    if (auto* b = live()) {
        link_.autoCom = true;
        b->resetCenterOfMass(link_.id);
        // The backend works out the centre, so it is read back after the reset into both the field
        // and the link. Without a body only the flag changes and centerOfMass keeps its old value.
        centerOfMass = link_.com = b->centerOfMass(link_.id);
    }
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (auto* b = live()) b->addForce(link_.id, force, mode);
}
void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (auto* b = live()) b->addTorque(link_.id, torque, mode);
}
void RigidBody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    if (auto* b = live()) {
        link_.scene->teleportIfMoved(*this);  // "relative" to where the object stands now
        b->addRelativeTorque(link_.id, torque, mode);
    }
}
void RigidBody::addForceAtPosition(Vec3 force, Vec3 p, ForceMode mode) {
    if (auto* b = live()) b->addForceAtPosition(link_.id, force, p, mode);
}
void RigidBody::moveTo(Vec3 position, const Quat& rotation) {
    Transform& t = transform();
    // The transform is set before the body is looked up, so the object moves even when there is no
    // body.
    t.setPositionAndRotation(position, rotation);
    auto* b = live();
    if (!b) return;
    if (kinematic)
        b->moveKinematic(link_.id, {position, rotation});
    else
        b->setPose(link_.id, {position, rotation});
    // The pose is read back from the transform rather than taken from the arguments, so a later
    // comparison with the transform matches exactly and this move does not count as a separate
    // edit by code.
    link_.writtenPosition = t.position();
    link_.writtenRotation = t.rotation();
}

ZAV_COMPONENT(RigidBody) {
    // Values loaded through these fields bypass the setters; the link copies are what reveal the
    // difference to the backend.
    t.field("mass", &RigidBody::mass);
    t.field("drag", &RigidBody::drag);
    t.field("angularDrag", &RigidBody::angularDrag);
    t.field("maxAngularVelocity", &RigidBody::maxAngularVelocity);
    t.field("gravityOn", &RigidBody::gravityOn);
    t.field("kinematic", &RigidBody::kinematic);
    t.field("freezePositionX", &RigidBody::freezePositionX);
    t.field("freezePositionY", &RigidBody::freezePositionY);
    t.field("freezePositionZ", &RigidBody::freezePositionZ);
    t.field("freezeRotationX", &RigidBody::freezeRotationX);
    t.field("freezeRotationY", &RigidBody::freezeRotationY);
    t.field("freezeRotationZ", &RigidBody::freezeRotationZ);
    t.field("automaticCenterOfMass", &RigidBody::automaticCenterOfMass);
    t.field("centerOfMass", &RigidBody::centerOfMass);
    // Live values are offered through getters only, since they come from the backend and have no
    // field to load into.
    t.property("velocity", [](const RigidBody& r) { return r.velocity(); });
    t.property("angularVelocity", [](const RigidBody& r) { return r.angularVelocity(); });
    t.property("worldCenterOfMass", [](const RigidBody& r) { return r.worldCenterOfMass(); });
}

}  // namespace zav
