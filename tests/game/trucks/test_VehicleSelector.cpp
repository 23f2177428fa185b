// The vehicle choice screen and the driving scene's spawner, through the bundled scenes:
// the sixteen templates, the stands, the orbit camera and the stored choice.
#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "game/trucks/VehicleSelector.h"
#include "platform/vehicles/VehicleCamera.h"
#include "platform/vehicles/VehicleController.h"
#include "platform/vehicles/VehicleScene.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

Project bundledProject() { return Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json"); }

class VehicleChoiceTest : public test::TestWorld {
protected:
    // The two frames let the selector build its vehicles before a test looks at them. The selector
    // pointer belongs to the loaded scene, so after a change of scene the objects have to be
    // looked up again.
    VehicleChoiceTest() {
        scenes = &Scenes::install(world, bundledProject());
        scenes->load("veiculos");
        frames(2);
        selector = world.findFirst<VehicleSelector>();
    }
    // All active indices are returned, so comparing with a one-element list proves that the wanted
    // vehicle is on and that the others are off.
    std::vector<int> activeIndices() const {
        std::vector<int> out;
        for (size_t i = 0; i < selector->_spawnedVehicles.size(); ++i)
            if (selector->_spawnedVehicles[i]->object().activeSelf()) out.push_back(static_cast<int>(i));
        return out;
    }
    VehicleController& shown() const { return *selector->_spawnedVehicles[static_cast<size_t>(selector->selectedIndex)]; }
    Vec3 stand(const char* path) const { return world.findByPath(path)->transform().position(); }
    VehicleCameraOrbit& orbit() const { return *world.findByPath("CameraVeiculo")->getComponent<VehicleCameraOrbit>(); }

    Scenes* scenes = nullptr;
    VehicleSelector* selector = nullptr;
};

}  // namespace

TEST_F(VehicleChoiceTest, BrowsingWrapsAndShowsOnlyTheBrowsedVehicleTheBoatOnItsStand) {
    ASSERT_NE(selector, nullptr);
    ASSERT_EQ(selector->_spawnedVehicles.size(), 16u);
    EXPECT_EQ(activeIndices(), std::vector<int>{0});
    EXPECT_TRUE(orbit().enabled());
    EXPECT_EQ(selector->VelozCamera.get(), world.findByPath("CameraVeiculo")->getComponent<VehicleCamera>());

    struct Step {
        void (VehicleSelector::*op)();
        int from, expected;
        const char* stand;
    };
    // With sixteen vehicles the indices run from 0 to 15: the first two rows wrap at either end,
    // the next two reach the boat at 12 from both sides, the fifth leaves it for the common stand
    // and the last is a plain step back.
    const Step steps[] = {
        {&VehicleSelector::PreviousVehicle, 0, 15, "PosicaoVeiculo"},
        {&VehicleSelector::NextVehicle, 15, 0, "PosicaoVeiculo"},
        {&VehicleSelector::NextVehicle, 11, 12, "PosicaoBarco"},
        {&VehicleSelector::PreviousVehicle, 13, 12, "PosicaoBarco"},
        {&VehicleSelector::NextVehicle, 12, 13, "PosicaoVeiculo"},
        {&VehicleSelector::PreviousVehicle, 8, 7, "PosicaoVeiculo"},
    };
    for (const Step& s : steps) {
        // Writing the index does not switch any object. In the third row vehicle 0 is still active
        // while the index says 11, and NextVehicle must leave only 12 active, so it may not rely
        // on hiding just the vehicle at the old index.
        selector->selectedIndex = s.from;
        (selector->*s.op)();
        EXPECT_EQ(selector->selectedIndex, s.expected) << "from " << s.from;
        EXPECT_EQ(activeIndices(), std::vector<int>{s.expected}) << "from " << s.from;
        EXPECT_NEAR(distance(shown().transform().position(), stand(s.stand)), 0, 1e-4) << "from " << s.from;
        EXPECT_EQ(VehicleSceneManager::of(world).activePlayerVehicle.get(), &shown());
        EXPECT_FALSE(shown().controllable);
    }
    EXPECT_NE(dynamic_cast<BoatController*>(selector->_spawnedVehicles[12].get()), nullptr) << "index 12 is the boat";

    selector->boatSpawnPosition = nullptr;  // without a boat stand the boat takes the common one
    selector->selectedIndex = 11;
    selector->NextVehicle();
    EXPECT_NEAR(distance(shown().transform().position(), stand("PosicaoVeiculo")), 0, 1e-4);
}

TEST_F(VehicleChoiceTest, SelectingStoresTheIndexLeavesForTheDrivingSceneWhichSpawnsItAlsoAfterARestart) {
    // Starting from 6, NextVehicle makes it 7, an index that differs from the spawner's fallback
    // 0, so a lost choice would show.
    selector->selectedIndex = 6;
    selector->NextVehicle();
    selector->SelectVehicle();
    EXPECT_EQ(Preferences::getInt("SelectedVelozVehicle", -1), 7);
    EXPECT_FALSE(orbit().enabled());
    EXPECT_TRUE(shown().controllable);
    EXPECT_EQ(VehicleSceneManager::of(world).registeredVehicle.get(), &shown());
    ASSERT_TRUE(scenes->hasPendingLoad()) << "the load waits for the end of the frame";
    // The pending load is applied by hand here. From this point selector and shown() belong to the
    // scene that was left, so the checks go through the spawner.
    ASSERT_TRUE(scenes->applyPending());
    frames(2);
    auto* spawner = world.findFirst<VehicleSpawner>();
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->spawnedIndex, 7);
    ASSERT_TRUE(spawner->spawned);
    EXPECT_EQ(spawner->spawned->object().name, "CaminhaoRoxo");
    EXPECT_TRUE(spawner->spawned->controllable);

    // A restart: the preferences as the last orderly end wrote them, a fresh world.
    Preferences::save();
    Preferences::reload();
    World fresh;
    Scenes::install(fresh, bundledProject()).load("conducao");
    for (int i = 0; i < 2; ++i) fresh.step(1.0f / 60);
    EXPECT_EQ(fresh.findFirst<VehicleSpawner>()->spawnedIndex, 7);
}

