#pragma once
// The built-in shapes a MeshRenderer names, as triangle lists on the CPU. Each is
// centred on its object and one unit in size before scaling (see MeshRenderer.h).
// Triangles run clockwise seen from outside, the front side in our left-handed axes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vec3.h"

namespace zav {
class HeightFieldCollider;
}

namespace zav::desktop {

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
};

// The built-in shapes, in the order of their mesh ids.
enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Count };
inline constexpr std::string_view kShapeNames[] = {"box", "sphere", "capsule", "cylinder", "plane"};

MeshData makeShape(Shape shape);
// The height field of a terrain collider, in its object's local space.
MeshData makeTerrain(const HeightFieldCollider& terrain);

}  // namespace zav::desktop
