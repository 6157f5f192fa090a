/*
 * Forwards a button press to the web-link service, with the address taken from level data or the
 * header's default.
 */
#include "props/ButtonToWebsite.h"

#include "engine/core/Registry.h"
#include "engine/platform/WebLinks.h"

namespace wf {

void ButtonToWebsite::ToWeb() {
    openWebAddress(world(), WebUrl);
}

namespace {
const Registration<ButtonToWebsite> kButtonToWebsite("ButtonToWebsite", [](auto& t) {
    WF_FIELDS(t, WebUrl);
    WF_OPS(t, ToWeb);
});
}  // namespace

}  // namespace wf
