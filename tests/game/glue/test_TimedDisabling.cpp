/*
 * Tests two components that switch things off while an animator is in a listed state and back on
 * after a wait: DesativarTriggers for colliders, DesativarButton for objects. The fixture puts
 * both on one walker with a two-state animation graph, so a single play("Mortal") drives both at
 * once. Tests then step in frames of 0.125 s and compare the times of the changes, or look at the
 * state after a pause or a deactivation.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "game/glue/TimedDisabling.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// The graph text names no scene objects, so a context that resolves nothing is enough to load it.
struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// A 5-second somersault that goes back to idling at its end.
AnimationGraphRef somersaultGraph() {
    // An exit time of 1 is one full play of the state, here 5 s, and a duration of 0 switches to
    // Idle without a blend.
    NoObjects ctx;
    AnimationGraphRef g;
    Codec<AnimationGraphRef>::load(g, nlohmann::json::parse(R"({"name": "walker", "layers": [{"name": "Base Layer",
        "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Mortal", "length": 5}],
        "transitions": [{"from": "Mortal", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1}]}]})"),
                                   ctx);
    return g;
}

constexpr float kDt = 0.125f;  // exact in binary: the times below compare exactly

// The members are references initialised in declaration order, so walker must stay first: the
// components after it are added to it.
class TimedDisablingTest : public test::TestWorld {
protected:
    SceneObject& walker = world.createObject("Walker");
    AnimationController& anim = walker.addComponent<AnimationController>();
    DesativarTriggers& triggers = walker.addComponent<DesativarTriggers>();
    DesativarButton& buttons = walker.addComponent<DesativarButton>();
    Collider& zone = world.createObject("Zone").addComponent<BoxCollider>();
    SceneObject& button = world.createObject("Botao");
    TimedDisablingTest() {
        anim.graph = somersaultGraph();
        zone.setTrigger(true);
        triggers.collidersToDisable = {&zone};
        // The list holds a name the graph lacks, and the same state both with and without its
        // layer name.
        triggers.animacoesDesativarColliders = {"Danca", "Mortal", "Base Layer.Mortal"};
        buttons.objetosToDesativar = {&button};
        buttons.animacoesDesativarObjetos = {"Base Layer.Mortal"};
        // Starts the components only after their lists are filled. The graph is in Idle then,
        // which neither list names.
        frames(1, kDt);
    }
    // The game times at which the collider and the button changed state, until `until`.
    struct Changes {
        std::vector<float> zone, button;
    };
    // Takes an absolute game time; the 1e-4 margin stops rounding from adding a frame. States are
    // sampled after each frame, so a change is dated to the end of its frame.
    Changes run(float until) {
        Changes c;
        bool z = zone.enabled(), b = button.activeSelf();
        while (world.time().time < until - 1e-4f) {
            frames(1, kDt);
            if (zone.enabled() != z) c.zone.push_back(float(world.time().time)), z = zone.enabled();
            if (button.activeSelf() != b) c.button.push_back(float(world.time().time)), b = button.activeSelf();
        }
        return c;
    }
};

TEST_F(TimedDisablingTest, AFiveSecondStateWithTwoSecondsReactivation) {
    double t0 = world.time().time;
    anim.play("Mortal");
    // The collider's wait is 2 s: off at 0.125, on at 2.125, and off again at 2.25 because the
    // state still plays. At 6.375 the 5 s state is over, so it stays on. The button waits 5 + 2 s
    // from 0.125, giving 7.125, well inside the 9 s run.
    Changes c = run(float(t0) + 9);
    for (float& t : c.zone) t -= float(t0);
    for (float& t : c.button) t -= float(t0);
    // Off at once, back at 2, off again in the next frame, the same at 4, back for good at 6.
    EXPECT_EQ(c.zone, (std::vector<float>{0.125f, 2.125f, 2.25f, 4.25f, 4.375f, 6.375f}));
    // Off at once, back once after 5 + 2 seconds.
    EXPECT_EQ(c.button, (std::vector<float>{0.125f, 7.125f}));
    EXPECT_FALSE(triggers.collidersDesativados);
    EXPECT_FALSE(buttons.objetosDesativados);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TimedDisablingTest, AStateNotListedStartsNothing) {
    Changes c = run(3);
    EXPECT_TRUE(c.zone.empty());
    EXPECT_TRUE(c.button.empty());
}

TEST_F(TimedDisablingTest, UnderTimeScaleZeroTheThingsStayOff) {
    anim.play("Mortal");
    frames(1, kDt);
    world.time().timeScale = 0;
    // These are 25 s of unscaled frames, longer than either wait, so the waits must follow scaled
    // game time.
    frames(200, kDt);
    EXPECT_FALSE(zone.enabled());
    EXPECT_FALSE(button.activeSelf());
    world.time().timeScale = 1;
    runFor(float(world.time().time) + 8, kDt);
    EXPECT_TRUE(zone.enabled());
    EXPECT_TRUE(button.activeSelf());
}

TEST_F(TimedDisablingTest, DeactivatingTheObjectMidSequencePutsTheThingsBack) {
    anim.play("Mortal");
    frames(4, kDt);
    // No frame runs before the checks: the restoring has to happen within the deactivation itself,
    // since an inactive object's wait would not finish.
    walker.setActive(false);
    EXPECT_TRUE(zone.enabled());
    EXPECT_TRUE(button.activeSelf());
    EXPECT_FALSE(triggers.collidersDesativados);
    EXPECT_FALSE(buttons.objetosDesativados);
    walker.setActive(true);  // still in the somersault: a new sequence
    frames(1, kDt);
    EXPECT_FALSE(zone.enabled());
    EXPECT_FALSE(button.activeSelf());
    runFor(float(world.time().time) + 10, kDt);
    EXPECT_TRUE(zone.enabled());
    EXPECT_TRUE(button.activeSelf());
}

}  // namespace
