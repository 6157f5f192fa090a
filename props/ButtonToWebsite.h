#pragma once
// A plain link button: its ToWeb opens the address in the system browser.

#include "engine/core/Component.h"

#include <string>

namespace wf {

class ButtonToWebsite final : public Component {
public:
    std::string WebUrl = "https://www.youtube.com/";  ///< address to open (http:// or https://)

    /// Opens WebUrl through the platform's web-link service (bound to the button).
    void ToWeb();
};

}  // namespace wf
