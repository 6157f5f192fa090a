/*
 * Blends weighted clip samples for one frame in two stages and writes the result to transforms. A
 * frame starts with begin(), then add() for the clips of the highest layer, endLayer(), the same
 * for each lower layer, and finally apply(). Samples gather in layer_; closing the layer averages
 * them into total_ and takes their share out of left_. These three vectors run parallel to
 * bindings_, so one binding index addresses all of them.
 */
#include "engine/anim/PoseBlender.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace wf {

namespace {

// The w part goes first, into the vector's x; apply() rebuilds the quaternion in that same order.
Vec4 toVec(const Quat& q) {
    return {q.w, q.x, q.y, q.z};
}

// q and -q are the same rotation; summing opposite signs would cancel them out.
void addRotation(Vec4& sum, float& sumWeight, Vec4 v, float weight) {
    // The first rotation sets the side. A sum of (1,0,0,0) and an incoming (-1,0,0,0) give a dot
    // product of -1, so the newcomer is flipped.
    if (sumWeight > 0 && glm::dot(v, sum) < 0) v = -v;
    sum += v * weight;
    sumWeight += weight;
}

}  // namespace

// Bindings survive, so the indices cached in callers' trackBindings stay valid from frame to
// frame.
void PoseBlender::begin() {
    std::fill(layer_.begin(), layer_.end(), Sum{});
    std::fill(total_.begin(), total_.end(), Sum{});
    std::fill(left_.begin(), left_.end(), Left{});
    layerOpen_ = false;
}

int PoseBlender::bind(const std::string& path) {
    // Clips that animate the same path get the same index, which is how their samples meet in one
    // Sum.
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    const int index = static_cast<int>(bindings_.size());
    bindings_.push_back({path, {}, false});
    layer_.emplace_back();
    total_.emplace_back();
    left_.emplace_back();
    byPath_.emplace(path, index);
    return index;
}

void PoseBlender::add(const AnimationClip& clip, float clipTime, float weight,
                      std::vector<int>& trackBindings) {
    // Returns before the layer opens, so a weightless clip binds no paths and takes nothing from
    // lower layers.
    if (weight <= 0) return;
    if (trackBindings.size() != clip.tracks.size()) {
        trackBindings.resize(clip.tracks.size());
        for (size_t i = 0; i < clip.tracks.size(); ++i) trackBindings[i] = bind(clip.tracks[i].path);
    }
    layerOpen_ = true;
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationClip::Track& t = clip.tracks[i];
        Sum& s = layer_[static_cast<size_t>(trackBindings[i])];
        // A property without keys adds no weight, so lower layers can still supply it.
        if (!t.position.empty()) {
            s.position += t.positionAt(clipTime) * weight;
            s.positionWeight += weight;
        }
        if (!t.rotation.empty())
            addRotation(s.rotation, s.rotationWeight, toVec(t.rotationAt(clipTime)), weight);
        if (!t.scale.empty()) {
            s.scale += t.scaleAt(clipTime) * weight;
            s.scaleWeight += weight;
        }
    }
}

void PoseBlender::endLayer() {
    if (!layerOpen_) return;
    layerOpen_ = false;
    for (size_t i = 0; i < layer_.size(); ++i) {
        Sum& l = layer_[i];
        Sum& t = total_[i];
        Left& left = left_[i];
        if (l.positionWeight > 0 && left.position > 0) {
            // A top layer of weight 0.25 takes 0.25 and leaves 0.75 for those below; one of weight
            // 1.5 is capped at 1 and leaves 0.
            const float share = left.position * std::min(l.positionWeight, 1.0f);
            t.position += l.position / l.positionWeight * share;
            t.positionWeight += share;
            left.position -= share;
        }
        // A sum of zero length has no direction, and normalising it would give NaN.
        if (l.rotationWeight > 0 && left.rotation > 0 && glm::dot(l.rotation, l.rotation) > 0) {
            const float share = left.rotation * std::min(l.rotationWeight, 1.0f);
            addRotation(t.rotation, t.rotationWeight, glm::normalize(l.rotation), share);
            left.rotation -= share;
        }
        if (l.scaleWeight > 0 && left.scale > 0) {
            const float share = left.scale * std::min(l.scaleWeight, 1.0f);
            t.scale += l.scale / l.scaleWeight * share;
            t.scaleWeight += share;
            left.scale -= share;
        }
        l = Sum{};
    }
}

Transform* PoseBlender::resolve(Binding& b, Transform& root) {
    Transform* t = b.target.get();
    // The cached target counts only while it is still below the root; otherwise the path is looked
    // up again.
    if (t && t->isChildOf(root)) return t;
    t = b.path.empty() ? &root : root.find(b.path);
    b.target = t;
    return t;
}

void PoseBlender::apply(Transform& root, Log& log, const char* kind) {
    // Closes the last layer, so the caller need not.
    endLayer();
    for (size_t i = 0; i < bindings_.size(); ++i) {
        const Sum& s = total_[i];
        // Tested before resolve(), so a path that nothing animated this frame cannot warn.
        if (s.positionWeight <= 0 && s.rotationWeight <= 0 && s.scaleWeight <= 0) continue;
        Binding& b = bindings_[i];
        Transform* t = resolve(b, root);
        if (!t) {
            if (!b.warned)
                log.warning(std::string(kind) + " on '" + root.gameObject().name() + "': no child '" +
                            b.path + "' to animate");
            b.warned = true;
            continue;
        }
        // Once found, a path that goes missing later warns again.
        b.warned = false;
        // Writing only changed values keeps a held pose from looking like a move every frame.
        if (s.positionWeight > 0) {
            // A lone clip of weight 0.25 holds a quarter of its position here; dividing by 0.25
            // restores it in full.
            const Vec3 p = s.position / s.positionWeight;
            if (p != t->localPosition()) t->setLocalPosition(p);
        }
        if (s.rotationWeight > 0 && glm::dot(s.rotation, s.rotation) > 0) {
            const Vec4 v = glm::normalize(s.rotation);
            const Quat q{v.x, v.y, v.z, v.w};
            // Compared with what the transform would store: it normalises again.
            if (glm::normalize(q) != t->localRotation()) t->setLocalRotation(q);
        }
        if (s.scaleWeight > 0) {
            const Vec3 sc = s.scale / s.scaleWeight;
            if (sc != t->localScale()) t->setLocalScale(sc);
        }
    }
}

}  // namespace wf
