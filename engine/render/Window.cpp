/*
 * Opens an SDL window with an OpenGL context and serves it through the GlContext interface. The
 * constructor takes the video subsystem, the window and the context in that order, and the
 * destructor releases them in reverse. Drawing needs makeCurrent first, and swap then presents the
 * back buffer.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <stdexcept>

namespace wf {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error("cannot open the game window: " + what + ": " + SDL_GetError());
}

}  // namespace

// A constructor that throws never reaches the destructor, so each failure path releases by hand
// what was acquired before it.
Window::Window(const WindowSettings& settings) {
    // Subsystem init is reference counted by SDL, so the input backend may init video too.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fail("SDL video");
    const bool es = settings.api == GlApi::Es;
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both. The version requested is 3.0 for ES and 3.3 for desktop.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // High-density support lets the drawable exceed the requested size: 1280 × 720 at a scale of 2
    // gives 2560 × 1440 pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               settings.width, settings.height, flags);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        fail("SDL_CreateWindow");
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // Copied before the cleanup, because later SDL calls may overwrite the error text.
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(std::string("cannot open the game window: no OpenGL ") +
                                 (es ? "ES 3.0" : "3.3 core") + " context: " + reason);
    }
    // Not every driver offers vsync; running without it is fine.
    if (settings.vsync) SDL_GL_SetSwapInterval(1);
}

Window::~Window() {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::makeCurrent() {
    // Skips a needless context switch, which makes repeated calls cheap.
    if (SDL_GL_GetCurrentContext() == context_) return;
    if (SDL_GL_MakeCurrent(window_, context_) != 0) fail("SDL_GL_MakeCurrent");
}

gl::ProcLoader Window::procLoader() const {
    return &SDL_GL_GetProcAddress;
}

// Queried afresh on each call, so a resize shows up without any event handling here.
int Window::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace wf
