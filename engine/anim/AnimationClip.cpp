/*
 * Reads clip JSON into keyframe tracks and evaluates them at a given time. File and text input
 * both go through LevelLoader to fromJson, which checks every field and stores rotations as
 * quaternions, so sampling only interpolates. Sampling leans on what reading enforces: keys are in
 * order of time, which the binary search in locate needs. wrapTime is separate from sampling: it
 * maps playback time into the clip, and the track methods take the result as clip time.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/Assets.h"
#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace wf {

namespace {

// An empty pointer means the whole document and is shown as "/". Being noreturn, it lets the
// readers below end in a call to it without returning a value.
[[noreturn]] void fail(const std::string& where, const std::string& pointer, const std::string& reason) {
    throw AnimationClipError(where + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason);
}

bool readFinite(const Json& j, float& out) {
    return detail::readFloat(j, out) && std::isfinite(out);
}

// Index of the last key at or before `t`, and the blend fraction towards the next one.
template <class Key>
std::pair<size_t, float> locate(const std::vector<Key>& keys, float t, Interpolation interp) {
    // The list must not be empty, since front() is read at once. Before the first key and from the
    // last key on the fraction is 0, so a nonzero fraction guarantees that a next key exists.
    if (t <= keys.front().time) return {0, 0.0f};
    if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
    // Finds the first key after t, so of several inner keys sharing a time the last one wins,
    // which makes an instant jump possible. With keys at 0, 1 and 3 and t = 1.5, lo is 1 and u is
    // 0.5 / 2 = 0.25; Smooth turns that into 0.15625.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const size_t lo = static_cast<size_t>(hi - keys.begin()) - 1;
    const float span = hi->time - keys[lo].time;
    float u = span > 0 ? (t - keys[lo].time) / span : 0.0f;
    if (interp == Interpolation::Step) u = 0;
    if (interp == Interpolation::Smooth) u = u * u * (3 - 2 * u);
    return {lo, u};
}

Vec3 sampleVec(const std::vector<AnimationClip::VecKey>& keys, float t, Interpolation interp) {
    const auto [i, u] = locate(keys, t, interp);
    // Also keeps the last key from reading keys[i + 1] past the end.
    if (u == 0.0f) return keys[i].value;
    return keys[i].value + (keys[i + 1].value - keys[i].value) * u;
}

Quat sampleRot(const std::vector<AnimationClip::RotKey>& keys, float t, Interpolation interp) {
    const auto [i, u] = locate(keys, t, interp);
    if (u == 0.0f) return keys[i].value;
    const Quat& a = keys[i].value;
    Quat b = keys[i + 1].value;
    float d = glm::dot(a, b);
    // A quaternion and its negative are the same rotation, so flipping b changes the route but not
    // the target. Afterwards d is the cosine of half the angle between the keys: 0.95 is about
    // 18.2°, hence 36.4° of rotation.
    if (d < 0) {  // the shorter arc
        b = -b;
        d = -d;
    }
    // Keys less than about 36° apart: a normalised lerp is within 0.1° of the arc and far cheaper.
    if (d >= 0.95f) return glm::normalize(a + (b - a) * u);
    return slerp(a, b, u);
}

// Reads one curve for any key type; `convert` turns the three numbers into the stored value. An
// empty list is accepted here and means the channel is not animated.
template <class Key, class Convert>
std::vector<Key> readKeys(const Json& j, const std::string& where, const std::string& ptr, Convert convert) {
    if (!j.is_array()) fail(where, ptr, "expected a list of keys [time, [x, y, z]], got " + jsonTypeName(j));
    std::vector<Key> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        const std::string kp = ptr + "/" + std::to_string(i);
        const Json* time = nullptr;
        const Json* value = nullptr;
        if (k.is_array() && k.size() == 2) {
            time = &k[0];
            value = &k[1];
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            time = &k["time"];
            value = &k["value"];
        } else {
            fail(where, kp, "expected a key [time, [x, y, z]] or {\"time\": t, \"value\": [x, y, z]}");
        }
        Key key;
        if (!readFinite(*time, key.time) || key.time < 0)
            fail(where, kp, "key time must be a number of seconds, 0 or more");
        float v[3];
        if (!detail::readVec(*value, v, 3) || !std::isfinite(v[0]) || !std::isfinite(v[1]) ||
            !std::isfinite(v[2]))
            fail(where, kp, "key value must be three numbers [x, y, z]");
        key.value = convert(Vec3{v[0], v[1], v[2]});
        // Equal times pass; only a step backwards is refused.
        if (!keys.empty() && key.time < keys.back().time) fail(where, kp, "keys must be in order of time");
        keys.push_back(key);
    }
    return keys;
}

// Matches against toString, so the accepted spellings are exactly the ones it returns, case
// included. A value that is not a string falls through to the error.
WrapMode readWrapMode(const Json& j, const std::string& where) {
    if (j.is_string()) {
        for (WrapMode m : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
            if (j.get<std::string>() == toString(m)) return m;
    }
    fail(where, "/wrapMode", "expected Once, Loop, PingPong or ClampForever, got " + j.dump());
}

Interpolation readInterpolation(const Json& j, const std::string& where, const std::string& ptr) {
    if (j == "linear") return Interpolation::Linear;
    if (j == "smooth") return Interpolation::Smooth;
    if (j == "step") return Interpolation::Step;
    fail(where, ptr, "expected linear, smooth or step, got " + j.dump());
}

}  // namespace

const char* toString(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Once";
}

// The caller must check that the channel has keys: a track is only guaranteed one non-empty list
// out of three. The same holds for rotationAt and scaleAt.
Vec3 AnimationClip::Track::positionAt(float time) const {
    return sampleVec(position, time, interpolation);
}
Quat AnimationClip::Track::rotationAt(float time) const {
    return sampleRot(rotation, time, interpolation);
}
Vec3 AnimationClip::Track::scaleAt(float time) const {
    return sampleVec(scale, time, interpolation);
}

float AnimationClip::wrapTime(float time, float length, WrapMode mode) {
    // Keeps fmod from dividing by zero, which would give NaN.
    if (length <= 0) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of the time, so -0.25 in a clip of length 1 is lifted to 0.75. A
            // time of exactly `length` gives 0, the start of the next pass.
            float u = std::fmod(time, length);
            return u < 0 ? u + length : u;
        }
        case WrapMode::PingPong: {
            // One cycle is there and back. With length 2, time 3 is on the way back and gives 4 -
            // 3 = 1, while time 5 wraps to 1 on the way out.
            float u = std::fmod(time, 2 * length);
            if (u < 0) u += 2 * length;
            return u > length ? 2 * length - u : u;
        }
        // Both hold the end here; stopping and rewinding a Once clip is not done by this function.
        case WrapMode::Once:
        case WrapMode::ClampForever:
            return std::clamp(time, 0.0f, length);
    }
    return 0;
}

AnimationClip AnimationClip::fromJson(const Json& j, const std::string& where,
                                      const std::string& defaultName) {
    if (!j.is_object())
        fail(where, "", "expected a clip {\"length\": ..., \"wrapMode\": ..., \"tracks\": [...]}");
    AnimationClip clip;
    clip.name = defaultName;
    // Tells a given length of 0 from a missing one.
    bool hasLength = false;
    for (auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string() || value.get<std::string>().empty())
                fail(where, "/name", "expected a non-empty name");
            clip.name = value.get<std::string>();
        } else if (key == "length") {
            if (!readFinite(value, clip.length) || clip.length < 0)
                fail(where, "/length", "expected the length in seconds, 0 or more");
            hasLength = true;
        } else if (key == "wrapMode") {
            clip.wrapMode = readWrapMode(value, where);
        } else if (key == "tracks") {
            if (!value.is_array()) fail(where, "/tracks", "expected a list of tracks");
        } else {
            fail(where, "/" + key, "unknown key (expected name, length, wrapMode or tracks)");
        }
    }
    // Gives the reference below something to bind to, so a clip without tracks is valid and an
    // existing list is not copied.
    const Json empty = Json::array();
    const Json& tracks = j.contains("tracks") ? j["tracks"] : empty;
    float lastKey = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const Json& t = tracks[i];
        const std::string tp = "/tracks/" + std::to_string(i);
        if (!t.is_object()) fail(where, tp, "expected a track {\"path\": ..., \"position\": [...], ...}");
        Track track;
        for (auto& [key, value] : t.items()) {
            const std::string kp = tp + "/" + key;
            auto same = [](const Vec3& v) { return v; };
            if (key == "path") {
                if (!value.is_string()) fail(where, kp, "expected a path of names such as \"Arm/Hand\"");
                track.path = value.get<std::string>();
            } else if (key == "interpolation") {
                track.interpolation = readInterpolation(value, where, kp);
            } else if (key == "position") {
                track.position = readKeys<VecKey>(value, where, kp, same);
            } else if (key == "scale") {
                track.scale = readKeys<VecKey>(value, where, kp, same);
            } else if (key == "rotation") {
                track.rotation =
                    readKeys<RotKey>(value, where, kp, [](const Vec3& e) { return fromEuler(e); });
            } else {
                fail(where, kp, "unknown key (expected path, interpolation, position, rotation or scale)");
            }
        }
        // Catches tracks that name no channel as well as those whose lists are all empty.
        if (track.position.empty() && track.rotation.empty() && track.scale.empty())
            fail(where, tp, "a track needs position, rotation or scale keys");
        // Keys are sorted, so back() is the latest of each channel. Position ending at 1 and
        // rotation at 1.5 give 1.5.
        for (const auto* keys : {&track.position, &track.scale})
            if (!keys->empty()) lastKey = std::max(lastKey, keys->back().time);
        if (!track.rotation.empty()) lastKey = std::max(lastKey, track.rotation.back().time);
        for (const Track& other : clip.tracks)
            if (other.path == track.path) fail(where, tp, "a second track for path \"" + track.path + "\"");
        clip.tracks.push_back(std::move(track));
    }
    // A given length wins even when it differs from the last key: a shorter one cuts the keys off,
    // a longer one holds the last pose.
    if (!hasLength) clip.length = lastKey;
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, const std::string& where,
                                                    const std::string& defaultName) {
    Json j;
    // Only the parser's errors need converting, with their text kept; fromJson stays outside
    // because it reports its own as AnimationClipError.
    try {
        j = LevelLoader::parse(text, where);
    } catch (const std::exception& e) {
        throw AnimationClipError(e.what());
    }
    return std::make_shared<AnimationClip>(fromJson(j, where, defaultName));
}

std::shared_ptr<AnimationClip> AnimationClip::loadFile(const std::string& file) {
    Json j;
    try {
        j = LevelLoader::parseFile(file, file);
    } catch (const std::exception& e) {
        throw AnimationClipError(e.what());
    }
    // The stem of "clips/Open.json" is "Open", used unless the file gives a name.
    return std::make_shared<AnimationClip>(fromJson(j, file, std::filesystem::path(file).stem().string()));
}

namespace {

const AssetRegistration<AnimationClip> kClipAsset("AnimationClip", [](const std::string& file, AssetStore&) {
    return AnimationClip::loadFile(file);
});

// The numbers repeat the WrapMode enumerators and must change together with them.
const EnumRegistration<WrapMode> kWrapMode("WrapMode",
                                           {{"Once", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}});

}  // namespace

}  // namespace wf
