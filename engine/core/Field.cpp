/*
 * Converts designer field values between level-data JSON and C++ objects reached through untyped
 * pointers. A reader checks the JSON's shape, parses into a local value or through a helper that
 * writes only on success, and then stores the result; a mismatch is recorded in the ReadContext
 * with its JSON pointer instead of being thrown, so one pass can gather many errors. Writers
 * produce a single full form that the matching reader accepts, even where the reader also takes
 * shorter ones. The curve and gradient readers also enforce the time order that evaluation relies
 * on.
 */
#include "engine/core/Field.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <cstdint>
#include <limits>

namespace wf {

// An empty pointer means the document root and is shown as "/", so an error there reads "file: /:
// reason".
void ReadContext::error(const std::string& pointer, const std::string& reason) {
    errors.push_back(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason);
}

// The names carry their article because callers append them to "got ". The JSON library stores
// whole numbers as signed or unsigned, and both get the same name here.
std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// Escapes in one pass over the input, so the "~" of an added "~1" isn't escaped again: "a~/b"
// becomes "a~0~1b".
std::string jsonPointerToken(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// A handle may stand for an object or a component, so both lookups are tried. A component is
// described by its object's name, which means the field's type, not the text, tells which part is
// meant. A reference with no world, or whose handle finds neither, becomes null.
Json describeRefTarget(const RefBase& ref) {
    World* w = ref.world();
    if (!w) return nullptr;
    if (GameObject* o = w->objectAt(ref.handle())) return o->name();
    if (Component* c = w->componentAt(ref.handle())) return c->gameObject().name();
    return nullptr;
}

namespace detail {

// Takes whole numbers as well as fractions. `out` is untouched on failure, which lets callers pass
// the destination field directly.
bool readFloat(const Json& j, float& out) {
    if (!j.is_number()) return false;
    out = j.get<float>();
    return true;
}

// The length must be exactly n. Entries before a bad one have already been written: [1, 2, "x"]
// fails with out[0] and out[1] set, so callers pass a local buffer and copy it only on success.
bool readVec(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i)
        if (!readFloat(j[static_cast<size_t>(i)], out[i])) return false;
    return true;
}

// Takes [r, g, b], [r, g, b, a], "#rrggbb" or "#rrggbbaa". Alpha is 1 when left out, list
// components aren't clamped to 0…1, and `out` is assigned only once every component has been read.
bool readColor(const Json& j, Color& out) {
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float t[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!readFloat(j[i], t[i])) return false;
        out = {t[0], t[1], t[2], t[3]};
        return true;
    }
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        // The length test comes first, so s[0] is read only from a string of 7 or 9 characters.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned v[4] = {255, 255, 255, 255};
        // Two digits per component: 7 characters give 3 rounds and leave v[3] at 255, 9 characters
        // give 4. "#ff8000" yields 255, 128, 0, 255, which is about (1, 0.502, 0, 1).
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            const std::string byte = s.substr(1 + i * 2, 2);
            // std::stoul alone isn't strict enough: it would take "+f" as 15 and throw on "zz".
            if (byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
            v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
        }
        out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
        return true;
    }
    return false;
}

Json writeColor(const Color& c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

}  // namespace detail

// ---- simple field types ----

#define WF_FIELD_NAME(T, N)                        \
    template <>                                    \
    std::string SimpleFieldType<T>::name() const { \
        return N;                                  \
    }
// Each simple type needs a name here, its own read and write below, and a FieldTraits entry in the
// header; without the definitions the program doesn't link. These names are shown to designers,
// hence "rotation" for a quaternion that level data holds as angles.
WF_FIELD_NAME(bool, "bool")
WF_FIELD_NAME(int, "int")
WF_FIELD_NAME(float, "float")
WF_FIELD_NAME(std::string, "string")
WF_FIELD_NAME(Vec2, "Vec2")
WF_FIELD_NAME(Vec3, "Vec3")
WF_FIELD_NAME(Vec4, "Vec4")
WF_FIELD_NAME(Quat, "rotation")
WF_FIELD_NAME(Color, "Color")
WF_FIELD_NAME(Mat4, "Mat4")
#undef WF_FIELD_NAME

