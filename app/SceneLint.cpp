/*
 * Compares, for a scene already built into objects, how far a ground probe reaches with how high
 * its character controller holds the origin. lintScene starts a depth-first walk at the roots, and
 * lintObject appends its warnings to one shared list while growing a JSON pointer that leads back
 * to the level data. Values are read by field name through the type registry, so an absent field
 * drops the comparison instead of failing.
 */
#include "app/SceneLint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"

#include <cstdio>

namespace wf {

namespace {

// CameraRelativeControlMy casts its probe this far past distToGround.
constexpr float kProbeMargin = 0.03f;

// Null when the component has no type info, no such field, or a field of another type; the type
// name must match before the cast, since access gives an untyped pointer.
template <class T>
const T* fieldOf(const Component& c, const char* name) {
    const FieldInfo* f = c.typeInfo() ? c.typeInfo()->field(name) : nullptr;
    if (!f || f->type().name() != fieldType<T>().name()) return nullptr;
    return static_cast<const T*>(f->access(const_cast<Component*>(&c)));
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// The first component of either type counts. index skips untyped components so that the reported
// pointer matches positions in the level data.
void lintObject(const GameObject& o, const std::string& ptr, const std::string& file,
                std::vector<std::string>& out) {
    const Component* probe = nullptr;
    const Component* controller = nullptr;
    int probeIndex = 0, index = 0;
    for (const auto& c : o.components()) {
        if (!c->typeInfo()) continue;  // the Transform, which level data does not list
        if (c->typeName() == "CameraRelativeControlMy" && !probe) {
            probe = c.get();
            probeIndex = index;
        }
        if (c->typeName() == "CharacterController" && !controller) controller = c.get();
        ++index;
    }
    if (probe && controller) {
        const float* dist = fieldOf<float>(*probe, "distToGround");
        const float* height = fieldOf<float>(*controller, "height");
        const float* skin = fieldOf<float>(*controller, "skinWidth");
        const Vec3* center = fieldOf<Vec3>(*controller, "center");
        if (dist && height && skin) {
            const float scale = o.transform().lossyScale().y;
            // Height 2, centre 0, scale 1 and skin 0.08 give 1.08. A distToGround of 1 reaches
            // 1.03 and is reported, with 1.05 as the least that works. The skin width is not
            // scaled.
            const float rest = (*height / 2 - (center ? center->y : 0)) * scale + *skin;
            const float reach = *dist + kProbeMargin;
            if (reach + 1e-4f < rest)  // 1.05 + 0.03 is a hair under 1.08 in floats
                out.push_back(file + ": " + ptr + "/components/" + std::to_string(probeIndex) +
                              "/fields/distToGround: the ground probe reaches " + number(reach) +
                              " below the origin, but the character controller rests it " + number(rest) +
                              " above the ground (half its height plus its skin width " + number(*skin) +
                              "), so the probe never finds the ground; make distToGround at least " +
                              number(rest - kProbeMargin));
        }
    }
    const auto& kids = o.transform().children();
    for (std::size_t i = 0; i < kids.size(); ++i)
        lintObject(kids[i]->gameObject(), ptr + "/children/" + std::to_string(i), file, out);
}

}  // namespace

std::vector<std::string> lintScene(const std::string& file, const std::vector<GameObject*>& roots) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < roots.size(); ++i)
        lintObject(*roots[i], "/objects/" + std::to_string(i), file, out);
    return out;
}

}  // namespace wf
