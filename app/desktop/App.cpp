/*
 * Runs the desktop player's frames: frame() gathers window events as commands and input state,
 * steps the world once and shows the picture. The world calls back during that step: beforeFrame
 * runs the commands, and afterFrame flushes prints, places sound and draws. Drawing therefore
 * happens inside the step, while pictures are read and the buffers swapped after it. A pending
 * scene load comes last, so one frame shows one scene. layout_ ties input to drawing: it is
 * rebuilt before events are matched against it and again before the canvases are drawn.
 */
#include "app/desktop/App.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>

#include "app/desktop/AdvertsDraw.h"
#include "app/desktop/Notices.h"
#include "app/desktop/PickerWindow.h"
#include "engine/core/Application.h"
#include "engine/scene/Project.h"
#include "engine/scene/Scenes.h"
#include "platform/ads/AdsSdk.h"
#include "platform/browser/Browser.h"
#include "platform/picker/FilePicker.h"

namespace zav::desktop {

namespace {
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
}  // namespace

// Times the world's physics steps for the overlay, passing everything on.
struct App::TimedPhysics : PhysicsHooks {
    // frame() sets this before every step it times; the two forwarding methods do not check it for
    // null.
    PhysicsHooks* inner = nullptr;
    // Summed over the physics steps of one frame; frame() adds it to the overlay's figures and
    // sets it back to 0.
    double seconds = 0;
    void stepAndReport(float fixedDelta) override {
        auto t0 = Clock::now();
        inner->stepAndReport(fixedDelta);
        // The qualified name is needed, because the member `seconds` hides the function inside
        // this struct.
        seconds += desktop::seconds(Clock::now() - t0);
    }
    void objectDestroyed(SceneObject& o) override { inner->objectDestroyed(o); }
};

App::App(const AppOptions& o) : physicsTimer_(std::make_unique<TimedPhysics>()) {
    window_ = std::make_unique<Window>(o.window);
    pacing_ = o.pace.value_or(!window_->offscreen());

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImFont* font = nullptr;
    // Opened only to test that the file is there, since ImGui's loader can stop the program with
    // an assertion on a file it cannot open.
    if (std::FILE* f = std::fopen(kFontFile, "rb")) {
        std::fclose(f);
        // Large, so that big labels stay sharp; Latin-1 covers the game's Portuguese.
        font = io.Fonts->AddFontFromFileTTF(kFontFile, 48.0f, nullptr, io.Fonts->GetGlyphRangesDefault());
        // The second font gets index 1, where drawOverlay() looks for it. Changing the order of
        // loading would swap the label and overlay fonts.
        io.Fonts->AddFontFromFileTTF(kFontFile, 15.0f, nullptr, io.Fonts->GetGlyphRangesDefault());
    }
    if (!font) {
        warn(std::string("the font \"") + kFontFile + "\" cannot be loaded: labels are drawn in ImGui's own font");
        io.Fonts->AddFontDefault();
    }
    // Only ImGui's OpenGL backend is used, with no SDL one, so draw() has to set the display size
    // and the frame time itself.
    ImGui_ImplOpenGL3_Init("#version 330 core");

    if (o.project) setContentFolder(o.project->folder);
    textures_ = std::make_unique<Textures>();
    renderer_ = std::make_unique<SceneRenderer>(o.project, *textures_);
    uiDraw_ = std::make_unique<UiDraw>(*textures_, font);

    browser::setMode(browser::Mode::Launch);  // the desktop opens addresses in the system's browser
    world_ = std::make_unique<World>();
    world_->time().fixedDelta = o.fixedDelta;
    world_->random().setSeed(o.seed);
    scenes_ = &Scenes::install(*world_, o.project ? *o.project : Project::minimal());
    audio_ = static_cast<SdlAudio*>(&world_->addService<AudioBackend>(std::make_unique<SdlAudio>(o.audio)));
    auto picker = std::make_unique<PickerWindow>();
    // The plain pointer is taken before the move below, which leaves `picker` empty.
    picker_ = picker.get();
    picker::FilePicker::of(*world_).setView(std::move(picker));
    commands_ = std::make_unique<CommandRunner>(*world_);
    // Commands run before the frame is drawn, so the request is only noted here; frame() writes
    // the file once the picture exists.
    commands_->onScreenshot = [this](const std::filesystem::path& file, const std::string& where) { scriptShots_.push_back({file, where}); };
    // Step 1 of the frame: the script's lines, then what the player did in the window.
    world_->beforeFrame = [this] {
        stepping_ = true;
        if (beforeCommands) beforeCommands();
        for (const cli::ScriptCommand& c : input_.commands()) commands_->run(c, "window");
        input_.commands().clear();
    };
    // Step 7: prints, sound placement, drawing.
    world_->afterFrame = [this] {
        // Cleared before the prints, so that from here on commandFrame() names the next frame:
        // this one's commands have already run.
        stepping_ = false;
        if (printLine) commands_->printPending(printLine);
        else commands_->printPending([](const std::string& s) { std::printf("%s\n", s.c_str()); });
        audio_->update(*world_);
        draw();
        // A script's F3 and F12 are the keys': the window's own are taken before they reach the game.
        if (world_->input().keyDown("F12")) screenshotKey_ = true;
        // The overlay has been drawn by now, so a script's F3 shows from the next frame. F12 above
        // only sets a flag that frame() reads after the step, so it still saves this frame.
        if (world_->input().keyDown("F3")) overlay_ = !overlay_;
    };
    nextFrame_ = Clock::now();
}

// The order matters: the callbacks capture `this`, so they are cleared before anything goes. The
// ImGui backend frees its OpenGL objects while window_ is still alive, since members are destroyed
// only after this body.
App::~App() {
    world_->beforeFrame = nullptr;
    world_->afterFrame = nullptr;
    world_.reset();  // components first: their sources release their voices
    renderer_.reset();
    textures_.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
}

// With a frame count of 41 this gives 41 while the commands and the step run, and 42 once
// afterFrame has begun or between frames.
int64_t App::commandFrame() const { return world_->time().frameCount + (stepping_ ? 0 : 1); }

void App::loadScene(const std::filesystem::path& file) {
    forgetWarnings();
    scenes_->loadFile(file);
}

void App::pollEvents() {
    int w = window_->width(), h = window_->height();
    int points = 0, ph = 0;
    SDL_GetWindowSize(window_->sdl(), &points, &ph);
    // SDL reports the mouse in window points, but the layout is in pixels. A window 1280 points
    // and 2560 pixels wide gives 2, so a click at x 100 lands on pixel 200. A width of 0 falls
    // back to 1 rather than dividing by it.
    float ppp = points > 0 ? static_cast<float>(w) / static_cast<float>(points) : 1.0f;
    // Built once before the loop: all events of this poll are matched against the same layout.
    layout_.build(*world_, w, h);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            cli::ScriptCommand quit;
            quit.kind = cli::CommandKind::Quit;
            // Closing the window is queued like other commands and takes effect inside the step,
            // so this frame still runs.
            input_.commands().push_back(quit);
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Only the flag changes here. If focus is lost and regained within one poll, the last
            // event decides and frame() does not wait.
            focusLost_ = true;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            focusLost_ = false;
            continue;
        }
        // Repeats are left out so that a held F3 or F11 does not keep toggling. The `continue` in
        // each case goes on with the event loop, so these keys reach neither the picker nor the
        // game.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            switch (e.key.keysym.scancode) {
                case SDL_SCANCODE_F3: overlay_ = !overlay_; continue;
                case SDL_SCANCODE_F11: window_->toggleFullscreen(); continue;
                case SDL_SCANCODE_F12: screenshotKey_ = true; continue;
                default: break;
            }
        }
        if (picker_->handle(e, ppp)) continue;  // the open file list takes it
        // SDL also makes mouse events out of touches; those skip this test and go on to the input
        // mapper.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
            // The shown advert's close button: a command like the rest, so a recording has it.
            const ads::AdsSdk* sdk = world_->service<ads::AdsSdk>();
            const BannerArea c = closeButtonArea(w, h);
            const float x = static_cast<float>(e.button.x) * ppp, y = static_cast<float>(e.button.y) * ppp;
            if (sdk && sdk->showing() && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom) {
                cli::ScriptCommand close;
                close.kind = cli::CommandKind::AdvertClose;
                input_.commands().push_back(close);
                continue;
            }
        }
        input_.handle(e, layout_, ppp, w, h);
    }
}

