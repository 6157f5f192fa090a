#pragma once
// The UI in the frame: retained canvases, screen-space GUI textures and the
// immediate-mode GUI, and the draw list they make together.
//
// Each frame: at its start (after input is sampled) the retained UI handles
// the frame's touches and mouse presses, so button clicks and slider changes
// run before the frame ticks; in the GUI phase the retained UI is laid out once
// (when it is drawn or a pointer is there: what the pointers are over and the
// button tints come from that layout), the GUI passes run (see Gui.h) and the
// frame's draw list is made, in this order:
//   1. GUI textures, by the object's z position (ties: the one switched on first);
//   2. canvases, by sortingOrder, each in hierarchy order (parents first);
//   3. the immediate-mode GUI, in call order;
//   4. overlays of engine services (a full-screen advertisement), in the order they were added.
// The screen size is the input's (which the window backend keeps up to date).

#include "engine/core/Math.h"
#include "engine/core/Module.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiLayout.h"

#include <functional>
#include <vector>

namespace wf {

class Canvas;
class GUITexture;
class World;

class UiModule final : public Module {
public:
    explicit UiModule(World& world);

    void beginFrame(World& world) override;
    void gui(World& world) override;
    /// Gives controls of the new scene, switched on or not, their default target graphic.
    void sceneLoaded(World& world) override;

    /// What the last GUI phase drew, in drawing order (empty after a frame nobody draws).
    const DrawList& drawList() const { return drawList_; }
    /// Who draws the frames. By default every frame makes its draw list (tests and tools read it
    /// after any frame). A program that draws only some frames (headless, with screenshots at
    /// chosen times) gives a test run in each GUI phase; the frames it turns down make no draw
    /// list, though their GUI passes still run for clicks.
    void setDrawListConsumer(std::function<bool()> drawsThisFrame) {
        drawsThisFrame_ = std::move(drawsThisFrame);
    }
    /// The immediate-mode GUI.
    Gui& imgui() { return gui_; }
    UiEventSystem& events() { return events_; }
    /// Screen size in pixels (width, height).
    Vec2 screenSize() const;
    /// The retained UI as laid out now.
    UiFrame layout() const;
    /// The same in the module's own storage, which the next call overwrites; allocates nothing once
    /// the UI has been laid out like this before.
    const UiFrame& layoutNow();
    /// The object of the topmost raycast-target graphic at a point (GUI pixels), or null.
    GameObject* raycast(Vec2 point) const { return events_.raycast(point); }

    /// Adds a layer drawn over all UI at the end of each GUI phase: `draw` appends its commands.
    /// The layer lives as long as this module; it draws nothing when it has nothing to show.
    void addOverlay(std::function<void(DrawList&)> draw) { overlays_.push_back(std::move(draw)); }

    /// Canvases and GUI textures announce themselves while switched on; returns their sequence number.
    long addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);
    long addGuiTexture(GUITexture& texture);
    void removeGuiTexture(GUITexture& texture);

private:
    void drawRetained(DrawList& out, const UiFrame& frame);

    World& world_;
    Gui gui_;
    UiEventSystem events_;
    DrawList drawList_;
    std::function<bool()> drawsThisFrame_;
    UiFrame frame_;  // layoutNow's storage
    std::vector<Canvas*> canvases_;
    std::vector<GUITexture*> guiTextures_;
    std::vector<const GUITexture*> textureOrder_;  // drawRetained's scratch
    std::vector<std::function<void(DrawList&)>> overlays_;
    long sequence_ = 0;
};

/// The UI of a world.
UiModule& uiOf(World& world);
/// The immediate-mode GUI of a world.
Gui& guiOf(World& world);

}  // namespace wf