TEST_F(VehicleChoiceTest, DeselectingPutsTheDrivenVehicleBackOnItsStandAtRest) {
    // With no next scene SelectVehicle stays in this one, so the vehicle can be driven and then
    // deselected here.
    selector->nextScene.clear();
    selector->SelectVehicle();
    world.input().setAxis("Vertical", 1);
    world.input().setAxis("Horizontal", 1);
    runFor(2.5f);
    // Without real speed first, the checks for standstill below would also pass if deselecting did
    // nothing.
    ASSERT_GT(shown().body()->velocity().magnitude(), 1.0f) << "it drove off the stand";
    ASSERT_TRUE(shown().engineRunning);

    selector->DeSelectVehicle();
    EXPECT_EQ(VehicleSceneManager::of(world).registeredVehicle.get(), nullptr);
    EXPECT_FALSE(shown().controllable);
    EXPECT_FALSE(shown().engineRunning);
    EXPECT_NEAR(distance(shown().transform().position(), stand("PosicaoVeiculo")), 0, 1e-4);
    EXPECT_EQ(shown().body()->velocity(), Vec3::zero());
    EXPECT_EQ(shown().body()->angularVelocity(), Vec3::zero());
    EXPECT_TRUE(orbit().enabled());
    // Both axes are still held at 1 during these frames. The limit is 0.5 rather than 0, which
    // leaves room for the vehicle settling on the stand.
    frames(30);
    EXPECT_LT(shown().body()->velocity().magnitude(), 0.5f) << "it stays on its stand: the axes no longer reach it";
}

namespace {
class SpawnerTest : public test::TestWorld {
protected:
    // A list of `n` small templates and a spawner in `w`; returns the spawner after its start.
    static VehicleSpawner& spawn(World& w, int n) {
        SceneObject& templates = w.createObject("Modelos");
        auto& list = w.createObject("Lista").addComponent<VehicleTemplates>();
        for (int i = 0; i < n; ++i) {
            SceneObject& t = w.createObject("Veiculo" + std::to_string(i), &templates);
            t.addComponent<RigidBody>().gravityOn = false;
            t.addComponent<VehicleController>();
            list.vehicles.emplace_back(&t);
        }
        // The templates are switched off through their holder before the first step, so they do
        // not run as vehicles themselves. The spawner is given no list and has to find it in the
        // world; what it spawns must be active although the templates' holder is not.
        templates.setActive(false);
        auto& s = w.createObject("Spawn").addComponent<VehicleSpawner>();
        w.step(1.0f / 60);
        return s;
    }
};
}  // namespace

TEST_F(SpawnerTest, AStoredIndexOutsideTheListFallsBackToTheFirstVehicleWithOneWarning) {
    // Marks the case where no key is written at all; the number itself is never stored.
    constexpr int kNothingStored = -100;
    struct Case {
        int stored, spawned;
        size_t warnings;
    };
    // For three vehicles the valid indices are 0 to 2, so 2 is the last good one and 3 the first
    // bad one. A missing choice gives vehicle 0 without a warning, a bad one gives 0 with a
    // warning.
    for (Case c : {Case{kNothingStored, 0, 0}, Case{2, 2, 0}, Case{3, 0, 1}, Case{-1, 0, 1}, Case{99, 0, 1}}) {
        SCOPED_TRACE(c.stored);
        World w;
        log.clear();
        Preferences::deleteAll();
        if (c.stored != kNothingStored) Preferences::setInt("SelectedVelozVehicle", c.stored);
        VehicleSpawner& s = spawn(w, 3);
        EXPECT_EQ(s.spawnedIndex, c.spawned);
        ASSERT_TRUE(s.spawned);
        EXPECT_EQ(s.spawned->object().name, "Veiculo" + std::to_string(c.spawned));
        EXPECT_TRUE(s.spawned->controllable);
        EXPECT_TRUE(s.spawned->object().activeInHierarchy());
        EXPECT_EQ(VehicleSceneManager::of(w).registeredVehicle.get(), s.spawned.get());
        size_t warnings = 0;
        for (const LogLine& l : log.lines()) warnings += l.level == LogLevel::Warning;
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(log.lines().size(), c.warnings) << "and nothing else";
    }
}

TEST_F(SpawnerTest, AnEmptyListIsOneErrorAndTheSelectorDoesNothing) {
    auto& selector = world.createObject("Seletor").addComponent<VehicleSelector>();
    VehicleSpawner& s = spawn(world, 0);
    EXPECT_FALSE(s.spawned);
    ASSERT_EQ(log.lines().size(), 2u) << testing::PrintToString(log.texts());
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[1].level, LogLevel::Error);
    // With no vehicles there is no index to wrap to, so all four calls return without moving
    // selectedIndex, storing a choice or logging.
    selector.NextVehicle();
    selector.PreviousVehicle();
    selector.SelectVehicle();
    selector.DeSelectVehicle();
    frames(2);
    EXPECT_EQ(selector.selectedIndex, 0);
    EXPECT_EQ(log.lines().size(), 2u) << "nothing more is said";
    EXPECT_FALSE(Preferences::hasKey("SelectedVelozVehicle"));
}
