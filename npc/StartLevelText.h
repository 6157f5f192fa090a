#pragma once
// A level's title: fades in when the level starts, is held, and fades out.

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace wf {

class StartLevelText final : public Component {
public:
    float GUILifeTime = 3;  ///< seconds the title is held at full opacity
    Ref<Text> StartText;    ///< the title; its content is level data

    /// Starts WaitAlphaFade from whatever opacity the level data gives.
    void start() override;
    /// Fades StartText in over 0.5 s, holds it GUILifeTime seconds, fades it out over 0.5 s.
    Routine WaitAlphaFade();
};

}  // namespace wf
