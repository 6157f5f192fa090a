/*
 * Turns watch texts such as Player/Animator/state into a Watch, checks them against what the game
 * contains, and reads their current values as JSON. parseWatch comes first and judges only the
 * form; checkWatch then tests names and types against a KnownObjects set gathered from the world,
 * scene files and templates. readWatch looks everything up again on each call and answers null for
 * what it cannot find, so objects may come and go during a run. The name lists below serve the
 * check and must stay in step with the reading code.
 */
#include "app/WatchPath.h"

#include "app/ObjectPath.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace wf {

namespace {

// These names are matched again in readGlobal. One missing here is refused by checkWatch; one
// missing there would pass the check and read as null.
const std::vector<std::string> kGlobals = {"Time.timeScale",   "Time.time",      "Time.unscaledTime",
                                           "Time.frameCount",  "Time.deltaTime", "AudioListener.volume",
                                           "Cursor.lockState", "Cursor.visible", "Screen.orientation",
                                           "Screen.width",     "Screen.height",  "Input.deviceOrientation",
                                           "Scene.index"};
const std::vector<std::string> kTransformFields = {"position",         "localPosition", "eulerAngles",
                                                   "localEulerAngles", "localScale",    "lossyScale"};
const std::vector<std::string> kObjectFields = {"active", "activeSelf", "activeInHierarchy",
                                                "tag",    "layer",      "name"};
// A registered field of the same name takes precedence over these, both when checking and when
// reading.
const std::vector<std::string> kComponentFields = {"enabled", "isActiveAndEnabled"};
const std::vector<std::string> kGraphicFields = {"visible", "alpha"};
const std::vector<std::string> kAnimatorFields = {"state", "nextState", "normalizedTime", "inTransition",
                                                  "parameters"};

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Empty when nothing is near enough, so callers can append it to a message unconditionally.
std::string hint(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string near = nearestName(name, candidates);
    return near.empty() ? "" : " (did you mean '" + near + "'?)";
}

/// Whether registered type `info` is `name` or derives from a registered type of that name.
bool isTypeNamed(const TypeInfo* info, const std::string& name) {
    while (info) {
        if (info->name == name) return true;
        info = info->base ? Registry::instance().find(*info->base) : nullptr;
    }
    return false;
}

// The whole text must be a number: "2x", an empty string, a negative number and an overflowing one
// are all refused. out may have been changed even when this returns false.
bool parseIndex(const std::string& s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 0;
}

/// "name.member[2].x" into the first name and the steps after it.
bool parseField(const std::string& text, Watch& w) {
    // With no dot or bracket, i is npos: substr then takes the whole text and the loop does not
    // run.
    std::size_t i = text.find_first_of(".[");
    w.field = text.substr(0, i);
    if (w.field.empty()) return false;
    while (i < text.size()) {
        WatchStep step;
        if (text[i] == '.') {
            // min turns npos into the text's length when this member is the last step.
            const std::size_t end = std::min(text.find_first_of(".[", i + 1), text.size());
            step.member = text.substr(i + 1, end - i - 1);
            if (step.member.empty()) return false;
            i = end;
        } else {
            const std::size_t close = text.find(']', i);
            if (close == std::string::npos || !parseIndex(text.substr(i + 1, close - i - 1), step.index))
                return false;
            i = close + 1;
        }
        w.steps.push_back(step);
    }
    return true;
}

Json vec(const Vec3& v) {
    return Json::array({v.x, v.y, v.z});
}

// Follows the steps into a value already turned into JSON. A step that does not fit gives null,
// and further steps on null stay null, so a bad path never throws.
Json applySteps(Json v, const std::vector<WatchStep>& steps) {
    static const std::string kXyzw = "xyzw", kRgba = "rgba";
    for (const WatchStep& s : steps) {
        // A non-negative index marks an [index] step; otherwise the step is a member name.
        if (s.index >= 0) {
            v = v.is_array() && static_cast<std::size_t>(s.index) < v.size()
                    ? Json(v[static_cast<std::size_t>(s.index)])
                    : Json(nullptr);
        } else if (v.is_object()) {
            v = v.contains(s.member) ? Json(v[s.member]) : Json(nullptr);
        } else if (v.is_array() && s.member.size() == 1) {
            // Vectors and colours are arrays in JSON, so a letter becomes a position: x or r is 0,
            // w or a is 3. On [1, 0.5, 0, 0.25], .a gives 0.25, while .w on a three-part vector is
            // past the end and gives null.
            std::size_t at = kXyzw.find(s.member[0]);
            if (at == std::string::npos) at = kRgba.find(s.member[0]);
            v = at != std::string::npos && at < v.size() ? Json(v[at]) : Json(nullptr);
        } else {
            v = nullptr;
        }
    }
    return v;
}

// Automatic rotation leaves the switch and shares the final return, which also covers a value
// outside the enum.
std::string screenOrientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait:
            return "portrait";
        case ScreenOrientation::PortraitUpsideDown:
            return "portraitUpsideDown";
        case ScreenOrientation::LandscapeLeft:
            return "landscapeLeft";
        case ScreenOrientation::LandscapeRight:
            return "landscapeRight";
        case ScreenOrientation::AutoRotation:
            break;
    }
    return "autoRotation";
}

