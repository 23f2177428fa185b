#pragma once
// Colliders: the shapes that bodies and trigger volumes are made of.
//
// A collider belongs to the nearest enabled rigid body on its object or above
// it; without one it stands still in the world (it may still be moved from
// code). A trigger reports what enters and leaves it and pushes nothing.
// Sizes follow the object's scale. The object's layer decides what it meets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class PhysicsScene;
class PhysicMaterial;
class RigidBody;
template <class T>
class TypeBuilder;

// Every field is written through its setter (the scene loader and scripts included), which
// tells the physics: a collider nothing was written to is not looked at again.
class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on) {
        isTrigger_ = on;
        fieldsChanged();
    }
    const Ref<PhysicMaterial>& material() const { return material_; }  // empty: the default surface
    void setMaterial(Ref<PhysicMaterial> m) {
        material_ = std::move(m);
        fieldsChanged();
    }

    // The body this collider is part of, if any.
    RigidBody* owningBody() const;
    ColliderId colliderId() const { return link_.id; }
    // Builds the shape again.
    void rebuild() {
        link_.rebuild = true;
        fieldsChanged();
    }
    // Called after any field was written (the setters and the registry do).
    void fieldsChanged();

    void onEnabled() override;
    void onDisabled() override;

protected:
    // The shape in the object's frame, sizes multiplied by the object's scale.
    virtual Shape makeShape(Vec3 scale) const = 0;
    // A few numbers that change whenever makeShape would give another shape.
    using Key = std::array<float, 10>;
    virtual Key key(Vec3 scale) const = 0;

    template <class V, class W>
    void set(V& field, W&& value) {
        field = std::forward<W>(value);
        fieldsChanged();
    }

    // The fields every collider registers.
    template <class T>
    static void colliderFields(TypeBuilder<T>& t);

    bool isTrigger_ = false;
    Ref<PhysicMaterial> material_;

private:
    friend class PhysicsScene;
    struct Link {
        // What each step reads first, side by side so that an unchanged collider costs few
        // cache lines.
        ColliderId id;
        const PhysicMaterial* material = nullptr;
        int layer = 0;
        int chainLength = -1;
        bool changed = false;  // a field was written since the last push
        bool trigger = false;
        bool failed = false;   // the shape could not be built; retried when it changes
        bool rebuild = false;
        // The transforms from the object up to the root and their change counts as last
        // seen: while none of them changes, the collider has not moved (a cheap test for
        // the many colliders that never do).
        struct Placement {
            const void* transform = nullptr;
            uint64_t changes = 0;
        };
        std::array<Placement, 8> chain{};
        PhysicsScene* scene = nullptr;
        Ref<RigidBody> body;
        Key key{};
        Pose pose;
        Vec3 scale{1, 1, 1};
        Link() = default;
        Link(const Link&) {}
        Link& operator=(const Link&) { return *this; }
    } link_;
};

class BoxCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    Vec3 size() const { return size_; }
    void setCenter(Vec3 v) { set(center_, v); }
    void setSize(Vec3 v) { set(size_, v); }
    static void registerFields(TypeBuilder<BoxCollider>& t);  // the scene file's fields

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;

private:
    Vec3 center_;
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    void setCenter(Vec3 v) { set(center_, v); }
    void setRadius(float v) { set(radius_, v); }
    static void registerFields(TypeBuilder<SphereCollider>& t);  // the scene file's fields

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;

private:
    Vec3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    Vec3 center() const { return center_; }
    float radius() const { return radius_; }
    float height() const { return height_; }  // end to end, caps included
    int direction() const { return direction_; }  // the long axis: 0 X, 1 Y, 2 Z
    void setCenter(Vec3 v) { set(center_, v); }
    void setRadius(float v) { set(radius_, v); }
    void setHeight(float v) { set(height_, v); }
    void setDirection(int v) { set(direction_, v); }
    static void registerFields(TypeBuilder<CapsuleCollider>& t);  // the scene file's fields

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;

private:
    Vec3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

// A fixed triangle mesh, for colliders without a body (ground, buildings).
// A triangle's front is the side from which its corners run clockwise.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }  // three vertex indices each
    void setVertices(std::vector<Vec3> v) { set(vertices_, std::move(v)); }
    void setTriangles(std::vector<int> v) { set(triangles_, std::move(v)); }
    static void registerFields(TypeBuilder<MeshCollider>& t);  // the scene file's fields

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
};

// Ground from a grid of heights, for colliders without a body. Sample (i, j)
// stands at (i / (samplesX - 1) * size.x, heights[j * samplesX + i] * size.y,
// j / (samplesZ - 1) * size.z) from the object's origin.
class HeightFieldCollider : public Collider {
public:
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    Vec3 size() const { return size_; }
    const std::vector<float>& heights() const { return heights_; }
    void setSamplesX(int v) { set(samplesX_, v); }
    void setSamplesZ(int v) { set(samplesZ_, v); }
    void setSize(Vec3 v) { set(size_, v); }
    void setHeights(std::vector<float> v) { set(heights_, std::move(v)); }
    static void registerFields(TypeBuilder<HeightFieldCollider>& t);  // the scene file's fields

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;

private:
    int samplesX_ = 0;
    int samplesZ_ = 0;
    Vec3 size_{1, 1, 1};
    std::vector<float> heights_;
};

}  // namespace zav
