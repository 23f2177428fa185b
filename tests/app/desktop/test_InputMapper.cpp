#include <tuple>

#include <gtest/gtest.h>

#include "app/desktop/InputMapper.h"
#include "app/desktop/UiLayout.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "support/TestWorld.h"

namespace zav::desktop {

using cli::CommandKind;

namespace {
SDL_Event keyEvent(SDL_Keycode sym, SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    return e;
}
SDL_Event mouseButton(int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

class InputMapperTest : public test::TestWorld {
protected:
    void send(const SDL_Event& e) { mapper.handle(e, layout, 1.0f, 1920, 1080); }
    std::vector<cli::ScriptCommand> take() { return std::exchange(mapper.commands(), {}); }
    // Frames of holding, returning the Horizontal axis values the game was told.
    std::vector<float> axisFor(int frames) {
        std::vector<float> values;
        for (int i = 0; i < frames; ++i) {
            mapper.finishFrame(1.0f / 60.0f);
            for (auto& c : take())
                if (c.kind == CommandKind::Axis && c.name == "Horizontal") values.push_back(c.value);
        }
        return values;
    }
    InputMapper mapper;
    UiLayout layout;
};
}  // namespace

TEST(KeyNames, AreTheNamesScriptsUse) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        const char* name;
    };
    for (Case c : {Case{SDLK_w, SDL_SCANCODE_W, "W"}, Case{SDLK_r, SDL_SCANCODE_R, "R"}, Case{SDLK_RETURN, SDL_SCANCODE_RETURN, "Return"},
                   Case{SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, "LeftShift"}, Case{SDLK_UP, SDL_SCANCODE_UP, "UpArrow"},
                   Case{SDLK_SPACE, SDL_SCANCODE_SPACE, "Space"}, Case{SDLK_5, SDL_SCANCODE_5, "5"}, Case{SDLK_F3, SDL_SCANCODE_F3, ""},
                   Case{SDLK_F12, SDL_SCANCODE_F12, ""}}) {
        SDL_Keysym k{};
        k.sym = c.sym;
        k.scancode = c.code;
        EXPECT_EQ(keyName(k), c.name);
    }
}

// Keyboard axes move towards their value at kAxisRate a second, fall back the same
// way, and start from the middle when the player turns the other way.
TEST_F(InputMapperTest, KeyboardAxesRampAndSnapBack) {
    send(keyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true));
    auto cmds = take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, CommandKind::KeyDown);
    EXPECT_EQ(cmds[0].name, "RightArrow");

    auto up = axisFor(30);
    ASSERT_GE(up.size(), 20u);  // 0.05 a frame: full after 20 frames, then nothing new to say
    ASSERT_LE(up.size(), 21u);
    EXPECT_NEAR(up[9], 0.5f, 1e-5);
    EXPECT_EQ(up.back(), 1.0f);

    send(keyEvent(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false));
    send(keyEvent(SDLK_LEFT, SDL_SCANCODE_LEFT, true));
    take();
    auto back = axisFor(1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0], -0.05f, 1e-6);  // from 0, not from +1

    send(keyEvent(SDLK_LEFT, SDL_SCANCODE_LEFT, false));
    take();
    auto rest = axisFor(5);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0], 0.0f);

    SDL_Event repeat = keyEvent(SDLK_w, SDL_SCANCODE_W, true);
    send(repeat);
    repeat.key.repeat = 1;
    send(repeat);
    EXPECT_EQ(take().size(), 1u);  // held keys repeat in SDL, not in the game
}

// D is the uncouple key: held, it reaches the game as a key and steers nothing (nor does A),
// so turning a truck right cannot drop its trailer.
TEST_F(InputMapperTest, DAndAAreKeysNotSteering) {
    for (auto [sym, code, name] : {std::tuple{SDLK_d, SDL_SCANCODE_D, "D"}, std::tuple{SDLK_a, SDL_SCANCODE_A, "A"}}) {
        send(keyEvent(sym, code, true));
        auto cmds = take();
        ASSERT_EQ(cmds.size(), 1u);
        EXPECT_EQ(cmds[0].kind, CommandKind::KeyDown);
        EXPECT_EQ(cmds[0].name, name);
        EXPECT_TRUE(axisFor(30).empty()) << name;
        EXPECT_EQ(mapper.keyboardAxis(0), 0.0f);
        send(keyEvent(sym, code, false));
        take();
    }
}

