/*
 * Builds a stunt controller in a test world and checks which stunt objects are active after its
 * start, button clicks, a call by operation name and a full reset. The fixture wires the buttons
 * but leaves the stunt references empty; the first frame runs the controller's start, which fills
 * them, so the tests step a frame before clicking. Outcomes are read from the objects' own active
 * flags, not from the controller.
 */
#include <gtest/gtest.h>

#include "engine/core/Registry.h"
#include "game/moto/ManobraController.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

struct NoObjects : LoadContext {
    SceneObject* resolve(std::string_view) override { return nullptr; }
};

// The stunt controller with its three stunt objects and three buttons.
class ManobraControllerTest : public test::TestWorld {
protected:
    ManobraControllerTest() {
        for (int i = 0; i < 3; ++i) {
            // Start looks the stunts up by these names, so i + 1 has to yield "Manobra 1" to
            // "Manobra 3".
            stunts[i] = &world.createObject("Manobra " + std::to_string(i + 1));
            buttons[i] = &world.createObject("Botao " + std::to_string(i + 1)).addComponent<Button>();
        }
        controller = &world.createObject("Manobras").addComponent<ManobraController>();
        controller->botao1 = buttons[0];
        controller->botao2 = buttons[1];
        controller->botao3 = buttons[2];
    }
    std::vector<bool> activeStunts() const {
        return {stunts[0]->activeSelf(), stunts[1]->activeSelf(), stunts[2]->activeSelf()};
    }
    SceneObject* stunts[3];
    Button* buttons[3];
    ManobraController* controller;
};

}  // namespace

TEST_F(ManobraControllerTest, StartFindsTheStuntsByNameAndHidesThem) {
    frames(1);
    EXPECT_EQ(controller->manobra1.get(), stunts[0]);
    EXPECT_EQ(controller->manobra3.get(), stunts[2]);
    EXPECT_EQ(activeStunts(), (std::vector<bool>{false, false, false}));
}

TEST_F(ManobraControllerTest, EachButtonShowsOnlyItsStunt) {
    frames(1);
    buttons[1]->click();
    EXPECT_EQ(activeStunts(), (std::vector<bool>{false, true, false}));
    buttons[0]->click();
    EXPECT_EQ(activeStunts(), (std::vector<bool>{true, false, false}));
    NoObjects ctx;
    // Stunt 1 is still showing here, so the call by name must also end it, as a click would.
    callOperation(*controller, "AtivarManobra3", nullptr, ctx);  // as a scene binding runs it
    EXPECT_EQ(activeStunts(), (std::vector<bool>{false, false, true}));
    controller->DesativarTodasManobras();
    EXPECT_EQ(activeStunts(), (std::vector<bool>{false, false, false}));
}

// Pressing the active stunt's button again restarts it: whatever it starts on activation starts again.
TEST_F(ManobraControllerTest, PressingTheActiveStuntAgainRestartsIt) {
    struct EnableCounter : Component {
        int enables = 0;
        void onEnabled() override { ++enables; }
    };
    auto& counter = stunts[0]->addComponent<EnableCounter>();
    frames(1);
    buttons[0]->click();
    // The stunt is already active, so merely activating it would leave the count at 2; reaching 3
    // takes switching it off and on again.
    buttons[0]->click();
    EXPECT_TRUE(stunts[0]->activeSelf());
    EXPECT_EQ(counter.enables, 3);  // at creation, then once per press
}

// A stunt that was inactive at start isn't found by name; its button only ends the others.
TEST_F(ManobraControllerTest, StuntInactiveAtStartStaysUnset) {
    // Must come before the first frame, because the lookup happens at start.
    stunts[1]->setActive(false);
    frames(1);
    EXPECT_FALSE(controller->manobra2);
    // Gives the next click a running stunt to end; otherwise the all-false result would prove
    // nothing.
    buttons[0]->click();
    buttons[1]->click();
    EXPECT_EQ(activeStunts(), (std::vector<bool>{false, false, false}));
}

TEST_F(ManobraControllerTest, ButtonsShownAndHiddenTogether) {
    frames(1);
    setStuntButtonsActive(controller, false);
    for (Button* b : buttons) EXPECT_FALSE(b->object().activeSelf());
    // Button 2 was hidden above; with its reference cleared it is skipped and stays hidden while
    // the other two return.
    controller->botao2.reset();
    setStuntButtonsActive(controller, true);
    EXPECT_TRUE(buttons[0]->object().activeSelf());
    EXPECT_FALSE(buttons[1]->object().activeSelf());
    EXPECT_TRUE(buttons[2]->object().activeSelf());
    setStuntButtonsActive(nullptr, false);  // no controller: nothing happens
    EXPECT_TRUE(buttons[0]->object().activeSelf());
}