template <>
void SimpleFieldType<bool>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    if (j.is_boolean())
        *static_cast<bool*>(dst) = j.get<bool>();
    else
        ctx.error(ptr, "expected true or false, got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<bool>::write(const void* src) const {
    return *static_cast<const bool*>(src);
}

// Whole numbers only: 3.0 is stored as a float and refused. The range test compares in the type
// the JSON value is stored in, because 18446744073709551615 read as signed would turn into -1 and
// seem to fit.
template <>
void SimpleFieldType<int>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    if (!j.is_number_integer()) {
        ctx.error(ptr, "expected a whole number, got " + jsonTypeName(j));
        return;
    }
    // get<int>() would wrap a value out of range into some other number.
    const bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <=
                                                   static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                             : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                   j.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (fits)
        *static_cast<int*>(dst) = j.get<int>();
    else
        ctx.error(ptr, "expected a whole number from -2147483648 to 2147483647, got " + j.dump());
}
template <>
Json SimpleFieldType<int>::write(const void* src) const {
    return *static_cast<const int*>(src);
}

// dst goes straight to readFloat, which writes only when the value is a number, so a mismatch
// leaves the field as it was.
template <>
void SimpleFieldType<float>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    if (!detail::readFloat(j, *static_cast<float*>(dst)))
        ctx.error(ptr, "expected a number, got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<float>::write(const void* src) const {
    return *static_cast<const float*>(src);
}

template <>
void SimpleFieldType<std::string>::read(const Json& j, void* dst, ReadContext& ctx,
                                        const std::string& ptr) const {
    if (j.is_string())
        *static_cast<std::string*>(dst) = j.get<std::string>();
    else
        ctx.error(ptr, "expected a string, got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<std::string>::write(const void* src) const {
    return *static_cast<const std::string*>(src);
}

// Reads into a local buffer because readVec may fill part of it before failing; the field changes
// only when both numbers are good. The other vector readers, the rotation and the matrix do the
// same.
template <>
void SimpleFieldType<Vec2>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    float t[2];
    if (detail::readVec(j, t, 2))
        *static_cast<Vec2*>(dst) = {t[0], t[1]};
    else
        ctx.error(ptr, "expected [x, y], got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<Vec2>::write(const void* src) const {
    const Vec2& v = *static_cast<const Vec2*>(src);
    return Json::array({v.x, v.y});
}

template <>
void SimpleFieldType<Vec3>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    float t[3];
    if (detail::readVec(j, t, 3))
        *static_cast<Vec3*>(dst) = {t[0], t[1], t[2]};
    else
        ctx.error(ptr, "expected [x, y, z], got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<Vec3>::write(const void* src) const {
    const Vec3& v = *static_cast<const Vec3*>(src);
    return Json::array({v.x, v.y, v.z});
}

template <>
void SimpleFieldType<Vec4>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    float t[4];
    if (detail::readVec(j, t, 4))
        *static_cast<Vec4*>(dst) = {t[0], t[1], t[2], t[3]};
    else
        ctx.error(ptr, "expected [x, y, z, w], got " + jsonTypeName(j));
}
template <>
Json SimpleFieldType<Vec4>::write(const void* src) const {
    const Vec4& v = *static_cast<const Vec4*>(src);
    return Json::array({v.x, v.y, v.z, v.w});
}

// Level data gives Euler degrees, while the field holds the quaternion made from them.
template <>
void SimpleFieldType<Quat>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    float t[3];
    if (detail::readVec(j, t, 3))
        *static_cast<Quat*>(dst) = fromEuler(t[0], t[1], t[2]);
    else
        ctx.error(ptr, "expected Euler angles [x, y, z] in degrees, got " + jsonTypeName(j));
}
// The quaternion doesn't keep the angles it was made from, so the ones written can differ from
// those read, for instance after an angle of 370 degrees.
template <>
Json SimpleFieldType<Quat>::write(const void* src) const {
    const Vec3 e = toEuler(*static_cast<const Quat*>(src));
    return Json::array({e.x, e.y, e.z});
}

template <>
void SimpleFieldType<Color>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    if (!detail::readColor(j, *static_cast<Color*>(dst)))
        ctx.error(ptr, "expected a colour [r, g, b, a] (0…1) or \"#rrggbb\", got " + jsonTypeName(j));
}
// Writes four numbers even when the colour was read from a "#rrggbb" string.
template <>
Json SimpleFieldType<Color>::write(const void* src) const {
    return detail::writeColor(*static_cast<const Color*>(src));
}

