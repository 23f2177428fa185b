/*
 * Checks the parts of a character's face: glasses switched by name, LED eyes flipped by a button,
 * eyes and lids that move on random timing, and a camera that leaves the head layer out in one
 * view mode. Each fixture builds its own small scene in a TestWorld. Components that need their
 * fields at the start are added to an inactive object, given their fields and only then activated.
 * The tests step the world with frames or runFor and read the outcome from public fields, object
 * flags, materials and the log.
 */
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/animation/AnimationGraph.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scenes.h"
#include "game/characters/Face.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// --- glasses ----------------------------------------------------------------------------------

class OculosTest : public test::TestWorld {
protected:
    SceneObject& player = tagged("Jogador");
    // Creation order is sibling order, and the tests expect the glasses in hierarchy order, so
    // these fields must keep theirs. A depth-first walk from the player meets Bolsa,
    // MeusOculosEscuros, Oculos, oculos.
    SceneObject& hidden = world.createObject("Bolsa", &player);
    SceneObject& nested = world.createObject("MeusOculosEscuros", &hidden);
    SceneObject& direct = world.createObject("Oculos", &player);
    SceneObject& lower = world.createObject("oculos", &player);
    OculosManager& manager = world.createObject("Gerente").addComponent<OculosManager>();

    SceneObject& tagged(const char* name) {
        auto& o = world.createObject(name);
        o.tag = "Player";
        return o;
    }
    OculosTest() {
        // Both Bolsa and the glasses inside it start inactive, so a search that skipped inactive
        // objects would find one match instead of two.
        hidden.setActive(false);
        nested.setActive(false);
    }
};

TEST_F(OculosTest, GlassesAreEveryNameHoldingOculosInHierarchyOrderInactiveOnesIncluded) {
    manager.AtivarOculos();
    ASSERT_EQ(manager.oculos.size(), 2u);
    EXPECT_EQ(manager.oculos[0].get(), &nested);  // under the inactive child, which comes first
    EXPECT_EQ(manager.oculos[1].get(), &direct);
    EXPECT_TRUE(nested.activeSelf());
    EXPECT_FALSE(hidden.activeSelf());  // only the glasses themselves are switched
    EXPECT_TRUE(lower.activeSelf());
    manager.DesativarOculos();
    EXPECT_FALSE(nested.activeSelf());
    EXPECT_FALSE(direct.activeSelf());
    EXPECT_TRUE(lower.activeSelf());  // a lower-case first letter does not match
}

TEST_F(OculosTest, WithoutAPlayerTheLastListIsUsed) {
    // The player is looked up among active objects only, so switching it off makes the search fail
    // and leaves the list as it was.
    player.setActive(false);
    manager.AtivarOculos();  // before any search: nothing known, nothing happens
    EXPECT_TRUE(manager.oculos.empty());
    player.setActive(true);
    manager.AtivarOculos();
    // The list filled by the call above is still held, so the glasses can be switched off without
    // finding the player again. activeSelf reads the object's own flag, so the inactive parent
    // does not decide the check.
    player.setActive(false);
    manager.DesativarOculos();
    EXPECT_FALSE(direct.activeSelf());
}

// --- LED eyes ---------------------------------------------------------------------------------

class ToggleEyesTest : public test::TestWorld {
protected:
    SceneObject& buttonObject = world.createObject("BotaoOlhos");
    Image& image = buttonObject.addComponent<Image>();
    Button& button = buttonObject.addComponent<Button>();
    SceneObject& holder = world.createObject("Olhos");
    ToggleEyes* eyes = nullptr;

    ToggleEyes& make() {
        // Activation starts the component, so the holder stays inactive until the button and both
        // sprite names are set.
        holder.setActive(false);
        eyes = &holder.addComponent<ToggleEyes>();
        eyes->toggleButton = &button;
        eyes->eyesOnSprite = "olhos_on";
        eyes->eyesOffSprite = "olhos_off";
        holder.setActive(true);
        return *eyes;
    }
};

TEST_F(ToggleEyesTest, TheEyesAreFoundLaterHiddenAndFlippedByTheButton) {
    auto& c = make();
    frames(1);
    runFor(1.2f);  // searched at 0, 0.5, 1.0: not there yet
    auto& led = world.createObject("EyesLed");
    // runFor takes a time on the world clock, not a length: this stops at 1.6 s, just after the
    // search at 1.5 s that finds the new object.
    runFor(1.6f);
    EXPECT_EQ(c.eyesLedObject.get(), &led);
    EXPECT_FALSE(led.activeSelf());
    EXPECT_EQ(image.sprite, "olhos_off");
    button.click();
    EXPECT_TRUE(led.activeSelf());
    EXPECT_EQ(image.sprite, "olhos_on");
    // A search still running would find the object again and hide it, undoing the click.
    runFor(3);
    EXPECT_TRUE(led.activeSelf());  // the search has ended
    EXPECT_EQ(world.sequenceCount(), 0u);
}

