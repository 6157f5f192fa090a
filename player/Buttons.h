#pragma once
// Handlers of the on-screen jump and exit buttons of touch builds; level data
// binds UI buttons to JumpButton and ExitButton. A jump is accepted at most
// once a second.

#include "engine/core/Core.h"
#include "player/CharacterMotor.h"

namespace wf {

class Buttons : public Component {
public:
    Ref<CharacterMotor> motor;  ///< the player's motor
    Ref<GameObject> player;     ///< the jump sound is cloned at its position
    Asset<Template> JumpAudio;  ///< short-lived sound object cloned on each accepted jump
    bool jump = false;          ///< runtime: a jump was accepted less than a second ago
    float timeoutjump = 0;      ///< runtime: seconds since that jump

    void update() override;

    /// Sets the motor's jump input and clones the jump sound, unless a jump was accepted within the last
    /// second.
    void JumpButton();
    /// Loads the main menu (build index 0).
    void ExitButton();
};

}  // namespace wf
