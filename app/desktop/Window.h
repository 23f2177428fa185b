#pragma once
// The game's window and its OpenGL 3.3 core context (SDL2, epoxy). Without a
// display, SDL_VIDEODRIVER=offscreen gives the same through EGL.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

struct SDL_Window;

namespace zav::desktop {

// The window or its context could not be made; the text says what was asked for,
// what the system gave and what to do.
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "zav";
};

class Window {
public:
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    // The drawable size in pixels.
    int width() const;
    int height() const;
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }
    // No real screen: nobody to pace the frames for.
    bool offscreen() const { return offscreen_; }
    void swap();

    // The picture drawn so far (call before swap), top row first, RGBA.
    std::vector<unsigned char> readPixels() const;
    // Saves it as PNG; false with a warning when the file cannot be written.
    bool saveScreenshot(const std::filesystem::path& file) const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    bool offscreen_ = false;
};

}  // namespace zav::desktop