std::string lockName(CursorLockMode m) {
    switch (m) {
        case CursorLockMode::Locked:
            return "Locked";
        case CursorLockMode::Confined:
            return "Confined";
        case CursorLockMode::None:
            break;
    }
    return "None";
}

Json readGlobal(World& world, const std::string& name) {
    const Time& t = world.time();
    if (name == "Time.timeScale") return t.timeScale;
    // Rounded to a millionth of a second: 1.2345678 becomes 1.234568.
    if (name == "Time.time") return std::round(t.time * 1e6) / 1e6;
    if (name == "Time.unscaledTime") return std::round(t.unscaledTime * 1e6) / 1e6;
    if (name == "Time.frameCount") return t.frameCount;
    if (name == "Time.deltaTime") return t.deltaTime;
    if (name == "AudioListener.volume") return AudioListener::volume(world);
    if (name == "Scene.index") return world.sceneIndex();
    // Fetched only now, so the time, volume and scene values above do not depend on the input
    // module.
    const Input& in = inputOf(world);
    if (name == "Cursor.lockState") return lockName(in.cursorLockState());
    if (name == "Cursor.visible") return in.cursorVisible();
    if (name == "Screen.orientation") return screenOrientationName(in.screenOrientation());
    if (name == "Screen.width") return in.screenWidth();
    if (name == "Screen.height") return in.screenHeight();
    if (name == "Input.deviceOrientation") return std::string(deviceOrientationName(in.deviceOrientation()));
    return nullptr;
}

// Gets only fields that readWatch did not find among the registered ones or answer with the
// enabled flags.
Json readAnimator(Animator& a, const Watch& w) {
    if (w.field == "state") return a.stateName();
    if (w.field == "nextState") return a.nextStateName();
    if (w.field == "normalizedTime") return a.normalizedTime();
    if (w.field == "inTransition") return a.isInTransition();
    // parameters.NAME, read as its own type.
    if (w.steps.empty() || w.steps[0].member.empty() || !a.controller) return nullptr;
    const std::string& name = w.steps[0].member;
    for (const AnimatorController::Parameter& p : a.controller->parameters) {
        if (p.name != name) continue;
        switch (p.type) {
            case ParameterType::Float:
                return a.getFloat(name);
            case ParameterType::Int:
                return a.getInteger(name);
            case ParameterType::Bool:
            case ParameterType::Trigger:
                return a.getBool(name);
        }
    }
    return nullptr;
}

}  // namespace

// On failure error holds the reason and w may be partly filled, so the caller must not use it. The
// reset at the start keeps an earlier parse from leaking into this one.
bool parseWatch(const std::string& text, Watch& w, std::string& error) {
    w = Watch{};
    w.text = text;
    // Without a slash, a dot is enough to pass as a global value; whether that name exists is left
    // to checkWatch.
    if (text.find('/') == std::string::npos) {
        if (text.find('.') == std::string::npos) {
            error =
                "needs Object/Component/field or a global value such as Time.timeScale, got '" + text + "'";
            return false;
        }
        w.global = text;
        return true;
    }
    // The object part may itself be a path; the last two parts are component and field.
    const std::size_t f = text.rfind('/');
    // Level/Player/Animator[1]/state splits into Level/Player, Animator[1] and state. A slash at
    // position 0 needs its own case, because f - 1 would wrap around and search the whole text.
    const std::size_t c = f == 0 ? std::string::npos : text.rfind('/', f - 1);
    // Refuses, in turn, a missing second slash, an empty object, an empty component and an empty
    // field.
    if (c == std::string::npos || c == 0 || f == c + 1 || f + 1 >= text.size()) {
        error = "needs Object/Component/field, got '" + text + "'";
        return false;
    }
    w.object = text.substr(0, c);
    std::string comp = text.substr(c + 1, f - c - 1);
    if (!comp.empty() && comp.back() == ']') {
        const std::size_t open = comp.rfind('[');
        // For Animator[1], open is 8 and the length 11, so one character, "1", is parsed and the
        // name is cut back to 8 characters.
        if (open == std::string::npos ||
            !parseIndex(comp.substr(open + 1, comp.size() - open - 2), w.componentIndex)) {
            error =
                "a component's index is a whole number in brackets, as in Animator[1], got '" + text + "'";
            return false;
        }
        comp.resize(open);
    }
    w.component = comp;
    std::vector<PathStep> steps;
    // The component is tested for emptiness only here because "[0]" becomes empty once its index
    // is cut off. The parsed steps are dropped; this call only validates the path.
    if (!parseObjectPath(w.object, steps) || w.component.empty()) {
        error = "needs Object/Component/field, got '" + text + "'";
        return false;
    }
    if (!parseField(text.substr(f + 1), w)) {
        error = "a field is a name, then .member or [index] steps, got '" + text + "'";
        return false;
    }
    return true;
}