template <>
void SimpleFieldType<Mat4>::read(const Json& j, void* dst, ReadContext& ctx, const std::string& ptr) const {
    float t[16];
    if (!detail::readVec(j, t, 16)) {
        ctx.error(ptr, "expected a matrix of 16 numbers, row by row, got " + jsonTypeName(j));
        return;
    }
    // List entry row * 4 + col goes to m[col][row], so entry 3, the last of the first row, lands
    // in m[3][0].
    Mat4& m = *static_cast<Mat4*>(dst);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col][row] = t[row * 4 + col];  // glm indexes columns first
}
// Walks rows first, mirroring read, so a matrix keeps its layout through a write and a read.
template <>
Json SimpleFieldType<Mat4>::write(const void* src) const {
    const Mat4& m = *static_cast<const Mat4*>(src);
    Json out = Json::array();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) out.push_back(m[col][row]);
    return out;
}

namespace {
// A missing key quietly gives the fallback; an unknown value gives it too, but with an error. A
// value that isn't a string, such as 3, compares unequal to each name and ends in that same error.
CurveWrap readWrap(const Json& j, const std::string& key, CurveWrap fallback, ReadContext& ctx,
                   const std::string& ptr) {
    // Must come before j[key]: indexing a const JSON object with an absent key is undefined.
    if (!j.contains(key)) return fallback;
    const Json& v = j[key];
    if (v == "clamp") return CurveWrap::Clamp;
    if (v == "loop") return CurveWrap::Loop;
    if (v == "pingpong") return CurveWrap::PingPong;
    ctx.error(ptr + "/" + key, "expected \"clamp\", \"loop\" or \"pingpong\"");
    return fallback;
}
// These names must stay the ones readWrap accepts, or written curves couldn't be read back.
const char* wrapName(CurveWrap w) {
    switch (w) {
        case CurveWrap::Loop:
            return "loop";
        case CurveWrap::PingPong:
            return "pingpong";
        default:
            return "clamp";
    }
}
}  // namespace

void FieldTraits<AnimationCurve>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                             const std::string& ptr) const {
    // {"keys": [[time, value], [time, value, inTangent, outTangent], {"time":…,"value":…}], "preWrap":
    // "clamp"}
    const Json* keys = j.is_array() ? &j : (j.is_object() && j.contains("keys") ? &j["keys"] : nullptr);
    // `keys` is null unless the value is a list or an object with "keys"; the second test catches
    // a "keys" that isn't a list.
    if (!keys || !keys->is_array()) {
        ctx.error(
            ptr,
            "expected a curve: a list of keys [time, value(, inTangent, outTangent)] or {\"keys\": [...]}");
        return;
    }
    AnimationCurve c;
    for (size_t i = 0; i < keys->size(); ++i) {
        const Json& k = (*keys)[i];
        Keyframe kf;
        bool ok = true;
        // A list key has exactly 2 or 4 numbers. [1, 5] means time 1, value 5 and flat tangents,
        // while [1, 5, 2] is refused.
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            float t[4] = {0, 0, 0, 0};
            for (size_t n = 0; n < k.size(); ++n) ok = ok && detail::readFloat(k[n], t[n]);
            kf = {t[0], t[1], t[2], t[3]};
        } else if (k.is_object()) {
            // The contains() tests guard the const lookups that follow. Time and value are
            // required; an absent tangent stays 0.
            ok = k.contains("time") && k.contains("value") && detail::readFloat(k["time"], kf.time) &&
                 detail::readFloat(k["value"], kf.value);
            if (k.contains("inTangent")) ok = ok && detail::readFloat(k["inTangent"], kf.inTangent);
            if (k.contains("outTangent")) ok = ok && detail::readFloat(k["outTangent"], kf.outTangent);
        } else {
            ok = false;
        }
        if (!ok) {
            ctx.error(ptr + "/keys/" + std::to_string(i),
                      "expected a key [time, value(, inTangent, outTangent)]");
            return;
        }
        // AnimationCurve::evaluate searches the keys by time and doesn't sort them. Equal times
        // pass, which lets a designer make a step.
        if (!c.keys.empty() && kf.time < c.keys.back().time) {
            ctx.error(ptr + "/keys/" + std::to_string(i), "keys must be in order of time");
            return;
        }
        c.keys.push_back(kf);
    }
    // A bare list has nowhere to name wrap modes, so it keeps Clamp on both sides.
    if (j.is_object()) {
        c.preWrap = readWrap(j, "preWrap", c.preWrap, ctx, ptr);
        c.postWrap = readWrap(j, "postWrap", c.postWrap, ctx, ptr);
    }
    *static_cast<AnimationCurve*>(dst) = std::move(c);
}

