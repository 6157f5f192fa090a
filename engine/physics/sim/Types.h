#pragma once
// Plain data of the physics simulation: ids, descriptions, hits and events. Units are metres,
// seconds and kilograms; angles are degrees, as everywhere in the engine. A step is
// Time::kFixedDeltaTime long.

#include "engine/core/Math.h"
#include "engine/core/Time.h"

#include <array>
#include <compare>
#include <cstdint>
#include <limits>

namespace wf {

struct MeshData;

/// Layer that queries skip unless their mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
/// Mask queries use by default: every layer but "Ignore Raycast".
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// Handle of a collider (a character controller is one too). Index plus generation: a removed
/// collider's id stays detectably invalid even after its slot is reused.
struct ColliderId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  ///< 0 never names a collider

    bool isNull() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ColliderId, ColliderId) = default;
    friend auto operator<=>(ColliderId, ColliderId) = default;
};

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule, Mesh };
enum class Axis : std::uint8_t { X, Y, Z };

/// Surface properties. Contacts combine two materials by averaging each value.
struct PhysicMaterial {
    float dynamicFriction = 0.6f;  ///< while sliding
    float staticFriction = 0.6f;   ///< while at rest relative to the other side
    float bounciness = 0.0f;       ///< 0 no bounce … 1 no energy lost
    friend bool operator==(const PhysicMaterial&, const PhysicMaterial&) = default;
};

/// What a collider is. Sizes are in the owner's local units; the pose's scale multiplies them.
struct ColliderDesc {
    ColliderShape shape = ColliderShape::Box;
    Vec3 center{0, 0, 0};            ///< shape centre in the owner's local space
    Vec3 size{1, 1, 1};              ///< box edge lengths
    float radius = 0.5f;             ///< sphere and capsule
    float height = 2.0f;             ///< capsule, end to end including the caps
    Axis direction = Axis::Y;        ///< capsule axis
    const MeshData* mesh = nullptr;  ///< mesh shape: triangles copied at creation; static or kinematic only
    bool isTrigger = false;          ///< reports overlaps, never blocks
    int layer = 0;                   ///< 0…31
    PhysicMaterial material;
    /// Colliders sharing a nonzero group never touch, block or trigger each other: the parts of
    /// one body. Queries are not affected.
    std::uint64_t group = 0;

    static ColliderDesc box(const Vec3& size, const Vec3& center = {0, 0, 0}) {
        ColliderDesc d;
        d.size = size;
        d.center = center;
        return d;
    }
    static ColliderDesc sphere(float radius, const Vec3& center = {0, 0, 0}) {
        ColliderDesc d;
        d.shape = ColliderShape::Sphere;
        d.radius = radius;
        d.center = center;
        return d;
    }
    static ColliderDesc capsule(float radius, float height, const Vec3& center = {0, 0, 0}) {
        ColliderDesc d;
        d.shape = ColliderShape::Capsule;
        d.radius = radius;
        d.height = height;
        d.center = center;
        return d;
    }
    static ColliderDesc triangleMesh(const MeshData& mesh) {
        ColliderDesc d;
        d.shape = ColliderShape::Mesh;
        d.mesh = &mesh;
        return d;
    }
};

/// Placement of a collider's owner: world position, rotation and lossy scale.
struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentity;
    Vec3 scale{1, 1, 1};
};

/// Axes a rigid body may not move along or turn about (world axes), combinable with |.
enum class BodyConstraints : std::uint8_t {
    None = 0,
    FreezePositionX = 1 << 0,
    FreezePositionY = 1 << 1,
    FreezePositionZ = 1 << 2,
    FreezeRotationX = 1 << 3,
    FreezeRotationY = 1 << 4,
    FreezeRotationZ = 1 << 5,
    FreezePosition = 0b000111,
    FreezeRotation = 0b111000,
};
constexpr BodyConstraints operator|(BodyConstraints a, BodyConstraints b) {
    return BodyConstraints(std::uint8_t(a) | std::uint8_t(b));
}
constexpr bool hasAll(BodyConstraints set, BodyConstraints flags) {
    return (std::uint8_t(set) & std::uint8_t(flags)) == std::uint8_t(flags);
}