// No pointer is kept between calls, so an object destroyed and created again under the same path
// is picked up without further work.
Json readWatch(World& world, const Watch& w) {
    if (!w.global.empty()) return readGlobal(world, w.global);
    GameObject* o = findObjectByPath(world, w.object);
    if (!o) return nullptr;
    if (w.component == "Transform") {
        const Transform& t = o->transform();
        // Stays null when the field matches none of the names below, and applySteps then returns
        // null as well.
        Json v;
        if (w.field == "position")
            v = vec(t.position());
        else if (w.field == "localPosition")
            v = vec(t.localPosition());
        else if (w.field == "eulerAngles")
            v = vec(t.eulerAngles());
        else if (w.field == "localEulerAngles")
            v = vec(t.localEulerAngles());
        else if (w.field == "localScale")
            v = vec(t.localScale());
        else if (w.field == "lossyScale")
            v = vec(t.lossyScale());
        return applySteps(v, w.steps);
    }
    if (w.component == "GameObject") {
        // Both names report the object's own flag; only activeInHierarchy takes the parents into
        // account.
        if (w.field == "active" || w.field == "activeSelf") return o->activeSelf();
        if (w.field == "activeInHierarchy") return o->activeInHierarchy();
        if (w.field == "tag") return o->tag();
        if (w.field == "layer") return o->layer();
        if (w.field == "name") return o->name();
        return nullptr;
    }
    int seen = 0;
    for (auto& c : o->components()) {
        if (!world.componentAt(c->handle())) continue;  // removed, not yet dropped
        // seen counts only live components of the wanted type or one derived from it, because the
        // second test is skipped when the first fails. Index 1 is therefore the second match, not
        // the second component. Components without type info never match, so info below is not
        // null.
        if (!isTypeNamed(c->typeInfo(), w.component) || seen++ != w.componentIndex) continue;
        const TypeInfo* info = c->typeInfo();
        // The field's own type writes the JSON, so steps walk the form that type produces.
        if (const FieldInfo* f = info->field(w.field))
            return applySteps(f->type().write(f->access(c.get())), w.steps);
        if (w.field == "enabled") return c->enabled();
        if (w.field == "isActiveAndEnabled") return c->isActiveAndEnabled();
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            // The opacity after fading and canvas groups: colour alpha 0.5, fade 0.5 and group 1
            // give 0.25. The clamp keeps the result within 0 to 1 even when a factor is larger.
            const float alpha =
                std::clamp(g->color.a * g->fadeAlpha() * CanvasGroup::effectOn(*o).alpha, 0.0f, 1.0f);
            if (w.field == "alpha") return alpha;
            // An active graphic faded to zero counts as not visible.
            if (w.field == "visible") return g->isActiveAndEnabled() && alpha > 0;
        }
        if (auto* a = dynamic_cast<Animator*>(c.get())) return applySteps(readAnimator(*a, w), w.steps);
        return nullptr;
    }
    return nullptr;
}

// ---- checking at start ----

