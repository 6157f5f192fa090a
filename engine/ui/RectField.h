/*
 * Lets a Rect be read from and written to JSON as an array of four numbers, with a type error
 * reported through the read context.
 */
#pragma once
// Rect as a designer field: [x, y, width, height] in pixels.

#include "engine/core/Field.h"
#include "engine/ui/DrawList.h"

namespace wf {

template <>
struct FieldTraits<Rect> {
    struct Type final : ValueFieldType<Rect> {
        std::string name() const override { return "Rect"; }
        void read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const override {
            // Filled first, so that a failed read leaves the destination rectangle unchanged.
            float t[4];
            if (detail::readVec(j, t, 4))
                *static_cast<Rect*>(dst) = {t[0], t[1], t[2], t[3]};
            else
                ctx.error(ptr, "expected a rectangle [x, y, width, height], got " + jsonTypeName(j));
        }
        Json write(const void* src) const override {
            const Rect& r = *static_cast<const Rect*>(src);
            return Json::array({r.x, r.y, r.width, r.height});
        }
    };
};

}  // namespace wf
