#pragma once
// Blends weighted clip samples into one local pose per animated transform and
// writes it to the transforms. Shared by Animation and Animator: each keeps
// one blender, whose bindings map track paths to transforms below its object.
//
// Samples are added layer by layer, highest layer first. Within a layer the
// weights are averaged; a layer whose weights add up to 1 or more hides the
// layers below it for the properties it animates, and a lighter layer leaves
// them the rest. Whatever weight is left at the end is shared out in
// proportion, so a lone clip fading in still poses fully.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace wf {

class Log;

class PoseBlender {
public:
    /// Forgets the blend of the previous frame.
    void begin();
    /// Adds `clip` at `clipTime` seconds with `weight` to the current layer. `trackBindings` caches,
    /// per track of the clip, its binding index; pass the same vector for the same clip every frame.
    void add(const AnimationClip& clip, float clipTime, float weight, std::vector<int>& trackBindings);
    /// Closes the current layer; the next add() starts the layer below it.
    void endLayer();
    /// Writes the blended local pose of each bound transform below `root`; properties that nothing
    /// animated stay as they are. Warns once per path that names no transform, as
    /// "<kind> on '<root's object>': no child 'path' to animate".
    void apply(Transform& root, Log& log, const char* kind);
    /// Number of distinct paths bound so far.
    int bindingCount() const { return static_cast<int>(bindings_.size()); }

private:
    struct Binding {
        std::string path;
        Ref<Transform> target;
        bool warned = false;
    };
    struct Sum {
        Vec3 position{0};
        float positionWeight = 0;
        Vec4 rotation{0};  // quaternion sum, w x y z, kept on the side of the first one added
        float rotationWeight = 0;
        Vec3 scale{0};
        float scaleWeight = 0;
    };
    struct Left {
        float position = 1, rotation = 1, scale = 1;
    };
    int bind(const std::string& path);
    Transform* resolve(Binding& b, Transform& root);

    std::vector<Binding> bindings_;
    std::unordered_map<std::string, int> byPath_;
    std::vector<Sum> layer_;  // the layer being added
    std::vector<Sum> total_;  // the layers closed so far
    std::vector<Left> left_;  // weight the closed layers left to the ones below
    bool layerOpen_ = false;
};

}  // namespace wf
