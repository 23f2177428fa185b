/*
 * Owns the SDL window and its GL context, and reads finished frames back for screenshots. The
 * constructor's order matters: video first, then context attributes, window, context, version
 * check and swap interval, each relying on the ones before. C++ runs no destructor for a
 * constructor that throws, so once SDL is up the failure paths release by hand what exists so far.
 * The context is left current on the constructing thread, where swap and readPixels expect it.
 */
#include "app/desktop/Window.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "app/desktop/Gl.h"
#include "app/desktop/Notices.h"

namespace zav::desktop {

namespace {

// What a default context on this system offers, for the message when 3.3 core fails.
std::string whatTheDriverGives(SDL_Window* window) {
    // Drops the 3.3 core request so that the probe gets the default context. Creating it also
    // makes it current, which lets the version be queried; the window must still exist here.
    SDL_GL_ResetAttributes();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (!probe) return std::string("no OpenGL context at all (") + SDL_GetError() + ")";
    std::string text = "OpenGL " + gl::versionText();
    SDL_GL_DeleteContext(probe);
    return text;
}

// Throws, so callers release the window, context and subsystems before calling it.
[[noreturn]] void fail(const std::string& what) {
    throw WindowError(what + "; run with --headless to play without a window");
}

}  // namespace

Window::Window(const WindowOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        fail(std::string("cannot open a window: ") + SDL_GetError());
    // The driver is known only once the video subsystem has started.
    const char* driver = SDL_GetCurrentVideoDriver();
    offscreen_ = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    // Fingers are handled as fingers (they press buttons themselves): no mouse copies of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");

    // These must be set before the window is created, because SDL picks the window's pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!window_) {
        // The text is copied before shutting down, since later SDL calls may replace it.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        fail("cannot open a " + std::to_string(o.width) + "x" + std::to_string(o.height) + " window with OpenGL 3.3 core: " + error);
    }
    fullscreen_ = o.fullscreen;
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // Read before the probe below, whose own SDL calls could overwrite the error.
        std::string asked = std::string("asked for OpenGL 3.3 core (") + SDL_GetError() + ")";
        std::string gives = whatTheDriverGives(window_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        fail("no OpenGL 3.3 core context: " + asked + ", the driver gives " + gives);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy gives the version as major * 10 + minor, so 3.3 is 33. This catches a driver that
    // hands out an older context despite the request.
    if (epoxy_gl_version() < 33) {
        std::string gives = gl::versionText();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
        fail("no OpenGL 3.3 core context: asked for 3.3 core, the driver gives OpenGL " + gives);
    }
    // Holds what was achieved rather than what was asked: it turns true only if SDL accepts the
    // interval, and an offscreen driver is never asked.
    vsync_ = o.vsync && !offscreen_ && SDL_GL_SetSwapInterval(1) == 0;
    if (!vsync_) SDL_GL_SetSwapInterval(0);
}

Window::~Window() {
    // Reverse order of creation: the context needs its window, and both need the video subsystem.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

int Window::width() const {
    int w = 0, h = 0;
    // With high DPI allowed, this can exceed the size the window was created with, and GL
    // viewports and pixel reads need this one.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    // The desktop flag keeps the display's own resolution, so the drawable size can change here; 0
    // goes back to a window.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

std::vector<unsigned char> Window::readPixels() const {
    int w = width(), h = height();
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The frame is still in the back buffer before swap; afterwards its contents are undefined.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    const size_t row = static_cast<size_t>(w) * 4;
    // For h = 720, row 0 trades places with 719 and the last pair is 359 with 360.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
    // Blending can leave other alpha values in the buffer, which would make parts of a saved PNG
    // see-through.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the picture is opaque
    return pixels;
}

bool Window::saveScreenshot(const std::filesystem::path& file) const {
    std::vector<unsigned char> pixels = readPixels();
    std::error_code ec;
    // The error code form does not throw on failure; a folder that could not be made shows up as a
    // failed write below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The last argument is the row stride in bytes, which matches the tightly packed rows from
    // readPixels.
    if (!stbi_write_png(file.c_str(), width(), height(), 4, pixels.data(), width() * 4)) {
        warn("cannot write the screenshot \"" + file.string() + "\"");
        return false;
    }
    return true;
}

}  // namespace zav::desktop
