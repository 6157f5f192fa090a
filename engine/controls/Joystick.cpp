/*
 * Polls the touches on each update and turns the finger holding the knob into a position from -1
 * to 1 per axis. update() claims a free finger over the texture, moves the texture with it and
 * derives the position from where the texture ended up. The joysticks of a world share one set of
 * held finger ids, so letting go has to pass through reset(), which frees the id.
 */
#include "engine/controls/Joystick.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace wf {

namespace {

// Fingers held by some joystick of the world, so one finger never drives two.
struct HeldFingers {
    std::set<int> ids;
};

float applyDeadZone(float v, float zone, bool normalize) {
    const float a = std::abs(v);
    if (a < zone) return 0;
    // With zone 0.2, an input of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, so output grows from 0 at the
    // zone's edge. The zone < 1 test avoids dividing by zero.
    if (normalize && zone < 1) return std::copysign((a - zone) / (1 - zone), v);
    return v;
}

}  // namespace

void Joystick::awake() {
    if (auto gui = getComponent<GUITexture>()) {
        restInset_ = gui->pixelInset;
        hasRest_ = true;
    } else {
        world().log().error("Joystick on '" + gameObject().name() + "' needs a GUITexture as its knob");
    }
}

void Joystick::reset() {
    // An id left in the set would make every joystick of this world refuse later touches that
    // carry it.
    if (finger_ >= 0) world().statics<HeldFingers>().ids.erase(finger_);
    finger_ = -1;
    position = {0, 0};
    if (auto gui = getComponent<GUITexture>(); gui && hasRest_) gui->pixelInset = restInset_;
}

void Joystick::onDisable() {
    reset();
}

void Joystick::Disable() {
    reset();
    gameObject().setActive(false);
}

void Joystick::update() {
    auto gui = getComponent<GUITexture>();
    if (!gui || !hasRest_) return;
    auto& held = world().statics<HeldFingers>().ids;
    const Input& input = inputOf(world());

    // Rest rectangle on screen now, so a resized screen moves it with the texture.
    const Rect now = gui->screenRectBottomLeft();
    // The offset between inset and screen coordinates: an inset x of 10 drawn at 110 gives 100,
    // which then places the rest inset on screen too.
    const Vec2 shift{now.x - gui->pixelInset.x, now.y - gui->pixelInset.y};
    const Rect rest{restInset_.x + shift.x, restInset_.y + shift.y, restInset_.width, restInset_.height};
    const Vec2 half{rest.width / 2, rest.height / 2};

    bool stillDown = false;
    for (const Touch& t : input.touches()) {
        const bool lifting = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        if (finger_ < 0 && !lifting && !held.count(t.fingerId) && gui->hitTest(t.position)) {
            finger_ = t.fingerId;
            held.insert(finger_);
        }
        if (t.fingerId != finger_) continue;
        // Leaving with stillDown false sends a lifted finger to the reset() below.
        if (lifting) break;
        stillDown = true;
        // The knob's lower-left corner follows the finger, held within half a knob of rest.
        const float x = std::clamp(t.position.x - half.x, rest.x - half.x, rest.x + half.x);
        const float y = std::clamp(t.position.y - half.y, rest.y - half.y, rest.y + half.y);
        gui->pixelInset.x = x - shift.x;
        gui->pixelInset.y = y - shift.y;
    }
    if (!stillDown) {
        reset();
        return;
    }
    const Vec2 knob{gui->pixelInset.x + shift.x, gui->pixelInset.y + shift.y};
    const Vec2 raw{half.x > 0 ? (knob.x - rest.x) / half.x : 0, half.y > 0 ? (knob.y - rest.y) / half.y : 0};
    position = {applyDeadZone(raw.x, deadZone.x, normalize), applyDeadZone(raw.y, deadZone.y, normalize)};
}

namespace {
const Registration<Joystick> kJoystick("Joystick", [](auto& t) {
    WF_FIELDS(t, deadZone, normalize);
    WF_STATE(t, position);
    WF_OPS(t, Disable);
});
}  // namespace

}  // namespace wf
