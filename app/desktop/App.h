#pragma once
// The desktop player's frame loop around a World: the window, the input of the
// frame (as commands, see Commands.h), one step of game time per drawn frame (as long
// as the caller says: Player.cpp gives the real time of the frame), the scene and its
// canvases drawn, sound, the overlay (F3), full screen (F11) and screenshots (F12 into
// the data folder; a script's `screenshot FILE`). A script's F3 and F12 are the keys'.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/Audio.h"
#include "app/desktop/Commands.h"
#include "app/desktop/InputMapper.h"
#include "app/desktop/SceneRenderer.h"
#include "app/desktop/Textures.h"
#include "app/desktop/UiDraw.h"
#include "app/desktop/UiLayout.h"
#include "app/desktop/Window.h"
#include "engine/core/World.h"

namespace zav {
class Project;
class Scenes;
}  // namespace zav

namespace zav::desktop {

// Where a box of `size` pixels goes in a window of `width` x `height`: the corner, `margin`
// from its edges, that covers the least area of the canvases' drawn elements (top left,
// top right, bottom left, bottom right on ties). Returns the box's top-left position.
Vec2 leastCoveredCorner(const UiLayout& layout, int width, int height, Vec2 size, float margin);

struct AppOptions {
    WindowOptions window;
    const Project* project = nullptr;  // null: a scene with no project
    bool audio = true;                 // open the audio device
    // Sleep to hold 60 frames a second when vsync does not; off for offscreen runs.
    std::optional<bool> pace;
    uint64_t seed = 1;
    float fixedDelta = 0.02f;
};

class PickerWindow;

class App {
public:
    static constexpr float kFrameDelta = 1.0f / 60.0f;  // the paced frame, and the first frame's delta
    static constexpr float kMaxFrameDelta = 0.1f;       // a stall longer than this slows the game down

    explicit App(const AppOptions& options);  // throws WindowError
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Loads a scene file now (throws SceneError).
    void loadScene(const std::filesystem::path& file);

    // One frame of `delta` seconds: events, the frame's commands, one step, drawing, the
    // pending scene load. False once the game has quit (the window closed, a quit command,
    // the game's own). Throws CommandError when a script's screenshot cannot be written.
    bool frame(float delta = kFrameDelta);
    // The real time since this was last asked (the frame before took it), from 0.0001 s to
    // kMaxFrameDelta; kFrameDelta the first time.
    float realDelta();

    // Saves the picture of the frame being drawn when it is the last one (see frame()).
    void saveAtEnd(std::filesystem::path file) { screenshotAtEnd_ = std::move(file); }
    // Marks the frame about to run as the run's last (for saveAtEnd).
    void lastFrameComing() { lastFrame_ = true; }
    bool screenshotSaved() const { return screenshotSaved_; }

    // Inside the frame, before the window's own commands: the script's lines (Player.cpp).
    std::function<void()> beforeCommands;
    // The script's prints, one line each.
    std::function<void(const std::string&)> printLine;
    // The frame whose commands run next: the one being stepped (before its sequences
    // resume), else the one after it. An answer given now reaches the game in that frame.
    int64_t commandFrame() const;

    World& world() { return *world_; }
    Scenes& scenes() { return *scenes_; }
    Window& window() { return *window_; }
    InputMapper& input() { return input_; }
    PickerWindow& picker() { return *picker_; }
    CommandRunner& commands() { return *commands_; }
    const UiLayout& layout() const { return layout_; }
    const DrawStats& stats() const { return renderer_->stats(); }
    SdlAudio* audio() const { return audio_; }
    bool overlayShown() const { return overlay_; }
    // Its size in pixels when last drawn (a guess before).
    Vec2 overlaySize() const { return overlaySize_; }
    void showOverlay(bool on) { overlay_ = on; }
    // The picture of the last drawn frame, top row first, RGBA (kept when keepPictures).
    const std::vector<unsigned char>& picture() const { return picture_; }
    bool keepPictures = false;

    // Only drawing (the benchmark): the current world's frame drawn again, no step.
    void drawOnly();

    // The game pauses while the window has lost the focus: frame() waits, drawing the
    // picture again, until the focus comes back or the window is closed. No frame passes
    // meanwhile, so game time, recordings and replays do not see the pause.
    bool paused() const { return focusLost_; }

private:
    void pollEvents();
    void waitForFocus();
    void draw();
    void drawOverlay();
    void pace();
    std::filesystem::path screenshotName() const;

    std::unique_ptr<Window> window_;
    std::unique_ptr<World> world_;
    Scenes* scenes_ = nullptr;
    SdlAudio* audio_ = nullptr;
    std::unique_ptr<Textures> textures_;
    std::unique_ptr<SceneRenderer> renderer_;
    std::unique_ptr<UiDraw> uiDraw_;
    std::unique_ptr<CommandRunner> commands_;
    UiLayout layout_;
    InputMapper input_;
    PickerWindow* picker_ = nullptr;  // the world's file picker view (the world owns it)
    struct TimedPhysics;
    std::unique_ptr<TimedPhysics> physicsTimer_;
    bool overlay_ = false;
    bool focusLost_ = false;
    bool stepping_ = false;  // inside the world's step, before its drawing
    Vec2 overlaySize_{150, 170};  // the overlay's size when last drawn
    bool pacing_ = true;
    bool lastFrame_ = false;
    bool screenshotSaved_ = false;
    bool screenshotKey_ = false;
    bool touchSeen_ = false;  // a touch has come in this run
    std::optional<std::filesystem::path> screenshotAtEnd_;
    struct ScriptShot {
        std::filesystem::path file;
        std::string where;
    };
    std::vector<ScriptShot> scriptShots_;  // this frame's `screenshot FILE` lines
    float delta_ = kFrameDelta;
    std::optional<std::chrono::steady_clock::time_point> lastFrameStart_;
    std::vector<unsigned char> picture_;
    std::chrono::steady_clock::time_point nextFrame_;
    // The overlay's figures, averaged over half a second.
    double statClock_ = 0, statFrames_ = 0, frameSeconds_ = 0, physicsSeconds_ = 0;
    double shownFps_ = 0, shownFrameMs_ = 0, shownPhysicsMs_ = 0;
};

}  // namespace zav::desktop
