// The somersault off a wall: the look-out for walls on the wall layers and the button that
// follows it, the flip's push, its two events and their timing.
#include <gtest/gtest.h>

#include "engine/animation/AnimationController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/TextLabel.h"
#include "game/economy/PerformanceTracker.h"
#include "game/world/WallFlip.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

AnimationGraphRef walkerGraph() {
    NoObjects ctx;
    AnimationGraphRef g;
    Codec<AnimationGraphRef>::load(g, nlohmann::json::parse(R"({"name": "walker", "layers": [{"name": "Base Layer",
        "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Mortal", "length": 1.25}],
        "transitions": [{"from": "Mortal", "to": "Idle", "duration": 0.25, "hasExitTime": true, "exitTime": 1}]}]})"),
                                   ctx);
    return g;
}

constexpr int kWallSlot = 5;
constexpr float kDt = 0.125f;  // exact in binary: the event times below compare exactly

class WallFlipTest : public test::TestWorld {
protected:
    WallFlipTest() {
        wall.setLayer(kWallSlot);
        wall.addComponent<BoxCollider>().setSize({4, 2, 0.5f});
        placeWall(1.5f);
        button.addComponent<Button>();
    }
    // The wall's face towards the walker at `front` units ahead (+Z), chest high.
    void placeWall(float front) { wall.transform().setPosition({0, 1, front + 0.25f}); }

    // The walker, built as a scene load would: fields first, then its lifecycle.
    vWallFlipAction& makeWalker(bool withAnimator = true) {
        SceneObject& o = world.createObjectLoading("Pessoa");
        if (withAnimator) o.addComponent<AnimationController>().graph = walkerGraph();
        vWallFlipAction& f = o.addComponent<vWallFlipAction>();
        f.wallLayer = LayerMask::ofSlot(kWallSlot);
        f.actionButton = button.getComponent<Button>();
        f.OnStartAnimation.addListener([this] { starts.push_back(world.time().time); });
        f.OnEndAnimation.addListener([this] { ends.push_back(world.time().time); });
        world.awaken({&o});
        return f;
    }
    bool shown() const { return button.activeSelf(); }

    SceneObject& wall = world.createObject("Parede");
    SceneObject& button = world.createObject("BotaoMortal");
    std::vector<double> starts, ends;
};

}  // namespace

TEST_F(WallFlipTest, TheButtonShowsExactlyWhileAWallOfTheWallLayersIsInReach) {
    vWallFlipAction& flip = makeWalker();
    EXPECT_FALSE(shown()) << "hidden when enabled, until the first detection";
    frames(1);
    EXPECT_TRUE(shown());
    EXPECT_FLOAT_EQ(flip.lastHit.distance, 1.0f) << "the sphere's centre travels to one radius short of the face";
    EXPECT_EQ(flip.lastHit.collider.get(), wall.getComponent<BoxCollider>());

    flip.transform().setEulerAngles({0, 180, 0});
    frames(1);
    EXPECT_FALSE(shown()) << "turning away hides it at the next frame";
    EXPECT_FALSE(flip.nearWall);
    EXPECT_EQ(flip.lastHit.collider.get(), wall.getComponent<BoxCollider>()) << "the last hit is kept";
    flip.transform().setEulerAngles({0, 0, 0});

    struct Case {
        float front;  // the wall's face, units ahead
        int layer;
        bool near;
        float distance;
    };
    const Case cases[] = {
        {2.45f, kWallSlot, true, 1.95f},  // the sweep's centre reaches detectDistance (2)
        {2.6f, kWallSlot, false, 0},
        {1.5f, 3, false, 0},              // another layer never counts
        {0.3f, kWallSlot, true, 0},       // nearer than detectRadius: still a wall, at distance 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front);
        placeWall(c.front);
        wall.setLayer(c.layer);
        frames(1);
        EXPECT_EQ(shown(), c.near);
        EXPECT_EQ(flip.nearWall, c.near);
        if (c.near) {
            EXPECT_NEAR(flip.lastHit.distance, c.distance, 1e-4f);
            EXPECT_NEAR(distance(flip.lastHit.normal, Vec3(0, 0, -1)), 0, 1e-4f) << "the wall's own normal";
        }
    }
    // A hidden character takes its button with it; shown again, the button waits for the look-out.
    ASSERT_TRUE(shown());
    flip.object().setActive(false);
    EXPECT_FALSE(shown());
    flip.object().setActive(true);
    EXPECT_FALSE(shown());
    frames(1);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(log.lines().empty());
}

