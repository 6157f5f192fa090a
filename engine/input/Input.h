#pragma once
// The input state game code polls: touches, named axes and buttons, keys, mouse,
// device orientation, screen size and cursor state.
//
// Frame model: backends report what happens (key down, finger moved…) as it
// happens; beginFrame(dt), called once at the start of each frame, turns
// everything reported since the previous call into this frame's state. Between
// two beginFrame calls every query returns the same answer, so the order in
// which components run does not matter.
//
// Screen positions are pixels. `position`-style members use the origin at the
// bottom-left with y up; the *TopLeft helpers give GUI coordinates, origin
// top-left with y down (y' = screen height − y, so the two convert both ways).

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

class Log;

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
enum class CursorLockMode {
    None,      ///< the cursor moves freely
    Locked,    ///< held in place and hidden; only mouse deltas change
    Confined,  ///< kept inside the game window
};

std::string_view deviceOrientationName(DeviceOrientation o);  ///< "portrait", "landscapeLeft", "faceUp"…
std::optional<DeviceOrientation> deviceOrientationFromName(std::string_view name);

class Input {
public:
    Input();

    // Frame ------------------------------------------------------------------

    /// Starts a frame of `dt` seconds: edges, deltas, touch phases and axis smoothing now
    /// reflect what was reported since the previous call. A negative or non-finite dt counts as 0.
    void beginFrame(float dt);
    /// Makes the rest of this frame read as quiet: no key or button held, pressed or released, axes at
    /// 0, no mouse movement or wheel, no touches. For a layer over the game that takes all input (a
    /// full-screen advertisement) once it has read the frame; what backends report goes on as usual.
    /// With `cancelTouches` (the frame the layer takes over) the touches the game has seen stay in
    /// the list as cancelled, so what holds them lets go without a click; new ones are dropped.
    void clearFrame(bool cancelTouches = false);
    /// Number of beginFrame calls so far.
    long frameCount() const { return frameCount_; }

    // Named axes and buttons -------------------------------------------------

    /// Smoothed value of a named axis: "Horizontal", "Vertical" (−1…1), "Mouse X", "Mouse Y"
    /// (mouse movement this frame × 0.1 per pixel), "Mouse ScrollWheel" (wheel steps × 0.1).
    /// An unknown name logs one error per name and reads 0.
    float getAxis(std::string_view name) const;
    /// The same without smoothing: −1, 0 or 1 for the key axes.
    float getAxisRaw(std::string_view name) const;
    /// Named button held this frame: "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Cancel", or a key
    /// axis ("Horizontal", "Vertical") while any of its keys is held. Unknown names log once and read false.
    bool getButton(std::string_view name) const;
    /// The button went down since the previous frame (not while another of its inputs stayed held).
    bool getButtonDown(std::string_view name) const;
    /// The button was let go since the previous frame (not while another of its inputs stayed held).
    bool getButtonUp(std::string_view name) const;

    // Keys and mouse buttons ---------------------------------------------------

    bool getKey(KeyCode key) const;      ///< held this frame
    bool getKeyDown(KeyCode key) const;  ///< went down since the previous frame
    bool getKeyUp(KeyCode key) const;    ///< went up since the previous frame
    /// By name ("a", "1", "escape", "left shift", "mouse 0"…, any letter case); unknown names log once.
    bool getKey(std::string_view name) const;
    bool getKeyDown(std::string_view name) const;
    bool getKeyUp(std::string_view name) const;
    bool getMouseButton(int button) const;      ///< 0 left, 1 right, 2 middle; held this frame
    bool getMouseButtonDown(int button) const;  ///< went down since the previous frame
    bool getMouseButtonUp(int button) const;    ///< went up since the previous frame
    bool anyKey() const;                        ///< some key or mouse button is held
    bool anyKeyDown() const;  ///< some key or mouse button went down since the previous frame

    /// Cursor position in pixels, origin bottom-left, y up.
    Vec2 mousePosition() const { return mousePosition_; }
    /// Cursor position in GUI pixels, origin top-left, y down.
    Vec2 mousePositionTopLeft() const { return toTopLeft(mousePosition_); }
    /// Mouse movement since the previous frame, pixels, y up (also while the cursor is locked).
    Vec2 mouseDelta() const { return mouseDelta_; }
    /// Wheel steps since the previous frame; y > 0 scrolls away from the user.
    Vec2 mouseScrollDelta() const { return scrollDelta_; }

    // Touches ----------------------------------------------------------------

    /// Touches of this frame in the order their fingers went down.
    const std::vector<Touch>& touches() const { return touches_; }
    /// Number of touches this frame, ended and cancelled ones included.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touch `index` of this frame, valid until the next beginFrame; out of range logs one error and
    /// gives a cancelled touch with id −1.
    const Touch& getTouch(int index) const;

    // Device and screen -------------------------------------------------------

    /// How the device is held; Unknown on desktops.
    DeviceOrientation deviceOrientation() const { return deviceOrientation_; }
    /// Screen (drawable) size in pixels, the W × H that touch and GUI code lay out against.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Converts between the bottom-left and the top-left conventions (the conversion is its own inverse).
    Vec2 toTopLeft(Vec2 p) const { return {p.x, static_cast<float>(screenHeight_) - p.y}; }
    /// Orientation the game asks the screen to keep; the platform backend applies it where it can.
    ScreenOrientation screenOrientation() const { return screenOrientation_; }
    void setScreenOrientation(ScreenOrientation o) { screenOrientation_ = o; }

    // Cursor -----------------------------------------------------------------

