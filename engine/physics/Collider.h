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
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quat.h"
#include "engine/physics/PhysicsWorld.h"

namespace zav {

class PhysicsScene;
class PhysicMaterial;
class RigidBody;

class Collider : public Component {
public:
    bool isTrigger = false;
    Ref<PhysicMaterial> material;  // empty: the default surface

    // The body this collider is part of, if any.
    RigidBody* owningBody() const;
    ColliderId colliderId() const { return link_.id; }
    // Builds the shape again after its data (mesh vertices, heights) changed.
    void rebuild() { link_.rebuild = true; }

    void onEnabled() override;
    void onDisabled() override;

protected:
    // The shape in the object's frame, sizes multiplied by the object's scale.
    virtual Shape makeShape(Vec3 scale) const = 0;
    // A few numbers that change whenever makeShape would give another shape.
    using Key = std::array<float, 10>;
    virtual Key key(Vec3 scale) const = 0;
    // The bytes of this collider's own fields that its shape is made from, side by side (at
    // most 48): while they and the placement read as before, the collider is passed over
    // without asking for its key. Empty: the key is asked every step.
    virtual std::span<const std::byte> shapeFields() const { return {}; }

    // The bytes from the first field to the end of the last (declared in that order, together).
    template <class A, class B>
    std::span<const std::byte> fieldBytes(const A& first, const B& last) const {
        const auto* from = reinterpret_cast<const std::byte*>(&first);
        const auto* to = reinterpret_cast<const std::byte*>(&last) + sizeof(B);
        return {from, to};
    }

private:
    friend class PhysicsScene;
    struct Link {
        // What each step reads first, side by side so that an unchanged collider costs few
        // cache lines.
        ColliderId id;
        const PhysicMaterial* material = nullptr;
        const std::byte* fields = nullptr;  // shapeFields() as last seen: where, how long, what
        int layer = 0;
        int chainLength = -1;
        uint8_t fieldsSize = 0;
        bool trigger = false;
        bool failed = false;   // the shape could not be built; retried when it changes
        bool rebuild = false;
        std::array<std::byte, 48> fieldsSeen{};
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
    Vec3 center;
    Vec3 size{1, 1, 1};

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;
    std::span<const std::byte> shapeFields() const override { return fieldBytes(center, size); }
};

class SphereCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;
    std::span<const std::byte> shapeFields() const override { return fieldBytes(center, radius); }
};

class CapsuleCollider : public Collider {
public:
    Vec3 center;
    float radius = 0.5f;
    float height = 2;   // end to end, caps included
    int direction = 1;  // the long axis: 0 X, 1 Y, 2 Z

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;
    std::span<const std::byte> shapeFields() const override { return fieldBytes(center, direction); }
};

// A fixed triangle mesh, for colliders without a body (ground, buildings).
// A triangle's front is the side from which its corners run clockwise.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three vertex indices each

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;
    std::span<const std::byte> shapeFields() const override { return fieldBytes(vertices, triangles); }
};

// Ground from a grid of heights, for colliders without a body. Sample (i, j)
// stands at (i / (samplesX - 1) * size.x, heights[j * samplesX + i] * size.y,
// j / (samplesZ - 1) * size.z) from the object's origin.
class HeightFieldCollider : public Collider {
public:
    int samplesX = 0;
    int samplesZ = 0;
    Vec3 size{1, 1, 1};
    std::vector<float> heights;

protected:
    Shape makeShape(Vec3 scale) const override;
    Key key(Vec3 scale) const override;
    std::span<const std::byte> shapeFields() const override { return fieldBytes(samplesX, heights); }
};

}  // namespace zav
