#pragma once
// Test helpers: a world with builders for floors, walls, ramps and meshes, and a walker that
// drives a character controller the way the character motor does (gravity, and a push down
// onto the ground while grounded).

#include "engine/core/MeshData.h"
#include "engine/physics/sim/Simulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace wf::test {

inline float radians(float degrees) {
    return degrees * 3.14159265358979f / 180.0f;
}

struct PhysicsScene {
    Simulation world;

    ColliderId box(const Vec3& centre, const Vec3& size, const Quat& rotation = kIdentity,
                   const PhysicMaterial& material = {}) {
        ColliderDesc d = ColliderDesc::box(size);
        d.material = material;
        Pose p;
        p.position = centre;
        p.rotation = rotation;
        return world.createCollider(d, p);
    }

    /// A large floor whose top is at height y.
    ColliderId floor(float y = 0, const PhysicMaterial& material = {}) {
        return box({0, y - 0.5f, 0}, {400, 1, 400}, kIdentity, material);
    }

    /// A slab whose top face rises along +z from (x, 0, startZ) at `degrees`, `length` long.
    ColliderId ramp(float degrees, float startZ, float length, float width = 10,
                    const PhysicMaterial& material = {}) {
        const float thickness = 2;
        Quat q = angleAxis(-degrees, {1, 0, 0});
        Vec3 along = q * Vec3(0, 0, 1);
        Vec3 normal = q * Vec3(0, 1, 0);
        Vec3 midTop = Vec3(0, 0, startZ) + along * (0.5f * length);
        return box(midTop - normal * (0.5f * thickness), {width, thickness, length}, q, material);
    }

    /// A dynamic body of shape `desc` with its centre at `at`.
    ColliderId body(const ColliderDesc& desc, const Vec3& at) {
        Pose p;
        p.position = at;
        const ColliderId id = world.createCollider(desc, p);
        world.setBody(id, {});
        return id;
    }

    /// A controller whose capsule bottom rests a skin above `feet`.
    ControllerHandle controller(const Vec3& feet, CharacterControllerDesc desc = {}) {
        return world.createController(desc, feet + Vec3(0, 0.5f * desc.height + desc.skinWidth, 0));
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }

    /// Events taken from the queue, in order.
    std::vector<PhysicsEvent> drain() {
        std::vector<PhysicsEvent> out;
        PhysicsEvent e;
        while (world.pollEvent(e)) out.push_back(e);
        return out;
    }
};

/// Height of a controller's capsule bottom.
inline float feetOf(const ControllerHandle& cc) {
    CharacterControllerDesc d = cc.desc();
    return cc.position().y + d.center.y - std::max(0.5f * d.height, d.radius);
}

/// A grid of quads in the xz plane at height y, facing up; `cells` per side, `size` wide.
inline MeshData gridMesh(int cells, float size, float y = 0, Vec3 origin = {0, 0, 0}) {
    MeshData m;
    float step = size / float(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            m.positions.push_back(origin +
                                  Vec3(float(i) * step - 0.5f * size, y, float(j) * step - 0.5f * size));
        }
    }
    auto at = [&](int i, int j) { return std::uint32_t(j * (cells + 1) + i); };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Clockwise seen from above (+y), the front side.
            m.indices.insert(m.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j)});
            m.indices.insert(m.indices.end(), {at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
        }
    }
    return m;
}

/// Drives a controller like the character motor: gravity, a downward push of at least the
/// step offset while grounded, and that push undone when the ground is lost.
struct Walker {
    ControllerHandle cc;
    float gravity = 20;
    float verticalSpeed = 0;
    bool grounded = false;

    unsigned frame(const Vec3& horizontalVelocity, float dt = Time::kFixedDeltaTime) {
        verticalSpeed =
            grounded ? std::min(0.0f, verticalSpeed) - gravity * dt : verticalSpeed - gravity * dt;
        verticalSpeed = std::max(verticalSpeed, -20.0f);
        Vec3 offset(horizontalVelocity.x * dt, verticalSpeed * dt, horizontalVelocity.z * dt);
        float push = std::max(cc.desc().stepOffset, std::sqrt(offset.x * offset.x + offset.z * offset.z));
        if (grounded) offset.y -= push;
        unsigned flags = cc.move(offset, dt);
        bool nowGrounded = hasFlag(flags, CollidedBelow);
        if (grounded && !nowGrounded) cc.setPosition(cc.position() + Vec3(0, push, 0));
        float actual = cc.velocity().y;
        if (!(actual < verticalSpeed - 0.001f && actual < 0)) verticalSpeed = actual;
        grounded = nowGrounded;
        return flags;
    }
};

}  // namespace wf::test
