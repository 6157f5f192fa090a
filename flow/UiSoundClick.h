#pragma once
// A UI button's click sound: level data binds the button's click to OnClick.

#include "engine/core/Core.h"

namespace wf {

class UiSoundClick final : public Component {
public:
    Asset<Template> go;  ///< click-sound object spawned on each click

    /// Spawns go at this object's position and rotation.
    void OnClick();
};

}  // namespace wf
