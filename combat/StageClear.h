#pragma once
// A stage-clear banner: `delay` seconds after its object is created the
// message shows in the middle of the screen for `duration` seconds.

#include "engine/core/Core.h"
#include "engine/ui/GUIStyle.h"

#include <string>

namespace wf {

class StageClear final : public Component {
public:
    float delay = 2;                 ///< seconds before the message shows
    float duration = 8;              ///< seconds it stays
    bool show = false;               ///< runtime: the message is showing
    std::string text = "Text Here";  ///< the message
    GUIStyle textStyle;              ///< font, size, colour and alignment of the message

    /// Starts the show-and-hide routine.
    void start() override;
    /// While showing: the label in (W/2 − 250, H/2 − 100, 500, 200).
    void onGUI() override;

private:
    Routine showForAWhile();
};

}  // namespace wf
