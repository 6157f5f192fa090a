/*
 * Plays named clips on a game object by keeping a state per clip name and blending the enabled
 * ones. Playing, fading and queuing only set flags, times and weights; advance then moves time and
 * fades, starts queued copies that are ready, poses the object and finally stops what has ended.
 * The clips' own states live in states_ and the short-lived ones of queued plays in copies_, so
 * stopping, rewinding and posing visit both. Lookups by name need syncClips first, as it turns the
 * clip fields into states.
 */
#include "engine/anim/Animation.h"

#include "engine/anim/AnimationModule.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace wf {

// ---- clips and states ----

void Animation::syncClips() {
    // Leaves early while the fields are unchanged, since this runs in each advance. It only adds
    // states: a clip taken out of the fields keeps its state until removeClip, and a field clip
    // removed by name comes back once the fields change.
    if (clip == seenDefault_ && clips == seenClips_) return;
    seenDefault_ = clip;
    seenClips_ = clips;
    std::vector<const Asset<AnimationClip>*> all{&clip};
    for (const auto& c : clips) all.push_back(&c);
    for (const Asset<AnimationClip>* a : all) {
        if (!*a) continue;
        const std::string& name = (*a)->name;
        if (AnimationState* s = named(name)) {
            // The default clip may also stand in the list; that is the same asset and gives no
            // warning. insert reports true only the first time, so each name is reported once.
            if (s->clipAsset() != *a && warned_.insert("two:" + name).second)
                world().log().warning(owner() + ": two clips are named '" + name +
                                      "'; the first one is used");
            continue;
        }
        states_.push_back(std::make_shared<AnimationState>(name, *a));
    }
}

