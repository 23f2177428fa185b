/*
 * Runs a scene manager over a project of three scene files and checks when a load happens, what
 * survives it and what a failed one leaves. Calling load switches scenes at once, while a request
 * made during a frame waits until step has finished that frame. ScenesAsker makes such requests
 * from its update and records its late updates in a list shared by all its instances.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "engine/scene/Scenes.h"
#include "support/TestWorld.h"
#include "support/ProjectSettings.h"

using namespace zav;
using Json = nlohmann::json;

namespace {

// Asks for a scene load from inside the frame and notes what the late update still sees.
struct ScenesAsker : Component {
    std::string next;
    bool restart = false;
    // Static, so the notes outlive the components that a scene change destroys; the fixture clears
    // it because it would otherwise carry over between tests.
    static inline std::vector<std::string> seen;
    // A restart wins over a named scene. With neither set nothing is asked, so scene "two" stays
    // once it is loaded.
    void onUpdate() override {
        if (restart) Scenes::requestRestart(world());
        else if (!next.empty()) Scenes::requestLoad(world(), next);
    }
    void onLateUpdate() override { seen.push_back("late in " + object().name); }
};
ZAV_COMPONENT(ScenesAsker) {
    t.field("next", &ScenesAsker::next);
    t.field("restart", &ScenesAsker::restart);
}

class ScenesTest : public test::TestWorld {
protected:
    // The files have to exist before the project is loaded from disk. The order of the list gives
    // the build indexes: one is 0, two is 1, broken is 2. The broken scene is valid JSON and fails
    // only when it is loaded, on its unknown component type.
    ScenesTest() {
        ScenesAsker::seen.clear();
        write("scenes/one.json", R"({"name": "one", "objects": [{"name": "First", "components": [{"type": "ScenesAsker", "next": "two"}]}]})");
        write("scenes/two.json", R"({"name": "two", "objects": [{"name": "Second", "components": [{"type": "ScenesAsker"}]}]})");
        write("scenes/broken.json", R"({"name": "broken", "objects": [{"name": "X", "components": [{"type": "NoSuchType"}]}]})");
        Json p = {{"scenes",
                   {{{"name", "one"}, {"file", "scenes/one.json"}},
                    {{"name", "two"}, {"file", "scenes/two.json"}},
                    {{"name", "broken"}, {"file", "scenes/broken.json"}}}},
                  {"settings", test::projectSettings()}};
        write("project.json", p.dump());
        scenes = &Scenes::install(world, Project::load(data.path() / "project.json"));
    }
    void write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((data.path() / name).parent_path());
        std::ofstream(data.path() / name) << text;
    }
    Scenes* scenes = nullptr;
};

}  // namespace

TEST_F(ScenesTest, ARequestDuringAFrameIsCarriedOutAfterTheFrame) {
    scenes->load("one");
    EXPECT_EQ(scenes->currentName(), "one");
    EXPECT_EQ(scenes->currentIndex(), 0);
    auto& kept = world.createObject("Kept");
    world.keepAcrossLoads(kept);
    // A Ref turns false once its object is gone, so it can be tested after the load, when a plain
    // pointer would dangle.
    Ref<SceneObject> first(world.findByPath("First"));

    scenes->step(1.0f / 60);  // First asks for "two" in its update
    // The frame ran to its end with the old scene; the new one came after it.
    EXPECT_EQ(ScenesAsker::seen, (std::vector<std::string>{"late in First"}));
    EXPECT_FALSE(first);
    EXPECT_NE(world.findByPath("Second"), nullptr);
    EXPECT_EQ(world.findByPath("Kept"), &kept);
    EXPECT_EQ(scenes->currentName(), "two");
    EXPECT_EQ(scenes->currentIndex(), 1);
    // The request is used up by the load; left pending, it would load the scene again after the
    // next frame.
    EXPECT_FALSE(scenes->hasPendingLoad());
}

TEST_F(ScenesTest, RestartGivesFreshObjectsAndByIndexWorks) {
    scenes->load(1);
    auto* second = world.findByPath("Second")->getComponent<ScenesAsker>();
    // Set only on the live component and not in the scene file, so a fresh copy has false again.
    second->restart = true;
    Ref<SceneObject> before(world.findByPath("Second"));
    scenes->step(1.0f / 60);
    EXPECT_FALSE(before);
    ASSERT_NE(world.findByPath("Second"), nullptr);
    EXPECT_FALSE(world.findByPath("Second")->getComponent<ScenesAsker>()->restart);  // authored value again
    // The direct load counts as one and the restart as the second.
    EXPECT_EQ(scenes->loadCount(), 2);
    EXPECT_EQ(world.roots().size(), 1u);
}

// A direct load reports failure by throwing, a request by logging and leaving nothing pending.
// Either way the current scene stays.
TEST_F(ScenesTest, ABrokenOrUnknownSceneLeavesTheCurrentOneRunning) {
    scenes->load("one");
    EXPECT_THROW(scenes->load("broken"), SceneError);
    EXPECT_NE(world.findByPath("First"), nullptr);
    EXPECT_EQ(scenes->currentName(), "one");
    EXPECT_THROW(scenes->load(7), std::out_of_range);

    scenes->request("nowhere");
    scenes->request(-1);
    EXPECT_FALSE(scenes->hasPendingLoad());
    EXPECT_TRUE(log.contains("no scene named \"nowhere\" in the project"));
    EXPECT_TRUE(log.contains("no scene with build index -1 in the project"));

    World bare;  // game code asking a world that has no scene manager
    // Index 1 exists in the fixture's project, but this world has no manager installed, so the
    // call logs and returns.
    Scenes::requestLoad(bare, 1);
    EXPECT_TRUE(log.contains("no scene manager: scenes cannot be loaded here"));
}
