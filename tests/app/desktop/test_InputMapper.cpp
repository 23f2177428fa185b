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
