/*
 * Loads a whole rider from scene JSON and runs it, so that the animation graph, the arm IK, the
 * camera and the renderer are checked working together. Both tests get their text from riderScene,
 * whose argument is the state that the one transition leads to. With a state that exists the scene
 * loads and plays; with an unknown one the load must fail, say where the mistake is and leave the
 * world empty.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/animation/RigConstraints.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A rider as a scene author writes one: its graph inline, a rig whose IK names its bones by
// path, a renderer and a camera.
nlohmann::json riderScene(const char* to) {
    std::string text = R"({"name": "Rider", "objects": [
      {"name": "Main Camera", "tag": "MainCamera",
       "components": [{"type": "Camera", "depth": 1, "clearFlags": "color", "cullingMask": 7}]},
      {"name": "Rider", "components": [
        {"type": "AnimationController", "graph": {"name": "mini", "layers": [{"name": "Base", "states": [
            {"name": "Sit", "length": 1}, {"name": "Wave", "length": 1}],
          "transitions": [{"from": "Sit", "to": "TO", "hasExitTime": true, "exitTime": 0.5, "duration": 0}]}]}},
        {"type": "MeshRenderer", "mesh": "capsule", "material": {"name": "SceneTestSuit", "color": [0, 0, 1]}}],
       "children": [
        {"name": "Shoulder", "children": [{"name": "Elbow", "position": [0, 1, 0],
                                           "children": [{"name": "Hand", "position": [0, 1, 0]}]}]},
        {"name": "Target", "position": [1, 1, 0]},
        {"name": "Rig 1", "components": [{"type": "Rig", "weight": 1}], "children": [
          {"name": "RightHandIK", "components": [{"type": "TwoBoneIKConstraint",
            "root": "Rider/Shoulder", "mid": "Rider/Shoulder/Elbow", "tip": "Rider/Shoulder/Elbow/Hand",
            "target": "Rider/Target", "hint": "Rider/Target"}]}]}]}]})";
    // Only the first match is replaced and the search is case-sensitive, so a capital "TO" must
    // not appear in the text before the transition's placeholder.
    text.replace(text.find("TO"), 2, to);
    return nlohmann::json::parse(text);
}

using AnimationSceneTest = test::TestWorld;

}  // namespace

TEST_F(AnimationSceneTest, ARiderLoadsFromASceneAndRuns) {
    loadSceneJson(world, riderScene("Wave"), "rider.json");
    auto* anim = world.findFirst<AnimationController>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->currentStateName(), "Sit");
    // Sit is 1 s long and may be left at 0.5 of it, so 0.55 s is just past the exit. A duration of
    // 0 switches without a blend.
    runFor(0.55f);
    EXPECT_EQ(anim->currentStateName(), "Wave");

    SceneObject* hand = world.findByPath("Rider/Shoulder/Elbow/Hand");
    ASSERT_NE(hand, nullptr);
    // The two unit bones reach 2, and the target is about 1.41 from the shoulder, so the hand can
    // land on it exactly.
    EXPECT_NEAR(distance(hand->transform().position(), {1, 1, 0}), 0.0f, 1e-3f);
    EXPECT_NE(world.findByPath("Rider/Rig 1/RightHandIK")->getComponent<TwoBoneIKConstraint>(), nullptr);

    Camera* cam = Camera::findMain(world);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam, Camera::findCurrent(world));
    EXPECT_EQ(cam->clearFlags, CameraClear::Colour);
    EXPECT_EQ(cam->cullingMask, 7u);
    auto* suit = world.findFirst<MeshRenderer>();
    ASSERT_NE(suit, nullptr);
    EXPECT_EQ(suit->mesh, "capsule");
    // The same pointer is expected, so a material written inline in a scene can afterwards be
    // found in the library under its name.
    EXPECT_EQ(suit->material, MaterialLibrary::find("SceneTestSuit"));
}

TEST_F(AnimationSceneTest, ABadGraphIsRefusedWithItsPathInTheScene) {
    try {
        loadSceneJson(world, riderScene("Dance"), "rider.json");
        // Unlike FAIL, this does not return, so the object count below is still checked.
        ADD_FAILURE() << "loaded";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("graph/layers/0/transitions/0/to: no state \"Dance\" in the layer"),
                  std::string::npos)
            << e.what();
    }
    // The load is all or nothing: objects listed before the bad graph, such as the camera, must
    // not stay behind.
    EXPECT_EQ(world.objectCount(), 0u);
}
