#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Preferences.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEvents.h"
#include "game/moto/MotoController.h"
#include "game/moto/TouchControls.h"
#include "support/TestWorld.h"

using namespace zav;

namespace {

// A bike (controller off: the test steps the touch controls itself) with the five buttons on
// a 1920 x 1080 canvas, a stick and a look area on the right half of the screen.
class TouchControlsTest : public test::TestWorld {
protected:
    SceneObject& bike = world.createObject("Moto");
    MotoController& moto = bike.addComponent<MotoController>();
    SceneObject& canvas = world.createObject("CanvasMoto");
    MobileController* mobile = nullptr;
    MobileButtonHandler *F = nullptr, *B = nullptr, *L = nullptr, *R = nullptr, *W = nullptr;
    AnalogStick* stick = nullptr;

    TouchControlsTest() {
        bike.addComponent<RigidBody>().gravityOn = false;
        moto.setEnabled(false);
        moto.steerControls = {2, 3};
        canvas.addComponent<Canvas>();
        F = &handler("Frente", 1);
        B = &handler("Tras", -1);
        L = &handler("Esquerda", -1);
        R = &handler("Direita", 1);
        W = &handler("Wheelie", 1);
        SceneObject& s = world.createObject("Analogico", &canvas);
        auto& rect = s.addComponent<UIRect>();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
        rect.anchoredPosition = {100, 100};
        rect.sizeDelta = {200, 200};
        stick = &s.addComponent<AnalogStick>();
        bike.setActive(false);
        mobile = &bike.addComponent<MobileController>();
        mobile->forward = F;
        mobile->backward = B;
        mobile->left = L;
        mobile->right = R;
        mobile->wheelie = W;
        mobile->analogico = stick;
        bike.setActive(true);
        frames(1);
        world.time().unscaledDelta = 0.02f;
    }
    MobileButtonHandler& handler(const char* name, int direction) {
        auto& h = world.createObject(name, &canvas).addComponent<MobileButtonHandler>();
        h.direction = direction;
        return h;
    }
    static void press(MobileButtonHandler& h) { h.object().getComponent<PointerEvents>()->pointerDown(); }
    static void release(MobileButtonHandler& h) { h.object().getComponent<PointerEvents>()->pointerUp(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) mobile->onPhysicsStep();
    }
};

}  // namespace

TEST_F(TouchControlsTest, ButtonsDriveTheControllersInputs) {
    press(*F);
    steps(1);
    EXPECT_EQ(moto.rawCustomAccelerationAxis, 2);
    EXPECT_FALSE(moto.wheelieInput);
    press(*W);
    steps(1);
    EXPECT_EQ(moto.rawCustomAccelerationAxis, 4);
    EXPECT_TRUE(moto.wheelieInput);
    release(*W);
    release(*F);

    // Centre to full lock in half a second with a sensitivity of 2 at 50 steps a second.
    press(*R);
    steps(24);
    EXPECT_LT(moto.customSteerAxis, 1);
    steps(1);
    EXPECT_FLOAT_EQ(moto.customSteerAxis, 1);
    EXPECT_FLOAT_EQ(moto.customLeanAxis, 1);
    // Left and right together cancel: back to centre at the return rate (3 per second).
    press(*L);
    steps(5);
    EXPECT_NEAR(moto.customSteerAxis, 1 - 5 * 0.02f * 3, 1e-5f);

    // A held button hidden (a crash hides the controls) is released.
    R->object().setActive(false);
    L->object().setActive(false);
    EXPECT_EQ(R->buttonPressed, 0);
    EXPECT_FALSE(L->isPressed);
    steps(30);
    EXPECT_EQ(moto.customSteerAxis, 0);
}

TEST_F(TouchControlsTest, TheStickAndTheKeyboardRideLikeTheArrows) {
    world.input().addTouch({3, TouchPhase::Began, {150, 150}, {}});  // inside the stick
    frames(1);
    EXPECT_TRUE(stick->held);
    world.input().addTouch({3, TouchPhase::Moved, {400, 400}, {250, 250}});  // far up and right: full travel
    frames(1);
    EXPECT_NEAR(std::hypot(stick->value.x, stick->value.y), 1, 1e-5f);
    steps(1);
    EXPECT_GT(moto.customSteerAxis, 0);
    EXPECT_GT(moto.rawCustomAccelerationAxis, 0);
    world.input().addTouch({3, TouchPhase::Ended, {400, 400}, {}});
    frames(1);
    EXPECT_EQ(stick->value, (Vec2{0, 0}));

    world.input().setAxis("Vertical", 1);
    world.input().setKey("LeftShift", true);
    steps(1);
    EXPECT_EQ(moto.rawCustomAccelerationAxis, 1);  // the keyboard's own scale
    EXPECT_TRUE(moto.wheelieInput);
}

