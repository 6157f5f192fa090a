/*
 * Runs the immediate-mode GUI: runPasses turns the frame's touches and mouse state into events,
 * and runPass calls the components once for each, then once more to repaint. Controls first go
 * through sync, which finds the running component's skin, colours and button counter. That caller
 * state lasts one pass, while hot_, which maps a pointer to the button holding it, lasts across
 * passes and frames so a press can meet its release. Drawing controls act in the repaint pass;
 * buttons also answer press and release passes.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

#include <algorithm>
#include <stdexcept>

namespace wf {

namespace {

constexpr Color kWhite{1, 1, 1, 1};

Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Shrinks one side to reach the aspect and centres the result: {0, 0, 200, 100} with aspect 1
// becomes {50, 0, 100, 100}. A height or aspect of 0 or less returns r as it is, which also avoids
// dividing by zero.
Rect fitInside(const Rect& r, float aspect) {
    if (r.height <= 0 || aspect <= 0) return r;
    Rect out = r;
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) / 2;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) / 2;
    }
    return out;
}

float aspectOf(const Image& image) {
    return image.height > 0 ? static_cast<float>(image.width) / static_cast<float>(image.height) : 0;
}

}  // namespace

Gui::Gui(World& world) : world_(world) {}

void Gui::sync() {
    if (!inPass_) throw std::logic_error("GUI controls can only be used inside a GUI pass (onGUI)");
    const Component* c = world_.currentComponent();
    // state_ must be checked too: with no component running, c and the freshly reset caller_ are
    // both null, yet no state has been set.
    if (state_ && c == caller_) return;
    caller_ = c;
    const Handle h = c ? c->handle() : Handle{};
    // Looking the caller up again lets a component resume its counter and colours after a nested
    // hook of another component has run.
    auto it = std::find_if(callers_.begin(), callers_.end(), [&](const CallerState& s) {
        return s.handle.index == h.index && s.handle.generation == h.generation;
    });
    if (it == callers_.end())
        it = callers_.insert(callers_.end(), {h, 0, &GUISkin::builtin(), kWhite, kWhite, kWhite});
    // A pointer into callers_ stays good until the next caller is added, which sets it anew.
    state_ = &*it;
}

Gui::ControlKey Gui::nextKey() {
    sync();
    // The count restarts in each pass, so a component's second button call gets serial 1 every
    // time. Adding or dropping an earlier button call between press and release shifts the
    // serials, and the hold then matches a different button.
    return {state_->handle, state_->serial++};
}

std::string Gui::owner() const {
    return caller_ ? caller_->gameObject().name() : std::string();
}

const GUISkin& Gui::skin() {
    // The getters work outside a pass and give defaults, whereas the setters call sync and throw.
    if (!inPass_) return GUISkin::builtin();
    sync();
    return *state_->skin;
}

void Gui::setSkin(const GUISkin* skin) {
    sync();
    state_->skin = skin ? skin : &GUISkin::builtin();
}

const GUIStyle& Gui::style(const std::string& name) {
    if (const GUIStyle* s = skin().findStyle(name)) return *s;
    // Keyed by style name alone, so a second component asking for the same missing name logs
    // nothing more.
    if (reported_.insert("style:" + name).second)
        world_.log().error(
            "GUI: the skin has no style '" + name + "'" +
            (caller_ ? " (asked by " + caller_->typeName() + " on '" + owner() + "')" : std::string()));
    // Static, because the returned reference has to outlive this call.
    static const GUIStyle plain;
    return plain;
}

Color Gui::color() {
    if (!inPass_) return kWhite;
    sync();
    return state_->color;
}
void Gui::setColor(const Color& c) {
    sync();
    state_->color = c;
}
Color Gui::contentColor() {
    if (!inPass_) return kWhite;
    sync();
    return state_->contentColor;
}
void Gui::setContentColor(const Color& c) {
    sync();
    state_->contentColor = c;
}
Color Gui::backgroundColor() {
    if (!inPass_) return kWhite;
    sync();
    return state_->backgroundColor;
}
void Gui::setBackgroundColor(const Color& c) {
    sync();
    state_->backgroundColor = c;
}

// ---- controls ----

void Gui::box(const Rect& rect, const GuiContent& content) {
    box(rect, content, skin().box);
}

void Gui::box(const Rect& rect, const GuiContent& content, const GUIStyle& style) {
    // Called in event passes too, so use outside a pass throws whatever the last event was.
    sync();
    if (event_.type == EventType::Repaint) drawControl(rect, content, style, false, false, "GUI.Box");
}

void Gui::label(const Rect& rect, const GuiContent& content) {
    label(rect, content, skin().label);
}

void Gui::label(const Rect& rect, const GuiContent& content, const GUIStyle& style) {
    sync();
    if (event_.type == EventType::Repaint) drawControl(rect, content, style, false, false, "GUI.Label");
}

bool Gui::button(const Rect& rect, const GuiContent& content) {
    return button(rect, content, skin().button);
}

bool Gui::button(const Rect& rect, const GuiContent& content, const GUIStyle& style) {
    // The key is taken before looking at the event, so serials advance alike in press, release and
    // repaint passes.
    const ControlKey key = nextKey();
    switch (event_.type) {
        case EventType::MouseDown:
            // eventUsed_ stops later buttons under the same pointer from taking over the hold, so
            // with overlapping buttons the first call wins.
            if (!eventUsed_ && rect.contains(event_.mousePosition)) {
                hot_[event_.pointerId] = key;
                eventUsed_ = true;
            }
            return false;
        case EventType::MouseUp: {
            auto it = hot_.find(event_.pointerId);
            // A pointer released over a button that does not hold it clicks nothing, so sliding
            // onto a button from elsewhere has no effect.
            if (it == hot_.end() || !(it->second == key)) return false;
            hot_.erase(it);
            eventUsed_ = true;
            return !event_.cancelled && rect.contains(event_.mousePosition);
        }
        case EventType::Repaint: {
            bool active = false;
            // Any pointer that holds this button and is still over it gives the pressed look;
            // sliding off removes the look but keeps the hold.
            for (const auto& [pointer, position] : pointers_) {
                auto it = hot_.find(pointer);
                active = active || (it != hot_.end() && it->second == key && rect.contains(position));
            }
            auto mouseHot = hot_.find(-1);
            // While the mouse holds one button, the others do not light up as it passes over them.
            const bool hover = rect.contains(mouse_) && (mouseHot == hot_.end() || mouseHot->second == key);
            drawControl(rect, content, style, hover, active, "GUI.Button");
            return false;
        }
    }
    return false;
}

void Gui::drawTexture(const Rect& rect, const Asset<Image>& image, ScaleMode mode) {
    drawTexture(rect, image.shared(), mode);
}

void Gui::drawTexture(const Rect& rect, const std::shared_ptr<const Image>& image, ScaleMode mode) {
    sync();
    if (event_.type != EventType::Repaint) return;
    if (!image) {
        const std::string who = caller_ ? caller_->typeName() + " on '" + owner() + "'" : std::string("code");
        if (reported_.insert("texture:" + who).second)
            world_.log().error("GUI.DrawTexture: no texture to draw (" + who + ")");
        return;
    }
    DrawCommand* added = add("GUI.DrawTexture");
    if (!added) return;
    DrawCommand& c = *added;
    c.kind = DrawCommand::Kind::Image;
    c.rect = rect;
    c.image = image;
    // Only the general GUI colour applies here; contentColor is left out, unlike for an image
    // inside a control.
    c.color = state_->color;
    const float aspect = aspectOf(*image);
    if (mode == ScaleMode::ScaleToFit) {
        c.rect = fitInside(rect, aspect);
    } else if (mode == ScaleMode::ScaleAndCrop && rect.width > 0 && rect.height > 0 && aspect > 0) {
        const float rectAspect = rect.width / rect.height;
        // Cropping narrows the part of the image shown and keeps the whole rectangle. A 200×100
        // rectangle with a square image has rectAspect 2, so uv.height is 0.5 and uv.y 0.25: the
        // middle half of the image's height.
        if (rectAspect > aspect) {
            c.uv.height = aspect / rectAspect;
            c.uv.y = (1 - c.uv.height) / 2;
        } else {
            c.uv.width = rectAspect / aspect;
            c.uv.x = (1 - c.uv.width) / 2;
        }
    }
}

DrawCommand* Gui::add(const char* kind) {
    if (!out_) return nullptr;
    DrawCommand& c = out_->add();
    c.source.assign(kind).append(":");
    if (caller_) c.source.append(caller_->gameObject().name());
    return &c;
}

void Gui::drawControl(const Rect& rect, const GuiContent& content, const GUIStyle& style, bool hover,
                      bool active, const char* kind) {
    const GUIStyleState state = style.stateFor(hover, active);
    const Color backTint = state_->color * state_->backgroundColor;
    // add returns null without a draw list, so this check is what allows its result to be
    // dereferenced below.
    if (!out_) return;
    // Commands are added back to front: fill, background image, content image, text.
    if (state.backgroundColor.a > 0) {
        DrawCommand& c = *add(kind);
        c.kind = DrawCommand::Kind::Rect;
        c.rect = rect;
        c.color = state.backgroundColor * backTint;
    }
    if (state.background) {
        DrawCommand& c = *add(kind);
        c.kind = DrawCommand::Kind::Image;
        c.rect = rect;
        c.image = state.background.shared();
        // The background image takes the GUI tints but not the state's backgroundColor, which
        // colours the fill alone.
        c.color = backTint;
    }
    const Rect inner = style.padding.shrink(rect);
    const Color contentTint = state_->color * state_->contentColor;
    if (content.image) {
        DrawCommand& c = *add(kind);
        c.kind = DrawCommand::Kind::Image;
        c.rect = fitInside(inner, aspectOf(*content.image));
        c.image = content.image;
        c.color = contentTint;
    }
    if (!content.text.empty()) {
        DrawCommand& c = *add(kind);
        c.kind = DrawCommand::Kind::Text;
        c.rect = inner;
        c.text = content.text;
        c.color = state.textColor * contentTint;
        c.fontSize = style.fontSize > 0 ? style.fontSize : kDefaultFontSize;
        c.alignment = style.alignment;
        c.wordWrap = style.wordWrap;
    }
}

// ---- passes ----

void Gui::runPass(const Event& e, DrawList* out) {
    event_ = e;
    out_ = out;
    inPass_ = true;
    // state_ points into callers_, so it is cleared along with it. Leaving caller_ set could make
    // sync skip the lookup.
    callers_.clear();
    state_ = nullptr;
    caller_ = nullptr;
    eventUsed_ = false;
    world_.runGuiPass();
    inPass_ = false;
    out_ = nullptr;
    state_ = nullptr;
    caller_ = nullptr;
    // A release ends the hold whether or not a button answered it.
    if (e.type == EventType::MouseUp) hot_.erase(e.pointerId);
    ++passCount_;
}

void Gui::runPasses(const Input& input, DrawList* out) {
    passCount_ = 0;
    std::vector<Event>& events = passEvents_;
    events.clear();
    pointers_.clear();
    for (const Touch& t : input.touches()) {
        const Vec2 p = input.toTopLeft(t.position);
        switch (t.phase) {
            case TouchPhase::Began:
                events.push_back({EventType::MouseDown, p, t.fingerId, false});
                break;
            case TouchPhase::Ended:
                events.push_back({EventType::MouseUp, p, t.fingerId, false});
                break;
            case TouchPhase::Cancelled:
                events.push_back({EventType::MouseUp, p, t.fingerId, true});
                break;
            default:
                break;
        }
        // A lifted or cancelled touch still gets its release event but is no longer listed as
        // down, so the repaint shows no button pressed by it.
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled)
            pointers_.push_back({t.fingerId, p});
    }
    mouse_ = input.mousePositionTopLeft();
    if (!input.mouseAsTouch()) {
        const bool down = input.getMouseButtonDown(0), up = input.getMouseButtonUp(0),
                   held = input.getMouseButton(0);
        const Event press{EventType::MouseDown, mouse_, -1, false},
            release{EventType::MouseUp, mouse_, -1, false};
        // With the button still held at the end, the release must have come first. Sent the other
        // way round, the release would end the new press's hold. When it is not held, press then
        // release makes a full click within one frame.
        if (down && up && held) {  // let go and pressed again within the frame
            events.push_back(release);
            events.push_back(press);
        } else {
            if (down) events.push_back(press);
            if (up) events.push_back(release);
        }
        if (held) pointers_.push_back({-1, mouse_});
    }

    for (const Event& e : events) runPass(e, nullptr);
    // Repaint comes last, so it shows holds and component changes made by this frame's events.
    runPass({EventType::Repaint, mouse_, -1, false}, out);

    // Holds of pointers that are gone without a release (input reset) end here.
    std::erase_if(hot_, [&](const auto& h) {
        return std::none_of(pointers_.begin(), pointers_.end(),
                            [&](const auto& p) { return p.first == h.first; });
    });
}

}  // namespace wf
