// A bike ridden level on a long flat slab: its front wheel never leaves the ground, so it
// is never on a wheelie, in any frame.
#include <cmath>

#include <gtest/gtest.h>

#include "BundledTuning.h"
#include "support/TestWorld.h"

using namespace zav;
using test::BikeRig;

namespace {

using LevelRide = test::TestWorld;

TEST_F(LevelRide, NoWheelieOnALongFlatSlab) {
    SceneObject& ground = world.createObject("Chao");
    ground.tag = "Ground";
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({200, 1, 2000});
    BikeRig rig(world, {0, 0, -950});
    test::tuneAsBundled(rig);
    world.input().setAxis("Vertical", 1);  // full throttle, straight on, for 8 s

    int wheelies = 0, frameCount = 0;
    float steepest = 0, fastest = 0;
    for (; frameCount < 480; ++frameCount) {
        frames(1);
        wheelies += rig.moto->isOnWheelie;
        steepest = std::max(steepest, std::fabs(std::asin(rig.bike->transform().forward().y)) * kRadToDeg);
        fastest = std::max(fastest, rig.body->velocity().magnitude());
    }
    EXPECT_EQ(wheelies, 0) << "false wheelies in " << frameCount << " frames";
    // It really rode, level and straight on, near its top speed.
    EXPECT_LT(steepest, 3.0f);
    EXPECT_GT(fastest, 20.0f);
    EXPECT_GT(rig.bike->transform().forward().z, 0.95f);
}

}  // namespace
