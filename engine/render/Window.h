#pragma once
// The game's SDL2 window with its OpenGL context. Its drawable size in pixels is the
// screen size W × H that GUI layouts use; it changes when the player resizes the window.

#include "engine/render/GlContext.h"

#include <string>

struct SDL_Window;

namespace wf {

struct WindowSettings {
    std::string title = "Wayfarer";
    int width = 1280;  ///< requested size in screen coordinates
    int height = 720;
    bool resizable = true;
    bool vsync = true;  ///< swap in step with the display when the driver allows it
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    GlApi api = GlApi::Es;
#else
    GlApi api = GlApi::Desktop;
#endif
};

class Window : public GlContext {
public:
    /// Opens the window and makes its context current.
    /// Throws std::runtime_error with SDL's reason when the window or the context cannot be made.
    explicit Window(const WindowSettings& settings = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void makeCurrent() override;
    gl::ProcLoader procLoader() const override;
    /// Drawable size in pixels (larger than the window size on high-density screens).
    int pixelWidth() const override;
    int pixelHeight() const override;
    /// Shows the frame drawn since the last swap.
    void swap();
    /// The SDL window, for the input backend and window-level calls.
    SDL_Window* sdlWindow() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace wf
