#include "engine/physics/MeshCollider.h"

#include "engine/core/Registry.h"

#include <map>
#include <memory>
#include <stdexcept>

namespace wf {

namespace {

// Built once per process and shared: the simulation copies the triangles it needs.
const MeshData* primitiveMesh(const std::string& name, std::string& error) {
    static std::map<std::string, std::unique_ptr<const MeshData>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        try {
            it = cache.emplace(name, std::make_unique<const MeshData>(MeshData::primitive(name))).first;
        } catch (const std::exception& e) {
            error = e.what();
            return nullptr;
        }
    }
    return it->second.get();
}

}  // namespace

FieldProblem MeshCollider::shapeProblem() const {
    // An empty one loads: game code may give it its mesh later (the physics says so if not).
    if (mesh || primitive.empty()) return {};
    ColliderDesc desc;
    return {"primitive", describeShape(desc)};
}

std::string MeshCollider::describeShape(ColliderDesc& desc) const {
    desc.shape = ColliderShape::Mesh;
    if (mesh) {
        desc.mesh = mesh.get();
        return {};
    }
    if (primitive.empty()) return "has neither a mesh nor a primitive";
    std::string error;
    desc.mesh = primitiveMesh(primitive, error);
    return error;
}

namespace {
const Registration<MeshCollider> kMeshCollider("MeshCollider", [](auto& t) {
    t.template base<Collider>();
    WF_FIELDS(t, mesh, primitive);
    t.check([](const MeshCollider& c, std::vector<FieldProblem>& out) {
        if (FieldProblem p = c.shapeProblem(); !p.reason.empty()) out.push_back(std::move(p));
    });
});
}  // namespace

}  // namespace wf