/// A rigid body makes its collider move under forces, or, when kinematic, by its pose alone.
struct BodyDesc {
    float mass = 1.0f;         ///< kg, > 0
    bool isKinematic = false;  ///< moved only by pose changes; pushes dynamic bodies
    bool useGravity = true;
    float drag = 0.0f;          ///< per second: velocity × (1 − drag × dt) each step
    float angularDrag = 0.05f;  ///< per second, as drag for the angular velocity
    BodyConstraints constraints = BodyConstraints::None;
};

/// How addForce interprets its vector.
enum class ForceMode : std::uint8_t {
    Force,           ///< N, acts during the next step: Δv = F / m × dt
    Impulse,         ///< N·s, at once: Δv = F / m
    VelocityChange,  ///< m/s, at once: Δv = F
    Acceleration,    ///< m/s², acts during the next step: Δv = a × dt
};

/// Sides of a character controller's capsule touched by a move, combinable with |.
enum CollisionFlags : unsigned { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };
/// The CollisionFlags bits `set` include `flag`.
constexpr bool hasFlag(unsigned set, CollisionFlags flag) {
    return (set & flag) != 0;
}

/// A character controller: an upright capsule moved by displacements with collide-and-slide.
struct CharacterControllerDesc {
    float height = 2.0f;  ///< end to end including the caps
    float radius = 0.5f;
    Vec3 center{0, 0, 0};      ///< capsule centre relative to the controller's position (world axes)
    float slopeLimit = 45.0f;  ///< steepest walkable ground, degrees from horizontal
    float stepOffset = 0.3f;   ///< tallest ledge climbed without jumping
    float skinWidth = 0.08f;   ///< gap kept between the capsule and what it touches
    int layer = 0;             ///< 0…31, for queries
    PhysicMaterial material;
    std::uint64_t group = 0;  ///< as ColliderDesc::group: its moves pass through its own group
};

/// One contact of a controller move, given to the controller's contact hook.
struct ControllerHit {
    Vec3 point{0, 0, 0};          ///< on the surface that was hit
    Vec3 normal{0, 0, 0};         ///< surface normal there, facing the controller
    ColliderId collider;          ///< what was hit
    std::uint64_t user = 0;       ///< its user value
    Vec3 moveDirection{0, 0, 0};  ///< unit direction of the whole requested move
    float moveLength = 0.0f;      ///< distance travelled in this move when the contact happened
};

/// Whether a query reports trigger volumes.
enum class QueryTriggers : std::uint8_t { Collide, Ignore };

struct QueryHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};  ///< facing the ray's origin
    float distance = 0.0f;
    ColliderId collider;
    std::uint64_t user = 0;
    PhysicMaterial material;
};

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};  ///< unit length
};

/// A perspective camera, for rays through screen points.
struct RayCamera {
    Vec3 position{0, 0, 0};
    Quat rotation = kIdentity;  ///< looks along its +z, up is its +y
    float verticalFov = 60.0f;  ///< degrees
    Vec2 screenSize{1, 1};      ///< pixels
};

enum class PhysicsEventType : std::uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionExit
};

struct PairContact {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};     ///< points from b towards a
    float separation = 0.0f;  ///< negative while penetrating
};

/// Something that happened between two colliders at a physics step. Each event names both
/// sides; the caller delivers it to each side that can still receive it.
struct PhysicsEvent {
    PhysicsEventType type = PhysicsEventType::TriggerEnter;
    ColliderId a, b;  ///< a has the lower index
    std::uint64_t userA = 0, userB = 0;
    Vec3 relativeVelocity{0, 0, 0};  ///< collisions: velocity of a minus velocity of b before the step
    std::uint8_t contactCount = 0;   ///< collision entry: contacts used in `contacts`
    std::array<PairContact, 4> contacts{};
    std::uint32_t epochA = 0, epochB = 0;  ///< switch-off counts when queued; see Simulation::canReceive
};

}  // namespace wf
