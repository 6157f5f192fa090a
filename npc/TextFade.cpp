/*
 * Holds the fade routine and the line joining used by the text components.
 */
#include "npc/TextFade.h"

namespace wf {

Routine fadeInHoldOut(Ref<Text> text, float holdSeconds) {
    text->crossFadeAlpha(1, kTextFadeSeconds);
    // crossFadeAlpha is not awaited, so a 3 second hold includes the 0.5 seconds of fading in.
    co_await WaitForSeconds{holdSeconds};
    text->crossFadeAlpha(0, kTextFadeSeconds);
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : "\n") + lines[i];
    return out;
}

}  // namespace wf