Json FieldTraits<AnimationCurve>::Type::write(const void* src) const {
    const auto& c = *static_cast<const AnimationCurve*>(src);
    Json keys = Json::array();
    for (const Keyframe& k : c.keys) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    // The JSON library turns a braced list into an object when each item is a pair starting with a
    // string; the number lists above stay arrays for the same reason.
    return {{"keys", keys}, {"preWrap", wrapName(c.preWrap)}, {"postWrap", wrapName(c.postWrap)}};
}

void FieldTraits<Gradient>::Type::read(const Json& j, void* dst, ReadContext& ctx,
                                       const std::string& ptr) const {
    // {"colors": [[t, colour], ...], "alphas": [[t, alpha], ...]}
    if (!j.is_object()) {
        ctx.error(ptr, "expected a gradient {\"colors\": [[t, colour]...], \"alphas\": [[t, alpha]...]}");
        return;
    }
    // Starts with the default white and opaque keys, so a list left out of the data keeps its
    // defaults. A list that is present replaces them, even when empty.
    Gradient g;
    // Both lists are checked before either is read, because the loops below index them by number,
    // which throws on an object.
    for (const char* list : {"colors", "alphas"})
        if (j.contains(list) && !j[list].is_array()) {
            ctx.error(ptr + "/" + list, std::string("expected a list of keys, got ") + jsonTypeName(j[list]));
            return;
        }
    if (j.contains("colors")) {
        g.colorKeys.clear();
        for (size_t i = 0; i < j["colors"].size(); ++i) {
            const Json& k = j["colors"][i];
            GradientColorKey key;
            // The size test comes first so that k[0] and k[1] exist. The colour may take either
            // form readColor knows, as in [0.5, "#ff0000"].
            if (!k.is_array() || k.size() != 2 || !detail::readFloat(k[0], key.time) ||
                !detail::readColor(k[1], key.color)) {
                ctx.error(ptr + "/colors/" + std::to_string(i), "expected [time, colour]");
                return;
            }
            // Evaluation searches the keys by time, as for curves.
            if (!g.colorKeys.empty() && key.time < g.colorKeys.back().time) {
                ctx.error(ptr + "/colors/" + std::to_string(i), "keys must be in order of time");
                return;
            }
            g.colorKeys.push_back(key);
        }
    }
    if (j.contains("alphas")) {
        g.alphaKeys.clear();
        for (size_t i = 0; i < j["alphas"].size(); ++i) {
            const Json& k = j["alphas"][i];
            GradientAlphaKey key;
            if (!k.is_array() || k.size() != 2 || !detail::readFloat(k[0], key.time) ||
                !detail::readFloat(k[1], key.alpha)) {
                ctx.error(ptr + "/alphas/" + std::to_string(i), "expected [time, alpha]");
                return;
            }
            // Same order rule as for colours; alpha keys are searched separately, so their times
            // needn't match the colour keys.
            if (!g.alphaKeys.empty() && key.time < g.alphaKeys.back().time) {
                ctx.error(ptr + "/alphas/" + std::to_string(i), "keys must be in order of time");
                return;
            }
            g.alphaKeys.push_back(key);
        }
    }
    *static_cast<Gradient*>(dst) = std::move(g);
}

// Colour keys are written with their own alpha, though Gradient::evaluate takes alpha only from
// the alpha keys.
Json FieldTraits<Gradient>::Type::write(const void* src) const {
    const auto& g = *static_cast<const Gradient*>(src);
    Json colors = Json::array(), alphas = Json::array();
    for (auto& k : g.colorKeys) colors.push_back({k.time, detail::writeColor(k.color)});
    for (auto& k : g.alphaKeys) alphas.push_back({k.time, k.alpha});
    return {{"colors", colors}, {"alphas", alphas}};
}

}  // namespace wf
