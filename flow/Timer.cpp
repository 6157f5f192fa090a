/*
 * Counts a level's time down in update and shows it through countdownText. When the time is used
 * up, one pass schedules Reload and sets deactive, which keeps those end steps from running twice.
 * uistate drives the window's fade separately, so the fade goes on after the countdown has
 * stopped.
 */
#include "flow/Timer.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

#include <algorithm>

namespace wf {

namespace {

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

}  // namespace

std::string countdownText(float seconds, std::string* minutes, std::string* secs) {
    // 74.5 rounds to 74 and reads 01:14, 75.5 rounds to 76 and reads 01:16, and 6000 reads 100:00.
    const int whole = roundToEvenInt(std::max(seconds, 0.0f));
    const std::string m = twoDigits(whole / 60);
    const std::string s = twoDigits(whole % 60);
    if (minutes) *minutes = m;
    if (secs) *secs = s;
    return m + ":" + s;
}

void Timer::start() {
    currentTime = TimeLimit;
}

void Timer::update() {
    const float dt = time().deltaTime;
    if (uistate == 1) {
        // Half a second from hidden to shown.
        const float alpha = FailedWindow->alpha + 2 * dt;
        FailedWindow->alpha = std::min(alpha, 1.0f);
        FailedWindow->interactable = true;
        FailedWindow->blocksRaycasts = true;
        // Tests the unclamped value, since the stored alpha stops at 1.
        if (alpha > 1) uistate = 0;
    }
    if (currentTime <= 0) currentTime = 0;
    timertext->text = countdownText(currentTime, &Minutes, &Seconds);
    // Comes after the text is set, so 00:00 stays on show until the restart.
    if (deactive) return;
    if (currentTime > 0) {
        // May go below 0; the next frame shows 00:00 and ends the countdown.
        currentTime -= dt;
        return;
    }
    invoke("Reload", ReloadScene);
    uistate = 1;
    deactive = true;
    world().instantiate(*sfxEnd, transform().position(), transform().rotation());
}

void Timer::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) world().loadScene(LoadSceneNumber);
}

void Timer::Reload() {
    world().loadScene(world().sceneIndex());
}

namespace {
const Registration<Timer> kTimer("Timer", [](auto& t) {
    WF_FIELDS(t, TimeLimit, timertext, LoadSceneNumber, FailedWindow, ReloadScene, sfxEnd);
    WF_STATE(t, currentTime, deactive, Minutes, Seconds, uistate);
    WF_OPS(t, Reload);
});
}  // namespace

}  // namespace wf
