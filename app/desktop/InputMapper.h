#pragma once
// Turns what the player does in the window into the game's input, as script
// commands for the frame about to run (see Commands.h):
//
//   keyboard     keys by name ("W", "R", "D", "Return", "LeftShift", "Space",
//                "UpArrow", ...); F3, F11 and F12 belong to the player itself
//   axes         "Horizontal" from Left/Right (not A/D: D uncouples), "Vertical" from Up/Down and
//                W/S: a held key moves the axis towards +-1 at kAxisRate per second,
//                released it falls back to 0 at the same rate, and pressing the
//                opposite way starts again from 0 (as an analogue axis does)
//   controllers  plugged in at any time: left stick to the axes, right trigger
//                minus left trigger to "Vertical" (throttle and brake), A "Return"
//                (riding mode), Y "R" (put the rider back), X "D" (uncouple),
//                B "Escape", right shoulder "LeftShift" (wheelie)
//   focus        the d-pad (or Tab, Shift+Tab) moves a focus between the buttons a
//                click could press; A then clicks the focused one instead of
//                "Return", and so does Return where the game gives it no meaning
//                (returnPressesFocus); a mouse press or a touch drops the focus
//   mouse        motion to "mouse DX DY" (Mouse X / Mouse Y); the left button and
//                fingers press what they are over on the canvases: "pointer down"
//                and "pointer up" on elements with pointer events, "click" on a
//                button released over the one that was pressed
//   touch        "touch began|moved|ended|cancelled X Y DX DY", pixels from the
//                bottom left of the window
#include <map>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/cli/Script.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace zav {
class Input;
}

namespace zav::desktop {

class UiLayout;

class InputMapper {
public:
    static constexpr float kAxisRate = 3.0f;      // units per second
    static constexpr float kStickDeadZone = 0.15f;

    InputMapper();
    ~InputMapper();
    InputMapper(const InputMapper&) = delete;
    InputMapper& operator=(const InputMapper&) = delete;

    // One event of this frame. `layout` is the interface as drawn last; `pixelsPerPoint`
    // turns window coordinates into drawable pixels; `height` is the drawable height.
    void handle(const SDL_Event& event, const UiLayout& layout, float pixelsPerPoint, int width, int height);
    // A key by name, as the keyboard would give it (tests and controller buttons).
    void key(const std::string& name, bool down);
    // Closes the frame's sampling: the axes move by `dt`, the mouse's motion is summed.
    void finishFrame(float dt);
    // The mouse's position (drawable pixels, bottom-left origin), buttons and whether it
    // is over the interface, which the game reads directly.
    void applyPointerState(Input& input, const UiLayout& layout, int height) const;

    // This frame's commands, in the order they happened.
    std::vector<cli::ScriptCommand>& commands() { return commands_; }
    // The button held down by the mouse or a finger (drawn pressed).
    bool isPressed(const SceneObject& object) const;
    // The focused button, when it can still be clicked in `layout` (drawn highlighted).
    SceneObject* focused(const UiLayout& layout) const;
    // Return clicks the focused button (set each frame: false where the game reads Return).
    bool returnPressesFocus = false;

    // For the keyboard part of the axes alone (tests).
    float keyboardAxis(int which) const { return keyboardAxis_[which]; }

private:
    void pointerPress(int pointer, float x, float y, const UiLayout& layout);
    void pointerRelease(int pointer, float x, float y, const UiLayout& layout);
    void controllerButton(SDL_GameControllerButton button, bool down, const UiLayout& layout);
    // Moves the focus: by direction (dx, dy: one of them +-1, y down), or through the
    // buttons in drawing order (step +-1, dx = dy = 0).
    void moveFocus(const UiLayout& layout, int dx, int dy, int step);
    // A press of the focused button; false (nothing sent) when there is none.
    bool pressFocus(const UiLayout& layout);
    float padAxis(int which) const;
    void emit(cli::CommandKind kind, std::string nameOrPath);

    std::vector<cli::ScriptCommand> commands_;
    std::map<std::string, bool, std::less<>> held_;  // keys that drive the axes
    float keyboardAxis_[2] = {0, 0};                 // Horizontal, Vertical
    float sent_[2] = {0, 0};                         // what the game was last told
    float motion_[2] = {0, 0};
    std::map<int, Ref<SceneObject>> pressed_;        // by pointer: -1 the mouse, else a finger
    std::map<int, Ref<SceneObject>> heldElements_;  // elements with pointer events each pointer holds
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    float mouse_[2] = {0, 0};                        // drawable pixels, top-left origin
    bool mouseButtons_[3] = {false, false, false};
    Ref<SceneObject> focus_;
    bool focusPressA_ = false, focusPressReturn_ = false;  // the press went to the focus: so does its release
    bool focusDropB_ = false;  // B let go of the focus: its release is no Escape either
    int stickStep_[2] = {0, 0};  // the left stick's last flick per axis (-1, 0, 1), for moving the focus
};

// The game's name for a key, or empty for keys the game does not see.
std::string keyName(const SDL_Keysym& key);

}  // namespace zav::desktop