// The push ends exactly at start + normal x pushBackDistance whatever the frame lengths; the
// end event comes one frame after the press plus the length of the state current then,
// which is still the state being left while the cross-fade runs.
TEST_F(WallFlipTest, APressPushesOffTheWallAndRaisesTheEndEventAfterTheCurrentStatesLength) {
    struct Case {
        std::vector<float> deltas;  // frame lengths after the press, repeating the last
        float crossFade;
        double endAfter;  // seconds after the press
    };
    const Case cases[] = {
        {{kDt}, 0.25f, kDt + 2.0},                // Idle is still current one frame on
        {{kDt}, 0, kDt + 1.25},                   // no fade: Mortal is
        {{0.05f, 0.013f, 0.09f, 0.031f}, 0.25f, -1},  // uneven frames: only the push is checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crossFade);
        starts.clear(), ends.clear();
        vWallFlipAction& flip = makeWalker();
        flip.crossFadeTransition = c.crossFade;
        frames(1, kDt);
        ASSERT_TRUE(shown());
        Vec3 start = flip.transform().position();
        Vec3 target = start + flip.lastHit.normal * flip.pushBackDistance;
        double pressed = world.time().time;
        ASSERT_TRUE(button.getComponent<Button>()->click());
        EXPECT_EQ(starts, (std::vector<double>{pressed})) << "the start event at once";
        AnimationController& anim = *flip.object().getComponent<AnimationController>();
        EXPECT_TRUE(anim.currentStateInfo().isName("Mortal") || anim.nextStateInfo().isName("Mortal"));

        bool moving = false;
        for (size_t i = 0; world.time().time < pressed + 4; ++i) {
            frames(1, c.deltas[std::min(i, c.deltas.size() - 1)]);
            Vec3 p = flip.transform().position();
            if (p != start && p != target) moving = true;
        }
        EXPECT_TRUE(moving) << "smoothly, over several frames";
        EXPECT_EQ(flip.transform().position(), target);
        EXPECT_NEAR(distance(target, start + Vec3(0, 0, -0.5f)), 0, 1e-5f);
        if (c.endAfter >= 0) EXPECT_EQ(ends, (std::vector<double>{pressed + c.endAfter}));
        else EXPECT_EQ(ends.size(), 1u);
        world.destroy(flip.object());
        frames(1, kDt);
    }
}

TEST_F(WallFlipTest, EachPressStartsItsOwnFlipAndNoPushWithoutAPushBackDistance) {
    vWallFlipAction& flip = makeWalker();
    flip.pushBackDistance = 0;
    frames(1, kDt);
    Vec3 start = flip.transform().position();
    Button& b = *button.getComponent<Button>();
    b.click();
    frames(2, kDt);
    b.click();  // in the middle of the first flip
    runFor(float(world.time().time) + 5, kDt);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(flip.transform().position(), start);

    // Away from any wall the button is hidden and a press (a script's click on it) does nothing.
    placeWall(10);
    frames(1, kDt);
    EXPECT_FALSE(b.click());
    EXPECT_EQ(starts.size(), 2u);
}

TEST_F(WallFlipTest, WithoutAnAnimatorTheButtonStillFollowsTheWallButPressesDoNothing) {
    Button& b = *button.getComponent<Button>();
    int stale = 0;
    b.onClick.addListener([&] { ++stale; });
    vWallFlipAction& flip = makeWalker(false);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Animator não encontrado no player!"}));
    frames(1);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(b.click());
    EXPECT_EQ(stale, 0) << "the button's earlier listeners were removed";
    Vec3 start = flip.transform().position();
    runFor(3);
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(flip.transform().position(), start);
}