TEST_F(InputMapperTest, MouseClicksAButtonReleasedOverItAndPressesPointerEvents) {
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& buy = world.createObject("Buy", &canvas);
    auto& r = buy.addComponent<UIRect>();
    r.sizeDelta = {400, 200};  // centred: x 760..1160, y 440..640
    buy.addComponent<Image>();
    auto& button = buy.addComponent<Button>();
    SceneObject& gas = world.createObject("Gas", &canvas);
    gas.addComponent<UIRect>().anchoredPosition = {600, 0};  // 100 x 100 around (1560, 540)
    gas.addComponent<PointerEvents>();
    layout.build(world, 1920, 1080);

    send(mouseButton(960, 540, true));
    EXPECT_TRUE(mapper.isPressed(buy));
    send(mouseButton(970, 550, false));
    auto cmds = take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, CommandKind::Click);
    EXPECT_EQ(cmds[0].path, "Canvas/Buy");

    send(mouseButton(960, 540, true));
    send(mouseButton(100, 100, false));  // dragged off: no click
    send(mouseButton(100, 100, true));
    send(mouseButton(960, 540, false));  // pressed elsewhere: no click either
    EXPECT_TRUE(take().empty());

    button.interactable = false;
    send(mouseButton(960, 540, true));
    send(mouseButton(960, 540, false));
    EXPECT_TRUE(take().empty());

    send(mouseButton(1560, 540, true));
    send(mouseButton(1560, 540, false));
    cmds = take();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, CommandKind::PointerDown);
    EXPECT_EQ(cmds[1].kind, CommandKind::PointerUp);
    EXPECT_EQ(cmds[1].path, "Canvas/Gas");
}

TEST_F(InputMapperTest, FingersAreTouchesFromTheBottomLeftAndPressButtons) {
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& buy = world.createObject("Buy", &canvas);
    buy.addComponent<UIRect>().sizeDelta = {400, 200};
    buy.addComponent<Button>();
    layout.build(world, 1920, 1080);

    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 3;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    send(e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.dx = 0.1f;
    e.tfinger.dy = 0.25f;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    send(e);
    e.type = SDL_FINGERUP;
    e.tfinger.dx = e.tfinger.dy = 0;
    send(e);
    auto cmds = take();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].phase, TouchPhase::Began);
    EXPECT_EQ(cmds[0].position, (Vec2{960, 810}));
    EXPECT_EQ(cmds[1].phase, TouchPhase::Moved);
    EXPECT_EQ(cmds[1].delta, (Vec2{192, -270}));
    EXPECT_EQ(cmds[2].phase, TouchPhase::Ended);  // pressed above the button: no click
    // Pressed and released on the button.
    e.type = SDL_FINGERDOWN;
    send(e);
    e.type = SDL_FINGERUP;
    send(e);
    cmds = take();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[2].kind, CommandKind::Click);
}

}  // namespace zav::desktop

namespace zav::desktop {
namespace {
SDL_Event padButton(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
}  // namespace

// The d-pad and Tab move a focus between the buttons a click could press; A (and Return
// where the game leaves it free) clicks the focused one, and without a focus A is Return.
TEST_F(InputMapperTest, TheFocusMovesBetweenClickableButtonsAndAPressesIt) {
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto button = [&](const char* name, float x, float y) -> Button& {
        SceneObject& o = world.createObject(name, &canvas);
        auto& r = o.addComponent<UIRect>();
        r.sizeDelta = {200, 100};
        r.anchoredPosition = {x, y};
        o.addComponent<Image>();
        return o.addComponent<Button>();
    };
    button("Left", -400, 0);
    button("Middle", 0, 0);
    button("Right", 400, 0);
    Button& below = button("Below", 0, -300);  // y up on the canvas: below the middle
    Button& off = button("Off", 400, -300);
    off.interactable = false;
    layout.build(world, 1920, 1080);
    auto focusName = [&] { SceneObject* f = mapper.focused(layout); return f ? f->name : std::string("none"); };

    // No focus yet: A is the Return key.
    send(padButton(SDL_CONTROLLER_BUTTON_A, true));
    send(padButton(SDL_CONTROLLER_BUTTON_A, false));
    auto cmds = take();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, CommandKind::KeyDown);
    EXPECT_EQ(cmds[0].name, "Return");

