#pragma once
// The camera component: the viewpoint the game is drawn from. The camera drawn is the main
// camera (see Camera::main). Left-handed, y up: the object's +z is the view direction and
// positive pitch looks down, as everywhere in the engine.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <optional>

namespace wf {

class World;

class Camera final : public Component {
public:
    /// A half-line in world space; `direction` is unit length.
    struct Ray {
        Vec3 origin{0, 0, 0};
        Vec3 direction{0, 0, 1};
        Vec3 getPoint(float distance) const { return origin + direction * distance; }
    };

    // Designer fields.
    float fieldOfView = 60;                         ///< vertical, degrees (drawn clamped to 1…179)
    float nearClipPlane = 0.3f;                     ///< distance to the near plane, > 0
    float farClipPlane = 1000;                      ///< distance to the far plane, > nearClipPlane
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};  ///< sky at the horizon, and the colour of the fog
    /// Sky straight overhead; null: a deeper shade of backgroundColor (each channel squared).
    std::optional<Color> skyTopColor;
    /// Distance fog (metres from the camera): surfaces fade into backgroundColor from fogStart
    /// to fogEnd; fogEnd 0 turns fog off.
    float fogStart = 35;
    float fogEnd = 160;
    float depth = 0;  ///< kept for level data; one camera is drawn, chosen by Camera::main

    /// The camera the game is drawn from: the first enabled Camera on an active object tagged
    /// "MainCamera", else the first enabled Camera on any active object (in the order they were
    /// switched on), else null.
    static Camera* main(World& world);

    /// The values drawn with: fieldOfView clamped to 1…179, the near plane at least 0.001 away and
    /// the far plane beyond it, so a mistyped field gives a usable view (the render module warns).
    float drawnFieldOfView() const;
    float drawnNearClip() const;
    float drawnFarClip() const;
    /// The sky overhead drawn with: skyTopColor, or backgroundColor deepened.
    Color drawnSkyTop() const;

    /// Screen size in pixels that screen points refer to: the input's screen size (the window's
    /// drawable size, or the headless screen size).
    Vec2 screenSize() const;

    /// Ray from the near plane through a screen point: pixels with the origin at the bottom-left
    /// and y up, as Input::mousePosition and touch positions give them. The screen centre gives
    /// the camera's forward.
    Ray screenPointToRay(Vec2 screenPoint) const;
    /// The same against an explicit screen size (pixels, each at least 1).
    Ray screenPointToRay(Vec2 screenPoint, Vec2 screen) const;
    /// Screen point (pixels, bottom-left, y up) of a world point; z is its distance in front of
    /// the camera along the view direction (negative behind it, where x and y are meaningless).
    Vec3 worldToScreenPoint(const Vec3& point) const;
    Vec3 worldToScreenPoint(const Vec3& point, Vec2 screen) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace wf
