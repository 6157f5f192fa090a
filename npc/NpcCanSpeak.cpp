/*
 * Runs a conversation as flags that update moves forward: StartSay, set from outside, begins the
 * turning, LookOnTarget the speaking, and EndSay returns the NPC to idle. The ray test ends the
 * turning and raises activGUI, which onGUI reads to draw the text. The text box has its own clock,
 * so it can close before or after the speech ends.
 */
#include "npc/NpcCanSpeak.h"

#include "engine/anim/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UiModule.h"

namespace wf {

void NpcCanSpeak::start() {
    // Looked up once and kept, so the tagged object must exist by now.
    player = &world().findWithTag("Player")->transform();
}

bool NpcCanSpeak::rayMeetsPlayer() {
    const std::optional<RaycastHit> hit =
        physicsOf(world()).raycast(transform().position() + vec3::up * 0.5f, transform().forward(), 340);
    if (!hit) return false;
    log("Hit");
    return hit->collider->gameObject().compareTag("Player");
}

void NpcCanSpeak::update() {
    const float dt = time().deltaTime;
    Animation& animation = *getComponent<Animation>();

    if (StartSay && !EndSay) {
        // Cast while speaking too, but a miss then changes nothing, because LookOnTarget is
        // already set.
        if (rayMeetsPlayer()) {
            LookOnTarget = true;
            activGUI = true;
            log("HitPlayer");
        } else if (!LookOnTarget) {
            // Full 3D: the NPC also pitches toward the player.
            const Quat toPlayer = lookRotation(player->position() - transform().position());
            // At 60 frames per second a rotateSpeed of 3 covers 0.05 of the remaining turn per
            // frame, so the turn slows as it nears the player.
            transform().setRotation(slerp(transform().rotation(), toPlayer, dt * rotateSpeed));
            animation.play(Rotate->name);
        }
        // Not an else branch, so the voice starts in the same frame as the first sighting.
        if (LookOnTarget) {
            timer += dt;
            if (!startAU) {
                startAU = true;
                AudioSource& voice = *getComponent<AudioSource>();
                voice.setClip(SayClip);
                voice.play();
            }
            // The idle clip's length is the speaking time, whatever the voice or talking clip last.
            if (timer > Idle->length) {
                EndSay = true;
                LookOnTarget = false;
            }
            animation.crossFade(Say->name);
        }
    } else {
        animation.play(Idle->name);
    }

    if (activGUI) {
        _guiLifeTime += dt;
        // _guiLifeTime is not reset, so if a later ray hit raises activGUI again, this clears it
        // within the same update.
        if (_guiLifeTime > GUILifeTime) activGUI = false;
    }

    // The width is a whole number, so the division drops the fraction: 1920 / 23 gives 83.
    const int width = static_cast<int>(uiOf(world()).screenSize().x);
    // A font size of 0 is the GUI's default size, so a BaseFontSize of 0 asks for that.
    somesize = BaseFontSize != 0 ? width / BaseFontSize : 0;
}

void NpcCanSpeak::onGUI() {
    if (!activGUI) return;
    Gui& gui = guiOf(world());
    const Vec2 screen = uiOf(world()).screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    auto rect = [](int x, int y, int width, int height) {
        return Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                    static_cast<float>(height)};
    };
    // On a 1920 by 1080 screen the box spans x 255 to 1675 and y 830 to 1030.
    gui.box(rect(255, h - 250, w - 500, 200), "", backgroundStyle);
    for (size_t i = 0; i < text.size(); ++i) {
        textStyle.fontSize = somesize;
        gui.label(rect(w / 10, (h - h / 2) + static_cast<int>(i) * offset, w - w / 5, 25), text[i],
                  textStyle);
    }
}

namespace {
const Registration<NpcCanSpeak> kNpcCanSpeak("NpcCanSpeak", [](auto& t) {
    WF_STATE(t, player, StartSay);
    WF_FIELDS(t, rotateSpeed, Idle, Rotate, Say);
    WF_STATE(t, timer);
    WF_FIELDS(t, SayClip);
    WF_STATE(t, startAU, LookOnTarget, EndSay, activGUI, _guiLifeTime);
    WF_FIELDS(t, GUILifeTime, backgroundStyle, textStyle, offset, text, BaseFontSize);
    WF_STATE(t, somesize);
});
}  // namespace

}  // namespace wf
