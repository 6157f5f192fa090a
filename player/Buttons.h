#pragma once
// Handlers of the on-screen jump and exit buttons of touch builds; level data
// binds UI buttons to JumpButton and ExitButton. A jump is accepted at most
// once a second. On a desktop the keyboard presses them too: Space jumps, and the
// attack key (left Ctrl) presses the level's attack button, so a key does exactly
// what a finger on that button does.

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "player/CharacterMotor.h"

namespace wf {

class Buttons : public Component {
public:
    Ref<CharacterMotor> motor;  ///< the player's motor
    Ref<GameObject> player;     ///< the jump sound is cloned at its position
    Asset<Template> JumpAudio;  ///< short-lived sound object cloned on each accepted jump
    Ref<Button> attackButton;   ///< the on-screen attack button the attack key presses; unset: none
    bool jump = false;          ///< runtime: a jump was accepted less than a second ago
    float timeoutjump = 0;      ///< runtime: seconds since that jump

    /// Counts down the jump timeout; Space calls JumpButton, the attack key presses attackButton.
    void update() override;

    /// Sets the motor's jump input and clones the jump sound, unless a jump was accepted within the last
    /// second.
    void JumpButton();
    /// Loads the main menu (build index 0).
    void ExitButton();

    static constexpr KeyCode kJumpKey = KeyCode::Space;
    static constexpr KeyCode kAttackKey = KeyCode::LeftControl;
};

}  // namespace wf