    /// Cursor lock the game asked for; None at start.
    CursorLockMode cursorLockState() const { return cursorLock_; }
    /// Takes effect when the platform backend next pumps its events.
    void setCursorLockState(CursorLockMode mode) { cursorLock_ = mode; }
    /// Whether the game wants the cursor shown; true at start.
    bool cursorVisible() const { return cursorVisible_; }
    /// A locked cursor stays hidden whatever this says.
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }

    // Reporting, for backends --------------------------------------------------

    /// A key (or mouse button, as KeyCode::Mouse0…2) went down or up. Repeats of the same state are ignored.
    void setKey(KeyCode key, bool down);
    /// Mouse button 0…2 went down or up; other buttons are ignored.
    void setMouseButton(int button, bool down);
    /// The cursor is now at `position` (pixels, bottom-left), without adding to the mouse delta.
    void setMousePosition(Vec2 position);
    /// The mouse moved by `delta` pixels (y up); feeds "Mouse X" / "Mouse Y".
    void addMouseDelta(Vec2 delta);
    /// The wheel turned by `steps` (y > 0 away from the user).
    void addScroll(Vec2 steps);
    /// A finger touched down at `position` (pixels, bottom-left). A new touch on an id whose touch
    /// has ended but not yet left the list waits for the next frame, so no touch is lost.
    void beginTouch(int fingerId, Vec2 position);
    /// The finger moved to `position` (pixels, bottom-left); ignored for a finger that is not down.
    void moveTouch(int fingerId, Vec2 position);
    /// The finger lifted at `position` (pixels, bottom-left).
    void endTouch(int fingerId, Vec2 position);
    /// The system took the touch away where it last was.
    void cancelTouch(int fingerId);
    /// Lowest finger id that no touch in the list or reported since the last frame holds.
    int freeFingerId() const;
    /// When on, mouse button 0 also drives one touch (the lowest free finger id, 0 when no finger
    /// is down) that follows the cursor, so touch controls work with a mouse. Off by default.
    void setMouseAsTouch(bool on);
    bool mouseAsTouch() const { return mouseAsTouch_; }
    /// A scripted press of a named button; shares its state with a non-zero axis override of that name.
    /// Returns false (and logs once) for an unknown button.
    bool setButton(std::string_view name, bool down);
    /// Makes a named axis read `value` (getAxis and getAxisRaw) until cleared; key axes clamp to −1…1.
    /// Returns false (and logs once) for an unknown axis.
    bool setAxisOverride(std::string_view name, float value);
    /// The axis reads its keys again.
    void clearAxisOverride(std::string_view name);
    /// Lets go of every key, mouse button and scripted button, e.g. when the window loses focus.
    void releaseAll();
    /// How the device is held now, as the platform reports it.
    void setDeviceOrientation(DeviceOrientation o) { deviceOrientation_ = o; }
    /// Screen size in pixels, from the window or the headless settings; negative sizes count as 0.
    void setScreenSize(int width, int height);

    /// Names of the named axes, in a fixed order.
    static std::vector<std::string_view> axisNames();
    /// Names getButton accepts, in a fixed order.
    static std::vector<std::string_view> buttonNames();
    /// True for the key axes, whose values lie in −1…1.
    static bool isKeyAxis(std::string_view name);

    /// Where errors about unknown names go; without a log they go to stderr.
    void setLog(Log* log) { log_ = log; }

private:
    struct Switch {  // what the backends reported since the last frame
        bool down = false, wentDown = false, wentUp = false;
    };
    struct SwitchFrame {  // what this frame shows
        bool held = false, pressed = false, released = false;
        bool continuous = false;  // held through the whole frame gap, with no release in it
    };
    struct TouchEvent {
        enum Kind { Begin, Move, End, Cancel } kind;
        int fingerId;
        Vec2 position;
    };
    struct Track {
        Touch touch;
        bool isNew = false;
        std::optional<TouchPhase> pendingEnd;  // the finger is gone; show it once Began has been seen
    };

    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Count);

    static void advance(Switch& raw, SwitchFrame& frame);
    void updateTouches();
    void queueTouch(TouchEvent e);
    void error(const std::string& key, const std::string& text) const;
    int axisIndex(std::string_view name) const;
    int buttonIndex(std::string_view name) const;
    std::optional<KeyCode> namedKey(std::string_view name) const;

    std::array<Switch, kKeyCount> keyRaw_{};
    std::array<SwitchFrame, kKeyCount> keyFrame_{};
    std::vector<Switch> buttonRaw_;  // scripted presses, per named button
    std::vector<SwitchFrame> buttonScripted_;
    std::vector<SwitchFrame> buttonFrame_;
    std::vector<float> axisValue_;  // smoothed key axes
    std::vector<float> axisOut_;
    std::vector<float> axisRawOut_;
    std::vector<std::optional<float>> axisOverride_;

    Vec2 rawMousePosition_{0, 0};
    Vec2 pendingMouseDelta_{0, 0};
    Vec2 pendingScroll_{0, 0};
    Vec2 mousePosition_{0, 0};
    Vec2 mouseDelta_{0, 0};
    Vec2 scrollDelta_{0, 0};

    std::vector<TouchEvent> pendingTouches_;
    std::vector<Track> tracks_;
    std::vector<Touch> touches_;
    bool mouseAsTouch_ = false;
    int mouseTouchId_ = -1;

    DeviceOrientation deviceOrientation_ = DeviceOrientation::Unknown;
    ScreenOrientation screenOrientation_ = ScreenOrientation::AutoRotation;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    CursorLockMode cursorLock_ = CursorLockMode::None;
    bool cursorVisible_ = true;
    long frameCount_ = 0;

    Log* log_ = nullptr;
    mutable std::set<std::string> reported_;
};

}  // namespace wf
