#pragma once
// Boxed texts drawn in the GUI pass, a box and one label per line, while a
// collider of the right tag is inside the trigger volume. One class for the
// family "TriggerText", "TriggerTextReclama", "TriggerTextReclama2",
// "TriggerTextReclama3" and "TriggerTextfinal"; the members differ in the tag
// that shows them, the box, the line layout and whether the font scales with
// the screen (the table in the source). The "MainCamera" members need the
// camera to carry a collider and a kinematic Rigidbody.

#include "engine/core/Core.h"
#include "engine/ui/GUIStyle.h"

#include <string>
#include <vector>

namespace wf {

class TriggerText final : public Component {
public:
    GUIStyle backgroundStyle;       ///< look of the box
    GUIStyle textStyle;             ///< look of the lines; scaled members set its font size
    int offset = 35;                ///< pixels between lines
    bool visibleGUI = false;        ///< runtime: the text is shown
    std::vector<std::string> text;  ///< the lines, top to bottom
    int BaseFontSize = 23;  ///< scaled members: screen width / this is the font size (0: default size)
    int somesize = 10;      ///< runtime, scaled members: current font size, pixels

    /// Scaled members: somesize = screen width / BaseFontSize (truncating; 0 when BaseFontSize is 0).
    void update() override;
    /// While visibleGUI: the box with empty text, then each line.
    void onGUI() override;
    /// A collider of this member's tag shows the text.
    void onTriggerEnter(Collider& other) override;
    /// Any collider leaving hides it; there is no tag test on leaving.
    void onTriggerExit(Collider& other) override;

    /// The tag whose colliders show this member's text ("Player" or "MainCamera").
    const std::string& shownBy() const;
    /// Whether this member's font size follows the screen width.
    bool scaled() const;
};

/// Whether a component type is one of the boxed texts that the camera object shows.
bool isCameraTestedTriggerText(const std::string& typeName);

}  // namespace wf