    send(padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    EXPECT_EQ(focusName(), "Left");  // the first in drawing order
    std::vector<std::string> path;
    for (auto b : {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                   SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP}) {
        send(padButton(b, true));
        send(padButton(b, false));
        path.push_back(focusName());
    }
    // Nothing lies below the lowest row ("Off" cannot be clicked) nor above the top one: the focus stays.
    EXPECT_EQ(path, (std::vector<std::string>{"Middle", "Right", "Below", "Below", "Left", "Left"}));
    EXPECT_TRUE(take().empty()) << "moving the focus tells the game nothing";

    send(padButton(SDL_CONTROLLER_BUTTON_A, true));
    send(padButton(SDL_CONTROLLER_BUTTON_A, false));
    cmds = take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].kind, CommandKind::Click);
    EXPECT_EQ(cmds[0].path, "Canvas/Left");

    // Tab goes round in drawing order; Return clicks only where the game leaves it free.
    send(keyEvent(SDLK_TAB, SDL_SCANCODE_TAB, true));
    send(keyEvent(SDLK_TAB, SDL_SCANCODE_TAB, false));
    EXPECT_EQ(focusName(), "Middle");
    send(keyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, true));
    send(keyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, false));
    cmds = take();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].name, "Return");
    mapper.returnPressesFocus = true;
    send(keyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, true));
    send(keyEvent(SDLK_RETURN, SDL_SCANCODE_RETURN, false));
    cmds = take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].path, "Canvas/Middle");

    // A focused button that stops being clickable is no focus; a mouse press drops it.
    send(padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true));
    EXPECT_EQ(focusName(), "Below");
    below.interactable = false;
    EXPECT_EQ(focusName(), "none");
    below.interactable = true;
    send(mouseButton(5, 5, true));
    send(mouseButton(5, 5, false));
    EXPECT_EQ(focusName(), "none");
    take();

    // The stick moves a focus as the d-pad does, a step a push; B lets the focus go, then is Escape.
    auto stick = [&](SDL_GameControllerAxis axis, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = static_cast<Uint8>(axis);
        e.caxis.value = value;
        send(e);
    };
    stick(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    EXPECT_EQ(focusName(), "none") << "without a focus the stick is the game's";
    stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
    send(padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    EXPECT_EQ(focusName(), "Left");
    path.clear();
    for (auto [axis, value] : std::vector<std::pair<SDL_GameControllerAxis, Sint16>>{
             {SDL_CONTROLLER_AXIS_LEFTX, 30000}, {SDL_CONTROLLER_AXIS_LEFTX, 32000}, {SDL_CONTROLLER_AXIS_LEFTX, 0},
             {SDL_CONTROLLER_AXIS_LEFTX, 30000}, {SDL_CONTROLLER_AXIS_LEFTX, 0}, {SDL_CONTROLLER_AXIS_LEFTY, 30000}}) {
        stick(axis, value);
        path.push_back(focusName());
    }
    // Held past half way it moves once; let back and pushed again, once more; down (y positive) is below.
    EXPECT_EQ(path, (std::vector<std::string>{"Middle", "Middle", "Middle", "Right", "Right", "Below"}));
    send(padButton(SDL_CONTROLLER_BUTTON_B, true));
    send(padButton(SDL_CONTROLLER_BUTTON_B, false));
    EXPECT_EQ(focusName(), "none");
    EXPECT_TRUE(take().empty()) << "B letting the focus go tells the game nothing";
    send(padButton(SDL_CONTROLLER_BUTTON_B, true));
    send(padButton(SDL_CONTROLLER_BUTTON_B, false));
    cmds = take();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, CommandKind::KeyDown);
    EXPECT_EQ(cmds[0].name, "Escape");
}

}  // namespace zav::desktop
