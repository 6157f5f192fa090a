/*
 * Draws boxed text while a tagged collider is inside the volume, with one class serving five
 * component names. An instance's type name selects a row of kMembers, and that row decides the
 * tag, the box and the line layout. The trigger callbacks switch visibleGUI, which onGUI reads,
 * while update keeps the scaled font size in step with the screen. A scene check built on the same
 * table warns about cameras that lack what the camera-tagged members need.
 */
#include "npc/TriggerText.h"

#include "engine/core/Registry.h"
#include "engine/core/SceneWarnings.h"
#include "engine/physics/Collider.h"
#include "engine/ui/UiModule.h"

#include <array>

namespace wf {

namespace {

enum class Box { Inset, BottomStrip };

struct Member {
    const char* name;
    std::string tag;  // whose colliders show the text
    Box box;
    bool scaled;   // font size follows the screen width; lines in the scaled layout
    int lift = 0;  // fixed lines: pixels the first line sits above the bottom of the screen
};

// The registrations at the end pick rows by index, so reordering the rows would pair a name with
// the wrong field list. The first row is also the fallback of memberNamed.
const std::array<Member, 5> kMembers{{
    {"TriggerText", "Player", Box::Inset, true},
    {"TriggerTextReclama3", "Player", Box::BottomStrip, true},
    {"TriggerTextReclama2", "MainCamera", Box::BottomStrip, true},
    {"TriggerTextReclama", "MainCamera", Box::BottomStrip, false, 190},
    {"TriggerTextfinal", "MainCamera", Box::BottomStrip, false, 470},
}};

Rect rectOf(int x, int y, int width, int height) {
    return {float(x), float(y), float(width), float(height)};
}

// Returns a reference into the constant table, which is why shownBy can hand out the tag by
// reference. An unknown name gets the first row instead of failing.
const Member& memberNamed(const std::string& typeName) {
    for (const Member& m : kMembers)
        if (typeName == m.name) return m;
    return kMembers.front();
}

}  // namespace

const std::string& TriggerText::shownBy() const {
    return memberNamed(typeName()).tag;
}

bool TriggerText::scaled() const {
    return memberNamed(typeName()).scaled;
}

void TriggerText::update() {
    if (!scaled()) return;
    // Converting to int makes the division below a whole-number one: a width of 1920 with a
    // BaseFontSize of 23 gives 83.
    const int width = int(uiOf(world()).screenSize().x);
    // A font size of 0 is the style's default size, so a zero divisor means that.
    somesize = BaseFontSize == 0 ? 0 : width / BaseFontSize;
}

void TriggerText::onGUI() {
    if (!visibleGUI) return;
    const Member& m = memberNamed(typeName());
    const Vec2 screen = uiOf(world()).screenSize();
    const int W = int(screen.x);
    const int H = int(screen.y);
    Gui& gui = guiOf(world());
    // Positions count down from the top of the screen. At 1920 x 1080 the inset box starts at
    // (255, 830) and measures 1420 x 200; the bottom strip starts at (10, 930) and measures 1900 x
    // 125.
    if (m.box == Box::Inset)
        gui.box(rectOf(255, H - 250, W - 500, 200), "", backgroundStyle);
    else
        gui.box(rectOf(10, H - 150, W - 20, 125), "", backgroundStyle);
    for (size_t i = 0; i < text.size(); ++i) {
        const int line = int(i) * offset;
        if (m.scaled) {
            textStyle.fontSize = somesize;
            // Lines start at mid-height with a tenth of the width free on either side: at 1920 x
            // 1080 the first is at (192, 540), 1536 wide, and with an offset of 35 the second is
            // at 575.
            gui.label(rectOf(W / 10, (H - H / 2) + line, W - W / 5, 25), text[i], textStyle);
        } else {
            // The first line sits lift pixels above the bottom edge and later ones move down by
            // offset: with H = 1080, a lift of 190 and an offset of 35 they start at 890, 925 and
            // so on.
            gui.label(rectOf(100, H + line - m.lift, W - 200, 25), text[i], textStyle);
        }
    }
}

void TriggerText::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag(shownBy())) visibleGUI = true;
}

void TriggerText::onTriggerExit(Collider&) {
    visibleGUI = false;
}

// Unlike memberNamed, an unknown name gives false here, because the scene check asks about
// component types of every kind.
bool isCameraTestedTriggerText(const std::string& typeName) {
    for (const Member& m : kMembers)
        if (typeName == m.name) return m.tag == "MainCamera";
    return false;
}