// Measures from one call to the next, so it should be asked once a frame. A stall of 0.5 s is
// returned as 0.1 s, and the game falls 0.4 s behind the clock instead of taking one huge step.
float App::realDelta() {
    auto now = Clock::now();
    float d = lastFrameStart_ ? static_cast<float>(seconds(now - *lastFrameStart_)) : kFrameDelta;
    lastFrameStart_ = now;
    return std::clamp(d, static_cast<float>(cli::kMinDelta), kMaxFrameDelta);
}

bool App::frame(float delta) {
    auto t0 = Clock::now();
    delta_ = delta;
    // A frame that threw may have left requests behind; they must not be saved with this frame's
    // picture.
    scriptShots_.clear();
    // Return is the rider's riding mode where there is a rider; elsewhere it clicks the focused button.
    input_.returnPressesFocus = !world_->findFirst("MotoAnimController", true);
    pollEvents();
    // Waiting comes before the commands run, so a quit received during the pause is carried out in
    // this same frame.
    if (focusLost_) waitForFocus();
    input_.finishFrame(delta);
    input_.applyPointerState(world_->input(), layout_, window_->height());
    world_->input().setScreenSize({static_cast<float>(window_->width()), static_cast<float>(window_->height())});
    // On-screen drive controls show on a touch screen only: from the first touch on.
    touchSeen_ = touchSeen_ || world_->input().touchCount() > 0;
    world_->input().setTouchScreen(touchSeen_);

    PhysicsHooks* physics = world_->physics();
    // The timer wraps the physics for the duration of the step only. It must never become its own
    // `inner`, or stepAndReport() would call itself without end.
    if (physics && physics != physicsTimer_.get()) {
        physicsTimer_->inner = physics;
        world_->setPhysics(physicsTimer_.get());
    }
    try {
        world_->step(delta);
    } catch (...) {
        // A failed step leaves the App ready for another frame: the physics hooks are put back and
        // the queued commands dropped, so the one that threw is not run again.
        stepping_ = false;
        if (world_->physics() == physicsTimer_.get()) world_->setPhysics(physicsTimer_->inner);
        input_.commands().clear();
        throw;
    }
    // Put back only if the timer is still installed; hooks that were exchanged during the step
    // stay in place.
    if (world_->physics() == physicsTimer_.get()) world_->setPhysics(physicsTimer_->inner);

    bool quitting = Application::quitRequested();
    // Pictures are taken before the swap, because the back buffer's content is undefined after it.
    if (keepPictures) picture_ = window_->readPixels();
    if (screenshotKey_) {
        screenshotKey_ = false;
        std::filesystem::path file = screenshotName();
        if (window_->saveScreenshot(file)) inform("screenshot saved: " + file.string());
    }
    for (const ScriptShot& shot : scriptShots_) {
        if (!window_->saveScreenshot(shot.file)) throw CommandError(shot.where + ": cannot write the screenshot \"" + shot.file.string() + "\"");
        inform("screenshot saved: " + shot.file.string());
    }
    scriptShots_.clear();
    // Either the caller's announced last frame or a quit counts as the end, and a successful save
    // is not repeated.
    if (screenshotAtEnd_ && !screenshotSaved_ && (lastFrame_ || quitting)) screenshotSaved_ = window_->saveScreenshot(*screenshotAtEnd_);
    window_->swap();

    // The overlay's figures.
    statFrames_ += 1;
    // Taken before pacing, so the frame time leaves out the sleep, while statClock_ below includes
    // it.
    frameSeconds_ += seconds(Clock::now() - t0);
    physicsSeconds_ += physicsTimer_->seconds;
    physicsTimer_->seconds = 0;
    if (pacing_) pace();
    statClock_ += seconds(Clock::now() - t0);
    // 30 frames over 0.5 s show as 60 frames/s; if they took 0.12 s of work, the frame time shown
    // is 4 ms.
    if (statClock_ >= 0.5) {
        shownFps_ = statFrames_ / statClock_;
        shownFrameMs_ = 1000 * frameSeconds_ / statFrames_;
        shownPhysicsMs_ = 1000 * physicsSeconds_ / statFrames_;
        statClock_ = statFrames_ = frameSeconds_ = physicsSeconds_ = 0;
    }

    if (scenes_->hasPendingLoad()) {
        forgetWarnings();
        cli::writeChangedPreferences();
    }
    scenes_->applyPending();
    // Asked a second time to catch a quit requested while the pending scene was being applied.
    return !quitting && !Application::quitRequested();
}