AnimationState* Animation::named(const std::string& name) {
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// Lookup for the calls that play: a missing name is logged once and gives null, on which the
// callers do nothing.
AnimationState* Animation::require(const std::string& name) {
    syncClips();
    AnimationState* s = named(name);
    if (!s && warned_.insert("none:" + name).second)
        world().log().warning(owner() + ": no clip named '" + name + "'");
    return s;
}

AnimationStateRef Animation::state(const std::string& name) {
    syncClips();
    for (auto& s : states_)
        if (s->name_ == name) return {s, name};
    // A missing clip gives a reference with no state but with the name, and no warning, unlike
    // require.
    return {StatePtr{}, name};
}

void Animation::addClip(const Asset<AnimationClip>& c, const std::string& name) {
    if (!c) return;
    syncClips();
    const std::string n = name.empty() ? c->name : name;
    // The old state of that name goes first, as named returns the first match and would never
    // reach the new one. Its time, weight and queued copies are lost.
    removeClip(n);
    states_.push_back(std::make_shared<AnimationState>(n, c));
}

void Animation::removeClip(const std::string& name) {
    syncClips();
    std::erase_if(states_, [&](const StatePtr& s) { return s->name_ == name; });
    // Copies go too, so a queued play of a removed clip never starts.
    std::erase_if(copies_, [&](const StatePtr& s) { return s->name_ == name; });
}

int Animation::clipCount() {
    syncClips();
    return static_cast<int>(states_.size());
}

Asset<AnimationClip> Animation::getClip(const std::string& name) {
    syncClips();
    AnimationState* s = named(name);
    return s ? s->clip_ : Asset<AnimationClip>{};
}

std::vector<const AnimationState*> Animation::states() const {
    std::vector<const AnimationState*> out;
    for (auto& s : states_) out.push_back(s.get());
    for (auto& s : copies_) out.push_back(s.get());
    return out;
}

// ---- playing ----

bool Animation::inScope(const AnimationState& s, const AnimationState& target, PlayMode mode) const {
    // Picks the states that a play of `target` stops or fades, and those a queued copy waits for.
    // Waiting copies are left out, so a plain play does not empty the queue.
    return &s != &target && s.enabled_ && !s.waiting_ &&
           (mode == PlayMode::StopAll || s.layer_ == target.layer_);
}

void Animation::stopState(AnimationState& s) {
    // Resets the playback but keeps speed, layer and wrap mode for the next play. Clearing
    // waiting_ also cancels a queued copy, which dropStoppedCopies then removes.
    s.enabled_ = false;
    s.waiting_ = false;
    s.time_ = 0;
    s.weight_ = 0;
    s.fading_ = false;
    s.stopAtZero_ = false;
    s.ended_ = false;
    s.passEnded_ = false;
}

void Animation::dropStoppedCopies() {
    std::erase_if(copies_, [](const StatePtr& s) { return !s->enabled_ && !s->waiting_; });
}

bool Animation::play() {
    return play(PlayMode::StopSameLayer);
}

bool Animation::play(PlayMode mode) {
    syncClips();
    // With no default clip there is nothing to play, and the caller gets false.
    if (!clip) return false;
    return play(clip->name, mode);
}

bool Animation::play(const std::string& name) {
    return play(name, PlayMode::StopSameLayer);
}

bool Animation::play(const std::string& name, PlayMode mode) {
    AnimationState* s = require(name);
    if (!s) return false;
    for (auto* list : {&states_, &copies_})
        for (auto& o : *list)
            if (inScope(*o, *s, mode)) stopState(*o);
    // The time is left alone: a state already running goes on from where it is, while a stopped
    // one starts at 0 because stopState put it there.
    s->enabled_ = true;
    s->ended_ = false;
    s->setWeight(1);
    dropStoppedCopies();
    return true;
}

void Animation::crossFade(const std::string& name) {
    crossFade(name, kDefaultFade);
}

void Animation::crossFade(const std::string& name, float fadeLength, PlayMode mode) {
    if (fadeLength <= 0) {
        play(name, mode);
        return;
    }
    AnimationState* s = require(name);
    if (!s) return;
    // A state that was off fades in from 0. One already running keeps its weight, so the fade
    // starts there without a jump.
    if (!s->enabled_) {
        s->enabled_ = true;
        s->weight_ = 0;
    }
    s->ended_ = false;
    s->fadeTo(1, fadeLength, false);
    // The others fade out and are marked to stop when they reach 0; advance ends them there.
    for (auto* list : {&states_, &copies_})
        for (auto& o : *list)
            if (inScope(*o, *s, mode)) o->fadeTo(0, fadeLength, true);
}

void Animation::blend(const std::string& name, float targetWeight, float fadeLength) {
    AnimationState* s = require(name);
    if (!s) return;
    if (!s->enabled_) {
        s->enabled_ = true;
        s->weight_ = 0;
    }
    // From here on blend differs from crossFade in one way: the other states keep their weights.
    s->ended_ = false;
    s->fadeTo(targetWeight, fadeLength, false);
}

Animation::StatePtr Animation::makeCopy(const AnimationState& original) {
    // The copy takes over the settings but not the time or weight, so a clip can be queued behind
    // itself while the original still plays.
    auto c = std::make_shared<AnimationState>(original.name_, original.clip_);
    c->copy_ = true;
    c->speed_ = original.speed_;
    c->layer_ = original.layer_;
    c->wrapMode_ = original.wrapMode_;
    return c;
}

AnimationStateRef Animation::playQueued(const std::string& name, QueueMode queue, PlayMode mode) {
    // A fade length of 0 makes startQueued cut to the clip instead of fading.
    return crossFadeQueued(name, 0, queue, mode);
}

AnimationStateRef Animation::crossFadeQueued(const std::string& name, float fadeLength, QueueMode queue,
                                             PlayMode mode) {
    AnimationState* s = require(name);
    if (!s) return {StatePtr{}, name};
    StatePtr copy = makeCopy(*s);
    // Until it starts, the copy is waiting and not enabled, so it neither moves nor poses. Mode
    // and fade length are stored in it because advance may start it many frames later.
    copy->waiting_ = true;
    copy->queueMode_ = static_cast<int>(mode);
    copy->queueFade_ = std::max(0.0f, fadeLength);
    copies_.push_back(copy);
    if (queue == QueueMode::PlayNow) {
        startQueued(*copy);
        dropStoppedCopies();
    }
    return {copy, name};
}

void Animation::startQueued(AnimationState& copy) {
    const auto mode = static_cast<PlayMode>(copy.queueMode_);
    copy.waiting_ = false;
    copy.enabled_ = true;
    copy.time_ = 0;
    if (copy.queueFade_ > 0) {
        copy.weight_ = 0;
        copy.fadeTo(1, copy.queueFade_, false);
    } else {
        copy.setWeight(1);
    }
    for (auto* list : {&states_, &copies_})
        for (auto& o : *list) {
            if (!inScope(*o, copy, mode)) continue;
            if (copy.queueFade_ > 0)
                o->fadeTo(0, copy.queueFade_, true);
            else
                stopState(*o);
        }
}

void Animation::stop() {
    for (auto& s : states_) stopState(*s);
    // Clearing the copies also empties the queue.
    copies_.clear();
}

void Animation::stop(const std::string& name) {
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->name_ == name) stopState(*s);
    dropStoppedCopies();
}

void Animation::rewind() {
    // Only the time changes: what plays goes on playing, from the start.
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list) s->time_ = 0;
}

void Animation::rewind(const std::string& name) {
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->name_ == name) s->time_ = 0;
}

bool Animation::isPlaying() const {
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->enabled_) return true;
    return false;
}

bool Animation::isPlaying(const std::string& name) const {
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->enabled_ && s->name_ == name) return true;
    return false;
}

// ---- the frame ----

