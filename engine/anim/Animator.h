#pragma once
// Parameter-driven animation: a state machine (AnimatorController) chooses
// the clip from float, int, bool and trigger parameters, and the states'
// clips pose the object and its children.
//
// Each frame, after the frame ticks and the routines and invocations that are
// due (before the late ticks), the current state advances by the scaled frame
// time × `speed` × the state's speed; then, unless a cross-fade is under way,
// the first transition that applies starts (any-state transitions first, then
// the current state's, each in file order), and the pose is written. A
// transition applies when all its conditions hold and, with an exit time, when
// the state's normalised time reaches it: an exit time below 1 is met once per
// pass, as the time goes past that fraction of the pass; one of 1 or more is met
// from then on. The triggers a transition tests are used up when it fires.
// A time scale of 0 holds everything: no time passes and no transition starts.

#include "engine/anim/AnimatorController.h"
#include "engine/anim/PoseBlender.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"

#include <set>
#include <string>
#include <vector>

namespace wf {

class Animator final : public Component {
public:
    // Designer fields.
    Asset<AnimatorController> controller;
    float speed = 1;  ///< playback rate of every state

    /// Sets or reads a parameter. A name the controller lacks warns once per name, "Parameter 'X'
    /// does not exist.", and one of another type once per name and type, "Parameter 'X' is a bool,
    /// not a float."; either changes nothing, and reads then give 0 or false. The bool calls also
    /// set and read triggers.
    void setFloat(const std::string& name, float value);
    float getFloat(const std::string& name);
    void setBool(const std::string& name, bool value);
    bool getBool(const std::string& name);
    void setInteger(const std::string& name, int value);
    int getInteger(const std::string& name);
    /// Sets a trigger; it stays set until a transition that tests it fires, or resetTrigger.
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    /// Switches to the named state at once (ending a cross-fade). Already in it, the state goes on;
    /// with `normalizedTime` it starts from that time. An unknown name warns once and changes nothing.
    void play(const std::string& stateName);
    void play(const std::string& stateName, float normalizedTime);

    /// The state playing (the one being left during a cross-fade); empty without a controller.
    std::string stateName();
    /// Time in the current state as a fraction of its length; counts passes (2.5 = halfway through the
    /// third).
    float normalizedTime();
    /// True during a cross-fade between two states.
    bool isInTransition() { return bind() && next_ >= 0; }
    /// The state being faded to, or empty.
    std::string nextStateName();
    bool hasState(const std::string& stateName) const;
    bool hasParameter(const std::string& name) const;

    /// Advances the state machine by `dt` seconds of scaled time and poses the transforms (the engine calls
    /// this).
    void advance(float dt);

    void awake() override;

private:
    bool bind();
    int parameter(const std::string& name, ParameterType type, const char* typeWanted);
    float stateLength(int state) const;
    float stateSpeed(int state) const;
    void addPose(int state, float time, float weight);
    bool exitReached(float exitTime, float before, float after) const;
    bool conditionsHold(const AnimatorController::Transition& t) const;
    void startTransition(const AnimatorController::Transition& t);
    void warnOnce(const std::string& key, const std::string& text);
    std::string owner() const;

    const AnimatorController* bound_ = nullptr;
    std::shared_ptr<const AnimatorController> keep_;  // holds bound_ alive if the field changes
    std::vector<float> floats_;                       // per parameter
    std::vector<int> ints_;                           // per parameter: ints, bools and triggers
    int current_ = -1;
    float time_ = 0;  // seconds of state time
    int next_ = -1;
    float nextTime_ = 0;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    std::vector<std::vector<int>> bindings_;  // per state, for the blender
    PoseBlender blender_;
    std::set<std::string> warned_;
    std::set<std::string> missing_;  // parameters warned about as missing
};

}  // namespace wf