void App::waitForFocus() {
    while (focusLost_) {
        SDL_Event e;
        // Wakes at least every 100 ms to draw again. Events other than quit and focus gained are
        // taken from the queue and dropped, so keys pressed meanwhile do not reach the game.
        if (SDL_WaitEventTimeout(&e, 100)) {
            if (e.type == SDL_QUIT) {
                cli::ScriptCommand quit;
                quit.kind = cli::CommandKind::Quit;
                input_.commands().push_back(quit);
                // Ends the wait although the focus has not come back; otherwise the queued quit
                // would never run.
                focusLost_ = false;
            } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                focusLost_ = false;
            }
        }
        drawOnly();
    }
    // The pause is no frame's time.
    lastFrameStart_ = Clock::now();
    nextFrame_ = Clock::now();
}

// At most 60 frames a second where vsync does not hold them; a slow machine takes
// longer frames instead (the caller's delta), so the game keeps its speed.
void App::pace() {
    // Counts from the previous deadline, not from now, so oversleeping does not add up. A frame 20
    // ms late is followed by unslept ones until the schedule is met; one 80 ms late restarts the
    // schedule, which avoids a long burst of fast frames.
    nextFrame_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameDelta));
    auto now = Clock::now();
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
    else if (now - nextFrame_ > std::chrono::milliseconds(50)) nextFrame_ = now;  // behind: start afresh
}