namespace {

// The "MainCamera" members hear the camera only when the physics reports its entry, which needs a
// collider on the camera and a body to move it: a kinematic Rigidbody (on it or a parent) or a
// character controller.
struct CameraSearch {
    std::string textAt;  // pointer of the first camera-tested text
    std::string textType;
    struct Camera {
        std::string at, name;
        bool collider = false, body = false;
    };
    std::vector<Camera> cameras;

    // Walks the object tree depth first, extending the pointer in at on the way down. bodyAbove
    // tells whether an ancestor has a body; a collider, by contrast, counts only on the camera
    // object itself.
    void visit(const Json& object, const std::string& at, bool bodyAbove) {
        if (!object.is_object()) return;
        bool collider = false, body = bodyAbove;
        if (const auto comps = object.find("components"); comps != object.end() && comps->is_array()) {
            for (size_t k = 0; k < comps->size(); ++k) {
                const Json& c = (*comps)[k];
                if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
                const std::string type = c["type"].get<std::string>();
                if (textAt.empty() && isCameraTestedTriggerText(type)) {
                    textAt = at + "/components/" + std::to_string(k);
                    textType = type;
                }
                const TypeInfo* info = Registry::instance().find(type);
                // Goes by the registered base, so a new type registered with Collider as its base
                // counts without a change here. A type the registry does not know does not count.
                const bool isCollider = info && info->base == std::type_index(typeid(Collider));
                collider = collider || isCollider;
                if (type == "CharacterController") body = true;
                if (type == "Rigidbody") {
                    const Json* fields = c.contains("fields") ? &c["fields"] : nullptr;
                    // A missing isKinematic reads as false, so a Rigidbody that does not set it is
                    // not accepted as a body.
                    if (fields && fields->is_object() && fields->value("isKinematic", false)) body = true;
                }
            }
        }
        // Comes after the component loop because both flags must be final before the camera is
        // recorded.
        if (object.value("tag", std::string()) == "MainCamera")
            cameras.push_back({at, object.value("name", std::string()), collider, body});
        if (const auto kids = object.find("children"); kids != object.end() && kids->is_array())
            for (size_t i = 0; i < kids->size(); ++i)
                visit((*kids)[i], at + "/children/" + std::to_string(i), body);
    }
};

const SceneWarningRegistration kCameraCheck([](const Json& scene, const std::string& file,
                                               std::vector<std::string>& warnings) {
    const auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) return;
    CameraSearch search;
    for (size_t i = 0; i < objects->size(); ++i)
        search.visit((*objects)[i], "/objects/" + std::to_string(i), false);
    // Cameras are judged only after the whole scene has been walked, since a camera may be listed
    // before the text that needs it. Without such a text, no camera is checked.
    if (search.textAt.empty()) return;
    for (const CameraSearch::Camera& c : search.cameras) {
        if (c.collider && c.body) continue;
        // " and " appears only when both parts are missing; with one present, the message names
        // just the other.
        warnings.push_back(file + ": " + c.at + ": the camera '" + c.name + "' needs " +
                           (c.collider ? "" : "a collider") + (c.collider || c.body ? "" : " and ") +
                           (c.body ? "" : "a kinematic Rigidbody") + " for the " + search.textType + " at " +
                           search.textAt + " to see it enter");
    }
});

template <class T>
void describeScaled(T& t) {
    WF_FIELDS(t, backgroundStyle, textStyle, offset);
    WF_STATE(t, visibleGUI);
    WF_FIELDS(t, text, BaseFontSize);
    WF_STATE(t, somesize);
}

// Fixed members leave update early and draw without somesize, so neither BaseFontSize nor somesize
// is listed for them.
template <class T>
void describeFixed(T& t) {
    WF_FIELDS(t, backgroundStyle, textStyle, offset);
    WF_STATE(t, visibleGUI);
    WF_FIELDS(t, text);
}

// The class answers to the name registered last, so one made in code (addComponent<TriggerText>) is a
// TriggerText.
const Registration<TriggerText> kTriggerTextReclama3(kMembers[1].name, [](auto& t) { describeScaled(t); });
const Registration<TriggerText> kTriggerTextReclama2(kMembers[2].name, [](auto& t) { describeScaled(t); });
const Registration<TriggerText> kTriggerTextReclama(kMembers[3].name, [](auto& t) { describeFixed(t); });
const Registration<TriggerText> kTriggerTextfinal(kMembers[4].name, [](auto& t) { describeFixed(t); });
const Registration<TriggerText> kTriggerText(kMembers[0].name, [](auto& t) { describeScaled(t); });

}  // namespace

}  // namespace wf
