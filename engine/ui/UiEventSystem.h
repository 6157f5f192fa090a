#pragma once
// Turns each frame's touches and left mouse button into pointer events for
// the retained UI.
//
// A touch that begins (or a mouse press) over the UI presses the object found
// by raycasting: the topmost raycast-target graphic under the pointer whose
// canvas groups block raycasts, then up through its parents to the first
// object with an active, enabled PointerHandler. Moves of that pointer drag it;
// letting go sends the release, and a click when the pointer is let go over
// the same object. A cancelled touch releases without a click. When the
// mouse also drives a touch (Input::mouseAsTouch) it is not read twice.
// Whether a held pointer is still over its object, and what the mouse hovers,
// are settled in the GUI phase from the layout that is drawn (updateOver).

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <vector>

namespace wf {

class GameObject;
class Input;
class UiModule;
class World;
struct UiFrame;

class UiEventSystem {
public:
    UiEventSystem(World& world, UiModule& ui);

    /// Handles the pointer events of this frame, in the order of the touch list, then the mouse.
    void process(const Input& input);
    /// Whether a pointer is there for updateOver to place: one held, or a mouse of its own.
    bool tracksPointers(const Input& input) const;
    /// Settles what each held pointer and the mouse are over in `frame`, the retained UI as laid
    /// out for this frame's drawing; null when no pointer is there (tracksPointers is false).
    void updateOver(const UiFrame* frame, const Input& input);

    /// Object of the topmost raycast-target graphic at a point (GUI pixels, origin top-left), or null.
    GameObject* raycast(Vec2 point) const;
    /// The object a press at the point would go to, or null.
    GameObject* handlerAt(Vec2 point) const;
    /// A pointer pressed this object and is over it (from the press on, as of the last GUI phase).
    bool isPressed(const GameObject& object) const;
    /// The mouse cursor is over this object (as of the last GUI phase).
    bool isHovered(const GameObject& object) const;
    /// Pointers that hold a press now.
    int pressCount() const { return static_cast<int>(pointers_.size()); }

private:
    struct Pointer {
        int id = 0;
        Ref<GameObject> target;
        Vec2 pressPosition{0, 0};
        Vec2 position{0, 0};
        bool over = false;  // the pointer is over its target
    };
    Pointer* find(int id);
    GameObject* handlerNow(Vec2 point);
    void press(int id, Vec2 position);
    void move(int id, Vec2 position);
    void release(int id, Vec2 position, bool click);
    template <class F>
    void dispatch(GameObject& target, const char* hook, F&& f);

    World& world_;
    UiModule& ui_;
    std::vector<Pointer> pointers_;
    Ref<GameObject> hover_;
    std::vector<int> seen_, stale_;  // process()'s scratch, kept so a frame allocates nothing
};

}  // namespace wf
