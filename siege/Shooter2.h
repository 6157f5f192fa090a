#pragma once
// The mouse launcher: the shot's strength grows while the left button is held
// and the shot leaves when it is let go; a power bar beside the cursor shows the
// charge.

#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/LevelLoader.h"
#include "engine/ui/GUISkin.h"

namespace wf {

class Shooter2 final : public Component {
public:
    Asset<Template> bullet;          ///< projectile template with a Rigidbody
    float mass = 0;                  ///< kg given to each projectile
    float maxPower = 30000;          ///< force of a full charge, newtons
    float timeForMaxPower = 10;      ///< seconds of holding to reach maxPower; 0 or less: at once
    Asset<AudioClip> CatapultShoot;  ///< the shot, played on ForShootSound
    Ref<AudioSource> ForShootSound;  ///< audio source of the shot
    GUISkin guiSkin;                 ///< the bar: box style for its frame, first custom style for the fill

    float power = 0;  ///< runtime: the charge, newtons; may pass maxPower by one frame's growth

    /// Charges while the left button is held, fires when it is let go.
    void update() override;
    /// Draws the bar beside the cursor while the charge is above 1.
    void onGUI() override;
};

}  // namespace wf