TEST_F(ToggleEyesTest, ASearchEndedByHidingItsObjectStartsAgainWhenItComesBack) {
    make();
    frames(3);
    holder.setActive(false);  // ends the search
    frames(2);
    // Created while no search runs, so it stays visible. The holder's return starts a new search
    // that looks at once, which is why a single frame is enough below.
    auto& led = world.createObject("EyesLed");
    runFor(1);
    EXPECT_TRUE(led.activeSelf());
    holder.setActive(true);
    frames(1);
    EXPECT_FALSE(led.activeSelf());
    EXPECT_EQ(eyes->eyesLedObject.get(), &led);
}

TEST_F(ToggleEyesTest, AnObjectSetInTheSceneEndsTheSearchAtOnceUntouched) {
    auto& led = world.createObject("EyesLed");
    // make() is not used here because eyesLedObject has to be set before activation. With the
    // object already known there is nothing to search for, and the hiding that follows a
    // successful search does not happen.
    holder.setActive(false);
    eyes = &holder.addComponent<ToggleEyes>();
    eyes->eyesLedObject = &led;
    holder.setActive(true);
    runFor(1);
    EXPECT_TRUE(led.activeSelf());
    EXPECT_EQ(image.sprite, "");
}

// --- moving eyes and blinks -------------------------------------------------------------------

AnimationGraphRef blinkGraph() {
    auto g = std::make_shared<AnimationGraph>();
    // No transition uses this trigger up, so once set it can be read through getBool until a test
    // resets it.
    g->parameters = {{"blink", AnimationParameterType::Trigger}};
    AnimationLayer base;
    base.name = "Base";
    AnimationState open;
    open.name = "Aberto";
    open.loop = true;
    base.states = {open};
    g->layers = {base};
    g->compile();
    return g;
}

class EyesControllerTest : public test::TestWorld {
protected:
    // All eyes start with this one material, so a test can tell whether the controller gave each
    // eye its own. Without separate materials, an offset written for one eye would move them all.
    MaterialRef shared = std::make_shared<Material>();
    std::vector<MeshRenderer*> eyeRenderers;
    std::vector<AnimationController*> lids;

    EyesController& make(int eyeCount = 2, int lidCount = 2) {
        auto& o = world.createObject("Rosto");
        o.setActive(false);
        auto& c = o.addComponent<EyesController>();
        for (int i = 0; i < eyeCount; ++i) {
            auto& eye = world.createObject("Olho" + std::to_string(i));
            eyeRenderers.push_back(&eye.addComponent<MeshRenderer>());
            eyeRenderers.back()->material = shared;
            c.eyes.emplace_back(&eye);
        }
        for (int i = 0; i < lidCount; ++i) {
            auto& lid = world.createObject("Palpebra" + std::to_string(i));
            lids.push_back(&lid.addComponent<AnimationController>());
            lids.back()->graph = blinkGraph();
            c.eyelids.emplace_back(&lid);
        }
        o.setActive(true);
        return c;
    }
};

TEST_F(EyesControllerTest, EyesHeadOnlyForMinusHalfZeroOrHalfAndEachEyeHasItsOwnMaterial) {
    world.random().setSeed(7);
    auto& c = make();
    frames(1);
    EXPECT_NE(c.eyeMaterials[0].get(), shared.get());
    EXPECT_NE(c.eyeMaterials[0].get(), c.eyeMaterials[1].get());
    std::set<float> targets;
    // 7200 frames of 1/60 s are two minutes, enough with this seed for all three targets to be
    // drawn.
    for (int i = 0; i < 60 * 120; ++i) {
        targets.insert(c.targetOffsetX);
        frames(1);
        float x = c.eyeMaterials[0]->getFloat("_OffsetX");
        // Going part of the way towards a target within 0.5 of the centre cannot overshoot it; the
        // small margin is for float rounding.
        ASSERT_LE(std::fabs(x), 0.5f + 1e-6f);
    }
    EXPECT_EQ(targets, (std::set<float>{-0.5f, 0.0f, 0.5f}));
}

