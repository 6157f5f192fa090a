#pragma once
// Scripted touches and mouse presses for UI tests, in GUI pixels (origin
// top-left). Each call reports into the world's input; the next step applies it.

#include "engine/input/InputModule.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiModule.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <vector>

namespace wf::test {

inline Input& input(TestWorld& w) {
    return inputOf(w.world());
}

inline void touchDown(TestWorld& w, int finger, Vec2 p) {
    input(w).beginTouch(finger, input(w).toTopLeft(p));
}
inline void touchMove(TestWorld& w, int finger, Vec2 p) {
    input(w).moveTouch(finger, input(w).toTopLeft(p));
}
inline void touchUp(TestWorld& w, int finger, Vec2 p) {
    input(w).endTouch(finger, input(w).toTopLeft(p));
}

inline void mouseMove(TestWorld& w, Vec2 p) {
    input(w).setMousePosition(input(w).toTopLeft(p));
}
inline void mouseDown(TestWorld& w, Vec2 p) {
    mouseMove(w, p);
    input(w).setMouseButton(0, true);
}
inline void mouseUp(TestWorld& w, Vec2 p) {
    mouseMove(w, p);
    input(w).setMouseButton(0, false);
}

/// Press at `from`, hold a frame, let go at `to`: three frames.
inline void tap(TestWorld& w, Vec2 from, Vec2 to, bool mouse = false) {
    if (mouse)
        mouseDown(w, from);
    else
        touchDown(w, 0, from);
    w.step();
    w.step();
    if (mouse) {
        mouseUp(w, to);
    } else {
        touchMove(w, 0, to);
        w.step();
        touchUp(w, 0, to);
    }
    w.step();
}

/// Draw commands of the last frame whose source is `source`.
inline std::vector<DrawCommand> drawn(TestWorld& w, const std::string& source) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : uiOf(w.world()).drawList().commands)
        if (c.source == source) out.push_back(c);
    return out;
}

}  // namespace wf::test
