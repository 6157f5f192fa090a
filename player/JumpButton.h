#pragma once
// A test control: draws a GUI button labelled "yes" that does nothing.

#include "engine/core/Component.h"

namespace wf {

class JumpButton final : public Component {
public:
    bool testoviiclick = false;  ///< draw the test button

    /// Draws the button at (25, 25, 90, 90) while testoviiclick is set; a click has no effect.
    void onGUI() override;
};

}  // namespace wf
