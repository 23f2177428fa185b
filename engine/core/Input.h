#pragma once
// Input as the game sees it each frame: keys by name ("W", "R", "Return",
// "LeftShift"), the axes "Horizontal" and "Vertical" (-1..1), touches, the
// mouse and the pointer. The desktop window and the script runner feed it;
// edges (down/up this frame) are cleared at the end of each frame.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vec3.h"

namespace zav {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition;
};

class Input {
public:
    Input();
    // --- feeding ---
    void setKey(std::string_view name, bool down);
    void setAxis(std::string_view name, float value);
    void addTouch(const Touch& touch);
    void addMouseDelta(Vec2 delta) { mouseDelta_ += delta; }
    void setMouseButton(int button, bool down);
    void setMousePosition(Vec2 p) { mousePosition_ = p; }
    void setPointerOverUI(bool over) { pointerOverUI_ = over; }
    // The screen that touches and the mouse are measured on, in pixels (the window on the
    // desktop; headless runs keep 1920 x 1080).
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    // Whether the player plays by touch: the desktop says so once a touch has come; headless
    // runs count as touch screens, so scripts reach every on-screen control.
    void setTouchScreen(bool touch) { touchScreen_ = touch; }
    // Clears this frame's edges, touches and mouse motion.
    void endFrame();
    void clear();

    // --- reading ---
    bool key(std::string_view name) const;
    bool keyDown(std::string_view name) const;
    bool keyUp(std::string_view name) const;
    float axis(std::string_view name) const;  // also "Mouse X", "Mouse Y": this frame's mouse motion
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    Vec2 mouseDelta() const { return mouseDelta_; }
    Vec2 mousePosition() const { return mousePosition_; }
    bool mouseButton(int b) const { return b >= 0 && b < 3 && mouseButtons_[b]; }
    bool mouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown_[b]; }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp_[b]; }
    bool pointerOverUI() const { return pointerOverUI_; }
    Vec2 screenSize() const { return screenSize_; }
    bool touchScreen() const { return touchScreen_; }

private:
    struct KeyState {
        std::string name;
        bool held = false, down = false, up = false;
    };
    struct AxisState {
        std::string name;
        float value = 0;
    };
    KeyState* findKey(std::string_view name);
    const KeyState* findKey(std::string_view name) const;
    std::vector<KeyState> keys_;
    std::vector<AxisState> axes_;
    std::vector<Touch> touches_;
    Vec2 mouseDelta_, mousePosition_;
    bool mouseButtons_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
    bool pointerOverUI_ = false;
    Vec2 screenSize_{1920, 1080};
    bool touchScreen_ = true;
};

}  // namespace zav
