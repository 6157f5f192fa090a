#pragma once
// The immediate-mode GUI that components use from their onGUI hook:
//
//   void PauseMenu::onGUI() {
//       wf::Gui& gui = wf::guiOf(world());
//       gui.box({10, 10, 200, 120}, "Paused");
//       if (gui.button({30, 50, 160, 40}, "Resume")) resume();
//   }
//
// Pass model. Each frame, in the GUI phase, the engine runs one GUI pass per
// pointer event of the frame, in order (for each touch of the touch list: its
// touch-down, or its lift or cancel; then the left mouse button's press and
// release), and then one repaint pass. Every active component's onGUI runs in
// every pass, so it may run several times a frame. Only the repaint pass
// draws; the event passes only decide presses and clicks:
//   - in a press pass the first button (in call order) under the pointer
//     takes hold of that pointer;
//   - in a release pass the button holding that pointer returns true if the
//     pointer is still over it, so a click returns true exactly once, in the
//     pass of the release that completes it (a cancelled touch never clicks).
// A button is known across passes by its caller (the component running) and
// the order of its button calls within that caller's onGUI. When the mouse
// drives a touch (Input::mouseAsTouch) it is read only as that touch. The
// retained UI does not block the GUI's buttons, nor the GUI the retained UI's.
//
// Rectangles are screen pixels with the origin at the top-left, y down.
// Skin and colours reset at the start of each component's onGUI, so one
// component's setSkin or setColor never leaks into another's. Calling a
// control outside a GUI pass throws std::logic_error.
//
// Draw commands go to the frame's draw list after the retained UI, in call
// order, each with source "GUI.<Control>:<object name>".

#include "engine/core/Assets.h"
#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/GUISkin.h"
#include "engine/ui/GUIStyle.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace wf {

class Component;
class Input;
class World;

/// What a control shows: a text, an image, or both (the image under the text).
struct GuiContent {
    std::string text;
    std::shared_ptr<const Image> image;

    GuiContent() = default;
    GuiContent(const char* t) : text(t) {}
    GuiContent(std::string t) : text(std::move(t)) {}
    GuiContent(const Asset<Image>& a) : image(a.shared()) {}
    GuiContent(std::shared_ptr<const Image> i) : image(std::move(i)) {}
};

/// How drawTexture fits an image into its rectangle.
enum class ScaleMode {
    StretchToFill,  ///< fill the rectangle, distorting the image
    ScaleAndCrop,   ///< fill the rectangle keeping the shape, cutting off the overflow
    ScaleToFit,     ///< fit inside the rectangle keeping the shape, centred
};

class Gui {
public:
    enum class EventType { MouseDown, MouseUp, Repaint };
    struct Event {
        EventType type = EventType::Repaint;
        Vec2 mousePosition{0, 0};  ///< the pointer (the mouse cursor in the repaint pass), GUI pixels
        int pointerId = -1;        ///< touch finger id, or -1 for the mouse
        bool cancelled = false;    ///< MouseUp of a touch the system took away: no click
    };
    /// Font size of styles that give none (fontSize 0).
    static constexpr int kDefaultFontSize = 14;

    explicit Gui(World& world);

    // Pass state --------------------------------------------------------------

    /// A GUI pass is running.
    bool inPass() const { return inPass_; }
    /// The event of this pass.
    const Event& currentEvent() const { return event_; }
    /// The pointer's position in this pass (the cursor outside event passes), GUI pixels, origin top-left.
    Vec2 mousePosition() const { return inPass_ ? event_.mousePosition : mouse_; }
    /// Passes run in the last GUI phase (events + 1).
    int passCount() const { return passCount_; }

    // Controls ----------------------------------------------------------------

    /// A box in the skin's box style (or `style`): background, then content.
    void box(const Rect& rect, const GuiContent& content);
    void box(const Rect& rect, const GuiContent& content, const GUIStyle& style);
    /// A label in the skin's label style (or `style`).
    void label(const Rect& rect, const GuiContent& content);
    void label(const Rect& rect, const GuiContent& content, const GUIStyle& style);
    /// A button; true in the pass whose release completes a click on it.
    bool button(const Rect& rect, const GuiContent& content);
    bool button(const Rect& rect, const GuiContent& content, const GUIStyle& style);
    /// An image tinted by the GUI colour. A missing image draws nothing and is reported once per caller.
    void drawTexture(const Rect& rect, const std::shared_ptr<const Image>& image,
                     ScaleMode mode = ScaleMode::StretchToFill);
    void drawTexture(const Rect& rect, const Asset<Image>& image, ScaleMode mode = ScaleMode::StretchToFill);

    // Skin and colours (reset for each component) ------------------------------

    const GUISkin& skin();
    /// Uses `skin` for this component's following controls; null for the built-in one. Keep it alive.
    void setSkin(const GUISkin* skin);
    /// A style of the current skin by name; an unknown name logs an error once and gives a plain style.
    const GUIStyle& style(const std::string& name);
    /// Tints everything drawn.
    Color color();
    void setColor(const Color& c);
    /// Tints text and images.
    Color contentColor();
    void setContentColor(const Color& c);
    /// Tints backgrounds.
    Color backgroundColor();
    void setBackgroundColor(const Color& c);

    // Engine side ---------------------------------------------------------------

    /// Runs this frame's passes; the repaint pass appends to `out`, or draws nothing when it is null
    /// (a frame nobody draws: the passes still run for their clicks).
    void runPasses(const Input& input, DrawList* out);

private:
    struct ControlKey {
        Handle owner;
        int serial = 0;
        bool operator==(const ControlKey&) const = default;
    };
    void runPass(const Event& e, DrawList* out);
    void sync();
    ControlKey nextKey();
    void drawControl(const Rect& rect, const GuiContent& content, const GUIStyle& style, bool hover,
                     bool active, const char* kind);
    /// A new command of the repaint pass with its source set, or null when nothing is drawn.
    DrawCommand* add(const char* kind);
    std::string owner() const;

    World& world_;
    Event event_;
    bool inPass_ = false;
    DrawList* out_ = nullptr;
    int passCount_ = 0;
    bool eventUsed_ = false;

    // State of each caller in this pass, kept apart so a hook nested in another's onGUI cannot disturb it.
    struct CallerState {
        Handle handle;
        int serial = 0;
        const GUISkin* skin = nullptr;
        Color color, contentColor, backgroundColor;
    };
    std::vector<CallerState> callers_;  // a few per pass, found by handle
    const Component* caller_ = nullptr;
    CallerState* state_ = nullptr;  // the caller running now

    std::map<int, ControlKey> hot_;               // pointer → button holding it
    std::vector<std::pair<int, Vec2>> pointers_;  // pointers down now and where
    std::vector<Event> passEvents_;               // this frame's event passes (runPasses' scratch)
    Vec2 mouse_{0, 0};
    std::set<std::string> reported_;
};

}  // namespace wf
