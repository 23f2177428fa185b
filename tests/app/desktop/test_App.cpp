// The desktop player's own behaviour around the game: where its overlay goes, and the
// pause while the window is in the background.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "DesktopFixture.h"
#include "engine/core/World.h"
#include "engine/scene/Project.h"

namespace zav::test {

namespace {
void pushWindowEvent(desktop::App& app, SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    e.window.windowID = SDL_GetWindowID(app.window().sdl());
    SDL_PushEvent(&e);
}
}  // namespace

// The F3 overlay takes a corner where it hides none of the city's HUD, in every window shape.
TEST_F(DesktopTest, TheOverlayCoversNoHudElement) {
    Project project = Project::load(sourceDir() / "content/project.json");
    for (auto [w, h] : {std::pair{800, 600}, {1280, 720}, {1920, 1080}, {2560, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        open(w, h, &project);
        app->loadScene(project.scenes[0].file);
        app->showOverlay(true);
        app->frame();
        app->frame();
        const Vec2 size = app->overlaySize();
        EXPECT_GT(size.x, 100);
        EXPECT_GT(size.y, 80);
        Vec2 at = desktop::leastCoveredCorner(app->layout(), w, h, size, 10);
        for (const desktop::UiElement& e : app->layout().elements()) {
            if (!e.image && !e.panel && !e.button && !e.label) continue;
            bool overlaps = e.left < at.x + size.x && e.right > at.x && e.top < at.y + size.y && e.bottom > at.y;
            EXPECT_FALSE(overlaps) << e.object->path() << " under the overlay at " << at.x << ", " << at.y;
        }
        app.reset();
    }
}

// Tab moves the focus to a city button, which is drawn with a yellow frame.
TEST_F(DesktopTest, TheFocusedButtonIsDrawnHighlighted) {
    Project project = Project::load(sourceDir() / "content/project.json");
    open(1280, 720, &project);
    app->loadScene(project.scenes[0].file);
    app->frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_TAB;
    e.key.keysym.sym = SDLK_TAB;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    app->frame();
    app->frame();
    const SceneObject* f = app->input().focused(app->layout());
    ASSERT_TRUE(f);
    for (const desktop::UiElement& el : app->layout().elements()) {
        if (el.object != f) continue;
        auto edge = pixel(static_cast<int>(el.left) - 2, static_cast<int>((el.top + el.bottom) / 2));
        EXPECT_GT(edge[0], 200);
        EXPECT_GT(edge[1], 170);
        EXPECT_LT(edge[2], 90);
    }
}

// While the window is in the background no frame passes: the frame that meets the pause
// waits for the focus, then takes its own delta, and the pause counts for no frame's time.
// (SDL may hand a pushed event to the next frame's poll: hence up to three frames.)
TEST_F(DesktopTest, LosingTheFocusPausesTheGameUntilItComesBack) {
    open(320, 180);
    app->loadScene(fixture("primitives.json"));
    app->frame();
    const int64_t frames = app->world().time().frameCount;
    const double time = app->world().time().time;

    pushWindowEvent(*app, SDL_WINDOWEVENT_FOCUS_LOST);
    desktop::App* a = app.get();
    std::thread back([a] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pushWindowEvent(*a, SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    int calls = 0;
    double waited = 0;
    while (waited < 0.25 && calls < 3) {
        app->realDelta();
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(app->frame(0.02f));
        waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++calls;
    }
    back.join();
    EXPECT_GE(waited, 0.25) << "no frame waited for the focus";
    EXPECT_FALSE(app->paused());
    EXPECT_EQ(app->world().time().frameCount, frames + calls);
    EXPECT_NEAR(app->world().time().time, time + 0.02 * calls, 1e-6);
    EXPECT_LT(app->realDelta(), desktop::App::kMaxFrameDelta) << "the pause counted as a frame's time";

    // Closing the window during the pause ends the game.
    pushWindowEvent(*app, SDL_WINDOWEVENT_FOCUS_LOST);
    std::thread close([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    bool running = true;
    for (int i = 0; i < 3 && running; ++i) running = app->frame();
    close.join();
    EXPECT_FALSE(running);
}

}  // namespace zav::test
