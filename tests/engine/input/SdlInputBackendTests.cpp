/*
 * Feeds hand-built SDL events to an SdlInputBackend and checks what it and the Input behind it
 * report. Small builders fill in just the event fields a test needs, Rig::send passes them to the
 * backend, and Rig::frame starts a new input frame, so a test sends, calls frame() and then reads
 * presses, axes and touches. SDL counts y down from the top of the window, while mousePosition()
 * and touch positions count up from the bottom: in the 600 pixel high window a y of 50 reads as
 * 550. The last test goes through SDL's own event queue instead of Rig::send.
 */
#include "engine/input/SdlInputBackend.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace wf {
namespace {

// Synthetic SDL events, as a window would deliver them (window coordinates, y down).
SDL_Event resized(int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event mouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Nothing ties dx and dy to x and y, so callers keep them consistent by hand: going from (100, 50)
// to (110, 55) is passed with 10 and 5.
SDL_Event mouseMotion(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = which;
    return e;
}

SDL_Event key(bool down, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

// x and y are fractions of the window, 0 to 1 from the top left, not pixels. A finger from a
// second touch device needs its own device value, since the default is shared.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// The integer field drops any fraction while preciseY keeps it; for whole steps both hold the same
// value.
SDL_Event wheel(float y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    return e;
}

struct Rig {
    // Declared before backend because members are built in this order and the backend's
    // constructor is handed this Input.
    Input input;
    SdlInputBackend backend;
    explicit Rig(bool mouseAsTouch = true) : backend(input, nullptr, {mouseAsTouch}) {
        // The size has to arrive before any pointer event: flipping y and turning finger fractions
        // into pixels both depend on it.
        send(resized(800, 600));
    }
    void send(const SDL_Event& e) { backend.handleEvent(e); }
    // Every frame lasts 0.02 s, which matters for axes that ramp up with time.
    void frame() { input.beginFrame(0.02f); }
};

TEST(SdlInputBackend, LeftMouseButtonActsAsATouch) {
    Rig r;
    EXPECT_EQ(r.input.screenWidth(), 800);
    EXPECT_EQ(r.input.screenHeight(), 600);
    r.send(mouseButton(true, SDL_BUTTON_LEFT, 100, 50));
    r.frame();
    EXPECT_TRUE(r.input.getMouseButtonDown(0));
    EXPECT_FALSE(r.input.getButtonDown("Fire1")) << "a finger is not also a fire button";
    EXPECT_EQ(r.input.mousePosition(), Vec2(100, 550));
    EXPECT_EQ(r.input.mousePositionTopLeft(), Vec2(100, 50));
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).fingerId, 0);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(r.input.getTouch(0).position, Vec2(100, 550));

    r.send(mouseMotion(110, 55, 10, 5));
    r.send(mouseMotion(130, 60, 20, 5));
    r.frame();
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Moved);
    // Two motions within one frame add up: 10 + 20 to the right, and 5 + 5 down the window, which
    // is -10 with y pointing up.
    EXPECT_EQ(r.input.getTouch(0).deltaPosition, Vec2(30, -10));
    EXPECT_FLOAT_EQ(r.input.getAxis("Mouse X"), 0.0f) << "dragging a finger does not turn mouse-look";
    EXPECT_FLOAT_EQ(r.input.getAxis("Mouse Y"), 0.0f);

    // A frame without events keeps the held touch alive but no longer moving.
    r.frame();
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Stationary);

    // The release is visible for one frame as Ended, and the touch is gone in the frame after.
    r.send(mouseButton(false, SDL_BUTTON_LEFT, 130, 60));
    r.frame();
    EXPECT_TRUE(r.input.getMouseButtonUp(0));
    ASSERT_EQ(r.input.touchCount(), 1);
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Ended);
    r.frame();
    EXPECT_EQ(r.input.touchCount(), 0);

    // Moving without the button makes no touch; other buttons never do.
    r.send(mouseMotion(200, 200, 70, 140));
    r.send(mouseButton(true, SDL_BUTTON_RIGHT, 200, 200));
    r.send(mouseButton(true, SDL_BUTTON_MIDDLE, 200, 200));
    r.frame();
    EXPECT_EQ(r.input.touchCount(), 0);
    // The 70 pixels of motion count as 0.1 each, giving 7.
    EXPECT_FLOAT_EQ(r.input.getAxis("Mouse X"), 7.0f) << "without the button the mouse still looks around";
    EXPECT_TRUE(r.input.getButtonDown("Fire2"));
    EXPECT_TRUE(r.input.getMouseButtonDown(1));
    EXPECT_TRUE(r.input.getMouseButtonDown(2));
    EXPECT_TRUE(r.input.getButtonDown("Fire2"));
}

TEST(SdlInputBackend, MouseAsTouchCanBeSwitchedOff) {
    Rig r(false);
    // The button itself is still reported; just the touch made from it is gone.
    r.send(mouseButton(true, SDL_BUTTON_LEFT, 100, 50));
    r.frame();
    EXPECT_TRUE(r.input.getMouseButton(0));
    EXPECT_EQ(r.input.touchCount(), 0);
}

