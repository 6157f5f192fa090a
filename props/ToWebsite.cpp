/*
 * Shows a link button while the player is inside a trigger volume and opens the address when it is
 * pressed.
 */
#include "props/ToWebsite.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"
#include "engine/platform/WebLinks.h"

namespace wf {

void ToWebsite::awake() {
    // Hidden at creation, so the button stays out of sight until the first entry, whatever state
    // the level data gave it.
    button->setActive(false);
}

void ToWebsite::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Player")) button->setActive(true);
}

void ToWebsite::onTriggerExit(Collider& other) {
    if (other.gameObject().compareTag("Player")) button->setActive(false);
}

void ToWebsite::ToWeb() {
    openWebAddress(world(), WebUrl);
}

namespace {
const Registration<ToWebsite> kToWebsite("ToWebsite", [](auto& t) {
    WF_FIELDS(t, button, WebUrl);
    WF_OPS(t, ToWeb);
});
}  // namespace

}  // namespace wf
