/*
 * Says one part of AllText per accepted AddSpeakCount call, on two clocks that do not wait for
 * each other. AddSpeakCount shows the subtitle and resets the flags; update then turns the NPC
 * until its ray meets the player, plays the voice and ends the part after SayClipLength. Meanwhile
 * WaitAlphaFade hides the subtitle after GUILifeTime and moves SpeakCount on, so a later call says
 * the next part.
 */
#include "npc/NpcThreeSpeak.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "npc/TextFade.h"

namespace wf {

namespace {
constexpr float kRayLift = 0.5f;  // the ray leaves from chest height, not the feet
constexpr float kRayLength = 340;
}  // namespace

void NpcThreeSpeak::start() {
    player = &world().findWithTag("Player")->transform();
    // A duration of 0 hides the subtitle at once, ready for the first fade-in.
    Subbtitle->crossFadeAlpha(0, 0);
    playByName(Idle);
}

void NpcThreeSpeak::AddSpeakCount() {
    if (finished) return;
    // SpeakCount can come from level data, so it is checked before indexing; an empty AllText
    // fails here even at 0.
    if (SpeakCount < 0 || SpeakCount >= int(AllText.size())) {
        world().log().warning("NpcThreeSpeak on '" + gameObject().name() + "': no part " +
                              std::to_string(SpeakCount) + " to say (AllText has " +
                              std::to_string(AllText.size()) + ")");
        return;
    }
    Subbtitle->text = joinLines(AllText[size_t(SpeakCount)].lines);
    // Clears what the previous part left: a set EndSay would keep update idle, and a set startAU
    // would keep the new voice from playing.
    timer = 0;
    EndSay = false;
    startAU = false;
    LookOnTarget = false;
    StartSay = true;
    startRoutine("WaitAlphaFade");
    Subbtitle->crossFadeAlpha(1, kTextFadeSeconds);
}

Routine NpcThreeSpeak::WaitAlphaFade() {
    co_await WaitForSeconds{GUILifeTime};
    Subbtitle->crossFadeAlpha(0, kTextFadeSeconds);
    ++SpeakCount;
    // With three parts the count runs 0, 1, 2 and back to 0; with Finished on, that wrap also
    // blocks further calls.
    if (SpeakCount > int(AllText.size()) - 1) {
        SpeakCount = 0;
        if (Finished) finished = true;
    }
}

void NpcThreeSpeak::update() {
    // StartSay stays set after the first part, so from then on EndSay alone decides whether the
    // NPC idles.
    if (!StartSay || EndSay) {
        isSay = false;
        timer = 0;
        playByName(Idle);
        return;
    }
    const float dt = time().deltaTime;
    Transform& self = transform();
    const auto hit =
        world().module<Physics>().raycast(self.position() + Vec3(0, kRayLift, 0), self.forward(), kRayLength);
    if (hit && hit->collider->gameObject().compareTag("Player")) {
        LookOnTarget = true;
    } else if (!LookOnTarget) {
        const Vec3 toPlayer = player->position() - self.position();
        // The height difference is left out, so the NPC does not pitch toward a player above or
        // below.
        self.setRotation(slerp(self.rotation(), lookRotation({toPlayer.x, 0, toPlayer.z}), dt * rotateSpeed));
        playByName(Rotate);
    }
    if (!LookOnTarget) return;
    // isSay was set by an earlier frame, so the part closes one frame after timer passes
    // SayClipLength.
    if (isSay) {
        playByName(Idle);
        timer = 0;
        LookOnTarget = false;
        EndSay = true;
        return;
    }
    timer += dt;
    if (!startAU) {
        startAU = true;
        Ref<AudioSource> voice = getComponent<AudioSource>();
        // The subtitle's clock may have moved SpeakCount on (wrapping it), so it is always a part.
        voice->setClip(AllText.at(size_t(SpeakCount)).SayClip);
        voice->play();
    }
    if (timer > SayClipLength) isSay = true;
    getComponent<Animation>()->crossFade(Say->name);
}

void NpcThreeSpeak::playByName(const Asset<AnimationClip>& clip) {
    getComponent<Animation>()->play(clip->name);
}

namespace {
const Registration<NpcThreeSpeak> kNpcThreeSpeak("NpcThreeSpeak", [](auto& t) {
    WF_STATE(t, player, StartSay);
    WF_FIELDS(t, rotateSpeed, Idle, Rotate, Say, SayClipLength);
    WF_STATE(t, isSay, timer, startAU, LookOnTarget, EndSay);
    WF_FIELDS(t, GUILifeTime, AllText, SpeakCount, Subbtitle, Finished);
    WF_STATE(t, finished);
    WF_OPS(t, AddSpeakCount, WaitAlphaFade);
});
}  // namespace

}  // namespace wf
