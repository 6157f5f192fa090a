/*
 * Builds a checked AnimatorController from JSON, or throws AnimatorControllerError with the source
 * and the JSON path of the first problem. Text and files are parsed by LevelLoader, and the
 * resulting document goes through one Reader. Parameters and states are read before the default
 * state and the transitions, because those refer to them by name and are stored as indices.
 * Animator later uses these indices and the mode and type pairings without checking them again, so
 * a rule loosened here must be matched there.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Assets.h"
#include "engine/core/LevelLoader.h"

#include <cmath>

namespace wf {

namespace {

// Reads one document. The controller is built in a local variable and returned only at the end, so
// a failure never hands out a half-read one. The asset store is held by reference and must outlive
// the reader.
class Reader {
public:
    Reader(std::string where, AssetStore& assets) : where_(std::move(where)), assets_(assets) {}

    // Gives messages such as "a.json: /states/1/name: expected a non-empty name", with "/" for the
    // document itself. Callers rely on it not returning: the code after a failed check uses the
    // value as valid.
    [[noreturn]] void fail(const std::string& ptr, const std::string& reason) const {
        throw AnimatorControllerError(where_ + ": " + (ptr.empty() ? "/" : ptr) + ": " + reason);
    }

    // Makes a misspelt key an error instead of a silently ignored setting. A new key must be added
    // to the caller's list, or files using it are refused. Callers check that j is an object
    // first.
    void onlyKeys(const Json& j, const std::string& ptr, std::initializer_list<const char*> keys) const {
        for (auto& [key, value] : j.items()) {
            bool known = false;
            std::string list;
            for (const char* k : keys) {
                known = known || key == k;
                list += std::string(list.empty() ? "" : ", ") + k;
            }
            if (!known) fail(ptr + "/" + key, "unknown key (expected " + list + ")");
        }
    }

    // Callers pass a null value for an absent key, so a missing name and one of the wrong type
    // give the same error.
    std::string name(const Json& j, const std::string& ptr) const {
        if (!j.is_string() || j.get<std::string>().empty()) fail(ptr, "expected a non-empty name");
        return j.get<std::string>();
    }

    float number(const Json& j, const std::string& ptr, float min) const {
        float v = 0;
        // The order matters: v is assigned in the second test and compared in the third.
        // Finiteness is checked after the conversion to float, so a number too large for a float
        // is refused as well.
        if (!j.is_number() || !std::isfinite(v = j.get<float>()) || v < min)
            fail(ptr, min == 0 ? "expected a number, 0 or more" : "expected a number");
        return v;
    }

    bool boolean(const Json& j, const std::string& ptr) const {
        if (!j.is_boolean()) fail(ptr, "expected true or false, got " + jsonTypeName(j));
        return j.get<bool>();
    }

    const Json& list(const Json& j, const char* key) const {
        // Static because a reference to it is returned; an absent list then reads as an empty one.
        // The error path is a bare "/key", so this helper suits only lists at the top level.
        static const Json empty = Json::array();
        if (!j.contains(key)) return empty;
        if (!j[key].is_array()) fail(std::string("/") + key, "expected a list");
        return j[key];
    }

    AnimatorController read(const Json& j) {
        if (!j.is_object()) fail("", "expected a controller {\"parameters\": [...], \"states\": [...], ...}");
        onlyKeys(j, "", {"parameters", "states", "defaultState", "transitions", "anyStateTransitions"});
        AnimatorController c;
        readParameters(c, list(j, "parameters"));
        readStates(c, list(j, "states"));
        if (j.contains("defaultState")) {
            const std::string n = name(j["defaultState"], "/defaultState");
            c.defaultState = c.stateIndex(n);
            if (c.defaultState < 0) fail("/defaultState", "no state named '" + n + "'");
        }
        // Any-state transitions go in first, and Animator::advance takes the first that applies,
        // so this order is what gives them priority over a state's own.
        const Json& any = list(j, "anyStateTransitions");
        for (size_t i = 0; i < any.size(); ++i)
            c.transitions.push_back(
                readTransition(c, any[i], "/anyStateTransitions/" + std::to_string(i), true));
        const Json& normal = list(j, "transitions");
        for (size_t i = 0; i < normal.size(); ++i)
            c.transitions.push_back(readTransition(c, normal[i], "/transitions/" + std::to_string(i), false));
        return c;
    }

private:
    void readParameters(AnimatorController& c, const Json& list) const {
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            const std::string ptr = "/parameters/" + std::to_string(i);
            if (!p.is_object()) fail(ptr, "expected a parameter {\"name\": ..., \"type\": ...}");
            onlyKeys(p, ptr, {"name", "type", "default"});
            AnimatorController::Parameter param;
            param.name = name(p.value("name", Json()), ptr + "/name");
            // Looks only among the parameters already added, so the error points at the later of
            // two equal names: if entries 0 and 2 match, at /parameters/2/name.
            if (c.parameterIndex(param.name) >= 0)
                fail(ptr + "/name", "a second parameter named '" + param.name + "'");
            // A missing type becomes null, matches none of the names and is reported as "got
            // null".
            const Json type = p.value("type", Json());
            if (type == "float")
                param.type = ParameterType::Float;
            else if (type == "int")
                param.type = ParameterType::Int;
            else if (type == "bool")
                param.type = ParameterType::Bool;
            else if (type == "trigger")
                param.type = ParameterType::Trigger;
            else
                fail(ptr + "/type", "expected float, int, bool or trigger, got " + type.dump());
            if (p.contains("default")) {
                const Json& d = p["default"];
                const std::string dp = ptr + "/default";
                switch (param.type) {
                    case ParameterType::Float:
                        param.defaultFloat = number(d, dp, -INFINITY);
                        break;
                    case ParameterType::Int:
                        // Tests how the number is written, not just its value: 2 is accepted, 2.0
                        // is not.
                        if (!d.is_number_integer()) fail(dp, "expected a whole number");
                        param.defaultInt = d.get<int>();
                        break;
                    case ParameterType::Bool:
                    case ParameterType::Trigger:
                        // Bools and triggers share the int storage as 0 or 1. A trigger with
                        // default true starts out set.
                        param.defaultInt = boolean(d, dp) ? 1 : 0;
                        break;
                }
            }
            c.parameters.push_back(param);
        }
    }

    void readStates(AnimatorController& c, const Json& list) const {
        // Covers both an absent "states" key and an empty list, since list() returns an empty
        // array for the first.
        if (list.empty()) fail("/states", "a controller needs at least one state");
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& s = list[i];
            const std::string ptr = "/states/" + std::to_string(i);
            if (!s.is_object()) fail(ptr, "expected a state {\"name\": ..., \"clip\": ...}");
            onlyKeys(s, ptr, {"name", "clip", "speed"});
            AnimatorController::State state;
            state.name = name(s.value("name", Json()), ptr + "/name");
            if (c.stateIndex(state.name) >= 0)
                fail(ptr + "/name", "a second state named '" + state.name + "'");
            // An absent or null clip is allowed: such a state adds nothing to the pose but still
            // takes time and can be left by transitions.
            if (s.contains("clip") && !s["clip"].is_null()) {
                if (!s["clip"].is_string())
                    fail(ptr + "/clip", "expected the path of an AnimationClip or null");
                // Rethrown through fail() so that a clip that cannot be loaded is reported at the
                // state that names it, with the loader's own message kept as the reason.
                try {
                    state.clip = assets_.load<AnimationClip>(s["clip"].get<std::string>());
                } catch (const std::exception& e) {
                    fail(ptr + "/clip", e.what());
                }
            }
            // Negative speeds are accepted and play the state backwards.
            if (s.contains("speed")) state.speed = number(s["speed"], ptr + "/speed", -INFINITY);
            c.states.push_back(std::move(state));
        }
    }

    // Needs all parameters and states of c in place, since names are resolved on the spot; their
    // order within the file does not matter.
    AnimatorController::Transition readTransition(const AnimatorController& c, const Json& t,
                                                  const std::string& ptr, bool fromAny) const {
        if (!t.is_object()) fail(ptr, "expected a transition {\"to\": ..., \"conditions\": [...]}");
        // The two kinds accept different keys: "from" would mean nothing for an any-state
        // transition, and "canTransitionToSelf" is limited to those, so the read of it further
        // down cannot succeed for a normal one.
        if (fromAny)
            onlyKeys(t, ptr,
                     {"to", "conditions", "duration", "hasExitTime", "exitTime", "canTransitionToSelf"});
        else
            onlyKeys(t, ptr, {"from", "to", "conditions", "duration", "hasExitTime", "exitTime"});
        AnimatorController::Transition tr;
        // Turns the state name under a key into its index. An absent key fails as a bad name, an
        // unknown state as a missing one.
        auto stateRef = [&](const char* key) {
            const std::string n = name(t.value(key, Json()), ptr + "/" + key);
            const int index = c.stateIndex(n);
            if (index < 0) fail(ptr + "/" + key, "no state named '" + n + "'");
            return index;
        };
        // For an any-state transition the field keeps its initial value; Animator takes a negative
        // index to mean any state.
        if (!fromAny) tr.from = stateRef("from");
        tr.to = stateRef("to");
        // A duration of 0 is valid and switches at once, without a fade.
        if (t.contains("duration")) tr.duration = number(t["duration"], ptr + "/duration", 0);
        if (t.contains("hasExitTime")) tr.hasExitTime = boolean(t["hasExitTime"], ptr + "/hasExitTime");
        // Giving an exit time does not turn hasExitTime on, and Animator ignores the number while
        // that flag is false.
        if (t.contains("exitTime")) tr.exitTime = number(t["exitTime"], ptr + "/exitTime", 0);
        if (t.contains("canTransitionToSelf"))
            tr.canTransitionToSelf = boolean(t["canTransitionToSelf"], ptr + "/canTransitionToSelf");
        if (t.contains("conditions")) {
            const Json& list = t["conditions"];
            if (!list.is_array()) fail(ptr + "/conditions", "expected a list of conditions");
            for (size_t i = 0; i < list.size(); ++i)
                tr.conditions.push_back(readCondition(c, list[i], ptr + "/conditions/" + std::to_string(i)));
        }
        // Without either it would fire again in every frame.
        if (tr.conditions.empty() && !tr.hasExitTime)
            fail(ptr, "a transition needs conditions or an exit time");
        return tr;
    }

    // Checks that the mode suits the parameter's type, which Animator::conditionsHold depends on
    // when it picks the array to read.
    AnimatorController::Condition readCondition(const AnimatorController& c, const Json& j,
                                                const std::string& ptr) const {
        if (!j.is_object())
            fail(ptr, "expected a condition {\"parameter\": ..., \"mode\": ..., \"threshold\": ...}");
        onlyKeys(j, ptr, {"parameter", "mode", "threshold"});
        AnimatorController::Condition cond;
        const std::string p = name(j.value("parameter", Json()), ptr + "/parameter");
        cond.parameter = c.parameterIndex(p);
        if (cond.parameter < 0) fail(ptr + "/parameter", "no parameter named '" + p + "'");
        const ParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
        const Json mode = j.value("mode", Json());
        struct Mode {
            const char* name;
            ConditionMode mode;
            // True for the modes that compare with a threshold.
            bool numeric;
        };
        static const Mode modes[] = {
            {"Greater", ConditionMode::Greater, true}, {"Less", ConditionMode::Less, true},
            {"Equals", ConditionMode::Equals, true},   {"NotEqual", ConditionMode::NotEqual, true},
            {"If", ConditionMode::If, false},          {"IfNot", ConditionMode::IfNot, false}};
        const Mode* m = nullptr;
        // A missing mode or one that is not a string equals no candidate, so it ends in the error
        // below.
        for (const Mode& candidate : modes)
            if (mode == candidate.name) m = &candidate;
        if (!m)
            fail(ptr + "/mode", "expected Greater, Less, Equals, NotEqual, If or IfNot, got " + mode.dump());
        cond.mode = m->mode;
        const bool isNumber = type == ParameterType::Float || type == ParameterType::Int;
        const bool exact = cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual;
        // Two rules in one test. Threshold modes go with float and int, If and IfNot with bool and
        // trigger: Greater on a bool fails the first part. Equals and NotEqual are for int alone:
        // Equals on a float passes the first part and fails the second.
        if (m->numeric != isNumber || (exact && type != ParameterType::Int)) {
            // Indexed by the enumerator's value, so the order here must follow ParameterType.
            static const char* typeNames[] = {"float", "int", "bool", "trigger"};
            const char* allowed = type == ParameterType::Float ? "Greater or Less"
                                  : type == ParameterType::Int ? "Greater, Less, Equals or NotEqual"
                                                               : "If or IfNot";
            fail(ptr + "/mode", std::string(m->name) + " does not apply to " +
                                    typeNames[static_cast<int>(type)] + " parameter '" + p + "' (use " +
                                    allowed + ")");
        }
        // A threshold given with If or IfNot passes the key check but is not read.
        if (m->numeric) {
            if (!j.contains("threshold")) fail(ptr, std::string(m->name) + " needs a threshold");
            cond.threshold = number(j["threshold"], ptr + "/threshold", -INFINITY);
            // Animator casts the threshold to int for these modes, so 2.5 would quietly compare as
            // 2; 2.0 is accepted.
            if (exact && cond.threshold != std::floor(cond.threshold))
                fail(ptr + "/threshold", "an int parameter is compared with a whole number");
        }
        return cond;
    }

    std::string where_;
    AssetStore& assets_;
};

}  // namespace

// A linear search returning -1 for an unknown name. The reader also calls it on the partly filled
// list to find duplicates. The index fits Animator's per-parameter arrays, which are filled in the
// same order.
int AnimatorController::parameterIndex(const std::string& name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

AnimatorController AnimatorController::fromJson(const Json& j, const std::string& where, AssetStore& assets) {
    return Reader(where, assets).read(j);
}

std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text,
                                                              const std::string& where, AssetStore& assets) {
    Json j;
    // Only the parsing step is wrapped, so syntax errors reach the caller as the same type that
    // the reader's own checks throw.
    try {
        j = LevelLoader::parse(text, where);
    } catch (const std::exception& e) {
        throw AnimatorControllerError(e.what());
    }
    return std::make_shared<AnimatorController>(fromJson(j, where, assets));
}

std::shared_ptr<AnimatorController> AnimatorController::loadFile(const std::string& file,
                                                                 AssetStore& assets) {
    Json j;
    try {
        // The path is passed twice, as the file to read and as the name shown in errors.
        j = LevelLoader::parseFile(file, file);
    } catch (const std::exception& e) {
        throw AnimatorControllerError(e.what());
    }
    return std::make_shared<AnimatorController>(fromJson(j, file, assets));
}

namespace {
// Lets the asset store load controllers by type. The store is passed on, so the clips a controller
// names are loaded through that same store.
const AssetRegistration<AnimatorController> kControllerAsset("AnimatorController", [](const std::string& file,
                                                                                      AssetStore& store) {
    return AnimatorController::loadFile(file, store);
});
}  // namespace

}  // namespace wf