void App::draw() {
    int w = window_->width(), h = window_->height();
    renderer_->draw(*world_, w, h);

    ImGui_ImplOpenGL3_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
    // The display size is already in pixels, so the scale stays 1 and ImGui's coordinates match
    // the layout's.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = delta_;
    ImGui::NewFrame();
    // The step may have moved or changed elements since pollEvents() built the layout.
    layout_.build(*world_, w, h);
    uiDraw_->draw(layout_, [this](const SceneObject& o) { return input_.isPressed(o); });
    // The focus frame is left out while the file list is open, since that list takes the input.
    if (const SceneObject* f = picker_->isOpen() ? nullptr : input_.focused(layout_))
        for (const UiElement& e : layout_.elements())
            if (e.object == f) ImGui::GetForegroundDrawList()->AddRect(ImVec2(e.left - 3, e.top - 3), ImVec2(e.right + 3, e.bottom + 3), IM_COL32(255, 214, 0, 255), 6, 0, 4);
    drawAdverts(*world_, w, h);
    picker_->draw(w, h);
    if (overlay_) drawOverlay();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void App::drawOnly() {
    draw();
    window_->swap();
}

void App::drawOverlay() {
    ImGuiIO& io = ImGui::GetIO();
    if (io.Fonts->Fonts.Size > 1) ImGui::PushFont(io.Fonts->Fonts[1]);
    // The window sizes itself to its text, so its size is known only after it is drawn; the place
    // is chosen with the size of the last drawing.
    Vec2 at = leastCoveredCorner(layout_, window_->width(), window_->height(), overlaySize_, 10);
    ImGui::SetNextWindowPos(ImVec2(at.x, at.y));
    ImGui::SetNextWindowBgAlpha(0.6f);
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings);
    const DrawStats& s = renderer_->stats();
    ImGui::Text("%.0f frames/s", shownFps_);
    ImGui::Text("frame %.2f ms", shownFrameMs_);
    ImGui::Text("physics %.2f ms", shownPhysicsMs_);
    ImGui::Text("drawing %.2f ms", s.cpuMs());
    ImGui::Text("gl %.2f ms", s.glMs);
    ImGui::Text("draw calls %d", s.drawCalls);
    ImGui::Text("batches %d", s.batches);
    ImGui::Text("renderers %d", s.instances);
    ImGui::Text("objects %zu", world_->objectCount());
    ImGui::Text("shadows %s", s.shadows ? "on" : "off");
    overlaySize_ = {ImGui::GetWindowSize().x, ImGui::GetWindowSize().y};
    ImGui::End();
    if (io.Fonts->Fonts.Size > 1) ImGui::PopFont();
}

// With a 150 x 170 box, margin 10 and a window of 800 x 600, the corners have x 10 or 640 and y 10
// or 420. An element spanning 0 to 100 by 0 to 50 covers 90 x 40 = 3600 pixels of the top left
// box, so the top right one wins if it is free. Overlapping elements each count in full.
Vec2 leastCoveredCorner(const UiLayout& layout, int width, int height, Vec2 size, float margin) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const Vec2 corners[] = {{margin, margin},
                                  {w - margin - size.x, margin},
                                  {margin, h - margin - size.y},
                                  {w - margin - size.x, h - margin - size.y}};
    Vec2 best = corners[0];
    float bestArea = -1;
    for (const Vec2& c : corners) {
        float area = 0;
        for (const UiElement& e : layout.elements()) {
            if (!e.image && !e.panel && !e.button && !e.label) continue;  // a bare container draws nothing
            float dx = std::min(e.right, c.x + size.x) - std::max(e.left, c.x);
            float dy = std::min(e.bottom, c.y + size.y) - std::max(e.top, c.y);
            if (dx > 0 && dy > 0) area += dx * dy;
        }
        // A negative bestArea means no corner has been measured yet; the strict comparison keeps
        // the earlier corner on ties.
        if (bestArea < 0 || area < bestArea) {
            best = c;
            bestArea = area;
        }
    }
    return best;
}

std::filesystem::path App::screenshotName() const {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path folder = Application::dataFolder() / "screenshots";
    std::filesystem::path file = folder / (std::string("zav-") + stamp + ".png");
    // The stamp is only exact to the second, so further pictures within that second get -2, -3 and
    // so on instead of overwriting the first.
    for (int n = 2; std::filesystem::exists(file); ++n) file = folder / (std::string("zav-") + stamp + "-" + std::to_string(n) + ".png");
    return file;
}

}  // namespace zav::desktop
