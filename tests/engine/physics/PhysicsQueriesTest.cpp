// Ray and sphere casts at the sizes a city has: long slabs, turned boxes, round shapes.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsWorld.h"

namespace zav {
namespace {

std::string where(Vec3 p) {
    return "from (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// A slab of 200 x 1 x 2000 with its top at y = 0, standing alone or on a body, met by short
// probes from all over it: every one that reaches the top hits it, where it is, facing up.
TEST(PhysicsQueries, ShortProbesNeverMissALongSlab) {
    for (bool onBody : {false, true}) {
        PhysicsWorld w;
        w.setGravity({});
        const BoxShape slab{{200, 1, 2000}};
        if (onBody) {
            BodyDesc d;
            d.pose.position = {0, -0.5f, 0};
            d.kinematic = true;
            w.createCollider(w.createBody(d), {slab});
        } else {
            w.createCollider({}, {slab, Pose{{0, -0.5f, 0}}});
        }
        int probes = 0;
        for (float x : {-99.5f, -61.3f, 0.0f, 17.05f, 99.9f})
            for (float z : {-999.5f, -903.37f, -500.0f, 0.0f, 123.4f, 640.01f, 999.9f})
                for (float height : {0.01f, 0.34f, 0.5f, 1.0f, 7.5f}) {
                    const Vec3 at{x, height, z};
                    const std::string what = where(at) + (onBody ? " on a body" : "");
                    QueryHit hit;
                    ASSERT_TRUE(w.raycast(at, Vec3::down(), height + 0.1f, &hit)) << what;
                    EXPECT_NEAR(hit.distance, height, 1e-4f) << what;
                    EXPECT_NEAR(hit.point.y, 0, 1e-4f) << what;
                    EXPECT_NEAR(hit.point.z, z, 1e-3f) << what;
                    EXPECT_NEAR(hit.normal.y, 1, 1e-5f) << what;
                    EXPECT_FALSE(w.raycast(at, Vec3::down(), height * 0.99f, &hit)) << what << ", too short";
                    // Slanting down towards the slab's middle, as a wheel's probe on a pitched bike.
                    const Vec3 slant = Vec3{x > 0 ? -0.1f : 0.1f, -1, z > 0 ? -0.3f : 0.3f}.normalized();
                    ASSERT_TRUE(w.raycast(at, slant, 2 * height + 0.5f, &hit)) << what << ", slanting";
                    EXPECT_NEAR(hit.point.y, 0, 1e-4f) << what;

                    const float r = 0.3f;
                    const Vec3 centre = at + Vec3{0, r, 0};
                    ASSERT_TRUE(w.sphereCast(centre, r, Vec3::down(), height + 0.1f, &hit)) << what << ", sphere";
                    EXPECT_NEAR(hit.distance, height, 1e-4f) << what << ", sphere";
                    EXPECT_NEAR(hit.point.y, 0, 1e-4f) << what << ", sphere";
                    EXPECT_NEAR(hit.normal.y, 1, 1e-5f) << what << ", sphere";
                    EXPECT_FALSE(w.sphereCast(centre, r, Vec3::down(), height * 0.99f, &hit)) << what;
                    ++probes;
                }
        EXPECT_EQ(probes, 175);
    }
}

// The closed forms against what geometry says, for each kind of primitive and a mesh beside them.
TEST(PhysicsQueries, EachShapeIsMetWhereGeometrySaysItIs) {
    PhysicsWorld w;
    w.setGravity({});
    // A box turned 30 degrees about Y and 20 about X, a sphere, a capsule along Z, a mesh floor.
    const Quat turned = Quat::euler(20, 30, 0);
    ColliderId box = w.createCollider({}, {BoxShape{{4, 2, 6}, {0, 1, 0}}, Pose{{0, 0, 0}, turned}});
    ColliderId ball = w.createCollider({}, {SphereShape{1.5f}, Pose{{20, 0, 0}}});
    ColliderId pill = w.createCollider({}, {CapsuleShape{0.5f, 5, 2}, Pose{{40, 0, 0}}});
    MeshShape floor{{{50, -3, -5}, {50, -3, 5}, {60, -3, 5}, {60, -3, -5}}, {0, 1, 2, 0, 2, 3}};
    ColliderId mesh = w.createCollider({}, {floor});

    // The turned box's top face: its centre is turned * (0, 2, 0), its normal turned * up.
    const Vec3 up = turned * Vec3::up();
    const Vec3 top = turned * Vec3{0, 2, 0};
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float radius;  // 0: a ray
        ColliderId expect;
        float distance;
        Vec3 normal;
    };
    const Case cases[] = {
        {"ray onto the turned box's top", top + up * 3, -up, 0, box, 3, up},
        {"sphere onto the turned box's top", top + up * 3, -up, 0.5f, box, 2.5f, up},
        // Past the box's edge by 0.3 with a sphere of 0.5: it grazes the rounded edge.
        {"sphere grazing the turned box's edge", turned * Vec3{2.3f, 5, 0}, -up, 0.5f, box,
         5 - 2 - std::sqrt(0.5f * 0.5f - 0.3f * 0.3f), (turned * Vec3{0.3f, 0.4f, 0}).normalized()},
        {"ray passing the turned box's edge", turned * Vec3{2.3f, 5, 0}, -up, 0, {}, 0, {}},
        {"ray onto the sphere", {20, 10, 0}, Vec3::down(), 0, ball, 8.5f, Vec3::up()},
        {"ray off the sphere's side", {20, 10, 1.4f}, Vec3::down(), 0, ball, 10 - std::sqrt(1.5f * 1.5f - 1.4f * 1.4f),
         Vec3{0, std::sqrt(1.5f * 1.5f - 1.4f * 1.4f), 1.4f} / 1.5f},
        {"sphere onto the sphere", {20, 10, 0}, Vec3::down(), 1, ball, 7.5f, Vec3::up()},
        {"ray onto the capsule's side", {40, 10, 1.9f}, Vec3::down(), 0, pill, 9.5f, Vec3::up()},
        {"ray onto the capsule's end", {40, 0, 10}, Vec3::back(), 0, pill, 7.5f, Vec3::forward()},
        {"sphere onto the capsule's end", {40, 0, 10}, Vec3::back(), 0.5f, pill, 7, Vec3::forward()},
        {"ray past the capsule's end", {40, 10, 2.6f}, Vec3::down(), 0, {}, 0, {}},
        {"ray onto the mesh", {55, 0, 0}, Vec3::down(), 0, mesh, 3, Vec3::up()},
        {"sphere onto the mesh", {55, 0, 0}, Vec3::down(), 0.5f, mesh, 2.5f, Vec3::up()},
        {"ray from inside the sphere", {20, 0.5f, 0}, Vec3::down(), 0, {}, 0, {}},
        {"sphere starting in the capsule", {40, 0.8f, 0}, Vec3::down(), 0.5f, {}, 0, {}},
    };
    for (const Case& c : cases) {
        QueryHit hit;
        const bool got = c.radius > 0 ? w.sphereCast(c.origin, c.radius, c.direction, 50, &hit)
                                      : w.raycast(c.origin, c.direction, 50, &hit);
        ASSERT_EQ(got, bool(c.expect)) << c.name;
        if (!got) continue;
        EXPECT_EQ(hit.collider, c.expect) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
        EXPECT_NEAR(dot(hit.normal, c.normal), 1, 1e-4f) << c.name;
        // The point is on the collider's surface, where the probe touches it.
        const Vec3 centre = c.origin + c.direction.normalized() * hit.distance;
        EXPECT_NEAR((hit.point - (centre - hit.normal * c.radius)).magnitude(), 0, 1e-3f) << c.name;
    }
}

}  // namespace
}  // namespace zav
