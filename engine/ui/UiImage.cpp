/*
 * Turns an image graphic into at most one draw command: its sprite, or a plain rectangle when
 * there is no sprite with a texture.
 */
#include "engine/ui/UiImage.h"

#include "engine/core/Registry.h"

namespace wf {

void UiImage::draw(DrawList& out, const Rect& rect, const Color& tint, float alpha, float) const {
    const Color drawn = drawColor(tint, alpha);
    // Leaves before add(), so an invisible image puts no command in the list.
    if (drawn.a <= 0) return;
    DrawCommand& c = out.add();
    c.rect = rect;
    c.color = drawn;
    writeSource(c.source, "Image");
    if (const Sprite* s = sprite.get(); s && s->texture) {
        c.kind = DrawCommand::Kind::Image;
        c.image = s->texture;
        c.uv = s->uv();
        // The height check guards the division below.
        if (preserveAspect && s->width() > 0 && s->height() > 0 && rect.height > 0) {
            const float aspect = s->width() / s->height();
            // A 200x100 sprite (aspect 2) in a 300x100 rectangle: 3 > 2, so the width becomes 200
            // and x moves right by 50.
            if (rect.width / rect.height > aspect) {
                c.rect.width = rect.height * aspect;
                c.rect.x = rect.x + (rect.width - c.rect.width) / 2;
            } else {
                c.rect.height = rect.width / aspect;
                c.rect.y = rect.y + (rect.height - c.rect.height) / 2;
            }
        }
    } else {
        c.kind = DrawCommand::Kind::Rect;
    }
}

namespace {
const Registration<UiImage> kImage("Image", [](auto& t) {
    t.template base<Graphic>();
    WF_FIELDS(t, sprite, preserveAspect);
});
}  // namespace

}  // namespace wf