// The bundled city: the chosen rider walks up to a building, the button shows, a press flips
// it off the wall and pays a somersault; the dance and the somersault take the hitch trigger
// and the somersault button out of play for a while.
class CityWallFlipTest : public test::TestWorld {
protected:
    CityWallFlipTest() {
        Project project = Project::load(std::filesystem::path(ZAV_SOURCE_DIR) / "content/project.json");
        Scenes::install(world, project).load("city");
        frames(1);
        click("Selecao/SelecionarPersonagem");
        click("Selecao/SelecionarMoto");
        walker = &at("Piloto1");
        flip = walker->getComponent<vWallFlipAction>();
        button = &at("Canvas/Acoes/SaltoMortal/BotaoMortal1");
    }
    SceneObject& at(const char* path) {
        SceneObject* o = world.findByPath(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    void click(const char* path) {
        ASSERT_TRUE(at(path).getComponent<Button>()->click()) << path;
        frames(1);
    }
    // The walker goes left along the avenue into the building on that side.
    void walkToTheWall() {
        world.input().setAxis("Horizontal", -1);
        runFor(float(world.time().time) + 6);
        world.input().setAxis("Horizontal", 0);
        frames(10);
    }
    SceneObject* walker = nullptr;  // once the rider is chosen, off the selection stand
    vWallFlipAction* flip = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(CityWallFlipTest, WalkingUpToABuildingShowsTheButtonAndAFlipPaysASomersault) {
    EXPECT_FALSE(button->activeSelf()) << "no wall by the selection stand";
    EXPECT_FALSE(at("Canvas/Acoes/SaltoMortal/BotaoMortal2").activeSelf()) << "the other rider's, hidden with it";
    walkToTheWall();
    ASSERT_TRUE(button->activeSelf());
    ASSERT_EQ(flip->lastHit.collider->object().path(), "Predios/Predio04");
    EXPECT_EQ(flip->lastHit.collider->object().layer(), world.service<Scenes>()->project().layerIndex("Wall"));

    PerformanceTracker& tracker = *world.findFirst<PerformanceTracker>();
    int before = tracker.saltosMortaisRealizados;
    Vec3 start = walker->transform().position();
    Transform& visual = at("Piloto1/VisualPiloto").transform();
    click("Canvas/Acoes/SaltoMortal/BotaoMortal1");
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        highest = std::max(highest, visual.localPosition().y);
    }
    EXPECT_GT(highest, 2.0f) << "the somersault's clip throws the body up and over";
    EXPECT_NEAR(walker->transform().position().x - start.x, 0.5f, 0.05f) << "pushed off the wall along its normal";
    EXPECT_EQ(tracker.saltosMortaisRealizados, before) << "counted when the animation has had time to end";
    runFor(float(world.time().time) + 1.5f);
    EXPECT_EQ(tracker.saltosMortaisRealizados, before + 1);
    EXPECT_EQ(at("Canvas/HUD/Carteira").getComponent<TextLabel>()->text, "$ 2");
    EXPECT_EQ(visual.localPosition(), Vec3()) << "landed";
}

TEST_F(CityWallFlipTest, ADanceTakesTheHitchAndTheSomersaultButtonOutOfPlayForItsLengthAndMore) {
    Collider& hitch = *at("CarroPongar/Pongar").getComponent<Collider>();
    SceneObject& holder = at("Canvas/Acoes/SaltoMortal");
    double pressed = world.time().time;
    click("Canvas/Acoes/Dancar");  // the walker's dance lasts 5 s; both come back 2 s later
    std::vector<double> hitchOn, holderOn;
    bool h = hitch.enabled(), b = holder.activeSelf();
    EXPECT_FALSE(h);
    EXPECT_FALSE(b);
    while (world.time().time < pressed + 9) {
        frames(1);
        if (hitch.enabled() != h && (h = hitch.enabled())) hitchOn.push_back(world.time().time - pressed);
        if (holder.activeSelf() != b && (b = holder.activeSelf())) holderOn.push_back(world.time().time - pressed);
    }
    ASSERT_EQ(hitchOn.size(), 3u) << "back at 2 and 4 for a frame each, then for good";
    EXPECT_NEAR(hitchOn[2], 6, 0.1);
    ASSERT_EQ(holderOn.size(), 1u);
    EXPECT_NEAR(holderOn[0], 7, 0.1);
    EXPECT_TRUE(h);
    EXPECT_TRUE(b);

    // Paused, they stay off until time runs again.
    click("Canvas/Acoes/Dancar");
    frames(30);
    world.time().timeScale = 0;
    frames(600);
    EXPECT_FALSE(hitch.enabled());
    EXPECT_FALSE(holder.activeSelf());
    world.time().timeScale = 1;
    runFor(float(world.time().time) + 8);
    EXPECT_TRUE(hitch.enabled());
    EXPECT_TRUE(holder.activeSelf());
}
