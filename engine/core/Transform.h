#pragma once
// Placement of a scene object: local position, rotation and scale relative to
// its parent, and the hierarchy itself.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"

namespace zav {

class Transform final : public Component {
public:
    Transform();
    // Every object has one: transforms lie in a pool of their own, so that they do not stand
    // between the components of one type that the frame loop walks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The local placement. Every write goes through a setter, so changeCount() sees it.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        if (!(p == localPosition_)) changed();
        localPosition_ = p;
    }
    void setLocalRotation(const Quat& r) {
        if (!(r == localRotation_)) changed();
        localRotation_ = r;
    }
    void setLocalScale(Vec3 s) {
        if (!(s == localScale_)) changed();
        localScale_ = s;
    }
    // Grows whenever the local placement takes another value or the parent changes, and never
    // repeats another transform's count: a transform whose count (and its ancestors') reads
    // as it did has not moved. Reading it costs nothing, which is what lets the many objects
    // that never move be passed over cheaply.
    uint64_t changeCount() const { return changes_; }
    // From now on, each change also counts in the world's watchedChanges(): the physics watches
    // the transforms above its static colliders, and passes over all of them while none changed.
    void watch() { watched_ = true; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 lossyScale() const;
    void setPositionAndRotation(Vec3 p, const Quat& r) {
        setPosition(p);
        setRotation(r);
    }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    // Local to world and back, for points (position, rotation and scale) and directions (rotation only).
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }
    // Like transformPoint without the position: scale and rotation.
    Vec3 transformVector(Vec3 local) const;
    Vec3 inverseTransformVector(Vec3 world) const;
    Mat4 localToWorld() const;

    void translate(Vec3 delta) { setPosition(position() + delta); }
    void rotate(Vec3 eulerDeg) { setLocalRotation(localRotation_ * Quat::euler(eulerDeg)); }

    // --- hierarchy -----------------------------------------------------------------------
    Transform* parent() const { return parent_; }
    // Changes the parent; keepWorld keeps the world placement (the usual case).
    void setParent(Transform* newParent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    // A descendant by a path of names separated by '/', as "Rig 1/RightHandIK".
    Transform* find(std::string_view path) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;
    int siblingIndex() const;

private:
    friend class SceneObject;
    friend class World;
    void changed() {
        ++changes_;
        if (watched_) countWatchedChange();
    }
    void countWatchedChange();
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    uint64_t changes_;
    bool watched_ = false;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace zav
