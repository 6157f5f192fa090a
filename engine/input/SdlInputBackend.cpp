/*
 * Carries state both ways between SDL and an Input. Events flow in: pump drains the queue through
 * handleEvent, which converts codes and coordinates and forwards them. Cursor wishes flow out:
 * once the queue is empty, applyCursor copies them to the window. resize sets the scale factors
 * and screen size that later position conversions use, so a size change affects the events queued
 * after it. A map ties SDL's fingers to the input's small ids from touch-down until lift or focus
 * loss.
 */
#include "engine/input/SdlInputBackend.h"

#include "engine/input/Input.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace wf {

namespace {

// Translates SDL's layout-dependent key symbol, not the physical key position. The range tests
// need both enums to run in the same order: SDLK_c lies two past SDLK_a and so becomes A + 2. A
// symbol with no match gives None.
KeyCode toKeyCode(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    // The run stops at F12 because SDL numbers F13 and later elsewhere; those are cases of the
    // switch.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    // SDL places keypad 0 after keypad 9, so the run starts at 1 and zero has its own case below.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    switch (sym) {
        case SDLK_F13:
            return KeyCode::F13;
        case SDLK_F14:
            return KeyCode::F14;
        case SDLK_F15:
            return KeyCode::F15;
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_KP_EQUALS:
            return KeyCode::KeypadEquals;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LGUI:
            return KeyCode::LeftCommand;
        case SDLK_RGUI:
            return KeyCode::RightCommand;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the phone's back button, as game code expects
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDLK_PAUSE:
            return KeyCode::Pause;
        case SDLK_PRINTSCREEN:
            return KeyCode::Print;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        default:
            return KeyCode::None;
    }
}

// SDL counts left, middle, right, while the input uses 0 left, 1 right, 2 middle, so subtracting
// one would swap two buttons. Other buttons give -1, which handleEvent drops.
int toMouseButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

DeviceOrientation toOrientation(int sdl) {
    // SDL names the side that is up; "right side up" is the home button on the right.
    switch (sdl) {
        case SDL_ORIENTATION_PORTRAIT:
            return DeviceOrientation::Portrait;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return DeviceOrientation::PortraitUpsideDown;
        case SDL_ORIENTATION_LANDSCAPE:
            return DeviceOrientation::LandscapeLeft;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return DeviceOrientation::LandscapeRight;
        default:
            return DeviceOrientation::Unknown;
    }
}

}  // namespace

SdlInputBackend::SdlInputBackend(Input& input, SDL_Window* window, Options options)
    : input_(input), window_(window) {
    // Comes first because a throw here skips the destructor; nothing has been started that would
    // need undoing.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL events: ") + SDL_GetError());
    input_.setMouseAsTouch(options.mouseAsTouch);
    if (window_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        // Sets the scale and the input's screen size before the first event needs them.
        resize(w, h);
        const int display = SDL_GetWindowDisplayIndex(window_);
        // A negative index means SDL could not tell the display; the input's orientation is then
        // left alone.
        if (display >= 0) input_.setDeviceOrientation(toOrientation(SDL_GetDisplayOrientation(display)));
    }
}

SdlInputBackend::~SdlInputBackend() {
    // SDL counts subsystem starts, so this balances the constructor's call and leaves events
    // running for other users. The window is not destroyed here.
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInputBackend::pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
    applyCursor();
}

// Takes the size in window units and derives pixels per unit. On a high-density display a window
// 800 units wide may have 1600 pixels, making scaleX_ 2. A zero or negative size gives scale 1,
// which avoids dividing by zero.
void SdlInputBackend::resize(int windowWidth, int windowHeight) {
    int pw = windowWidth, ph = windowHeight;
    // Without a window the pixel size stays equal to the given size, so both scales are 1 for
    // positive sizes.
    if (window_) SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    scaleX_ = windowWidth > 0 ? static_cast<float>(pw) / static_cast<float>(windowWidth) : 1.0f;
    scaleY_ = windowHeight > 0 ? static_cast<float>(ph) / static_cast<float>(windowHeight) : 1.0f;
    input_.setScreenSize(pw, ph);
}

float SdlInputBackend::toPixelX(float windowX) const {
    return windowX * scaleX_;
}

// SDL counts y down from the top; the input counts it up from the bottom.
float SdlInputBackend::toPixelY(float windowY) const {
    // With a screen 1200 pixels tall and scaleY_ 2, window y 100 becomes 1200 - 200 = 1000.
    return static_cast<float>(input_.screenHeight()) - windowY * scaleY_;
}

