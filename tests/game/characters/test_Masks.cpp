/*
 * Checks the mask sequences of a character and the buttons that start them. A click reaches the
 * controller, which plays the take-off or put-on state, swaps the face and mask objects and
 * switches the limb IK on for part of the time. The flag mascaraColocada turns true when a
 * take-off ends and false when a put-on ends, and so selects what the next click plays. The button
 * locks itself for two seconds, so the tests must run past that before clicking again.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationGraph.h"
#include "game/characters/Masks.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A character with its animation graph (the two mask states), an IK component, the mask and
// the face, the controller on "MascaraController" and the button.
class MasksTest : public test::TestWorld {
protected:
    SceneObject& character = world.createObject("Personagem");
    AnimationController& animator = character.addComponent<AnimationController>();
    LimbIK& ik = character.addComponent<LimbIK>();
    SceneObject& mask = world.createObject("Mascara", &character);
    SceneObject& face = world.createObject("Rosto", &character);
    SceneObject& controllerObject = world.createObject("MascaraController");
    ControladorMascara& controller = controllerObject.addComponent<ControladorMascara>();
    SceneObject& buttonObject = world.createObject("BotaoMascara");
    Button& button = buttonObject.addComponent<Button>();

    MasksTest() {
        auto g = std::make_shared<AnimationGraph>();
        AnimationLayer base;
        base.name = "Base";
        // No transitions join these states, so state() after a click shows what that click played.
        for (const char* name : {"Parado", "TirarMascara", "ColocarMascara"}) {
            AnimationState s;
            s.name = name;
            base.states.push_back(s);
        }
        g->layers = {base};
        g->compile();
        animator.graph = g;
        // Starts disabled so that the tests can see when a sequence switches it on and off again.
        ik.setEnabled(false);
        face.setActive(false);  // the mask is on
        controller.animacaoMascara = &animator;
        controller.objetoParaAtivar = &face;
        controller.objetoParaDesativar = &mask;
        controller.scriptBipedIK = &ik;
    }
    BotaoMascara& wireButton() {
        auto& b = buttonObject.addComponent<BotaoMascara>();
        // The button component looks for its controller by name as it starts, so one frame has to
        // pass before a click does anything. A test that changes the controller object must do so
        // before calling this.
        frames(1);
        return b;
    }
    std::string state() const { return std::string(animator.currentStateName()); }
};

TEST_F(MasksTest, ClicksPlayTakeOffPutOnTakeOffAndSwapTheObjectsAtTheirPoints) {
    wireButton();
    button.click();
    EXPECT_EQ(state(), "TirarMascara");
    EXPECT_TRUE(face.activeSelf());  // swapped at the start
    EXPECT_FALSE(mask.activeSelf());
    EXPECT_FALSE(ik.enabled());
    frames(1);
    EXPECT_TRUE(ik.enabled());  // one frame later
    // runFor stops at a time on the world clock, hence the current time in the sum. About 1 s
    // after the click the take-off ends: IK goes off and the flag is set.
    runFor(world.time().time + 1.0f);
    EXPECT_FALSE(ik.enabled());
    EXPECT_TRUE(controller.mascaraColocada);

    runFor(world.time().time + 1.1f);  // the button's lock is over
    button.click();
    EXPECT_EQ(state(), "ColocarMascara");
    EXPECT_TRUE(ik.enabled());
    runFor(world.time().time + 0.9f);
    EXPECT_TRUE(face.activeSelf());  // swapped back only after a second
    runFor(world.time().time + 0.2f);
    EXPECT_FALSE(face.activeSelf());
    EXPECT_TRUE(mask.activeSelf());
    EXPECT_TRUE(controller.mascaraColocada);
    // Now 0.9 + 0.2 + 1.0 = 2.1 s after the second click. The put-on has ended, and the two-second
    // lock is over too, so the next click gets through without a further wait.
    runFor(world.time().time + 1.0f);
    EXPECT_FALSE(controller.mascaraColocada);
    EXPECT_FALSE(ik.enabled());

    button.click();
    EXPECT_EQ(state(), "TirarMascara");
}

TEST_F(MasksTest, TheButtonIsLockedForExactlyTwoSecondsOfGameTimeAndHoldsWhilePaused) {
    wireButton();
    frames(1);
    button.click();
    double clickedAt = world.time().time;
    EXPECT_FALSE(button.interactable);
    world.time().timeScale = 0;
    // With a time scale of 0 the game clock stands still, so even 600 frames use up none of the
    // lock.
    frames(600);
    EXPECT_FALSE(button.interactable);
    world.time().timeScale = 1;
    while (!button.interactable) frames(1, 0.01f);
    // The end of the lock is seen only on a frame, so it may be late by one step of 0.01 s.
    EXPECT_NEAR(world.time().time - clickedAt, 2.0, 0.01 + 1e-6);
}

TEST_F(MasksTest, HidingTheButtonDuringItsLockLeavesItPressableWhenShownAgain) {
    wireButton();
    button.click();
    frames(10);
    // Deactivating the object ends the lock's wait for good. Unless the component also frees the
    // button, it would stay locked after being shown again.
    buttonObject.setActive(false);
    runFor(3);
    buttonObject.setActive(true);
    EXPECT_TRUE(button.interactable);
    button.click();  // and a click while locked is refused as before
    EXPECT_FALSE(button.interactable);
    buttonObject.setActive(false);
    buttonObject.setActive(true);
    // A lock that is still running is not cut short by hiding and showing at once... it was
    // ended by the hiding, so the button comes back pressable.
    EXPECT_TRUE(button.interactable);
}

TEST_F(MasksTest, MissingPartsInsideTheSequencesAreSkippedOneByOne) {
    // Only the face object is left. Each step has to check its own part, so that a null one does
    // not stop the later steps, such as setting the flag.
    controller.animacaoMascara = nullptr;
    controller.scriptBipedIK = nullptr;
    controller.objetoParaDesativar = nullptr;
    controller.AlternarAnimacaoMascara();
    EXPECT_TRUE(face.activeSelf());
    runFor(1.5f);
    EXPECT_TRUE(controller.mascaraColocada);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(MasksTest, AButtonWithoutItsControllerWarnsAndStaysUnwired) {
    // The lookup by name does not see inactive objects, so this counts as a missing controller.
    controllerObject.setActive(false);
    wireButton();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "Objeto MascaraController ou MascaraControllerP ou o botão não foi encontrado."}));
    // No listener was added, so the click starts no lock and the button stays pressable.
    button.click();
    EXPECT_TRUE(button.interactable);
}

TEST_F(MasksTest, TheRidersButtonDrivesBothControllersInStepOrTheOneThatIsThere) {
    auto make = [&](const char* name) -> MascaraMoto& {
        auto& c = world.createObject(name).addComponent<MascaraMoto>();
        c.objetoParaAtivar = &world.createObject(std::string(name) + "Rosto");
        return c;
    };
    // The fixture's controller has the same name as the first one made below; while inactive it is
    // not found in its place.
    controllerObject.setActive(false);
    MascaraMoto& a = make("MascaraController");
    MascaraMoto& b = make("MascaraControllerP");
    auto& moto = buttonObject.addComponent<BotaoMascaraMoto>();
    frames(1);
    EXPECT_EQ(moto.controladorMascara.get(), &a);
    EXPECT_EQ(moto.controladorMascaraP.get(), &b);
    button.click();
    // Past the two-second lock; a click made earlier would be refused and the flags would not show
    // a second sequence.
    runFor(world.time().time + 2.1f);
    button.click();
    EXPECT_TRUE(a.mascaraColocada && b.mascaraColocada);
    runFor(world.time().time + 2.2f);
    EXPECT_FALSE(a.mascaraColocada || b.mascaraColocada);
    EXPECT_TRUE(log.texts().empty());
}

}  // namespace
