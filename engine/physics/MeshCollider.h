#pragma once
// A static triangle-mesh collider: the triangles of a mesh asset, or of a built-in primitive
// ("plane", "box", "sphere", "capsule", "cylinder"; see MeshData::primitive) when `mesh` is
// unset. Triangles collide from their front side (clockwise seen from the front) only.
// Collider::center offsets the mesh. With a Rigidbody it can only be kinematic.

#include "engine/core/MeshData.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

#include <string>

namespace wf {

class MeshCollider : public Collider {
public:
    // Designer fields, in registration order.
    Asset<MeshData> mesh;   ///< asset type "Mesh"
    std::string primitive;  ///< used when mesh is unset

    /// A primitive name the physics cannot build ({} otherwise; an empty collider is the run time's to
    /// report).
    FieldProblem shapeProblem() const;

private:
    std::string describeShape(ColliderDesc& desc) const override;
};

}  // namespace wf