void SdlInputBackend::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            // Stays set once raised; nothing in this class clears it.
            quit_ = true;
            break;

        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat events are skipped, so holding a key counts as one press.
            if (e.key.repeat) break;
            input_.setKey(toKeyCode(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;

        // SDL also turns touches into mouse events; the fingers arrive on their own, so those are dropped.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int button = toMouseButton(e.button.button);
            if (button < 0) break;
            // The position goes in before the button, so the click lands where it happened even if
            // no motion event came first.
            input_.setMousePosition(
                {toPixelX(static_cast<float>(e.button.x)), toPixelY(static_cast<float>(e.button.y))});
            input_.setMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.setMousePosition(
                {toPixelX(static_cast<float>(e.motion.x)), toPixelY(static_cast<float>(e.motion.y))});
            // A delta is scaled but not offset by the screen height; only the sign of y turns.
            // With scaleY_ 2, moving 5 units down gives -10.
            input_.addMouseDelta(
                {static_cast<float>(e.motion.xrel) * scaleX_, -static_cast<float>(e.motion.yrel) * scaleY_});
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // SDL marks the direction as flipped when the system reverses scrolling; multiplying
            // by -1 undoes that.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input_.addScroll({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
            break;
        }

        // Finger coordinates are 0…1 across the window; mouse-made fingers duplicate the mouse.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // A finger a quarter of the way down a 1000-pixel screen gets y = 0.75 × 1000 = 750.
            const Vec2 pos{e.tfinger.x * static_cast<float>(input_.screenWidth()),
                           (1.0f - e.tfinger.y) * static_cast<float>(input_.screenHeight())};
            // The device is part of the key so that equal finger ids from two touch devices stay
            // apart.
            const auto key = std::make_pair(static_cast<std::int64_t>(e.tfinger.touchId),
                                            static_cast<std::int64_t>(e.tfinger.fingerId));
            auto it = fingers_.find(key);
            if (e.type == SDL_FINGERDOWN) {
                // A second touch-down for a finger already in the map counts as a move, so the
                // finger keeps its id and no extra touch begins.
                if (it == fingers_.end()) {
                    const int id = input_.freeFingerId();
                    fingers_.emplace(key, id);
                    input_.beginTouch(id, pos);
                } else {
                    input_.moveTouch(it->second, pos);
                }
            } else if (it != fingers_.end()) {
                // Reached only for tracked fingers. One still held when focus loss emptied the map
                // is ignored until it touches down again.
                if (e.type == SDL_FINGERMOTION) {
                    input_.moveTouch(it->second, pos);
                } else {
                    input_.endTouch(it->second, pos);
                    // Erased after endTouch, which still reads the id through the iterator.
                    fingers_.erase(it);
                }
            }
            break;
        }

        case SDL_WINDOWEVENT:
            // SDL sends this event for size changes made by the program as well as by the user.
            // Its data is in window units, as resize expects.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                resize(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Releases that happen while another window has focus never reach us; let go now
                // rather than leave keys and fingers stuck down.
                input_.releaseAll();
                // The ids must be read before the map is cleared, since it is the only record here
                // of which touches are live.
                for (const auto& [key, id] : fingers_) input_.cancelTouch(id);
                fingers_.clear();
            }
            break;

        case SDL_DISPLAYEVENT:
            if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION)
                input_.setDeviceOrientation(toOrientation(e.display.data1));
            break;

        default:
            break;
    }
}

void SdlInputBackend::applyCursor() {
    if (!window_) return;
    // With the mouse standing in for a finger, a locked cursor could not reach the on-screen
    // controls: the lock is kept as state but not applied to the window.
    const CursorLockMode lock = input_.mouseAsTouch() ? CursorLockMode::None : input_.cursorLockState();
    // A locked cursor is hidden whatever visibility the input asks for.
    const bool visible = input_.cursorVisible() && lock != CursorLockMode::Locked;
    // cursorApplied_ forces the first call through, because the remembered defaults may not match
    // the window's real state. Later calls reach SDL only on a change.
    if (cursorApplied_ && lock == appliedLock_ && visible == appliedVisible_) return;
    // Locked uses relative mode, which hides the cursor and reports motion only; Confined just
    // keeps it inside the window. Setting both each time also switches off the mode being left.
    SDL_SetRelativeMouseMode(lock == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowMouseGrab(window_, lock == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    cursorApplied_ = true;
    appliedLock_ = lock;
    appliedVisible_ = visible;
}

}  // namespace wf
