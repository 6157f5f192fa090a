#pragma once
// The drag joystick: a knob on the retained UI that a finger (or the mouse)
// drags away from its rest position.
//
// It sits on a UI object with a RectTransform; the object's own graphic or a
// child's is what the finger presses, and the object's rectangle (with its
// children) is the knob that moves. The first pointer that presses it owns it
// until let go; each move of that pointer sets the offset from the rest
// position in whole screen pixels, truncated toward zero and clamped to
// ±MovementRange, y positive when the finger moves up the screen, and puts the
// knob there. Letting go, or switching the joystick off, puts the knob back and
// the offsets to 0.
//
// Every frame tick it sends "SetYJoystickVale" and then "SetXJoystickVale"
// (float, pixels) to `player` if set, then "CamRotX" and "CamRotY" (offset /
// 100) to `Katapulta` if set. Objects without a receiver are not an error.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"

namespace wf {

class GameObject;

class DragJoystick final : public Component, public PointerHandler {
public:
    // The messages it sends (float argument); the player's and the siege weapon's components
    // receive them under these names.
    static constexpr const char* kSetYJoystickVale = "SetYJoystickVale";  ///< to `player`: pixels
    static constexpr const char* kSetXJoystickVale = "SetXJoystickVale";  ///< to `player`: pixels
    static constexpr const char* kCamRotX = "CamRotX";                    ///< to `Katapulta`: pixels / 100
    static constexpr const char* kCamRotY = "CamRotY";                    ///< to `Katapulta`: pixels / 100

    int MovementRange = 100;    ///< pixels the knob may travel from rest on each axis
    Ref<GameObject> player;     ///< gets the joystick messages
    Ref<GameObject> Katapulta;  ///< the object carrying the siege weapon; gets the camera messages

    int offsetX = 0;  ///< runtime: drag right of rest, whole pixels
    int offsetY = 0;  ///< runtime: drag above rest, whole pixels

    void awake() override;
    void update() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    /// Puts the knob back to rest and sends zero input to `player` and `Katapulta` at once.
    /// A finger still holding it steers again when it next moves.
    void ResetJoysticPos();
    /// A pointer holds the knob.
    bool held() const { return pointer_ != kNoPointer; }

private:
    static constexpr int kNoPointer = -1000;
    void recentre();
    void send();

    int pointer_ = kNoPointer;
    Vec2 rest_{0, 0};        // anchored position at rest, canvas units
    Vec2 restScreen_{0, 0};  // rest pivot in screen pixels, taken when the press begins
};

}  // namespace wf
