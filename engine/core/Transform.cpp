/*
 * World placement is not stored but computed on each call by walking up the parents, so a read
 * costs one step per level and is never out of date. The world setters convert their value into
 * the parent's space and pass it to the local setters, which count the change. setParent keeps
 * parent_ and the children_ lists in agreement.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace zav {

// Each transform counts from its own start, 2^32 apart, so that a transform made where an old
// one was never shows a count the old one had.
Transform::Transform() {
    static std::atomic<uint64_t> starts{0};
    // The first transform starts at 0, the second at 4294967296. Relaxed order is enough, since
    // the starts need only differ.
    changes_ = starts.fetch_add(1, std::memory_order_relaxed) << 32;
}

void Transform::countWatchedChange() { ++object().world().watchedChanges_; }

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vec3 world) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world); }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(const Quat& world) {
    // The world rotation is parent times local, so the parent's inverse goes on the left.
    // Normalizing keeps rounding errors from building up over repeated calls.
    setLocalRotation(parent_ ? (parent_->rotation().inverse() * world).normalized() : world.normalized());
}

Vec3 Transform::lossyScale() const {
    return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 p) const {
    // Scale, then rotate, then move: with scale 2, no rotation and position (5, 0, 0), the point
    // (1, 0, 0) becomes (7, 0, 0).
    Vec3 r = localPosition_ + localRotation_ * scale(localScale_, p);
    return parent_ ? parent_->transformPoint(r) : r;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 local = localRotation_.inverse() * (p - localPosition_);
    // An axis scaled to 0 has lost its coordinate, so it comes back as 0 instead of a division by
    // zero.
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(local.x, localScale_.x), div(local.y, localScale_.y), div(local.z, localScale_.z)};
}

Vec3 Transform::transformVector(Vec3 v) const {
    Vec3 r = localRotation_ * scale(localScale_, v);
    return parent_ ? parent_->transformVector(r) : r;
}

Vec3 Transform::inverseTransformVector(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformVector(world) : world;
    Vec3 local = localRotation_.inverse() * p;
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(local.x, localScale_.x), div(local.y, localScale_.y), div(local.z, localScale_.z)};
}

Mat4 Transform::localToWorld() const {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorld() * local : local;
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // A cycle would make every walk up the parents endless.
    if (newParent && (newParent == this || newParent->isChildOf(*this)))
        throw std::runtime_error("cannot make an object a child of itself or of its own descendant");
    // Read before unlinking, while the old parent still counts.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    // Counted even when the local values stay the same, since a new parent can move the object in
    // the world.
    changed();
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
        // A world scale of 6 under a parent scale of 2 gives a local 3; under a parent scale of 0
        // the world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    }
    SceneObject& o = object();
    // An object not yet awakened is left alone here; World::awaken settles its active state later.
    if (o.awakened_ && !o.destroyed_) o.refreshActive(parent_ ? parent_->object().activeInHierarchy() : true);
}

Transform* Transform::child(int index) const {
    return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

// Each level takes the first child of that name and does not go back to try a second one. An empty
// path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->object().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself, since the walk starts at this.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace zav
