#pragma once
// Feeds SDL2 events into an Input: keyboard, mouse, wheel, touch fingers, window
// size and focus, display orientation; applies the cursor lock and visibility the
// game asked for; reports quit requests.

#include "engine/input/Input.h"

#include <cstdint>
#include <map>
#include <utility>

union SDL_Event;
struct SDL_Window;

namespace wf {

class SdlInputBackend {
public:
    struct Options {
        /// The left mouse button also acts as a touch (Input::setMouseAsTouch), for touch controls on
        /// desktop.
        bool mouseAsTouch = true;
    };

    /// Starts SDL's event subsystem. With a window, takes its pixel size and the display orientation;
    /// without one (tests), sizes come from window events and positions are taken as pixels.
    /// Throws std::runtime_error when SDL's event subsystem cannot start.
    SdlInputBackend(Input& input, SDL_Window* window, Options options);
    SdlInputBackend(Input& input, SDL_Window* window = nullptr) : SdlInputBackend(input, window, Options{}) {}
    ~SdlInputBackend();
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    /// Drains SDL's event queue into the input, then applies the cursor state. Call before Input::beginFrame.
    void pump();
    /// Translates one event.
    void handleEvent(const SDL_Event& event);
    /// The user asked to close the game (window close, system quit) since the backend started.
    bool quitRequested() const { return quit_; }
    /// Applies the cursor lock and visibility of the input to the window, if they changed.
    void applyCursor();

private:
    void resize(int windowWidth, int windowHeight);
    float toPixelX(float windowX) const;
    float toPixelY(float windowY) const;

    Input& input_;
    SDL_Window* window_;
    bool quit_ = false;
    float scaleX_ = 1, scaleY_ = 1;                                 // drawable pixels per window unit
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // (touch device, SDL finger) → finger id
    bool cursorApplied_ = false;
    CursorLockMode appliedLock_ = CursorLockMode::None;
    bool appliedVisible_ = true;
};

}  // namespace wf