TEST_F(TouchControlsTest, AMissingButtonReadsAsReleasedWithOneError) {
    SceneObject& other = world.createObject("Outra");
    other.addComponent<MotoController>().setEnabled(false);
    other.setActive(false);
    auto& m = other.addComponent<MobileController>();
    m.forward = F;
    other.setActive(true);
    log.clear();
    frames(1);
    EXPECT_EQ(log.lines().size(), 4u);
    press(*F);
    m.onPhysicsStep();
    EXPECT_EQ(other.getComponent<MotoController>()->rawCustomAccelerationAxis, 2);
    frames(5);
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST_F(TouchControlsTest, SwitchShowsArrowsOrStick) {
    auto& sw = canvas.addComponent<MobileSwitch>();
    sw.setas = {&F->object(), &B->object()};
    sw.analogico = &stick->object();
    sw.AtivarSetas();
    EXPECT_TRUE(F->object().activeSelf());
    EXPECT_FALSE(stick->object().activeSelf());
    sw.AtivarAnalogico();
    EXPECT_FALSE(B->object().activeSelf());
    EXPECT_TRUE(stick->object().activeSelf());
}

// Without a touch screen the drive controls hide and come back as they were (the stick, not
// the arrows, when the switch chose it); the preference shows them anyway.
TEST_F(TouchControlsTest, DriveControlsShowOnATouchScreenOrWhenChosen) {
    auto& sw = canvas.addComponent<MobileSwitch>();
    sw.setas = {&F->object()};
    sw.analogico = &stick->object();
    sw.AtivarAnalogico();
    auto& only = canvas.addComponent<TouchOnly>();
    only.objects = {&F->object(), &stick->object()};
    world.input().setTouchScreen(false);
    frames(1);
    EXPECT_FALSE(F->object().activeSelf());
    EXPECT_FALSE(stick->object().activeSelf());
    world.input().setTouchScreen(true);
    frames(1);
    EXPECT_FALSE(F->object().activeSelf());
    EXPECT_TRUE(stick->object().activeSelf());
    world.input().setTouchScreen(false);
    Preferences::setInt("ControlesNaTela", 1);
    frames(1);
    EXPECT_TRUE(stick->object().activeSelf());
}

// A 10-pixel drag in the look area gives a goal of 6 and turns the look 2 degrees in that
// frame; a drag that began outside the area does nothing; a smoothing of 0 takes the goal.
TEST_F(TouchControlsTest, TheLookAreaTurnsThePivot) {
    SceneObject& area = world.createObject("AreaOlhar", &canvas);
    auto& rect = area.addComponent<UIRect>();
    rect.anchorMin = {0.5f, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    SceneObject& pivot = world.createObject("Pivo");
    auto& look = pivot.addComponent<MotoPerfectMouseLook>();
    look.touchAreaImage = &rect;
    frames(1);
    Input& in = world.input();
    in.addTouch({0, TouchPhase::Began, {1500, 500}, {}});
    frames(1);
    EXPECT_TRUE(look._isTouching);
    in.addTouch({0, TouchPhase::Moved, {1510, 500}, {10, 0}});
    frames(1);
    EXPECT_NEAR(look._smoothMouse.x, 2, 1e-5f);
    EXPECT_NEAR(look._mouseAbsolute.x, 2, 1e-5f);
    EXPECT_TRUE(look.movement);
    EXPECT_NEAR(pivot.transform().localEulerAngles().y, 2, 1e-3f);
    in.addTouch({0, TouchPhase::Ended, {1510, 500}, {}});
    frames(1);
    EXPECT_FALSE(look._isTouching);

    const Vec2 before = look._mouseAbsolute;
    in.addTouch({0, TouchPhase::Began, {300, 500}, {}});  // outside: the left half
    frames(1);
    in.addTouch({0, TouchPhase::Moved, {1500, 500}, {1200, 0}});
    frames(1);
    EXPECT_FALSE(look._isTouching);
    EXPECT_LT(std::fabs(look._mouseAbsolute.x - before.x), 3.0f);  // only the last drag's decaying smoothing (the 1200-pixel drag would give 80)

    look.smoothing = {0, -1};
    look.ProcessInput({1, 1});
    EXPECT_FLOAT_EQ(look._smoothMouse.x, 2);
    EXPECT_TRUE(std::isfinite(look._mouseAbsolute.y));
}