namespace {

// Reads unloaded JSON, so the shape is tested before each access. An object without a text name is
// skipped together with its children, since no path could name them.
void gather(const Json& object, const std::string& parentPath, KnownObjects& known) {
    if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) return;
    const std::string name = object["name"].get<std::string>();
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    known.names.insert(name);
    known.paths.insert(path);
    if (object.contains("components") && object["components"].is_array())
        for (const Json& c : object["components"])
            if (c.is_object() && c.contains("type") && c["type"].is_string()) {
                // Stored under both the bare name and the full path, because checkWatch looks up
                // whichever form the watch used. Objects sharing a name pool their types under it.
                known.components[name].insert(c["type"].get<std::string>());
                known.components[path].insert(c["type"].get<std::string>());
            }
    if (object.contains("children") && object["children"].is_array())
        for (const Json& child : object["children"]) gather(child, path, known);
}

void gatherFile(const std::string& file, KnownObjects& known) {
    try {
        const Json doc = LevelLoader::parseFile(file, file);
        if (doc.is_object() && doc.contains("objects") && doc["objects"].is_array()) {
            for (const Json& o : doc["objects"]) gather(o, "", known);
        } else {
            gather(doc, "", known);  // a template: one object
        }
    } catch (const std::exception&) {
        // A broken file is reported when it loads; here it only adds no names.
    }
}

// The counterpart of gather for objects already in the world. It also records the base types,
// where a file yields just the type it lists; checkWatch climbs the bases itself, so both forms
// work.
void gatherWorld(GameObject& o, const std::string& parentPath, KnownObjects& known) {
    const std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
    known.names.insert(o.name());
    known.paths.insert(path);
    for (auto& c : o.components())
        if (c->typeInfo())
            for (const TypeInfo* t = c->typeInfo(); t;
                 t = t->base ? Registry::instance().find(*t->base) : nullptr) {
                known.components[o.name()].insert(t->name);
                known.components[path].insert(t->name);
            }
    for (Transform* child : o.transform().children()) gatherWorld(child->gameObject(), path, known);
}

/// Checks `steps` against the field type named `type`; "" when they fit.
std::string checkSteps(std::string type, const std::vector<WatchStep>& steps, const std::string& field) {
    std::string where = field;
    for (const WatchStep& s : steps) {
        if (s.index >= 0) {
            if (type.rfind("list<", 0) != 0) return "'" + where + "' is a " + type + ", not a list";
            // Takes the element type out of the brackets: "list<Vec3>" has 10 characters, so 4 are
            // taken from position 5, giving Vec3. Nested lists unwrap one level per index.
            type = type.substr(5, type.size() - 6);
            where += "[" + std::to_string(s.index) + "]";
            continue;
        }
        // These are known by their letters rather than by registered fields. A part is a float, so
        // a further step after it ends in an error below.
        if (type == "Vec2" || type == "Vec3" || type == "Vec4" || type == "rotation" || type == "Color") {
            const std::string members = type == "Color"  ? "rgba"
                                        : type == "Vec2" ? "xy"
                                        : type == "Vec4" ? "xyzw"
                                                         : "xyz";
            if (s.member.size() != 1 || members.find(s.member[0]) == std::string::npos)
                return "'" + where + "' is a " + type + ": its parts are " + members;
            type = "float";
        } else if (const TypeInfo* rec = Registry::instance().find(type); rec && rec->isRecord) {
            const FieldInfo* f = rec->field(s.member);
            if (!f) {
                std::vector<std::string> names;
                for (const FieldInfo* fi : rec->fields()) names.push_back(fi->name);
                return type + " has no field '" + s.member + "'" + hint(s.member, names);
            }
            type = f->type().name();
        } else if (type == "AnimationCurve" || type == "Gradient") {
            // The remaining steps are accepted unchecked; one that does not exist reads as null
            // later.
            return "";  // read as their level-data form
        } else {
            return "'" + where + "' is a " + type + " and has no '" + s.member + "'";
        }
        where += "." + s.member;
    }
    return "";
}

}  // namespace

