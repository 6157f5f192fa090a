/*
 * Turns raw key, mouse and touch reports into one steady picture of input per frame. The reporting
 * methods record changes as they arrive; beginFrame latches them into frame state, and the queries
 * read that state, so answers hold until the next beginFrame or clearFrame. Within beginFrame the
 * keys go first, because buttons, key axes and the mouse-as-finger test are computed from them.
 * Named axes and buttons are rows of two static tables, whose sizes also set the sizes of the
 * per-axis and per-button vectors. Scripted buttons and axis overrides are mixed in during
 * beginFrame, next to the real devices.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace wf {

namespace {

enum class AxisKind { Keys, MouseX, MouseY, Wheel };

// The key lists refer to arrays they do not own, so rows belong in a static table rather than in
// something built at run time.
struct AxisDef {
    std::string_view name;
    AxisKind kind;
    std::initializer_list<KeyCode> negative;
    std::initializer_list<KeyCode> positive;
};

// The usual default mapping: key axes ease in at 3/s, fall back at 3/s and snap to 0
// when the opposite direction is pressed; mouse axes report raw movement.
constexpr float kGravity = 3;
constexpr float kSensitivity = 3;
// Not multiplied by dt, since it scales the movement summed over a frame: a movement of 20 reads
// as 2.0. Mouse axes are not clamped to -1..1.
constexpr float kMouseScale = 0.1f;
constexpr float kWheelScale = 0.1f;

// A row's position is its index in axisValue_, axisOut_, axisRawOut_ and axisOverride_.
const AxisDef kAxes[] = {
    {"Horizontal", AxisKind::Keys, {KeyCode::LeftArrow, KeyCode::A}, {KeyCode::RightArrow, KeyCode::D}},
    {"Vertical", AxisKind::Keys, {KeyCode::DownArrow, KeyCode::S}, {KeyCode::UpArrow, KeyCode::W}},
    {"Mouse X", AxisKind::MouseX, {}, {}},
    {"Mouse Y", AxisKind::MouseY, {}, {}},
    {"Mouse ScrollWheel", AxisKind::Wheel, {}, {}},
};
constexpr int kAxisCount = static_cast<int>(std::size(kAxes));

struct ButtonDef {
    std::string_view name;
    std::initializer_list<KeyCode> keys;
};

// The axis names are repeated here so that setAxisOverride can press the button of the same name.
// Rows without keys are held through setButton alone.
const ButtonDef kButtons[] = {
    {"Fire1", {KeyCode::LeftControl, KeyCode::Mouse0}},
    {"Fire2", {KeyCode::LeftAlt, KeyCode::Mouse1}},
    {"Fire3", {KeyCode::LeftShift, KeyCode::Mouse2}},
    {"Jump", {KeyCode::Space}},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}},
    {"Cancel", {KeyCode::Escape}},
    {"Horizontal", {KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D}},
    {"Vertical", {KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W}},
    {"Mouse X", {}},
    {"Mouse Y", {}},
    {"Mouse ScrollWheel", {}},
};
constexpr int kButtonCount = static_cast<int>(std::size(kButtons));

// The order must follow the values of DeviceOrientation, since both conversions below use the enum
// value as the index.
constexpr std::string_view kOrientationNames[] = {
    "unknown", "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight", "faceUp", "faceDown"};

// Returned by reference for a bad touch index, so it has to outlive the call.
const Touch kNoTouch{};

}  // namespace

std::string_view deviceOrientationName(DeviceOrientation o) {
    return kOrientationNames[static_cast<int>(o)];
}

std::optional<DeviceOrientation> deviceOrientationFromName(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kOrientationNames); ++i)
        if (kOrientationNames[i] == name) return static_cast<DeviceOrientation>(i);
    return std::nullopt;
}

// Sizing the vectors from the tables is what makes an index from axisIndex or buttonIndex valid in
// them.
Input::Input()
    : buttonRaw_(kButtonCount),
      buttonScripted_(kButtonCount),
      buttonFrame_(kButtonCount),
      axisValue_(kAxisCount, 0.0f),
      axisOut_(kAxisCount, 0.0f),
      axisRawOut_(kAxisCount, 0.0f),
      axisOverride_(kAxisCount) {}

std::vector<std::string_view> Input::axisNames() {
    std::vector<std::string_view> names;
    for (const AxisDef& a : kAxes) names.push_back(a.name);
    return names;
}

std::vector<std::string_view> Input::buttonNames() {
    std::vector<std::string_view> names;
    for (const ButtonDef& b : kButtons) names.push_back(b.name);
    return names;
}

// An unknown name gives false and, unlike axisIndex, logs nothing.
bool Input::isKeyAxis(std::string_view name) {
    return std::any_of(std::begin(kAxes), std::end(kAxes),
                       [name](const AxisDef& a) { return a.name == name && a.kind == AxisKind::Keys; });
}

// Frame ----------------------------------------------------------------------

void Input::advance(Switch& raw, SwitchFrame& frame) {
    // Must be computed before held is overwritten: it means down at the last frame, down now and
    // no release in between. A release and a new press between two frames give held, pressed and
    // released with continuous false; a quick tap gives pressed and released with held false.
    frame.continuous = frame.held && raw.down && !raw.wentUp;
    frame.held = raw.down;
    frame.pressed = raw.wentDown;
    frame.released = raw.wentUp;
    // The edges are used up here, so a change shows in one frame; down stays, being the lasting
    // state.
    raw.wentDown = raw.wentUp = false;
}

void Input::beginFrame(float dt) {
    // A NaN or negative step would spoil the smoothed axis values, which carry over between
    // frames. With 0 the easing stands still, while edges, raw axes and touches are still updated.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ++frameCount_;

    for (std::size_t k = 0; k < kKeyCount; ++k) advance(keyRaw_[k], keyFrame_[k]);

    for (int b = 0; b < kButtonCount; ++b) {
        // Scripted presses have their own switch, so setButton(name, false) does not let go of a
        // key that is physically held.
        advance(buttonRaw_[b], buttonScripted_[b]);
        // A button with several inputs: a press of one while another stays held is no new press,
        // and letting go of one while another stays held is no release.
        bool held = false, pressed = false, released = false, continuous = false;
        auto add = [&](const SwitchFrame& s) {
            held |= s.held;
            pressed |= s.pressed;
            released |= s.released;
            continuous |= s.continuous;
        };
        for (KeyCode k : kButtons[b].keys) {
            // A left button that acts as a finger is a touch, not also a fire button.
            if (mouseAsTouch_ && k == KeyCode::Mouse0) continue;
            add(keyFrame_[static_cast<std::size_t>(k)]);
        }
        add(buttonScripted_[b]);
        // Example for Fire1: with left Ctrl held throughout, pressing the left mouse button sets
        // pressed and continuous, so no press is reported. If Ctrl goes up and the mouse button
        // goes down between the same two frames, nothing was continuous, and both a press and a
        // release show.
        buttonFrame_[b] = {held, pressed && !continuous, released && !continuous, continuous};
    }

    mousePosition_ = rawMousePosition_;
    // Dragging with the left button as a finger moves the finger, not the mouse-look axes.
    const bool mouseIsFinger =
        mouseAsTouch_ &&
        (mouseTouchId_ >= 0 || keyFrame_[static_cast<std::size_t>(KeyCode::Mouse0)].released);
    // setMouseButton resets the touch id as soon as the button goes up, so the released test above
    // is what covers the movement of that last frame.
    mouseDelta_ = mouseIsFinger ? Vec2{0, 0} : pendingMouseDelta_;
    scrollDelta_ = pendingScroll_;
    // Cleared even when a finger swallowed the movement, so that it does not turn up later as a
    // jump.
    pendingMouseDelta_ = pendingScroll_ = Vec2{0, 0};

    for (int a = 0; a < kAxisCount; ++a) {
        const AxisDef& def = kAxes[a];
        float value = 0, raw = 0;
        switch (def.kind) {
            case AxisKind::Keys: {
                auto held = [this](std::initializer_list<KeyCode> keys) {
                    return std::any_of(keys.begin(), keys.end(), [this](KeyCode k) {
                        return keyFrame_[static_cast<std::size_t>(k)].held;
                    });
                };
                // Opposite directions held together give 0, and the value then falls back to the
                // centre.
                raw = (held(def.positive) ? 1.0f : 0.0f) - (held(def.negative) ? 1.0f : 0.0f);
                float& v = axisValue_[a];
                if (raw != 0) {
                    if (v * raw < 0) v = 0;  // snap: turning round starts from the centre
                    // With dt 0.1 the step is 0.3, so from rest the axis reads 0.3, 0.6, 0.9, 1.
                    // Reversed at 0.6 it is first set to 0 and reads -0.3 in that same frame.
                    v = moveTowards(v, raw, kSensitivity * dt);
                } else {
                    v = moveTowards(v, 0.0f, kGravity * dt);
                }
                v = std::clamp(v, -1.0f, 1.0f);
                value = v;
                break;
            }
            case AxisKind::MouseX:
                value = raw = mouseDelta_.x * kMouseScale;
                break;
            case AxisKind::MouseY:
                value = raw = mouseDelta_.y * kMouseScale;
                break;
            case AxisKind::Wheel:
                value = raw = scrollDelta_.y * kWheelScale;
                break;
        }
        // The override wins over the keys, but the key smoothing keeps running underneath so that
        // the axis reads what the keys say once the override ends.
        if (axisOverride_[a]) value = raw = *axisOverride_[a];
        // The two outputs can differ only for a key axis without an override.
        axisOut_[a] = value;
        axisRawOut_[a] = raw;
    }

    updateTouches();
}

// Blanks what the queries report for this frame. Raw switches, finger tracks and smoothed axis
// values stay, so the next beginFrame carries on from the real state: a key held all along reads
// as held again, without a new press.
void Input::clearFrame(bool cancelTouches) {
    keyFrame_.fill({});
    std::fill(buttonFrame_.begin(), buttonFrame_.end(), SwitchFrame{});
    std::fill(axisOut_.begin(), axisOut_.end(), 0.0f);
    std::fill(axisRawOut_.begin(), axisRawOut_.end(), 0.0f);
    mouseDelta_ = scrollDelta_ = Vec2{0, 0};
    // Without cancelTouches the list is emptied. With it, touches that would begin in this frame
    // are dropped, and those that began in an earlier frame stay to be shown as Cancelled.
    std::erase_if(touches_,
                  [cancelTouches](const Touch& t) { return !cancelTouches || t.phase == TouchPhase::Began; });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Cancelled;
        t.deltaPosition = Vec2{0, 0};
    }
}

// Applies the queued events to the tracks, then rebuilds touches_ from them. A finger shows one
// phase a frame: Began, then Moved or Stationary, then Ended or Cancelled. An end or a restart
// that comes too early for this waits for a later frame.
void Input::updateTouches() {
    // Tracks whose final phase was shown last frame go before the events are read, so that a
    // deferred touch-down with the same id starts a new track.
    std::erase_if(tracks_, [](const Track& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Cancelled;
    });
    // Parallel to tracks_: the positions at the last frame, so that several moves add up to one
    // delta. A track added below must add an entry here too, or the indices would no longer match.
    std::vector<Vec2> lastPosition;
    lastPosition.reserve(tracks_.size());
    for (Track& t : tracks_) {
        t.isNew = false;
        lastPosition.push_back(t.touch.position);
    }

    auto find = [this](int id) -> Track* {
        for (Track& t : tracks_)
            if (t.touch.fingerId == id) return &t;
        return nullptr;
    };
    std::vector<TouchEvent> deferred;
    std::vector<int> deferredIds;
    // Example: finger 0 is live and End, Begin, End are queued. This frame takes the first End and
    // shows Ended, deferring the other two; the next frame shows Began, and the one after it
    // Ended.
    for (const TouchEvent& e : pendingTouches_) {
        // Once one event of a finger waits, the later ones wait too, so their order holds.
        if (std::find(deferredIds.begin(), deferredIds.end(), e.fingerId) != deferredIds.end()) {
            deferred.push_back(e);
            continue;
        }
        // Looked up again for each event, because adding a track can move the others in memory.
        // Moves, ends and cancels of a finger without a track are ignored.
        Track* t = find(e.fingerId);
        switch (e.kind) {
            case TouchEvent::Begin:
                if (t && t->pendingEnd) {
                    deferred.push_back(e);
                    deferredIds.push_back(e.fingerId);
                } else if (t) {
                    t->touch.position = e.position;  // a repeated touch-down of a live finger is a move
                } else {
                    Track n;
                    n.touch.fingerId = e.fingerId;
                    n.touch.position = e.position;
                    n.isNew = true;
                    tracks_.push_back(n);
                    lastPosition.push_back(e.position);
                }
                break;
            case TouchEvent::Move:
                if (t && !t->pendingEnd) t->touch.position = e.position;
                break;
            case TouchEvent::End:
                if (t && !t->pendingEnd) {
                    t->touch.position = e.position;
                    // Marks the finger as finished; the phase itself is set in the loop below.
                    // Until then later moves and a second end change nothing.
                    t->pendingEnd = TouchPhase::Ended;
                }
                break;
            case TouchEvent::Cancel:
                // The position is left alone, since cancelTouch queues a placeholder instead of a
                // real one.
                if (t && !t->pendingEnd) t->pendingEnd = TouchPhase::Cancelled;
                break;
        }
    }
    // Deferred events stand at the front of the queue, ahead of whatever is reported before the
    // next frame.
    pendingTouches_ = std::move(deferred);

    touches_.clear();
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        Track& t = tracks_[i];
        if (t.isNew) {
            // A finger that went down and up within one frame shows Began now and its end next frame.
            t.touch.phase = TouchPhase::Began;
            // Movement made in the same frame as the touch-down is part of position but of no
            // delta.
            t.touch.deltaPosition = Vec2{0, 0};
        } else {
            t.touch.deltaPosition = t.touch.position - lastPosition[i];
            if (t.pendingEnd) {
                t.touch.phase = *t.pendingEnd;
                t.pendingEnd.reset();
            } else {
                t.touch.phase =
                    t.touch.deltaPosition != Vec2{0, 0} ? TouchPhase::Moved : TouchPhase::Stationary;
            }
        }
        touches_.push_back(t.touch);
    }
}

// Queries --------------------------------------------------------------------

void Input::error(const std::string& key, const std::string& text) const {
    // One message per key, so that a query repeated each frame with a wrong name does not flood
    // the log.
    if (!reported_.insert(key).second) return;
    if (log_)
        log_->error(text);
    else
        std::fprintf(stderr, "[error] %s\n", text.c_str());
}

// The match is exact, including case. Callers must check for -1 before using the result as an
// index.
int Input::axisIndex(std::string_view name) const {
    for (int a = 0; a < kAxisCount; ++a)
        if (kAxes[a].name == name) return a;
    error("axis:" + std::string(name), "Input axis \"" + std::string(name) + "\" is not set up");
    return -1;
}

int Input::buttonIndex(std::string_view name) const {
    for (int b = 0; b < kButtonCount; ++b)
        if (kButtons[b].name == name) return b;
    error("button:" + std::string(name), "Input button \"" + std::string(name) + "\" is not set up");
    return -1;
}

std::optional<KeyCode> Input::namedKey(std::string_view name) const {
    auto k = keyFromName(name);
    if (!k) error("key:" + std::string(name), "Input key named \"" + std::string(name) + "\" is unknown");
    return k;
}

float Input::getAxis(std::string_view name) const {
    const int a = axisIndex(name);
    return a < 0 ? 0.0f : axisOut_[a];
}

float Input::getAxisRaw(std::string_view name) const {
    const int a = axisIndex(name);
    return a < 0 ? 0.0f : axisRawOut_[a];
}

bool Input::getButton(std::string_view name) const {
    const int b = buttonIndex(name);
    return b >= 0 && buttonFrame_[b].held;
}

bool Input::getButtonDown(std::string_view name) const {
    const int b = buttonIndex(name);
    return b >= 0 && buttonFrame_[b].pressed;
}

bool Input::getButtonUp(std::string_view name) const {
    const int b = buttonIndex(name);
    return b >= 0 && buttonFrame_[b].released;
}

bool Input::getKey(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < kKeyCount && keyFrame_[k].held;
}

bool Input::getKeyDown(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < kKeyCount && keyFrame_[k].pressed;
}

bool Input::getKeyUp(KeyCode key) const {
    const auto k = static_cast<std::size_t>(key);
    return k < kKeyCount && keyFrame_[k].released;
}

bool Input::getKey(std::string_view name) const {
    auto k = namedKey(name);
    return k && getKey(*k);
}

bool Input::getKeyDown(std::string_view name) const {
    auto k = namedKey(name);
    return k && getKeyDown(*k);
}

bool Input::getKeyUp(std::string_view name) const {
    auto k = namedKey(name);
    return k && getKeyUp(*k);
}

// Mouse buttons are stored as keys. The left one is seen here even while it acts as a finger, when
// Fire1 ignores it.
bool Input::getMouseButton(int button) const {
    return getKey(mouseButtonKey(button));
}
bool Input::getMouseButtonDown(int button) const {
    return getKeyDown(mouseButtonKey(button));
}
bool Input::getMouseButtonUp(int button) const {
    return getKeyUp(mouseButtonKey(button));
}

// Skips the first slot, as releaseAll does. Mouse buttons count; scripted buttons do not, since
// they have no entry in keyFrame_.
bool Input::anyKey() const {
    return std::any_of(keyFrame_.begin() + 1, keyFrame_.end(), [](const SwitchFrame& s) { return s.held; });
}

bool Input::anyKeyDown() const {
    return std::any_of(keyFrame_.begin() + 1, keyFrame_.end(),
                       [](const SwitchFrame& s) { return s.pressed; });
}

// The reference points into touches_, so copy the touch to keep it past the next beginFrame or
// clearFrame. Bad indices share one error key, so just the first of them is logged.
const Touch& Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount()) {
        error("touch-index", "Input touch index " + std::to_string(index) + " is out of range (" +
                                 std::to_string(touchCount()) + " touches)");
        return kNoTouch;
    }
    return touches_[static_cast<std::size_t>(index)];
}

// Reporting ------------------------------------------------------------------

void Input::setKey(KeyCode key, bool down) {
    const auto k = static_cast<std::size_t>(key);
    if (key == KeyCode::None || k >= kKeyCount) return;
    Switch& s = keyRaw_[k];
    // A repeated report of the same state, such as keyboard auto-repeat, makes no new edge.
    if (s.down == down) return;
    s.down = down;
    (down ? s.wentDown : s.wentUp) = true;
}

void Input::setMouseButton(int button, bool down) {
    const KeyCode key = mouseButtonKey(button);
    if (key == KeyCode::None) return;
    // Read before setKey changes it, so that a repeated report starts or ends no touch.
    const bool was = keyRaw_[static_cast<std::size_t>(key)].down;
    setKey(key, down);
    if (button != 0 || !mouseAsTouch_ || was == down) return;
    if (down && mouseTouchId_ < 0) {
        mouseTouchId_ = freeFingerId();
        // The touch starts at the last reported pointer position, so setMousePosition should come
        // before the press.
        queueTouch({TouchEvent::Begin, mouseTouchId_, rawMousePosition_});
    } else if (!down && mouseTouchId_ >= 0) {
        queueTouch({TouchEvent::End, mouseTouchId_, rawMousePosition_});
        mouseTouchId_ = -1;
    }
}

void Input::setMousePosition(Vec2 position) {
    rawMousePosition_ = position;
    if (mouseTouchId_ >= 0) queueTouch({TouchEvent::Move, mouseTouchId_, position});
}

// Summed until beginFrame takes the total, so several reports between frames all count.
void Input::addMouseDelta(Vec2 delta) {
    pendingMouseDelta_ += delta;
}

void Input::addScroll(Vec2 steps) {
    pendingScroll_ += steps;
}

// A move is merged with the last entry alone. One that follows another finger's event, or an End,
// is appended, which keeps the order of events.
void Input::queueTouch(TouchEvent e) {
    // Only the last of a run of moves matters to the frame; keep the queue short under fast motion.
    if (e.kind == TouchEvent::Move && !pendingTouches_.empty()) {
        TouchEvent& last = pendingTouches_.back();
        if (last.kind == TouchEvent::Move && last.fingerId == e.fingerId) {
            last.position = e.position;
            return;
        }
    }
    pendingTouches_.push_back(e);
}

void Input::beginTouch(int fingerId, Vec2 position) {
    queueTouch({TouchEvent::Begin, fingerId, position});
}
void Input::moveTouch(int fingerId, Vec2 position) {
    queueTouch({TouchEvent::Move, fingerId, position});
}
void Input::endTouch(int fingerId, Vec2 position) {
    queueTouch({TouchEvent::End, fingerId, position});
}
void Input::cancelTouch(int fingerId) {
    queueTouch({TouchEvent::Cancel, fingerId, Vec2{0, 0}});
}

// The smallest id found in neither a track nor the queue. If the left button is released and
// pressed again before a frame, finger 0 still has its track, so the new touch gets 1 and does not
// have to wait for the old one to end.
int Input::freeFingerId() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(tracks_.begin(), tracks_.end(),
                                      [id](const Track& t) { return t.touch.fingerId == id; }) ||
                          std::any_of(pendingTouches_.begin(), pendingTouches_.end(),
                                      [id](const TouchEvent& e) { return e.fingerId == id; });
        if (!used) return id;
    }
}

void Input::setMouseAsTouch(bool on) {
    if (on == mouseAsTouch_) return;
    mouseAsTouch_ = on;
    if (!on && mouseTouchId_ >= 0) {
        // With the mode off, the later button release would no longer end this finger, so it is
        // cancelled here.
        cancelTouch(mouseTouchId_);
        mouseTouchId_ = -1;
    }
}

// The button stays down until it is set to false. Returns false for an unknown name.
bool Input::setButton(std::string_view name, bool down) {
    const int b = buttonIndex(name);
    if (b < 0) return false;
    Switch& s = buttonRaw_[b];
    if (s.down != down) {
        s.down = down;
        (down ? s.wentDown : s.wentUp) = true;
    }
    return true;
}

bool Input::setAxisOverride(std::string_view name, float value) {
    const int a = axisIndex(name);
    if (a < 0) return false;
    if (!std::isfinite(value)) value = 0;
    // Overrides of mouse and wheel axes are not limited, matching their real range.
    if (kAxes[a].kind == AxisKind::Keys) value = std::clamp(value, -1.0f, 1.0f);
    axisOverride_[a] = value;
    // Keeps the button of the same name in step with the axis: a value other than 0 presses it, 0
    // releases it.
    for (int b = 0; b < kButtonCount; ++b)
        if (kButtons[b].name == name) setButton(name, value != 0);
    return true;
}

void Input::clearAxisOverride(std::string_view name) {
    const int a = axisIndex(name);
    // Without an override there is nothing to undo; going on would release a button that setButton
    // alone had pressed.
    if (a < 0 || !axisOverride_[a]) return;
    axisOverride_[a].reset();
    for (int b = 0; b < kButtonCount; ++b)
        if (kButtons[b].name == name) setButton(name, false);
}

// Goes through the normal setters, so the next beginFrame reports real releases, and switches
// already up get no edge.
void Input::releaseAll() {
    for (std::size_t k = 1; k < kKeyCount; ++k) {
        const auto key = static_cast<KeyCode>(k);
        // Mouse buttons take this path so that a touch made by the left button ends too.
        if (key >= KeyCode::Mouse0 && key <= KeyCode::Mouse2)
            setMouseButton(static_cast<int>(k) - static_cast<int>(KeyCode::Mouse0), false);
        else
            setKey(key, false);
    }
    for (int b = 0; b < kButtonCount; ++b) setButton(kButtons[b].name, false);
}

void Input::setScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 0);
    screenHeight_ = std::max(height, 0);
}

}  // namespace wf
