// The ball joint: in the backend, and as the scene component.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/BallJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestWorld.h"

namespace zav {
namespace {

constexpr float kDt = 0.02f;

BodyId body(PhysicsWorld& w, Vec3 at, float mass, Shape shape, float angularDrag = 0) {
    BodyDesc d;
    d.pose.position = at;
    d.mass = mass;
    d.angularDrag = angularDrag;
    BodyId b = w.createBody(d);
    w.createCollider(b, {std::move(shape)});
    return b;
}

// A 2 m rod held sideways at one end from a fixed point swings down and up again keeping its
// length; it turns freely about the point; released, it falls away.
TEST(BallJoint, PendulumKeepsItsLengthAndIsReleasedOnce) {
    PhysicsWorld w;
    BodyDesc pivotDesc;
    pivotDesc.kinematic = true;
    BodyId pivot = w.createBody(pivotDesc);
    BodyId bob = body(w, {1, 0, 0}, 3, CapsuleShape{0.1f, 2, 0});
    JointId joint = w.createBallJoint(bob, pivot, {-1, 0, 0});
    ASSERT_TRUE(w.alive(joint));
    EXPECT_FALSE(w.createBallJoint(bob, bob, {})) << "a body is not jointed to itself";

    float lowest = 0, worst = 0;
    w.setVelocity(bob, {0, 0, 1});  // a swing out of the plane too: every rotation is free
    for (int i = 0; i < 500; ++i) {
        w.step(kDt);
        // The rod's held end stays on the fixed point; its far end swings 2 m from it.
        Pose b = w.pose(bob);
        worst = std::max(worst, (b.position + b.rotation * Vec3{-1, 0, 0}).magnitude());
        Vec3 far = b.position + b.rotation * Vec3{1, 0, 0};
        EXPECT_NEAR(far.magnitude(), 2, 0.03f) << "step " << i;
        lowest = std::min(lowest, far.y);
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(lowest, -1.9f);

    w.destroyJoint(joint);
    EXPECT_FALSE(w.alive(joint));
    w.destroyJoint(joint);  // a second release does nothing
    for (int i = 0; i < 50; ++i) w.step(kDt);
    EXPECT_GT(w.pose(bob).position.magnitude(), 4.0f);
}

// A 6 t truck drags a 300 kg trailer round a circle at 15 m/s, then stops dead: the hitch
// holds all along, and once the truck stands still the swinging trailer only loses energy.
TEST(BallJoint, HeavyBodyPullsALightOneSteadily) {
    PhysicsWorld w;
    w.setGravity({});
    BodyId truck = body(w, {0, 1, 0}, 6000, BoxShape{{2.4f, 2, 6}});
    // Its angular drag stands in for the grip of its tyres, which keeps it from swinging out.
    BodyId trailer = body(w, {0, 1, -7.5f}, 300, BoxShape{{2.4f, 2, 8}}, 3);
    // The hitch: 3.5 m behind the truck's middle, 4 m ahead of the trailer's.
    JointId hitch = w.createBallJoint(trailer, truck, {0, 0, 4});
    ASSERT_TRUE(w.alive(hitch));
    auto energy = [&] {
        Pose r = w.pose(trailer);
        Vec3 spin = r.rotation.inverse() * w.angularVelocity(trailer), moments = w.inertia(trailer);
        return 0.5f * (300 * w.velocity(trailer).sqrMagnitude() + moments.x * spin.x * spin.x +
                       moments.y * spin.y * spin.y + moments.z * spin.z * spin.z);
    };
    float worstGap = 0, fastestSpin = 0, last = 0;
    for (int i = 0; i < 700; ++i) {
        Pose t = w.pose(truck);
        const bool driving = i < 450;
        w.setVelocity(truck, driving ? t.rotation * Vec3{0, 0, 15} : Vec3{});
        w.setAngularVelocity(truck, driving ? Vec3{0, 0.6f, 0} : Vec3{});
        w.step(kDt);
        t = w.pose(truck);
        Pose r = w.pose(trailer);
        Vec3 onTruck = t.position + t.rotation * Vec3{0, 0, -3.5f};
        Vec3 onTrailer = r.position + r.rotation * Vec3{0, 0, 4};
        worstGap = std::max(worstGap, (onTruck - onTrailer).magnitude());
        fastestSpin = std::max(fastestSpin, w.angularVelocity(trailer).magnitude());
        if (i > 452) {
            EXPECT_LE(energy(), last * 1.001f + 1) << "step " << i;
        }
        last = energy();
    }
    EXPECT_LT(worstGap, 0.05f);
    EXPECT_LT(fastestSpin, 5.0f);
    EXPECT_LT(last, 0.5f * 300 * 15 * 15) << "it lost energy once the truck stood still";
}

using BallJointComponent = test::TestWorld;

// Authored in a scene file; the joint exists while the component is enabled.
TEST_F(BallJointComponent, HoldsWhileEnabledAndReleasesWhenDisabledOrDestroyed) {
    nlohmann::json scene = R"({
      "name": "test",
      "objects": [
        {"name": "Post", "position": [0, 5, 0], "components": [{"type": "RigidBody", "kinematic": true}]},
        {"name": "Rod", "position": [1, 5, 0],
         "components": [{"type": "RigidBody", "mass": 2},
                        {"type": "CapsuleCollider", "radius": 0.1, "height": 2, "direction": 0},
                        {"type": "BallJoint", "connectedBody": "Post", "anchor": [-1, 0, 0]}]}
      ]
    })"_json;
    loadSceneJson(world, scene, "test.json");
    SceneObject& bob = *world.findObject("Rod");
    auto& joint = *bob.getComponent<BallJoint>();
    const Vec3 post{0, 5, 0};
    const float dt = world.time().fixedDelta;
    auto anchorPoint = [&] { return bob.transform().position() + bob.transform().rotation() * Vec3{-1, 0, 0}; };
    frames(100, dt);
    ASSERT_TRUE(joint.jointId());
    EXPECT_LT((anchorPoint() - post).magnitude(), 0.02f);
    EXPECT_LT(bob.transform().position().y, 4.5f) << "it swings";

    joint.setEnabled(false);
    EXPECT_FALSE(joint.jointId());
    frames(30, dt);
    EXPECT_GT((anchorPoint() - post).magnitude(), 1.0f) << "released, it falls";

    // Enabled again: held at the point its anchor has reached, moving with the post.
    joint.setEnabled(true);
    PhysicsScene::of(world).settle();
    ASSERT_TRUE(joint.jointId());
    Vec3 heldAt = anchorPoint() - post;
    frames(30, dt);
    EXPECT_LT((anchorPoint() - post - heldAt).magnitude(), 0.05f);

    JointId id = joint.jointId();
    world.destroy(joint);
    frames(1, dt);
    EXPECT_FALSE(Physics::backend(world).alive(id));
}

}  // namespace
}  // namespace zav