TEST_F(EyesControllerTest, EachFrameClosesRateTimesDeltaOfTheRemainingDistance) {
    auto& c = make(1, 0);
    frames(1);  // starts paused with no pause left: this frame clears the pause
    // These are set after the first frame, so nothing that frame left in them enters the sums
    // below.
    c.targetOffsetX = 0.5f;
    c.isPaused = false;
    c.eyeMaterials[0]->setFloat("_OffsetX", 0);
    frames(1);
    // With a rate of 1, the first frame covers 0.5 / 60 = 0.00833. The second covers a sixtieth of
    // the remaining 0.49167, about 0.00819, and ends at 0.01653.
    EXPECT_FLOAT_EQ(c.eyeMaterials[0]->getFloat("_OffsetX"), 0.5f / 60.0f);
    frames(1);
    EXPECT_FLOAT_EQ(c.eyeMaterials[0]->getFloat("_OffsetX"), 0.5f / 60.0f + (0.5f - 0.5f / 60.0f) / 60.0f);
}

TEST_F(EyesControllerTest, TheFirstBlinkComesAfterFiveSecondsLaterOnesTwoToFiveApart) {
    world.random().setSeed(3);
    make(0, 2);
    std::vector<double> blinks;
    // One minute: the first blink at 5 s leaves 55 s, room for ten more even if each gap is the
    // longest, about 5 s.
    for (int i = 0; i < 60 * 60; ++i) {
        frames(1);
        if (lids[0]->getBool("blink")) {
            EXPECT_TRUE(lids[1]->getBool("blink"));
            blinks.push_back(world.time().time);
            // Reset by hand, or the same blink would be counted again on the next frame.
            lids[0]->resetTrigger("blink");
            lids[1]->resetTrigger("blink");
        }
    }
    ASSERT_GE(blinks.size(), 10u);
    // A blink shows only on a frame, so it can come up to 1/60 s late; the rest of the margin is
    // for rounding.
    EXPECT_NEAR(blinks[0], 5.0, 1.0 / 60 + 1e-4);
    for (size_t i = 1; i < blinks.size(); ++i) {
        EXPECT_GE(blinks[i] - blinks[i - 1], 2.0 - 1e-4);
        EXPECT_LE(blinks[i] - blinks[i - 1], 5.0 + 1.0 / 60 + 1e-4);
    }
}

TEST_F(EyesControllerTest, MissingPartsAreReportedOnceAndSkipped) {
    auto& o = world.createObject("Rosto");
    o.setActive(false);
    auto& c = o.addComponent<EyesController>();
    c.eyes = {&world.createObject("OlhoSemMalha")};
    c.eyelids = {&world.createObject("PalpebraSemAnimador")};
    o.setActive(true);
    // Six seconds take in the first blink at 5 s and hundreds of frames of eye movement, so a
    // message logged at each use would appear more than once.
    runFor(6);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Failed to find animator on object PalpebraSemAnimador",
                                                     "Failed to find mesh renderer on object OlhoSemMalha"}));
}

// --- the head layer ---------------------------------------------------------------------------

class HeadLayerTest : public test::TestWorld {
protected:
    VehicleCamera& vehicleCamera = world.createObject("CameraVeiculo").addComponent<VehicleCamera>();

    HeadLayer& make(bool withLayer) {
        Project project = Project::minimal();
        if (withLayer) project.layers[10] = "cabeca";
        // Installed before the component is activated, because HeadLayer looks its layer up by
        // name at that moment: headLayer is already 10 when make() returns.
        Scenes::install(world, project);
        auto& o = world.createObject("Camera");
        o.setActive(false);
        o.addComponent<Camera>();
        auto& h = o.addComponent<HeadLayer>();
        h.velozCamera = &vehicleCamera;
        o.setActive(true);
        return h;
    }
};

TEST_F(HeadLayerTest, ModeOneRemovesTheHeadsBitAnyOtherModeAddsIt) {
    auto& h = make(true);
    EXPECT_EQ(h.headLayer, 10);
    // The modes alternate so that each removal starts from a set bit and each addition after the
    // first from a cleared one. Layer 9 stands for the bits that must not change: from 0xFFFFFFFF,
    // mode 1 leaves 0xFFFFFBFF.
    for (auto [mode, drawn] : {std::pair{1, false}, {0, true}, {1, false}, {2, true}}) {
        vehicleCamera.mode = mode;
        frames(1);
        EXPECT_EQ(h.cam->drawsLayer(10), drawn) << "mode " << mode;
        EXPECT_TRUE(h.cam->drawsLayer(9));
    }
}

TEST_F(HeadLayerTest, NoHeadLayerIsOneErrorAndNoBitChanged) {
    auto& h = make(false);
    // Mode 1 is the one that would clear a bit, and three frames would expose a message repeated
    // per frame.
    vehicleCamera.mode = 1;
    frames(3);
    EXPECT_EQ(h.cam->cullingMask, 0xFFFFFFFFu);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"no layer named \"cabeca\" in the project"}));
    h.velozCamera = nullptr;  // without a vehicle camera the mask is left alone
    h.cam->cullingMask = 5;
    frames(1);
    EXPECT_EQ(h.cam->cullingMask, 5u);
}

}  // namespace
