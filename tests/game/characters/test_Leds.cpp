/*
 * Checks the two components that cycle LED strips through an off look and two lit looks.
 * LedPersonagem finds its strips by object name, shows its state from the start and tints a button
 * while lit; LedMaterial works on a given list of meshes and waits for the first press. Both
 * advance through TrocarMateriais, which steps estadoLed round 0, 1, 2 and swaps the renderers'
 * materials.
 */
#include <climits>

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/characters/Leds.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

class LedTest : public test::TestWorld {
protected:
    // Compared by pointer, so three default materials with equal contents still count as three
    // different looks.
    MaterialRef off = std::make_shared<Material>(), look1 = std::make_shared<Material>(), look2 = std::make_shared<Material>();
    MeshRenderer& strip = world.createObject("Led").addComponent<MeshRenderer>();
    SceneObject& buttonObject = world.createObject("BotaoLed");
    Image& image = buttonObject.addComponent<Image>();
    Button& button = buttonObject.addComponent<Button>();
    const Color lit{0, 1, 1, 1}, found{0.5f, 0.5f, 0.5f, 1};

    LedPersonagem& person(int state = 0) {
        // Set before activation, since the component keeps the colour it finds on the button and
        // puts it back in the off state.
        image.color = found;
        auto& o = world.createObject("Leds");
        o.setActive(false);
        auto& c = o.addComponent<LedPersonagem>();
        c.materialLedsApagados = off;
        c.materialLed = look1;
        c.materialLed2 = look2;
        c.estadoLed = state;
        c.botao = &button;
        c.corBotaoLedLigado = lit;
        o.setActive(true);
        frames(1);
        return c;
    }
};

TEST_F(LedTest, ThePlayersStripsCycleAndTheButtonIsTintedOnlyWhileLit) {
    // Has to exist before person() starts the component, which looks the second strip up by name.
    MeshRenderer& second = world.createObject("Led1").addComponent<MeshRenderer>();
    auto& c = person();
    struct Expect {
        int state;
        MaterialRef material;
        Color colour;
    };
    std::vector<Expect> expected{{0, off, found}, {1, look1, lit}, {2, look2, lit}, {0, off, found}};
    for (size_t press = 0; press < expected.size(); ++press) {
        SCOPED_TRACE(press);
        // Round 0 checks the starting look without a press; the last round checks the wrap from 2
        // back to 0.
        if (press > 0) c.TrocarMateriais();
        EXPECT_EQ(c.estadoLed, expected[press].state);
        EXPECT_EQ(strip.material, expected[press].material);
        EXPECT_EQ(second.material, expected[press].material);
        EXPECT_EQ(image.color, expected[press].colour);
    }
}

TEST_F(LedTest, WithoutLed1TheLedStripStillLightsAndAnAuthoredMaximumStepsInRange) {
    // Adding 1 to INT_MAX in an int is undefined behaviour in C++, so this start value shows
    // whether the step is computed without it.
    auto& c = person(INT_MAX);
    EXPECT_FALSE(c.led1);
    EXPECT_EQ(strip.material, off);  // a state outside 0..2 shows the off look
    c.TrocarMateriais();
    EXPECT_EQ(c.estadoLed, 2);  // (2^31 - 1 + 1) mod 3, counted without overflow
    EXPECT_EQ(strip.material, look2);
}

TEST_F(LedTest, LedMaterialShowsNothingUntilItsFirstPressThenCycles) {
    MaterialRef authored = std::make_shared<Material>();
    strip.material = authored;
    auto& other = world.createObject("Outra");  // no renderer: skipped
    auto& c = world.createObject("Faixas").addComponent<LedMaterial>();
    c.meshes = {&strip.object(), &other, nullptr};
    c.materialLedsApagados = off;
    c.materialLed = look1;
    c.materialLed2 = look2;
    frames(1);
    EXPECT_EQ(strip.material, authored);
    // The first press leads from state 0 to 1, so the off look comes last, on the third press.
    for (const MaterialRef& m : {look1, look2, off}) {
        c.TrocarMateriais();
        EXPECT_EQ(strip.material, m);
    }
    EXPECT_EQ(c.estadoLed, 0);
}

}  // namespace
