/*
 * Plays a controller's state machine on one object and turns the active states into a weighted
 * pose. Most calls go through bind() first, which notices a changed controller and rebuilds the
 * parameter values and state bindings, so the indices used afterwards belong to bound_. Setters
 * and play() change values or the current state at once, while transitions are tested in
 * advance(). There the state times move first, then a transition may start, and the pose is built
 * last, so it already shows that frame's change.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimationModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <cmath>
#include <limits>

namespace wf {

namespace {
const char* parameterTypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    return "?";
}
}  // namespace

// ---- controller and parameters ----

bool Animator::bind() {
    // Compares addresses only, which works because keep_ holds the old controller: its memory
    // cannot be reused by a new one that would then look unchanged.
    const AnimatorController* c = controller.get();
    if (c == bound_) return c != nullptr;
    // A new controller starts over from its defaults and its default state.
    bound_ = c;
    keep_ = controller.shared();
    floats_.clear();
    ints_.clear();
    // Clearing before the later resize gives each state an empty binding list; resize alone would
    // carry over lists from the previous controller.
    bindings_.clear();
    current_ = -1;
    // nextTime_, fadeElapsed_ and fadeDuration_ need no reset, as they are read only while next_
    // is 0 or more and startTransition sets them together with it.
    next_ = -1;
    time_ = 0;
    if (!c) return false;
    // Both arrays get an entry for every parameter, whatever its type, so one parameter index fits
    // either of them.
    for (const auto& p : c->parameters) {
        floats_.push_back(p.defaultFloat);
        ints_.push_back(p.defaultInt);
    }
    bindings_.resize(c->states.size());
    current_ = c->defaultState;
    return true;
}

// The prefixes in the keys ("type:", "state:") keep a parameter and a state of the same name from
// silencing each other. The set outlives a change of controller.
void Animator::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) world().log().warning(text);
}

// Returns the index for floats_ and ints_, or -1 after warning. It must run before either array is
// touched, since bind() may refill both. Without a controller every name counts as missing.
int Animator::parameter(const std::string& name, ParameterType type, const char* typeWanted) {
    const int i = bind() ? bound_->parameterIndex(name) : -1;
    if (i < 0) {
        // Looked up by the name itself: a game that sets a missing parameter every frame builds
        // no text after the first warning.
        if (missing_.insert(name).second) world().log().warning("Parameter '" + name + "' does not exist.");
        return -1;
    }
    const ParameterType actual = bound_->parameters[static_cast<size_t>(i)].type;
    // A trigger is a bool that transitions reset, so the bool calls reach it too.
    if (actual != type && !(type == ParameterType::Bool && actual == ParameterType::Trigger)) {
        warnOnce(
            std::string("type:") + typeWanted + ":" + name,
            "Parameter '" + name + "' is a " + parameterTypeName(actual) + ", not a " + typeWanted + ".");
        return -1;
    }
    return i;
}

void Animator::setFloat(const std::string& name, float value) {
    if (int i = parameter(name, ParameterType::Float, "float"); i >= 0)
        floats_[static_cast<size_t>(i)] = value;
}
float Animator::getFloat(const std::string& name) {
    const int i = parameter(name, ParameterType::Float, "float");
    return i >= 0 ? floats_[static_cast<size_t>(i)] : 0.0f;
}
void Animator::setBool(const std::string& name, bool value) {
    if (int i = parameter(name, ParameterType::Bool, "bool"); i >= 0)
        ints_[static_cast<size_t>(i)] = value ? 1 : 0;
}
bool Animator::getBool(const std::string& name) {
    const int i = parameter(name, ParameterType::Bool, "bool");
    return i >= 0 && ints_[static_cast<size_t>(i)] != 0;
}
void Animator::setInteger(const std::string& name, int value) {
    if (int i = parameter(name, ParameterType::Int, "int"); i >= 0) ints_[static_cast<size_t>(i)] = value;
}
int Animator::getInteger(const std::string& name) {
    const int i = parameter(name, ParameterType::Int, "int");
    return i >= 0 ? ints_[static_cast<size_t>(i)] : 0;
}
// The exception for triggers works one way: setBool reaches a trigger, but this call on a plain
// bool warns and changes nothing.
void Animator::setTrigger(const std::string& name) {
    if (int i = parameter(name, ParameterType::Trigger, "trigger"); i >= 0) ints_[static_cast<size_t>(i)] = 1;
}
void Animator::resetTrigger(const std::string& name) {
    if (int i = parameter(name, ParameterType::Trigger, "trigger"); i >= 0) ints_[static_cast<size_t>(i)] = 0;
}

// Asks the controller field directly, so it neither binds nor warns and can stay const.
bool Animator::hasParameter(const std::string& name) const {
    return controller && controller->parameterIndex(name) >= 0;
}

// ---- states ----

void Animator::play(const std::string& stateName) {
    // NaN stands for "no time given", because 0 and negative numbers are usable start times.
    play(stateName, std::numeric_limits<float>::quiet_NaN());
}

void Animator::play(const std::string& stateName, float normalizedTime) {
    if (!bind()) {
        warnOnce("nocontroller", owner() + ": no controller to play '" + stateName + "' on");
        return;
    }
    const int i = bound_->stateIndex(stateName);
    if (i < 0) {
        warnOnce("state:" + stateName, owner() + ": no state named '" + stateName + "'");
        return;
    }
    // Cleared before the early return, so playing the state being left in a fade cancels the fade
    // and lets that state go on. Playing the fade's target instead restarts it at 0, not at
    // nextTime_.
    next_ = -1;
    if (i == current_ && std::isnan(normalizedTime)) return;
    current_ = i;
    // With a clip of 2 seconds, a normalised time of 0.5 gives time_ = 1.
    time_ = std::isnan(normalizedTime) ? 0.0f : normalizedTime * stateLength(i);
}

std::string Animator::stateName() {
    return bind() && current_ >= 0 ? bound_->states[static_cast<size_t>(current_)].name : std::string();
}

std::string Animator::nextStateName() {
    return bind() && next_ >= 0 ? bound_->states[static_cast<size_t>(next_)].name : std::string();
}

float Animator::normalizedTime() {
    return bind() && current_ >= 0 ? time_ / stateLength(current_) : 0.0f;
}

bool Animator::hasState(const std::string& stateName) const {
    return controller && controller->stateIndex(stateName) >= 0;
}

// Serves as a divisor in normalizedTime() and advance(), so a clip of length 0 gets the same
// length as a state without a clip. Needs a bound controller and a valid index.
float Animator::stateLength(int state) const {
    const auto& clip = bound_->states[static_cast<size_t>(state)].clip;
    return clip && clip->length > 0 ? clip->length : AnimatorController::kEmptyStateLength;
}

float Animator::stateSpeed(int state) const {
    return speed * bound_->states[static_cast<size_t>(state)].speed;
}

// ---- transitions ----

bool Animator::exitReached(float exitTime, float before, float after) const {
    // Time running backwards, from a negative speed, meets no exit time.
    if (after < before) return false;
    if (exitTime >= 1) return after >= exitTime;
    // Counts how often the fraction has been passed. With exit time 0.75, going from 0.7 to 0.8
    // gives floors -1 and 0, so it is met; 0.8 to 0.9 gives 0 and 0, so it is not; 1.7 to 1.8
    // gives 0 and 1, met again. If the conditions fail in that frame, the transition waits for the
    // next pass.
    return std::floor(before - exitTime) < std::floor(after - exitTime);
}

// An empty list holds, which lets a transition run on its exit time alone.
bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    for (const auto& c : t.conditions) {
        const auto i = static_cast<size_t>(c.parameter);
        const bool isFloat = bound_->parameters[i].type == ParameterType::Float;
        const float v = isFloat ? floats_[i] : static_cast<float>(ints_[i]);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                // Reads ints_ directly, as the controller reader accepts Equals and NotEqual for
                // int parameters only.
                ok = ints_[i] == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = ints_[i] != static_cast<int>(c.threshold);
                break;
            case ConditionMode::If:
                ok = ints_[i] != 0;
                break;
            case ConditionMode::IfNot:
                ok = ints_[i] == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::startTransition(const AnimatorController::Transition& t) {
    // Only triggers tested with If are reset, and only those of the transition that fires; other
    // set triggers stay set for later frames.
    for (const auto& c : t.conditions)
        if (c.mode == ConditionMode::If &&
            bound_->parameters[static_cast<size_t>(c.parameter)].type == ParameterType::Trigger)
            ints_[static_cast<size_t>(c.parameter)] = 0;
    if (t.duration <= 0) {
        current_ = t.to;
        time_ = 0;
        return;
    }
    next_ = t.to;
    nextTime_ = 0;
    fadeElapsed_ = 0;
    fadeDuration_ = t.duration;
}

// ---- the frame ----

void Animator::advance(float dt) {
    if (!bind() || current_ < 0) return;
    // Taken before time_ moves, because exitReached needs both ends of this frame's step.
    const float before = time_ / stateLength(current_);
    time_ += dt * stateSpeed(current_);
    if (next_ >= 0) {
        nextTime_ += dt * stateSpeed(next_);
        // The fade follows the Animator's speed but not the states' own: at speed 2, a duration of
        // 0.5 takes 0.25 seconds of scaled time.
        fadeElapsed_ += dt * speed;
        if (fadeElapsed_ >= fadeDuration_) {
            // The target keeps the time it gathered while fading in. Transitions out of it are
            // first tested in the next frame.
            current_ = next_;
            time_ = nextTime_;
            next_ = -1;
        }
    } else if (dt > 0) {  // a paused game starts no transition either
        const float after = time_ / stateLength(current_);
        for (const auto& t : bound_->transitions) {
            if (t.from >= 0 && t.from != current_) continue;
            // Without this check, an any-state transition whose condition stays true would restart
            // its own target again and again.
            if (t.from < 0 && t.to == current_ && !t.canTransitionToSelf) continue;
            if (t.hasExitTime && !exitReached(t.exitTime, before, after)) continue;
            if (!conditionsHold(t)) continue;
            startTransition(t);
            // One transition per frame at most; after an immediate switch, before and after would
            // describe the state just left.
            break;
        }
    }

    // Reached with a dt of 0 too, so a play() call made during a pause still shows.
    blender_.begin();
    if (next_ >= 0) {
        // The two weights add up to 1: 0.1 seconds into a 0.4 second fade, the target gets 0.25
        // and the old state 0.75.
        const float w = fadeDuration_ > 0 ? std::min(fadeElapsed_ / fadeDuration_, 1.0f) : 1.0f;
        addPose(current_, time_, 1 - w);
        addPose(next_, nextTime_, w);
    } else {
        addPose(current_, time_, 1);
    }
    blender_.apply(transform(), world().log(), "Animator");
}

void Animator::addPose(int state, float time, float weight) {
    const auto& clip = bound_->states[static_cast<size_t>(state)].clip;
    if (!clip) return;
    // Non-looping clips hold their last pose: a state never stops by itself.
    const WrapMode mode = clip->wrapMode == WrapMode::Loop || clip->wrapMode == WrapMode::PingPong
                              ? clip->wrapMode
                              : WrapMode::ClampForever;
    blender_.add(*clip, AnimationClip::wrapTime(time, clip->length, mode), weight,
                 bindings_[static_cast<size_t>(state)]);
}

std::string Animator::owner() const {
    return "Animator on '" + gameObject().name() + "'";
}

void Animator::awake() {
    world().module<AnimationModule>().add(*this);
}

namespace {

const Registration<Animator> kAnimator("Animator", [](auto& t) {
    WF_FIELDS(t, controller, speed);
    t.op("SetTrigger", &Animator::setTrigger);
    t.op("ResetTrigger", &Animator::resetTrigger);
    // The cast picks the overload without a time; the bare name would be ambiguous.
    t.op("Play", static_cast<void (Animator::*)(const std::string&)>(&Animator::play));
});

}  // namespace

}  // namespace wf
