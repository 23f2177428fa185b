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

RigidBody* Collider::owningBody() const {
    if (link_.scene) link_.scene->settle();
    return link_.id ? link_.body.get() : nullptr;
}

Shape BoxCollider::makeShape(Vec3 s) const { return BoxShape{absolute(scale(size, s)), scale(center, s)}; }
Collider::Key BoxCollider::key(Vec3 s) const {
    Vec3 z = scale(size, s), c = scale(center, s);
    return {z.x, z.y, z.z, c.x, c.y, c.z};
}

Shape SphereCollider::makeShape(Vec3 s) const { return SphereShape{std::fabs(radius) * largest(s), scale(center, s)}; }
Collider::Key SphereCollider::key(Vec3 s) const {
    Vec3 c = scale(center, s);
    return {radius * largest(s), c.x, c.y, c.z};
}

Shape CapsuleCollider::makeShape(Vec3 s) const {
    int axis = std::clamp(direction, 0, 2);
    Vec3 across = s;
    across[axis] = 0;
    return CapsuleShape{std::fabs(radius) * largest(across), std::fabs(height * s[axis]), axis, scale(center, s)};
}
Collider::Key CapsuleCollider::key(Vec3 s) const {
    Vec3 c = scale(center, s);
    return {radius, height, float(direction), s.x, s.y, s.z, c.x, c.y, c.z};
}

Shape MeshCollider::makeShape(Vec3 s) const {
    MeshShape m;
    m.vertices.reserve(vertices.size());
    for (Vec3 v : vertices) m.vertices.push_back(scale(v, s));
    m.indices.reserve(triangles.size());
    for (int i : triangles) {
        if (i < 0) throw std::invalid_argument("mesh index " + std::to_string(i) + " is out of range");
        m.indices.push_back(uint32_t(i));
    }
    return m;
}
Collider::Key MeshCollider::key(Vec3 s) const { return {float(vertices.size()), float(triangles.size()), s.x, s.y, s.z}; }

Shape HeightFieldCollider::makeShape(Vec3 s) const {
    HeightFieldShape h;
    h.samplesX = samplesX;
    h.samplesZ = samplesZ;
    if (samplesX >= 2 && samplesZ >= 2)
        h.spacing = {size.x * s.x / float(samplesX - 1), 1, size.z * s.z / float(samplesZ - 1)};
    h.heights.reserve(heights.size());
    for (float v : heights) h.heights.push_back(v * size.y * s.y);
    return h;
}
Collider::Key HeightFieldCollider::key(Vec3 s) const {
    return {float(samplesX), float(samplesZ), size.x, size.y, size.z, float(heights.size()), s.x, s.y, s.z};
}

namespace {
template <class T>
void colliderFields(TypeBuilder<T>& t) {
    t.template field<bool>("isTrigger", &T::isTrigger);
    t.template field<Ref<PhysicMaterial>>("material", &T::material);
    t.property("owningBody", [](const T& c) { return Ref<RigidBody>(c.owningBody()); });
}
}  // namespace

ZAV_COMPONENT(BoxCollider) {
    colliderFields(t);
    t.field("center", &BoxCollider::center);
    t.field("size", &BoxCollider::size);
}
ZAV_COMPONENT(SphereCollider) {
    colliderFields(t);
    t.field("center", &SphereCollider::center);
    t.field("radius", &SphereCollider::radius);
}
ZAV_COMPONENT(CapsuleCollider) {
    colliderFields(t);
    t.field("center", &CapsuleCollider::center);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}
ZAV_COMPONENT(MeshCollider) {
    colliderFields(t);
    t.field("vertices", &MeshCollider::vertices);
    t.field("triangles", &MeshCollider::triangles);
}
ZAV_COMPONENT(HeightFieldCollider) {
    colliderFields(t);
    t.field("samplesX", &HeightFieldCollider::samplesX);
    t.field("samplesZ", &HeightFieldCollider::samplesZ);
    t.field("size", &HeightFieldCollider::size);
    t.field("heights", &HeightFieldCollider::heights);
}

}  // namespace zav
