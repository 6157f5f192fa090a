#pragma once
// A parameter-driven state machine for Animator, stored as level data.
//
// Controller file (asset type "AnimatorController"):
//   {"parameters": [{"name": "Speed", "type": "float", "default": 0},    float | int | bool | trigger
//                   {"name": "Attack", "type": "trigger"}],
//    "defaultState": "Idle",                      optional; default: the first state
//    "states": [{"name": "Idle", "clip": "clips/idle.json", "speed": 1},   clip optional
//               {"name": "Attack", "clip": "clips/attack.json"}],
//    "transitions": [{"from": "Idle", "to": "Attack",
//                     "conditions": [{"parameter": "Attack", "mode": "If"}],
//                     "duration": 0.1, "hasExitTime": false, "exitTime": 0.75}],
//    "anyStateTransitions": [{"to": "Hurt", "conditions": [...], "canTransitionToSelf": true}]}
// Condition modes: Greater and Less (float, int; "threshold"), Equals and
// NotEqual (int; "threshold"), If and IfNot (bool, trigger). All conditions of
// a transition must hold. "duration" is the cross-fade in seconds (default
// 0.25); "exitTime" is in normalised state time (default 0.75) and counts only
// with "hasExitTime" (default false). Clip paths are relative to the content folder.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Assets.h"
#include "engine/core/Field.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wf {

class AssetStore;

enum class ParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot };

/// A controller that cannot be read; what() names the file, the JSON pointer and the reason.
class AnimatorControllerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnimatorController {
public:
    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Float;
        float defaultFloat = 0;  ///< float default
        int defaultInt = 0;      ///< int default; bools and triggers: 0 or 1
    };
    struct State {
        std::string name;
        Asset<AnimationClip> clip;  ///< may be empty: the state poses nothing and lasts kEmptyStateLength
        float speed = 1;
    };
    struct Condition {
        int parameter = 0;  ///< index into parameters
        ConditionMode mode = ConditionMode::If;
        float threshold = 0;
    };
    struct Transition {
        int from = -1;  ///< state index; -1 for a transition from any state
        int to = 0;
        std::vector<Condition> conditions;
        float duration = 0.25f;  ///< cross-fade, seconds
        bool hasExitTime = false;
        float exitTime = 0.75f;           ///< normalised state time
        bool canTransitionToSelf = true;  ///< any-state transitions only
    };

    static constexpr float kEmptyStateLength = 1.0f;  ///< seconds, for a state without a clip

    std::vector<Parameter> parameters;
    std::vector<State> states;
    std::vector<Transition>
        transitions;  ///< any-state transitions first, then the others, each in file order
    int defaultState = 0;

    /// Index of the named parameter or state, or -1.
    int parameterIndex(const std::string& name) const;
    int stateIndex(const std::string& name) const;

    /// Reads a controller; clips load through `assets`, `where` names the source in errors.
    /// Throws AnimatorControllerError.
    static AnimatorController fromJson(const Json& j, const std::string& where, AssetStore& assets);
    static std::shared_ptr<AnimatorController> loadFile(const std::string& file, AssetStore& assets);
    /// Same as fromJson, from text (tests, tools).
    static std::shared_ptr<AnimatorController> parse(const std::string& text, const std::string& where,
                                                     AssetStore& assets);
};

}  // namespace wf
