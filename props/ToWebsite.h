#pragma once
// A link button shown while the player stands in a place (this object's trigger volume); the
// button's ToWeb opens the address in the system browser.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace wf {

class GameObject;

class ToWebsite final : public Component {
public:
    Ref<GameObject> button;                           ///< the link button's UI object
    std::string WebUrl = "https://www.youtube.com/";  ///< address to open (http:// or https://)

    /// Creation hook: hides the button.
    void awake() override;
    /// The player entering the volume shows the button; leaving it hides it.
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    /// Opens WebUrl through the platform's web-link service (bound to the button).
    void ToWeb();
};

}  // namespace wf
