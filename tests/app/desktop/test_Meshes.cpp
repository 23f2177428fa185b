/*
 * Checks the generated geometry on the CPU alone, with no window or renderer. One test builds each
 * listed shape and compares its bounds, normals and triangle winding with a table. The other feeds
 * a small height grid through the terrain builder, then breaks its data in two ways. Both derive a
 * triangle's facing from its vertex order through the same helper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/Meshes.h"
#include "engine/physics/Collider.h"

namespace zav::desktop {

namespace {
// t is the position of a triangle's first entry in the index list, not the triangle's number, so
// callers step by 3. The result is not normalized: its length is twice the triangle's area.
Vec3 windingNormal(const MeshData& m, size_t t) {
    const Vec3& a = m.vertices[m.indices[t]].position;
    const Vec3& b = m.vertices[m.indices[t + 1]].position;
    const Vec3& c = m.vertices[m.indices[t + 2]].position;
    return cross(b - a, c - a);
}
}  // namespace

// Culling and lighting both depend on it: every triangle runs clockwise seen from
// outside (its winding normal points away from the centre) and agrees with its
// vertices' normals; the shape has the size the scene format promises.
TEST(Meshes, EveryShapeFacesOutwardsAndHasItsSize) {
    struct Case {
        Shape shape;
        Vec3 extent;  // half sizes
    };
    for (Case c : {Case{Shape::Box, {0.5f, 0.5f, 0.5f}}, Case{Shape::Sphere, {0.5f, 0.5f, 0.5f}}, Case{Shape::Capsule, {0.5f, 1, 0.5f}},
                   Case{Shape::Cylinder, {0.5f, 1, 0.5f}}, Case{Shape::Plane, {5, 0, 5}}}) {
        SCOPED_TRACE(std::string(kShapeNames[static_cast<int>(c.shape)]));
        MeshData m = makeShape(c.shape);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vertex& v : m.vertices) {
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
            EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-3f);
        }
        // The plane's zero y extent also requires it to lie flat at height 0.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(hi[k], c.extent[k], 1e-4f);
            EXPECT_NEAR(lo[k], -c.extent[k], 1e-4f);
        }
        int wrong = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vec3 n = windingNormal(m, t);
            if (n.magnitude() < 1e-6f) continue;  // the poles' slivers
            Vec3 centroid = (m.vertices[m.indices[t]].position + m.vertices[m.indices[t + 1]].position + m.vertices[m.indices[t + 2]].position) / 3.0f;
            // These solids are convex and centred on the origin, so a face's centroid points
            // outwards. The plane's centroids lie in its own surface, where the dot product would
            // be 0, so it is compared with up.
            Vec3 outwards = c.shape == Shape::Plane ? Vec3{0, 1, 0} : centroid;
            if (dot(n, outwards) <= 0) ++wrong;
            for (int k = 0; k < 3; ++k)
                if (dot(n, m.vertices[m.indices[t + static_cast<size_t>(k)]].normal) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Meshes, TerrainFollowsItsHeightsAndRefusesShortData) {
    HeightFieldCollider t;
    t.setSamplesX(3);
    t.setSamplesZ(2);
    t.setSize({20, 4, 10});
    // Heights are fractions of the 4 unit size, x running fastest: index 2 is the last sample of
    // the first row, at x 20 and y 1 * 4.
    t.setHeights({0, 0.5f, 1, 0, 0.5f, 1});
    MeshData m = makeTerrain(t);
    ASSERT_EQ(m.vertices.size(), 6u);
    // 3 by 2 samples enclose 2 cells, each of two triangles.
    EXPECT_EQ(m.indices.size(), 2u * 2 * 3);
    EXPECT_EQ(m.vertices[2].position.x, 20);
    EXPECT_EQ(m.vertices[2].position.y, 4);
    EXPECT_EQ(m.vertices[5].position.z, 10);
    for (const Vertex& v : m.vertices) EXPECT_GT(v.normal.y, 0);
    for (size_t i = 0; i < m.indices.size(); i += 3) EXPECT_GT(windingNormal(m, i).y, 0);

    std::vector<float> heights = t.heights();
    heights.pop_back();  // fewer heights than samples: nothing to draw, nothing read past the end
    t.setHeights(heights);
    EXPECT_TRUE(makeTerrain(t).indices.empty());
    // With the sixth height back, the data is long enough, so only the single row, which encloses
    // no cell, can empty the mesh.
    heights.push_back(1);
    t.setHeights(heights);
    t.setSamplesZ(1);
    EXPECT_TRUE(makeTerrain(t).indices.empty());
}

}  // namespace zav::desktop
