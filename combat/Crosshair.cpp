/*
 * Draws an image centred on the screen in the GUI pass.
 */
#include "combat/Crosshair.h"

#include "engine/ui/UiModule.h"

namespace wf {

void Crosshair::onGUI() {
    const Image& mark = *TextureCross;
    const Vec2 screen = uiOf(world()).screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    // The halves are cut to integers before subtracting, so the mark starts on a whole pixel:
    // width 1281 and a mark of 33 give 640 - 16 = 624.
    const Rect area{static_cast<float>(w / 2 - mark.width / 2), static_cast<float>(h / 2 - mark.height / 2),
                    static_cast<float>(mark.width), static_cast<float>(mark.height)};
    guiOf(world()).drawTexture(area, TextureCross);
}

namespace {
const Registration<Crosshair> kCrosshair("Crosshair", [](auto& t) { WF_FIELDS(t, TextureCross); });
}  // namespace

}  // namespace wf