// Merges three sources, so a watch may name an object of a scene that is not loaded yet or of a
// template not yet cloned.
KnownObjects KnownObjects::collect(World& world) {
    KnownObjects known;
    for (GameObject* o : world.rootObjects()) gatherWorld(*o, "", known);
    for (const std::string& scene : world.game().scenes) {
        // A scene whose file cannot be resolved adds no names and does not stop the gathering.
        try {
            gatherFile(world.assets().resolve(scene), known);
        } catch (const std::exception&) {
        }
    }
    // Templates are cloned into any scene, so their objects count wherever they are.
    std::error_code ec;
    const std::filesystem::path templates = std::filesystem::path(world.assets().root()) / "templates";
    // The error-code forms make a missing templates folder end the loop at once instead of
    // throwing.
    for (auto it = std::filesystem::recursive_directory_iterator(templates, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            gatherFile(it->path().string(), known);
    return known;
}

// Returns an empty text when the watch fits, otherwise the first problem found, going from object
// to component to field to steps. w must come from a successful parseWatch, which is why the
// result of parseObjectPath is not tested here.
std::string checkWatch(const Watch& w, const KnownObjects& known) {
    if (!w.global.empty()) {
        if (contains(kGlobals, w.global)) return "";
        return "no global value '" + w.global + "'" + hint(w.global, kGlobals);
    }
    std::vector<PathStep> steps;
    parseObjectPath(w.object, steps);
    std::string plain;
    bool eachKnown = true;
    for (const PathStep& s : steps) {
        // Joins the step names alone, which is the form the known paths are stored in.
        plain += (plain.empty() ? "" : "/") + s.name;
        eachKnown = eachKnown && known.names.count(s.name);
    }
    // Refused only if no rule accepts it. A path that is not known as a whole still passes when
    // each of its names is known, because a clone may end up under a different parent than in its
    // file.
    if (!known.paths.count(plain) && !(steps.size() == 1 && known.names.count(plain)) && !eachKnown) {
        std::vector<std::string> candidates(known.paths.begin(), known.paths.end());
        candidates.insert(candidates.end(), known.names.begin(), known.names.end());
        return "no object '" + plain + "' in the game's scenes or templates" + hint(plain, candidates);
    }

    const bool builtIn = w.component == "Transform" || w.component == "GameObject";
    const TypeInfo* type = builtIn ? nullptr : Registry::instance().find(w.component);
    // Records and enums live in the same registry as components, so finding the name is not
    // enough.
    if (!builtIn && (!type || type->isRecord || type->isEnum)) {
        std::vector<std::string> names = {"Transform", "GameObject"};
        for (const TypeInfo* t : Registry::instance().all())
            if (!t->isRecord && !t->isEnum) names.push_back(t->name);
        return "no component type '" + w.component + "'" + hint(w.component, names);
    }
    if (!builtIn) {
        // Checked only when component types were recorded for this name or path; an object
        // accepted through its separate names has no entry and goes on to the field check.
        if (auto it = known.components.find(plain); it != known.components.end() && !it->second.empty()) {
            bool has = false;
            std::string list;
            for (const std::string& t : it->second) {
                // A component of a derived type satisfies a watch on its base, as it does in
                // readWatch.
                has = has || isTypeNamed(Registry::instance().find(t), w.component);
                list += (list.empty() ? "" : ", ") + t;
            }
            if (!has) return "'" + plain + "' has no " + w.component + " (it has " + list + ")";
        }
    }

    if (w.component == "Transform") {
        if (!contains(kTransformFields, w.field))
            return "Transform has no '" + w.field + "'" + hint(w.field, kTransformFields);
        // The transform's fields are each written as three numbers, angles included, so one type
        // serves for them all.
        return checkSteps("Vec3", w.steps, w.field);
    }
    if (w.component == "GameObject") {
        if (!contains(kObjectFields, w.field))
            return "GameObject has no '" + w.field + "'" + hint(w.field, kObjectFields);
        return w.steps.empty() ? "" : "'" + w.field + "' has no parts";
    }
    // Same order as in readWatch: registered fields first, then the built-in names below.
    if (const FieldInfo* f = type->field(w.field)) return checkSteps(f->type().name(), w.steps, w.field);
    std::vector<std::string> names = kComponentFields;
    // Offered only for types whose base chain reaches Graphic or Animator, to match the casts in
    // readWatch.
    if (isTypeNamed(type, "Graphic")) names.insert(names.end(), kGraphicFields.begin(), kGraphicFields.end());
    if (isTypeNamed(type, "Animator"))
        names.insert(names.end(), kAnimatorFields.begin(), kAnimatorFields.end());
    // Registered fields join the list so that hint can suggest them for a misspelt name.
    for (const FieldInfo* f : type->fields()) names.push_back(f->name);
    if (!contains(names, w.field))
        return w.component + " has no field '" + w.field + "'" + hint(w.field, names);
    if (w.field == "parameters" && (w.steps.empty() || w.steps[0].member.empty()))
        return "an animator parameter is watched as parameters.NAME";
    if (w.field != "parameters" && !w.steps.empty()) return "'" + w.field + "' has no parts";
    return "";
}

}  // namespace wf
