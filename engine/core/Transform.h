#pragma once
// Position, rotation and scale of an object, local to its parent, with world-space views.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace wf {

enum class Space { World, Self };

class Transform;

/// Told of a change of a transform it watches (see Transform::watch).
class TransformWatcher {
public:
    /// `t`'s local pose or parent changed, or its object's layer did. Called once until the
    /// watcher calls t.watch() again, so a transform set many times costs one call.
    virtual void transformChanged(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform final : public Component {
public:
    // Local pose, relative to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        touch();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        touch();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    /// Local Euler angles in degrees, each in 0 <= a < 360.
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(fromEuler(e)); }

    // World pose.
    Vec3 position() const;
    void setPosition(const Vec3& p);
    Quat rotation() const;
    void setRotation(const Quat& q);
    /// World Euler angles in degrees, each in 0 <= a < 360.
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    void setEulerAngles(const Vec3& e) { setRotation(fromEuler(e)); }
    /// World scale ignoring skew: the product of the scales up the chain.
    Vec3 lossyScale() const;
    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    Vec3 forward() const { return rotation() * vec3::forward; }
    Vec3 right() const { return rotation() * vec3::right; }
    Vec3 up() const { return rotation() * vec3::up; }
    void setForward(const Vec3& f) { setRotation(lookRotation(f)); }

    void translate(const Vec3& delta, Space relativeTo = Space::Self);
    /// Rotates by Euler angles (degrees), about local axes or world axes.
    void rotate(const Vec3& eulerDegrees, Space relativeTo = Space::Self);
    void rotate(const Vec3& axis, float degrees, Space relativeTo = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    /// Turns so that forward points at `target`.
    void lookAt(const Vec3& target, const Vec3& worldUp = vec3::up);

    Vec3 transformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const;  ///< rotation only
    Vec3 transformVector(const Vec3& v) const;     ///< rotation and scale
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 inverseTransformDirection(const Vec3& d) const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Reparents; with worldPositionStays the world pose is kept, otherwise the local one.
    void setParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int i) const { return children_.at(static_cast<size_t>(i)); }
    /// Child by name, or by a path of names ("Arm/Hand"); nullptr when absent.
    Transform* find(const std::string& path) const;
    Transform& root();
    bool isChildOf(const Transform& other) const;
    /// Counts every change of this transform's local pose or parent.
    unsigned long version() const { return version_; }
    /// Makes `w` (or nobody, for null) the one watcher told of this transform's next change.
    void watch(TransformWatcher* w) {
        watcher_ = w;
        told_ = false;
    }
    TransformWatcher* watcher() const { return watcher_; }

private:
    friend class World;
    friend class GameObject;
    void touch() {
        ++version_;
        tell();
    }
    void tell() {
        if (!watcher_ || told_) return;
        told_ = true;
        watcher_->transformChanged(*this);
    }

    Vec3 localPosition_{0};
    Quat localRotation_ = kIdentity;
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned long version_ = 0;
    TransformWatcher* watcher_ = nullptr;
    bool told_ = false;
};

}  // namespace wf
