/*
 * Checks getting on and off a bike: which camera, listener, controller, canvas and button is on in
 * each state, and where the rider ends up. The fixture sets up the on-foot state with the bike
 * parked, and make() wires and starts an EnterExit whose toggle switches between foot and bike.
 * Tests that need another starting state change the fixture before they call make(). The last two
 * cover DisableMotoController, a delayed switch-off that has to leave a boarded bike alone.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/moto/EnterExit.h"
#include "game/moto/MotoController.h"
#include "platform/moto/BikeFollowCamera.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// One rider, one rideable bike turned to face +X, the two cameras with their
// listeners, the enter/exit button and the two canvases.
class EnterExitTest : public test::TestWorld {
protected:
    SceneObject& rider = world.createObject("Rider");
    SceneObject& bike = world.createObject("Bike");
    // Members initialise in declaration order, so bike must stay above the body and the controller
    // that are added to it.
    RigidBody& rb = bike.addComponent<RigidBody>();
    MotoController& controller = bike.addComponent<MotoController>();
    SceneObject& charCam = world.createObject("CharacterCamera");
    SceneObject& bikeCam = world.createObject("BikeCamera");
    SceneObject& button = world.createObject("EnterExitButton");
    SceneObject& canvasPerson = world.createObject("CanvasPerson");
    SceneObject& canvasMoto = world.createObject("CanvasMoto");
    CharacterMotoSelect* chooser = nullptr;
    EnterExit* enterExit = nullptr;

    EnterExitTest() {
        rider.transform().setPosition({1, 0, 1});
        bike.transform().setPosition({5, 0.5f, 2});
        bike.transform().setEulerAngles({0, 90, 0});
        bike.addComponent<BoxCollider>();
        // There is no ground here: once boarding ends the kinematic state the bike would fall, and
        // the speeds set by the tests would not be its only motion.
        rb.gravityOn = false;
        rb.kinematic = true;
        // Controller off and body kinematic is the parked state, the same one that leaving the
        // bike must restore.
        controller.setEnabled(false);
        charCam.addComponent<Camera>();
        charCam.addComponent<AudioListener>();
        // The bike's camera and listener start off, so that just one listener is on before
        // boarding.
        bikeCam.addComponent<Camera>().setEnabled(false);
        bikeCam.addComponent<AudioListener>().setEnabled(false);
        auto& follow = bikeCam.addComponent<BikeFollowCamera>();
        follow.target = &bike;
        follow.setEnabled(false);
        button.addComponent<Button>();
        canvasMoto.setActive(false);

        auto& c = world.createObject("Chooser").addComponent<CharacterMotoSelect>();
        // Only the pairing of rider and bike is filled in; these tests need no selection buttons
        // or display bikes.
        c.characters.push_back({&rider, {&bike}});
        chooser = &c;
    }
    // The object stays inactive until its fields are set, so that its start sees them, and one
    // frame then runs that start. Passing false leaves the chooser reference empty.
    EnterExit& make(bool withChooser = true) {
        auto& o = world.createObject("EnterExit");
        o.setActive(false);
        auto& e = o.addComponent<EnterExit>();
        if (withChooser) e.characterSelect = chooser;
        e.characterCamera = charCam.getComponent<Camera>();
        e.bikeCamera = bikeCam.getComponent<Camera>();
        e.enterExitButton = button.getComponent<Button>();
        e.CanvasPerson = &canvasPerson;
        e.CanvasMoto = &canvasMoto;
        o.setActive(true);
        frames(1);
        enterExit = &e;
        return e;
    }
    // The one camera object whose listener is on; null when none or both are.
    SceneObject* hearing() {
        std::vector<SceneObject*> on;
        // A listener counts only if its object is active too, and two at once is as wrong as none.
        for (AudioListener* l : world.findAll<AudioListener>())
            if (l->isActiveAndEnabled()) on.push_back(&l->object());
        return on.size() == 1 ? on[0] : nullptr;
    }
};

}  // namespace

// The missing chooser is reported at start, and the toggle then refuses with a single warning
// before it touches the rider or the canvases.
TEST_F(EnterExitTest, WithoutChooserNothingChanges) {
    EnterExit& e = make(false);
    EXPECT_TRUE(log.contains("CharacterSelect não atribuído! Por favor, atribua no Inspector."));
    log.clear();
    e.ToggleEnterExit();
    EXPECT_EQ(log.lines(), (std::vector<LogLine>{{LogLevel::Warning, "CharacterSelect não foi atribuído. Operação cancelada."}}));
    EXPECT_FALSE(e.isOnBike);
    EXPECT_TRUE(canvasPerson.activeSelf());
    EXPECT_FALSE(canvasMoto.activeSelf());
}

TEST_F(EnterExitTest, BoardingHandsCameraListenerAndControlsToTheBike) {
    EnterExit& e = make();
    EXPECT_EQ(hearing(), &charCam);
    e.ToggleEnterExit();
    EXPECT_TRUE(log.contains("Entrou na moto."));
    EXPECT_TRUE(e.isOnBike);
    EXPECT_TRUE(e.enableFixedUpdate);
    // The rider is hidden but hangs under the bike, so it travels along and can be set down
    // wherever the bike stops.
    EXPECT_EQ(rider.transform().parent(), &bike.transform());
    EXPECT_FALSE(rider.activeSelf());
    EXPECT_TRUE(controller.enabled());
    // The body has to leave its kinematic state, or physics forces could not move the bike.
    EXPECT_FALSE(rb.kinematic);
    EXPECT_FALSE(charCam.getComponent<Camera>()->enabled());
    EXPECT_TRUE(bikeCam.getComponent<Camera>()->enabled());
    EXPECT_TRUE(bikeCam.getComponent<BikeFollowCamera>()->enabled());
    EXPECT_EQ(hearing(), &bikeCam);
    EXPECT_TRUE(button.activeSelf());  // the bike stands still
    EXPECT_FALSE(canvasPerson.activeSelf());
    EXPECT_TRUE(canvasMoto.activeSelf());
}

// The limit itself counts as too fast: 5 km/h hides the button and 4.99 shows it. The speeds go up
// and down in turn, so the button has to change in both directions while riding.
TEST_F(EnterExitTest, ExitButtonOnlyBelowFiveKmPerHour) {
    EnterExit& e = make();
    e.ToggleEnterExit();
    struct Case {
        float kmh;
        bool shown;
    };
    for (Case c : {Case{5.0f, false}, Case{4.99f, true}, Case{20.0f, false}, Case{0.0f, true}}) {
        // Velocity is in metres per second, so 5 km/h is set as about 1.39.
        rb.setVelocity({0, 0, c.kmh / 3.6f});
        frames(2);  // at least one physics step
        EXPECT_EQ(button.activeSelf(), c.shown) << c.kmh << " km/h";
    }
}

TEST_F(EnterExitTest, LeavingStandsTheRiderUprightWhereTheBikeBroughtIt) {
    EnterExit& e = make();
    e.ToggleEnterExit();
    // Moves, turns and tilts the bike with the rider aboard, so the place and the pose at leaving
    // both differ from those at boarding.
    bike.transform().setPosition({40, 0.5f, -7});
    bike.transform().setEulerAngles({0, 137, 8});
    // Read after the move, because the rider's world position follows from its parent's.
    Vec3 riderOnBike = rider.transform().position();
    log.clear();
    e.ToggleEnterExit();
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Saiu da moto."}));
    EXPECT_FALSE(e.isOnBike);
    EXPECT_FALSE(e.enableFixedUpdate);
    EXPECT_EQ(rider.transform().parent(), nullptr);
    EXPECT_TRUE(rider.activeSelf());
    EXPECT_NEAR(distance(rider.transform().position(), riderOnBike), 0, 1e-4f);
    // The rider loses the bike's heading as well as its tilt: the rotation is zero, not 137
    // degrees about the vertical.
    EXPECT_NEAR(angle(rider.transform().rotation(), Quat::identity()), 0, 1e-3f);
    EXPECT_FALSE(controller.enabled());
    EXPECT_TRUE(rb.kinematic);
    EXPECT_EQ(hearing(), &charCam);
    EXPECT_FALSE(bikeCam.getComponent<BikeFollowCamera>()->enabled());
    EXPECT_TRUE(button.activeSelf());  // leaving leaves the button as it was
    EXPECT_TRUE(canvasPerson.activeSelf());
    EXPECT_FALSE(canvasMoto.activeSelf());
    EXPECT_EQ(e.currentBike.get(), &bike);  // kept for the next boarding
}

TEST_F(EnterExitTest, NoBikeForTheRiderStaysOnFoot) {
    chooser->characters[0].controllableBikes.clear();
    // The canvases start in the riding arrangement, so the checks below show that a refused
    // boarding puts the on-foot one back.
    canvasPerson.setActive(false);
    canvasMoto.setActive(true);
    EnterExit& e = make();
    e.ToggleEnterExit();
    EXPECT_TRUE(log.contains("Personagem ou moto não selecionados corretamente."));
    EXPECT_FALSE(log.contains("Entrou na moto."));
    EXPECT_FALSE(e.isOnBike);
    EXPECT_TRUE(rider.activeSelf());
    EXPECT_TRUE(canvasPerson.activeSelf());
    EXPECT_FALSE(canvasMoto.activeSelf());
}

// Two objects take the delayed path, one with a controller to switch off and one without, which
// only gets a message. Boarding afterwards must still turn the controller on, so the switch-off is
// not lasting.
TEST_F(EnterExitTest, DisableMotoControllerSwitchesTheControllerOffAfterOneSecond) {
    // The fixture parks the bike with its controller off, which would leave nothing to switch off.
    controller.setEnabled(true);
    bike.addComponent<DisableMotoController>();
    auto& bare = world.createObject("Bare");
    bare.addComponent<DisableMotoController>();
    runFor(0.99f);
    EXPECT_TRUE(controller.enabled());
    // Brings the total to two seconds, well past the one-second mark whatever the frame rounding.
    runFor(1.01f);
    EXPECT_FALSE(controller.enabled());
    EXPECT_TRUE(log.contains("MotoController desabilitado após 1 segundo."));
    EXPECT_TRUE(log.contains("MotoController não encontrado no Elemento."));
    EnterExit& e = make();
    e.ToggleEnterExit();
    EXPECT_TRUE(controller.enabled());
}

// Boarded before its second is up, the bike is left running: the switch is for standing bikes.
TEST_F(EnterExitTest, DisableMotoControllerLeavesABikeBoardedWithinItsFirstSecond) {
    controller.setEnabled(true);
    bike.addComponent<DisableMotoController>();
    EnterExit& e = make();
    // Together with the frame in make() this is still under a second, so the boarding comes before
    // the switch is due.
    runFor(0.5f);
    e.ToggleEnterExit();
    // Runs well past the mark, so a switch that was merely late would show.
    runFor(2.0f);
    EXPECT_TRUE(e.isOnBike);
    EXPECT_TRUE(controller.enabled());
    // The absent message shows that the switch held back, and not that the controller went off and
    // came on again.
    EXPECT_FALSE(log.contains("MotoController desabilitado após 1 segundo."));
}