TEST(SdlInputBackend, FingersGetSmallIdsAndPixelPositions) {
    Rig r;
    r.send(mouseButton(true, SDL_BUTTON_LEFT, 10, 10));  // the mouse touch takes id 0
    r.send(finger(SDL_FINGERDOWN, 90001, 0.5f, 0.25f));
    r.send(finger(SDL_FINGERDOWN, 90002, 0.25f, 0.5f, 8));
    r.frame();
    ASSERT_EQ(r.input.touchCount(), 3);
    EXPECT_EQ(r.input.getTouch(1).fingerId, 1);
    // 0.5 of 800 is 400 across; 0.25 of 600 is 150 from the top, so 450 from the bottom.
    EXPECT_EQ(r.input.getTouch(1).position, Vec2(400, 450));
    EXPECT_EQ(r.input.getTouch(2).fingerId, 2);
    EXPECT_EQ(r.input.getTouch(2).position, Vec2(200, 300));

    r.send(finger(SDL_FINGERMOTION, 90001, 0.5f, 0.5f));
    r.send(finger(SDL_FINGERUP, 90002, 0.25f, 0.5f, 8));
    r.send(finger(SDL_FINGERMOTION, 123, 0.9f, 0.9f));  // a finger we never saw go down
    r.frame();
    ASSERT_EQ(r.input.touchCount(), 3);
    EXPECT_EQ(r.input.getTouch(1).phase, TouchPhase::Moved);
    // Going from 0.25 to 0.5 of the height takes y from 450 to 300.
    EXPECT_EQ(r.input.getTouch(1).deltaPosition, Vec2(0, -150));
    EXPECT_EQ(r.input.getTouch(2).phase, TouchPhase::Ended);
    r.frame();
    // The lifted finger has dropped out; the mouse touch and the first finger are still held.
    EXPECT_EQ(r.input.touchCount(), 2);
}

TEST(SdlInputBackend, EventsSdlMakesFromTouchesAreDropped) {
    Rig r;
    // SDL mirrors touches as mouse events and the mouse as fingers; each would double a touch.
    r.send(mouseButton(true, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
    r.send(mouseMotion(20, 20, 10, 10, SDL_TOUCH_MOUSEID));
    r.send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    r.frame();
    EXPECT_FALSE(r.input.getMouseButton(0));
    EXPECT_EQ(r.input.getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(r.input.touchCount(), 0);
}

TEST(SdlInputBackend, KeysIgnoreRepeatsAndMapTheBackButton) {
    Rig r;
    r.send(key(true, SDLK_a));
    r.send(key(true, SDLK_LSHIFT));
    r.send(key(true, SDLK_AC_BACK));
    r.send(key(true, SDLK_KP_0));
    r.send(key(true, SDLK_F15));
    r.frame();
    EXPECT_TRUE(r.input.getKeyDown("a"));
    EXPECT_TRUE(r.input.getKeyDown("left shift"));
    EXPECT_TRUE(r.input.getKeyDown(KeyCode::Escape));
    EXPECT_TRUE(r.input.getKeyDown("[0]"));
    EXPECT_TRUE(r.input.getKeyDown("f15"));
    // One 0.02 s frame with a held moves the axis 0.06 towards -1, a rate of 3 per second.
    EXPECT_NEAR(r.input.getAxis("Horizontal"), -0.06f, 1e-6f);
    r.send(key(false, SDLK_a));
    r.send(key(true, SDLK_a, 1));  // key repeat while the up is on its way: not a press
    r.frame();
    EXPECT_TRUE(r.input.getKeyUp("a"));
    EXPECT_FALSE(r.input.getKey("a"));
    EXPECT_FALSE(r.input.getKeyDown("a"));
}

TEST(SdlInputBackend, WheelQuitOrientationAndFocus) {
    Rig r;
    r.send(wheel(1));
    r.send(wheel(2, SDL_MOUSEWHEEL_FLIPPED));
    r.frame();
    // A flipped wheel counts with its sign reversed: 1 - 2 = -1 step, at 0.1 per step.
    EXPECT_NEAR(r.input.getAxis("Mouse ScrollWheel"), -0.1f, 1e-6f);

    EXPECT_FALSE(r.backend.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    r.send(quit);
    EXPECT_TRUE(r.backend.quitRequested());

    SDL_Event turn{};
    turn.type = SDL_DISPLAYEVENT;
    turn.display.event = SDL_DISPLAYEVENT_ORIENTATION;
    turn.display.data1 = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
    r.send(turn);
    EXPECT_EQ(r.input.deviceOrientation(), DeviceOrientation::LandscapeRight);

    // Losing focus lets go of what is held, so nothing sticks down while we cannot see the release.
    r.send(key(true, SDLK_w));
    r.send(finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));
    r.send(mouseButton(true, SDL_BUTTON_LEFT, 1, 1));
    r.frame();
    r.send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    r.frame();
    EXPECT_TRUE(r.input.getKeyUp("w"));
    EXPECT_TRUE(r.input.getMouseButtonUp(0));
    ASSERT_EQ(r.input.touchCount(), 2);
    // Touches stay in the order they began. The finger is cancelled, while the mouse touch ends as
    // its button is released.
    EXPECT_EQ(r.input.getTouch(0).phase, TouchPhase::Cancelled);
    EXPECT_EQ(r.input.getTouch(1).phase, TouchPhase::Ended);
    r.send(finger(SDL_FINGERUP, 5, 0.1f, 0.1f));  // the late release of the cancelled finger is dropped
    r.frame();
    r.frame();
    EXPECT_EQ(r.input.touchCount(), 0);
}

TEST(SdlInputBackend, PumpDrainsTheSdlQueue) {
    Rig r;
    // Events left in the process-wide queue would otherwise be pumped along with the one pushed
    // below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event e = key(true, SDLK_k);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on error.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    r.backend.pump();
    r.frame();
    EXPECT_TRUE(r.input.getKeyDown("k"));
}

}  // namespace
}  // namespace wf
