/*
 * Checks rotations, damping, curves and parented transforms against values worked out by hand.
 * Rotations are mostly compared by what they do to a vector, because different quaternions or
 * Euler angles can stand for the same rotation.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/math/Curve.h"
#include "engine/math/Quat.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, HandComputedRotations) {
    // Left-handed, Y up: 90 degrees about Y turns forward into right.
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    // 90 about X turns forward into down; 90 about Z turns right into up.
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), Vec3::down());
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
    // Z first, then X, then Y.
    Quat q = Quat::euler(30, 45, 60);
    // In a product the right-hand factor acts first, so this reads from right to left: Z, X, Y.
    Quat composed = Quat::euler(0, 45, 0) * Quat::euler(30, 0, 0) * Quat::euler(0, 0, 60);
    expectNear(q * Vec3(1, 2, 3), composed * Vec3(1, 2, 3));
}

TEST(Math, EulerAnglesRoundTripIn0To360) {
    const Vec3 cases[] = {{10, 20, 30}, {350, 10, 270}, {80, 300, 5}, {0, 0, 0}, {45, 180, 90}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // The angles may come back as a different but equal triple, so the rotations are compared
        // and not the numbers.
        expectNear(Quat::euler(back) * Vec3(1, 2, 3), Quat::euler(e) * Vec3(1, 2, 3), 1e-3f);
    }
    expectNear(Quat::euler(-10, 0, 0).eulerAngles(), {350, 0, 0}, 1e-3f);
}

TEST(Math, FromToAngleAxisSlerp) {
    expectNear(Quat::fromTo(Vec3::forward(), Vec3::up()) * Vec3::forward(), Vec3::up());
    Quat a = Quat::identity(), b = Quat::angleAxis(90, Vec3::up());
    EXPECT_NEAR(angle(a, slerp(a, b, 0.5f)), 45.0f, 1e-3f);
    EXPECT_NEAR(angle(a, slerp(a, b, 2.0f)), 90.0f, 1e-3f);  // clamped
    expectNear(b.inverse() * (b * Vec3(1, 2, 3)), Vec3(1, 2, 3));
}

TEST(Math, SmoothDampMatchesHandSteps) {
    // T = 0.25, dt = 0.1, from 0 towards 1 with rate 0.
    float omega = 2.0f / 0.25f, x = omega * 0.1f;
    // Here omega is 8 and x is 0.8, so e is about 0.449. With temp at -0.8, the position becomes 1
    // - 1.8 * 0.449, about 0.192, and the rate 6.4 * 0.449, about 2.87.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = -1.0f, temp = (0 + omega * change) * 0.1f;
    float rate = (0 - omega * temp) * e;
    float expected = 1.0f + (change + temp) * e;
    Vec3 vel;
    Vec3 r = smoothDamp(Vec3{}, Vec3{1, 0, 0}, vel, 0.25f, INFINITY, 0.1f);
    EXPECT_NEAR(r.x, expected, 1e-6f);
    EXPECT_NEAR(vel.x, rate, 1e-5f);
    // Never passes the target; stops there at rest.
    Vec3 p, v{100, 0, 0};
    // Unclamped, this step would land near 4.68, far beyond the target at 1. The result must be
    // exactly 1 with the rate cleared, hence the exact comparisons.
    p = smoothDamp(p, Vec3{1, 0, 0}, v, 0.25f, INFINITY, 0.1f);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(v.x, 0.0f);
}

TEST(Math, CurveEvaluatesLinearAndFlatOutside) {
    Curve c = Curve::linear(0, 0, 2, 10);
    EXPECT_NEAR(c.evaluate(1), 5, 1e-5);
    // Outside its keys the curve holds the end values, 0 and 10, and does not extend the slope.
    EXPECT_EQ(c.evaluate(-1), 0);
    EXPECT_EQ(c.evaluate(5), 10);
}

using TransformTest = test::TestWorld;

TEST_F(TransformTest, ChangeOfParentKeepsWorldPlacement) {
    auto& p = world.createObject("P");
    p.transform().setLocalPosition({10, 0, 0});
    p.transform().setLocalRotation(Quat::euler(0, 90, 0));
    p.transform().setLocalScale({2, 2, 2});
    auto& c = world.createObject("C");
    c.transform().setLocalPosition({1, 2, 3});
    c.transform().setLocalRotation(Quat::euler(0, 30, 0));
    // Keeping the world placement means new local values: position (-1.5, 1, -4.5), a turn of -60
    // degrees about Y and scale 0.5. The parent's scale of 2, its turn and its offset then give
    // back (1, 2, 3), 30 degrees and scale 1.
    c.transform().setParent(&p.transform());
    expectNear(c.transform().position(), {1, 2, 3});
    EXPECT_NEAR(c.transform().eulerAngles().y, 30, 1e-3);
    expectNear(c.transform().lossyScale(), {1, 1, 1});
    expectNear(p.transform().inverseTransformPoint(p.transform().transformPoint({4, 5, 6})), {4, 5, 6});
    // Directions are turned but not scaled: the result has length 1 despite the parent's scale of
    // 2.
    expectNear(p.transform().transformDirection(Vec3::forward()), Vec3::right());
    EXPECT_EQ(p.transform().find("C"), &c.transform());
    EXPECT_EQ(&c.transform().root(), &p.transform());
}
