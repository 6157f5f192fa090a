#pragma once
// A level countdown shown as minutes and seconds. When it runs out the failed
// window fades in, an end sound is spawned and the level restarts after a
// delay. The same object is the goal volume: the player reaching it loads the
// next scene, also after the time ran out and before the restart.

#include "engine/core/Core.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <string>

namespace wf {

class Timer final : public Component {
public:
    float TimeLimit = 0;            ///< seconds for the level
    Ref<Text> timertext;            ///< shows the remaining time as "MM:SS"
    int LoadSceneNumber = 0;        ///< build index loaded when the player reaches the goal
    Ref<CanvasGroup> FailedWindow;  ///< the failed window; expected to start hidden at alpha 0
    float ReloadScene = 3;          ///< seconds from running out to the restart
    Asset<Template> sfxEnd;         ///< sound object spawned when time runs out

    float currentTime = 0;  ///< runtime: seconds left, never shown below 0
    bool deactive = false;  ///< runtime: the countdown has ended
    std::string Minutes;    ///< runtime: the minutes last shown, two digits or more
    std::string Seconds;    ///< runtime: the seconds last shown, two digits
    int uistate = 0;        ///< runtime: 0 idle, 1 the failed window is fading in

    /// currentTime = TimeLimit.
    void start() override;
    /// Fades the failed window, shows the time, counts down; the frame after the time is used up
    /// it schedules Reload, starts the fade and spawns sfxEnd.
    void update() override;
    /// The player entering loads LoadSceneNumber; "CurrentLevel" is left as it is.
    void onTriggerEnter(Collider& other) override;
    /// Restarts the level: loads the running scene's own build index.
    void Reload();
};

/// "MM:SS" for a time in seconds, rounded to the nearest whole second (halves to even);
/// minutes keep all their digits. Negative times read as 0.
std::string countdownText(float seconds, std::string* minutes = nullptr, std::string* secs = nullptr);

}  // namespace wf
