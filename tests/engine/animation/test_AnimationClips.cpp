#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/scene/SceneLoader.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A gate whose leaf swings open over one second and slides up half a unit, and a looping
// "Bob" clip that lifts the whole gate and brings it back.
const char* kGate = R"({"name": "Gate", "objects": [
  {"name": "Gate", "components": [{"type": "AnimationController", "graph": {"name": "gate",
    "layers": [{"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "Still", "length": 1, "loop": true},
      {"name": "PortaoOpen", "length": 1},
      {"name": "PortaoClose", "length": 1},
      {"name": "Bob", "length": 2, "loop": true}]}],
    "clips": [
      {"name": "PortaoOpen", "curves": [{"path": "Leaf",
         "rotation": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}],
         "position": [{"time": 0, "value": [1, 0, 0]}, {"time": 1, "value": [1, 0.5, 0]}]}]},
      {"name": "PortaoClose", "curves": [{"path": "Leaf",
         "rotation": [{"time": 0, "value": [0, 90, 0]}, {"time": 1, "value": [0, 0, 0]}]}]},
      {"name": "Bob", "curves": [{"path": "",
         "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 2, 0]}, {"time": 2, "value": [0, 0, 0]}]}]}]}}],
   "children": [{"name": "Leaf", "position": [1, 0, 0]}, {"name": "Post", "position": [-1, 0, 0]}]}]})";

using AnimationClipsTest = test::TestWorld;

float yaw(SceneObject* o) { return o->transform().localEulerAngles().y; }

}  // namespace

TEST_F(AnimationClipsTest, AStatesClipMovesItsObjectsAndHoldsItsLastKey) {
    loadSceneJson(world, nlohmann::json::parse(kGate), "gate.json");
    auto* anim = world.findFirst<AnimationController>();
    SceneObject* leaf = world.findByPath("Gate/Leaf");
    SceneObject* post = world.findByPath("Gate/Post");
    frames(3, 0.1f);
    EXPECT_NEAR(yaw(leaf), 0.0f, 1e-4f);  // a clip without curves ("Still") moves nothing
    anim->play("PortaoOpen");
    frames(5, 0.1f);
    EXPECT_NEAR(yaw(leaf), 45.0f, 0.01f);
    EXPECT_NEAR(leaf->transform().localPosition().y, 0.25f, 1e-4f);
    frames(10, 0.1f);  // a state that does not loop holds its last key
    EXPECT_NEAR(yaw(leaf), 90.0f, 0.01f);
    EXPECT_NEAR(leaf->transform().localPosition().y, 0.5f, 1e-4f);
    // A clip with rotation keys only leaves the position as it stands.
    anim->play("PortaoClose");
    frames(10, 0.1f);
    EXPECT_NEAR(yaw(leaf), 0.0f, 0.01f);
    EXPECT_NEAR(leaf->transform().localPosition().y, 0.5f, 1e-4f);
    EXPECT_EQ(post->transform().localPosition(), Vec3(-1, 0, 0));  // moved by no clip
}

TEST_F(AnimationClipsTest, LoopsWrapAndCrossFadesBlend) {
    loadSceneJson(world, nlohmann::json::parse(kGate), "gate.json");
    auto* anim = world.findFirst<AnimationController>();
    SceneObject* gate = world.findByPath("Gate");
    anim->play("Bob");
    frames(25, 0.1f);  // 2.5 s into a 2 s loop: half way up again
    EXPECT_NEAR(gate->transform().localPosition().y, 1.0f, 1e-3f);

    anim->play("PortaoClose");  // the leaf at 90 degrees at its start
    frames(1, 0.0f);
    anim->crossFade("PortaoOpen", 1.0f);
    frames(5, 0.1f);  // half way: close at 0.5 s (45) and open at 0.5 s (45), weights 0.5 each
    SceneObject* leaf = world.findByPath("Gate/Leaf");
    EXPECT_NEAR(yaw(leaf), 45.0f, 0.05f);
    EXPECT_NEAR(leaf->transform().localPosition().y, 0.25f, 1e-4f);  // only the opening clip has positions
}

TEST_F(AnimationClipsTest, ObjectsMissingAtFirstAreFoundOnceTheyExist) {
    loadSceneJson(world, nlohmann::json::parse(kGate), "gate.json");
    auto* anim = world.findFirst<AnimationController>();
    world.destroy(*world.findByPath("Gate/Leaf"));
    anim->play("PortaoOpen");
    frames(3, 0.1f);  // nothing to move: no fault
    SceneObject& leaf = world.createObject("Leaf", world.findByPath("Gate"));
    frames(12, 0.1f);
    EXPECT_NEAR(yaw(&leaf), 90.0f, 0.01f);
}

TEST_F(AnimationClipsTest, BadClipsAreRefusedWithTheirPath) {
    struct Case {
        const char* clips;
        const char* message;
    } cases[] = {
        {R"([{"name": "A", "curves": [{"path": "x", "position": [{"time": 1, "value": [0,0,0]}, {"time": 1, "value": [0,0,0]}]}]}])",
         "/clips/0/curves/0/position/1/time"},
        {R"([{"name": "A", "curves": [{"path": "x"}]}])", "/clips/0/curves/0"},
        {R"([{"name": "A", "curves": []}, {"name": "A", "curves": []}])", "/clips/1"},
        {R"([{"curves": []}])", "/clips/0/name"},
    };
    for (auto& c : cases) {
        std::string scene = std::string(R"({"name": "s", "objects": [{"name": "G", "components": [{"type": "AnimationController",
          "graph": {"layers": [{"name": "L", "states": [{"name": "A", "length": 1}]}], "clips": )") + c.clips + "}}]}]}";
        try {
            loadSceneJson(world, nlohmann::json::parse(scene), "bad.json");
            ADD_FAILURE() << c.clips;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
