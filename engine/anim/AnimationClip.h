#pragma once
// A legacy animation clip: keyframed local position, rotation and scale of an
// object and of its children by path, with a length and a wrap mode.
//
// Clip file (asset type "AnimationClip"):
//   {"name": "Open",            optional; default: the file name without extension
//    "length": 1.0,             optional; default: the time of the last key
//    "wrapMode": "Once",        Once | Loop | PingPong | ClampForever; default Once
//    "tracks": [
//      {"path": "",             the animated object itself; "Leaf/Hinge" for a child by path
//       "interpolation": "linear",        linear | smooth | step; default linear
//       "position": [[0, [0, 0, 0]], [1, [0, 2, 0]]],
//       "rotation": [[0, [0, 0, 0]], {"time": 1, "value": [0, 90, 0]}],
//       "scale": [[0, [1, 1, 1]]]}]}
// Keys are [time, [x, y, z]] or {"time": t, "value": [x, y, z]}, in order of
// time. Rotations are keyed as Euler degrees (the engine's z-x-y order) and
// interpolated as quaternions along the shorter arc, so keys more than 180°
// apart need a key in between.

#include "engine/core/Field.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace wf {

/// What a clip does at its end; the values match the mainstream engines' numbering.
enum class WrapMode {
    Once = 1,          ///< stops at the end and rewinds to 0
    Loop = 2,          ///< starts over from 0
    PingPong = 4,      ///< plays back and forth
    ClampForever = 8,  ///< holds the last pose and keeps playing
};

/// How a track moves between two keys.
enum class Interpolation { Linear, Smooth, Step };

/// A clip that cannot be read; what() names the file, the JSON pointer and the reason.
class AnimationClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnimationClip {
public:
    struct VecKey {
        float time = 0;
        Vec3 value{0};
    };
    struct RotKey {
        float time = 0;
        Quat value = kIdentity;
    };
    /// The curves of one animated transform.
    struct Track {
        std::string path;  ///< names below the animated object ("Arm/Hand"); empty: the object itself
        Interpolation interpolation = Interpolation::Linear;
        std::vector<VecKey> position;  ///< local position; empty: not animated
        std::vector<RotKey> rotation;  ///< local rotation; empty: not animated
        std::vector<VecKey> scale;     ///< local scale; empty: not animated

        /// Local pose at `time` seconds of clip time (clamped to the keys).
        Vec3 positionAt(float time) const;
        Quat rotationAt(float time) const;
        Vec3 scaleAt(float time) const;
    };

    std::string name;                    ///< the name Animation plays it by
    float length = 0;                    ///< seconds
    WrapMode wrapMode = WrapMode::Once;  ///< what the clip does at its end; states start with it
    std::vector<Track> tracks;           ///< at most one per path

    /// Reads a clip from its JSON form; `where` names the source in errors and `defaultName`
    /// is used when the clip gives no name. Throws AnimationClipError.
    static AnimationClip fromJson(const Json& j, const std::string& where, const std::string& defaultName);
    /// Reads a clip file; its default name is the file name without extension. Throws AnimationClipError.
    static std::shared_ptr<AnimationClip> loadFile(const std::string& file);
    /// Same as fromJson, from text (tests, tools). Throws AnimationClipError.
    static std::shared_ptr<AnimationClip> parse(const std::string& text, const std::string& where,
                                                const std::string& defaultName = "clip");

    /// Clip time in 0…length for `time` seconds of playback under `mode`.
    static float wrapTime(float time, float length, WrapMode mode);
};

/// "Once", "Loop", "PingPong", "ClampForever".
const char* toString(WrapMode mode);

}  // namespace wf
