/*
 * Turns collider fields and the object's scale into physics shapes, and registers those fields by
 * name. Enabling hands a collider to its world's PhysicsScene; later writes only mark the link as
 * changed and notify that scene. Each collider type pairs makeShape(), which builds the scaled
 * shape, with key(), a short list of numbers standing for the inputs, so both must follow when a
 * shape gains a field.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace zav {

namespace {
Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float largest(Vec3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
}  // namespace

void Collider::onEnabled() { PhysicsScene::of(world()).enable(*this); }
void Collider::onDisabled() {
    if (link_.scene) link_.scene->disable(*this);
}

void Collider::fieldsChanged() {
    // Set even without a scene, so a write made before enabling is still on record.
    link_.changed = true;
    if (link_.scene) link_.scene->noteFieldsChanged();
}

RigidBody* Collider::owningBody() const {
    // Settling comes before the link is read, because the id and body below should reflect the
    // scene's current state.
    if (link_.scene) link_.scene->settle();
    return link_.id ? link_.body.get() : nullptr;
}

// Mirroring scales must not give negative extents, yet the centre has to move to the other side:
// scale -2 turns size 1 into 2 and centre 1 into -2.
Shape BoxCollider::makeShape(Vec3 s) const { return BoxShape{absolute(scale(size_, s)), scale(center_, s)}; }
Collider::Key BoxCollider::key(Vec3 s) const {
    Vec3 z = scale(size_, s), c = scale(center_, s);
    return {z.x, z.y, z.z, c.x, c.y, c.z};
}

// A sphere can't stretch, so the largest scale axis sets its radius: 0.5 at scale (1, 3, 2) gives
// 1.5.
Shape SphereCollider::makeShape(Vec3 s) const { return SphereShape{std::fabs(radius_) * largest(s), scale(center_, s)}; }
Collider::Key SphereCollider::key(Vec3 s) const {
    Vec3 c = scale(center_, s);
    return {radius_ * largest(s), c.x, c.y, c.z};
}

Shape CapsuleCollider::makeShape(Vec3 s) const {
    // Limits the value to a real axis, since it indexes the scale below and is passed on in the
    // shape.
    int axis = std::clamp(direction_, 0, 2);
    Vec3 across = s;
    // Drops the long axis so that it can't widen the capsule. Along Y at scale (2, 3, 1), radius
    // 0.5 becomes 1 and height 2 becomes 6.
    across[axis] = 0;
    return CapsuleShape{std::fabs(radius_) * largest(across), std::fabs(height_ * s[axis]), axis, scale(center_, s)};
}
Collider::Key CapsuleCollider::key(Vec3 s) const {
    Vec3 c = scale(center_, s);
    return {radius_, height_, float(direction_), s.x, s.y, s.z, c.x, c.y, c.z};
}

Shape MeshCollider::makeShape(Vec3 s) const {
    MeshShape m;
    m.vertices.reserve(vertices_.size());
    for (Vec3 v : vertices_) m.vertices.push_back(scale(v, s));
    m.indices.reserve(triangles_.size());
    for (int i : triangles_) {
        // Checked before the unsigned cast, which would turn -1 into 4294967295.
        if (i < 0) throw std::invalid_argument("mesh index " + std::to_string(i) + " is out of range");
        m.indices.push_back(uint32_t(i));
    }
    return m;
}
Collider::Key MeshCollider::key(Vec3 s) const { return {float(vertices_.size()), float(triangles_.size()), s.x, s.y, s.z}; }

Shape HeightFieldCollider::makeShape(Vec3 s) const {
    HeightFieldShape h;
    h.samplesX = samplesX_;
    h.samplesZ = samplesZ_;
    // N samples span N - 1 gaps: 5 samples over a size of 8 stand 2 apart. Fewer than two on
    // either axis would leave no gap to divide by, so spacing keeps its default.
    if (samplesX_ >= 2 && samplesZ_ >= 2)
        h.spacing = {size_.x * s.x / float(samplesX_ - 1), 1, size_.z * s.z / float(samplesZ_ - 1)};
    h.heights.reserve(heights_.size());
    // Height scale is applied here, which is why the spacing's y is 1. A sample of 0.5 with size
    // 10 and scale 2 stands at 10.
    for (float v : heights_) h.heights.push_back(v * size_.y * s.y);
    return h;
}
Collider::Key HeightFieldCollider::key(Vec3 s) const {
    return {float(samplesX_), float(samplesZ_), size_.x, size_.y, size_.z, float(heights_.size()), s.x, s.y, s.z};
}

template <class T>
void Collider::colliderFields(TypeBuilder<T>& t) {
    t.template field<bool>("isTrigger", &T::isTrigger_);
    t.template field<Ref<PhysicMaterial>>("material", &T::material_);
    // Computed on each read through owningBody(), so reading it also settles the scene.
    t.property("owningBody", [](const T& c) { return Ref<RigidBody>(c.owningBody()); });
}

// A static member because the fields are private: the registration block below can't name them
// itself. The other collider types follow the same pattern.
void BoxCollider::registerFields(TypeBuilder<BoxCollider>& t) {
    colliderFields(t);
    t.field("center", &BoxCollider::center_);
    t.field("size", &BoxCollider::size_);
}
ZAV_COMPONENT(BoxCollider) { BoxCollider::registerFields(t); }
void SphereCollider::registerFields(TypeBuilder<SphereCollider>& t) {
    colliderFields(t);
    t.field("center", &SphereCollider::center_);
    t.field("radius", &SphereCollider::radius_);
}
ZAV_COMPONENT(SphereCollider) { SphereCollider::registerFields(t); }
void CapsuleCollider::registerFields(TypeBuilder<CapsuleCollider>& t) {
    colliderFields(t);
    t.field("center", &CapsuleCollider::center_);
    t.field("radius", &CapsuleCollider::radius_);
    t.field("height", &CapsuleCollider::height_);
    t.field("direction", &CapsuleCollider::direction_);
}
ZAV_COMPONENT(CapsuleCollider) { CapsuleCollider::registerFields(t); }
void MeshCollider::registerFields(TypeBuilder<MeshCollider>& t) {
    colliderFields(t);
    t.field("vertices", &MeshCollider::vertices_);
    t.field("triangles", &MeshCollider::triangles_);
}
ZAV_COMPONENT(MeshCollider) { MeshCollider::registerFields(t); }
void HeightFieldCollider::registerFields(TypeBuilder<HeightFieldCollider>& t) {
    colliderFields(t);
    t.field("samplesX", &HeightFieldCollider::samplesX_);
    t.field("samplesZ", &HeightFieldCollider::samplesZ_);
    t.field("size", &HeightFieldCollider::size_);
    // Samples run along X first, so their order depends on samplesX: with 5 per row, sample (2, 1)
    // is entry 7.
    t.field("heights", &HeightFieldCollider::heights_);
}
ZAV_COMPONENT(HeightFieldCollider) { HeightFieldCollider::registerFields(t); }

}  // namespace zav
