#pragma once
// A hint in a retained UI text: the player walking into the volume writes the
// lines into it, fades it in, holds it and fades it out.

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace wf {

class TriggerTextUI final : public Component {
public:
    float GUILifeTime = 3;          ///< seconds the text is held at full opacity
    std::vector<std::string> text;  ///< the lines
    Ref<Text> TextUI;               ///< the element that shows them
    bool EndedText = false;         ///< show only on the first entry
    bool textEnd = false;           ///< runtime: shown once and EndedText is set

    /// Hides TextUI at once.
    void awake() override;
    /// The player, unless textEnd: writes the lines and starts WaitAlphaFade. Earlier fades go on.
    void onTriggerEnter(Collider& other) override;
    /// Fades TextUI in over 0.5 s, holds it GUILifeTime seconds, fades it out over 0.5 s.
    Routine WaitAlphaFade();
};

}  // namespace wf