void Animation::advance(float dt) {
    syncClips();
    for (auto* list : {&states_, &copies_})
        for (auto& sp : *list) {
            AnimationState& s = *sp;
            if (!s.enabled_) continue;
            const float before = s.time_;
            s.time_ += dt * s.speed_;
            const float length = s.length();
            const bool forward = s.speed_ >= 0;
            // Running backwards, a clip ends at 0 and not at its length.
            const bool atEnd = forward ? s.time_ >= length : s.time_ <= 0;
            switch (s.wrapMode_) {
                case WrapMode::Once:
                    s.passEnded_ = atEnd;
                    // Only marked here; the state is stopped after the pose, so the clip's last
                    // frame is still shown.
                    if (atEnd) s.ended_ = true;
                    break;
                case WrapMode::ClampForever:
                    // The state stays enabled and holds its end, but its pass counts as over, so a
                    // queued copy need not wait for ever.
                    s.passEnded_ = atEnd;
                    break;
                case WrapMode::Loop:
                case WrapMode::PingPong:
                    // A pass ends when the time crosses a multiple of the length: with length 2,
                    // going from 1.9 to 2.1 changes the floor from 0 to 1. The test for a length
                    // of 0 comes first to avoid dividing by it.
                    s.passEnded_ = length <= 0 || std::floor(before / length) != std::floor(s.time_ / length);
                    break;
            }
            if (s.fading_) {
                const float step = s.fadeRate_ * dt;
                // The tolerance lets a fade end on the frame its time runs out despite rounding.
                if (dt > 0 && std::abs(s.fadeTarget_ - s.weight_) <= step + 1e-5f) {
                    // Close enough to the target, the weight is set to it exactly: at rate 4 and
                    // dt 0.05 the step is 0.2, so 0.1 goes straight to 0 and does not overshoot.
                    s.weight_ = s.fadeTarget_;
                    s.fading_ = false;
                    if (s.fadeTarget_ <= 0 && s.stopAtZero_) s.ended_ = true;
                } else {
                    s.weight_ += s.fadeTarget_ > s.weight_ ? step : -step;
                }
            }
        }

    // Queued copies start in queue order, so one queued behind another waits for it.
    for (size_t i = 0; i < copies_.size(); ++i) {
        AnimationState& c = *copies_[i];
        if (!c.waiting_) continue;
        const auto mode = static_cast<PlayMode>(c.queueMode_);
        bool ready = true;
        // One state in scope that is still mid-pass holds the copy back; with none in scope it
        // starts at once. Once started, it is itself in scope for the copies behind it.
        for (auto* list : {&states_, &copies_})
            for (auto& o : *list)
                if (inScope(*o, c, mode) && !o->passEnded_ && !o->ended_) ready = false;
        if (ready) startQueued(c);
    }

    // Posing comes before stopping, because stopState clears the weight and time that the last
    // pose needs.
    pose();

    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->ended_) stopState(*s);
    dropStoppedCopies();
}

void Animation::sample() {
    syncClips();
    // Applies the current times and weights without moving them, and stops nothing.
    pose();
}

void Animation::pose() {
    // The list is a member so that its memory is reused from frame to frame. States are collected
    // before copies, and the sort below keeps that order within a layer.
    std::vector<AnimationState*>& playing = playing_;
    playing.clear();
    for (auto* list : {&states_, &copies_})
        for (auto& s : *list)
            if (s->enabled_ && s->weight_ > 0) playing.push_back(s.get());
    // With nothing to blend, the object keeps the pose it has.
    if (playing.empty()) return;
    // Highest layer first, ties in play order; an insertion sort needs no buffer for the few states.
    for (size_t i = 1; i < playing.size(); ++i)
        for (size_t j = i; j > 0 && playing[j]->layer_ > playing[j - 1]->layer_; --j)
            std::swap(playing[j], playing[j - 1]);
    blender_.begin();
    for (size_t i = 0; i < playing.size(); ++i) {
        AnimationState& s = *playing[i];
        // Closes a layer when the next state belongs to another: for layers 2, 2, 0 that is before
        // the third state.
        if (i > 0 && s.layer_ != playing[i - 1]->layer_) blender_.endLayer();
        blender_.add(s.clip(), s.clipTime(), s.weight_, s.bindings_);
    }
    blender_.apply(transform(), world().log(), "Animation");
}

std::string Animation::owner() const {
    return "Animation on '" + gameObject().name() + "'";
}

void Animation::awake() {
    // Joins the world's animation module, then builds the states from the clip fields.
    world().module<AnimationModule>().add(*this);
    syncClips();
}

void Animation::onEnable() {
    // Something already playing is left alone, so enabling the component again does not restart
    // the default clip over it.
    if (playAutomatically && !isPlaying()) play();
}

namespace {

const EnumRegistration<PlayMode> kPlayMode("PlayMode", {{"StopSameLayer", 0}, {"StopAll", 4}});
const EnumRegistration<QueueMode> kQueueMode("QueueMode", {{"CompleteOthers", 0}, {"PlayNow", 2}});

const Registration<Animation> kAnimation("Animation", [](auto& t) {
    WF_FIELDS(t, clip, clips, playAutomatically);
    // play, crossFade, stop and rewind are overloaded, so the casts choose which version the
    // operation calls.
    t.op("Play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::play));
    t.op("CrossFade", static_cast<void (Animation::*)(const std::string&)>(&Animation::crossFade));
    t.op("Stop", static_cast<void (Animation::*)()>(&Animation::stop));
    t.op("Rewind", static_cast<void (Animation::*)()>(&Animation::rewind));
});

}  // namespace

}  // namespace wf
