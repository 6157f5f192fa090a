/*
 * Runs the physics world on Bullet: colliders, rigid bodies, triggers, upright character capsules
 * and the queries against them. Each collider is a heap-held record in a numbered slot, found
 * through an id whose generation must match the slot's, and owns its shape and its Bullet object.
 * A change that Bullet cannot take in place goes through detach, buildShape, buildObject and
 * attach, in that order, so that Bullet's world holds no object whose shape is being replaced. A
 * step solves ordinary contacts first, collects collisions from them, then tests trigger pairs
 * against the final positions and closes the event tracker's step. Rays are cut to the world's
 * bounds and walked through the broadphase; sphere queries take its candidates and test each one
 * exactly.
 */
#include "engine/physics/sim/Simulation.h"

#include "engine/core/FreeSlots.h"
#include "engine/core/MeshData.h"
#include "engine/physics/sim/SimulationImpl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace wf {

namespace {

constexpr float kPi = 3.14159265358979f;
// Bullet works in radians and the public angular values are in degrees: multiply by this on the
// way out, divide on the way in. 180 degrees per second goes in as 3.14159.
constexpr float kDegreesPerRadian = 180.0f / kPi;
/// Contacts closer than this count as touching for collision events; Bullet keeps resting
/// contacts a little apart.
constexpr float kTouchDistance = 0.01f;
/// Below this sliding speed (m/s) a contact uses static friction.
constexpr float kStickSpeed = 0.02f;

// Index and generation, as in "7:2", so an error tells a stale id from the one now using the same
// slot.
std::string idText(ColliderId id) {
    return std::to_string(id.index) + ":" + std::to_string(id.generation);
}

// NaN and both infinities fail. Callers check before they store a value, because one such number
// in a transform or box would spread through the tree and the solver.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The layer becomes a shift count in attach and queryAccepts, and shifting a 32-bit one by 32 or
// more is undefined. `what` starts the message.
void requireLayer(int layer, const char* what) {
    if (layer < 0 || layer > 31) {
        throw std::invalid_argument(std::string(what) + ": layer " + std::to_string(layer) +
                                    " is outside 0…31");
    }
}

// Throws before the caller has changed anything. `needMesh` is false only when setDesc keeps the
// mesh already built. Sizes, radii and heights of zero pass.
void validate(const ColliderDesc& d, bool needMesh) {
    requireLayer(d.layer, "collider");
    if (!finite(d.center)) throw std::invalid_argument("collider: centre is not finite");
    switch (d.shape) {
        case ColliderShape::Box:
            if (!finite(d.size) || d.size.x < 0 || d.size.y < 0 || d.size.z < 0) {
                throw std::invalid_argument("box collider: size must be finite and not negative");
            }
            break;
        case ColliderShape::Sphere:
            // Written as !(x >= 0) rather than x < 0, because every comparison with NaN is false
            // and this form therefore rejects it too.
            if (!(d.radius >= 0) || !std::isfinite(d.radius)) {
                throw std::invalid_argument("sphere collider: radius must be finite and not negative");
            }
            break;
        case ColliderShape::Capsule:
            if (!(d.radius >= 0) || !(d.height >= 0) || !std::isfinite(d.radius) ||
                !std::isfinite(d.height)) {
                throw std::invalid_argument(
                    "capsule collider: radius and height must be finite and not negative");
            }
            break;
        case ColliderShape::Mesh: {
            if (!d.mesh) {
                if (needMesh) throw std::invalid_argument("mesh collider: no mesh given");
                break;
            }
            const MeshData& m = *d.mesh;
            std::string name =
                m.path.empty() ? std::string("mesh collider") : "mesh collider \"" + m.path + "\"";
            // buildMesh reads the indices in threes and would silently leave out a remainder of
            // one or two.
            if (m.indices.empty() || m.indices.size() % 3 != 0) {
                throw std::invalid_argument(name + ": needs whole triangles, has " +
                                            std::to_string(m.indices.size()) + " indices");
            }
            // buildMesh uses these indices unchecked, so one past the vertices would read outside
            // the array. With 8 vertices the largest allowed is 7.
            for (std::size_t i = 0; i < m.indices.size(); ++i) {
                if (m.indices[i] >= m.positions.size()) {
                    throw std::invalid_argument(name + ": index " + std::to_string(i) + " is " +
                                                std::to_string(m.indices[i]) + ", past the " +
                                                std::to_string(m.positions.size()) + " vertices");
                }
            }
            // Vertices no triangle uses are checked as well.
            for (const Vec3& p : m.positions) {
                if (!finite(p)) throw std::invalid_argument(name + ": vertex position is not finite");
            }
            break;
        }
    }
}

void validate(const CharacterControllerDesc& d) {
    requireLayer(d.layer, "character controller");
    // True for a NaN, an infinity or a negative number; zero passes.
    auto bad = [](float v) { return !std::isfinite(v) || v < 0; };
    // Unlike the other sizes, the radius may not be zero. The height may be less than two radii:
    // buildShape then makes the capsule a ball.
    if (!(d.radius > 0) || !std::isfinite(d.radius)) {
        throw std::invalid_argument("character controller: radius must be positive");
    }
    if (bad(d.height)) throw std::invalid_argument("character controller: height must not be negative");
    if (bad(d.stepOffset))
        throw std::invalid_argument("character controller: step offset must not be negative");
    if (bad(d.skinWidth))
        throw std::invalid_argument("character controller: skin width must not be negative");
    if (bad(d.slopeLimit) || d.slopeLimit > 180) {
        throw std::invalid_argument("character controller: slope limit must lie in 0…180 degrees");
    }
    if (!finite(d.center)) throw std::invalid_argument("character controller: centre is not finite");
}

void validate(const BodyDesc& d) {
    // Mass must be positive for a kinematic body too, although buildObject gives such a body a
    // mass of zero in Bullet.
    if (!(d.mass > 0) || !std::isfinite(d.mass))
        throw std::invalid_argument("rigid body: mass must be positive");
    // NaN and negatives are refused here, but there is no upper limit: dampingFromDrag clamps what
    // is too large.
    if (!(d.drag >= 0) || !(d.angularDrag >= 0))
        throw std::invalid_argument("rigid body: drag must not be negative");
}

/// Bullet damps by (1 − d)^dt; this gives the same loss per fixed step as v × (1 − drag × dt).
float dampingFromDrag(float drag) {
    // The share of speed kept in one fixed step. With a step of 0.02 s a drag of 1 keeps 0.98; a
    // drag of 50 or more is clamped to keep nothing instead of turning the motion round.
    float perStep = std::clamp(1.0f - drag * Time::kFixedDeltaTime, 0.0f, 1.0f);
    // Solves (1 − d)^dt = perStep for d. For 0.98 and 0.02 s, 0.98^50 is about 0.364, so d is
    // about 0.636, and Bullet's 0.364^0.02 gives 0.98 back.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / Time::kFixedDeltaTime), 0.0f, 1.0f);
}

float maxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Copies the triangles and works out one normal for each, in the same order, so a triangle's
// number in Bullet also finds its entry in faceNormals. Expects data that passed validate. The
// result lives on the heap because the tree shape keeps a pointer to the triangles beside it.
std::unique_ptr<MeshCollision> buildMesh(const MeshData& m) {
    auto mesh = std::make_unique<MeshCollision>();
    mesh->faceNormals.reserve(m.indices.size() / 3);
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        btVector3 a = toBt(m.positions[m.indices[i]]);
        btVector3 b = toBt(m.positions[m.indices[i + 1]]);
        btVector3 c = toBt(m.positions[m.indices[i + 2]]);
        // False leaves shared corners duplicated, which spares a search through the earlier
        // vertices for every corner.
        mesh->triangles.addTriangle(a, b, c, false);
        // The winding decides the side: a (0,0,0), b (0,0,1), c (1,0,0) gives (0,1,0), facing up.
        btVector3 n = (b - a).cross(c - a);
        // A triangle without area gets a zero normal instead of being left out, which would shift
        // the number of every later one. surfaceNormal and ledgeNormal look for that zero before
        // they use it.
        mesh->faceNormals.push_back(n.length2() > 1e-20f ? n.normalized() : btVector3(0, 0, 0));
    }
    // Must follow the loop: the tree is built here from the triangles added so far.
    mesh->bvh = std::make_unique<btBvhTriangleMeshShape>(&mesh->triangles, true, true);
    return mesh;
}

/// Settings a body can change without being rebuilt.
void applyBodySettings(btRigidBody& body, const BodyDesc& b, const btVector3& worldGravity) {
    if (b.useGravity) {
        // The flag is what Bullet reads when the world's gravity changes or a body is added, so it
        // has to agree with the gravity set on the body itself.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        if (!body.isStaticOrKinematicObject()) body.setGravity(worldGravity);
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag only stops later updates; the gravity the body already holds has to be cleared
        // as well.
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(dampingFromDrag(b.drag), dampingFromDrag(b.angularDrag));
    // Bullet multiplies velocity changes by these factors axis by axis. Freezing only position Y
    // gives a linear factor of (1, 0, 1).
    auto free = [&](BodyConstraints c) { return hasAll(b.constraints, c) ? 0.0f : 1.0f; };
    body.setLinearFactor(btVector3(free(BodyConstraints::FreezePositionX),
                                   free(BodyConstraints::FreezePositionY),
                                   free(BodyConstraints::FreezePositionZ)));
    body.setAngularFactor(btVector3(free(BodyConstraints::FreezeRotationX),
                                    free(BodyConstraints::FreezeRotationY),
                                    free(BodyConstraints::FreezeRotationZ)));
}

// The two −1 stand for no part and no child index: the whole shape is meant. The wrapper refers to
// the object's own transform, so the object has to outlive it.
btCollisionObjectWrapper wrap(const btCollisionObject* o) {
    return btCollisionObjectWrapper(nullptr, o->getCollisionShape(), o, o->getWorldTransform(), -1, -1);
}

}  // namespace

// --- Bullet adapters ---------------------------------------------------------------------------

bool Simulation::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                           btBroadphaseProxy* p1) const {
    // Decides which pairs the broadphase may keep. For two colliders of ours the kinds, groups and
    // trigger flags decide, and the layer bits given to Bullet are not looked at; layers filter
    // queries only.
    const ColliderRecord* a = recordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const ColliderRecord* b = recordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    // An object without a record gets Bullet's usual two-way test of group against mask.
    if (!a || !b) {
        return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) != 0 &&
               (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) != 0;
    }
    if (a == b) return false;
    // Group 0 means no group, so two colliders that both have 0 still meet. Two with group 3 do
    // not, even when one is a trigger.
    if (a->desc.group != 0 && a->desc.group == b->desc.group) return false;
    // A trigger pairs with anything as long as one of the two is not static: a static trigger
    // meets a kinematic body or a controller, but not a wall or another static trigger.
    if (a->isTrigger() || b->isTrigger()) return a->kind != BodyKind::Static || b->kind != BodyKind::Static;
    // Solid pairs need a dynamic body on one side, since nothing else is pushed by the solver. A
    // controller and a wall therefore form no pair here.
    return a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic;
}

Simulation::Impl::Dispatcher::Dispatcher(btCollisionConfiguration* config, Impl* owner)
    : btCollisionDispatcher(config), impl(owner) {
    // Bullet calls this function for each pair it dispatches, both in the step and in the later
    // trigger pass.
    setNearCallback(&Dispatcher::nearCallback);
}

void Simulation::Impl::Dispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                                const btDispatcherInfo& info) {
    // The cast holds because only this class's constructor installs the callback.
    auto& self = static_cast<Dispatcher&>(dispatcher);
    const ColliderRecord* a = recordOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const ColliderRecord* b = recordOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    bool triggerPair = a && b && (a->isTrigger() || b->isTrigger());
    // One callback serves two passes: with the flag down it takes ordinary pairs and leaves
    // triggers, with it up the reverse. collectTriggers raises the flag around its own dispatch.
    if (self.triggerPass) {
        if (triggerPair) self.impl->nearTriggerPair(pair, info);
        return;
    }
    // Trigger pairs are tested after the step, against where things ended up.
    if (triggerPair) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void Simulation::Impl::DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    // At this point the step's contacts exist and the solver has not yet read them, so friction
    // and restitution written now take effect in this very step.
    static_cast<Dispatcher*>(getDispatcher())->impl->applyMaterials();
    btDiscreteDynamicsWorld::solveConstraints(info);
}

Simulation::Impl::DynamicsWorld::DynamicsWorld(Dispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                                               btCollisionConfiguration* c)
    : btDiscreteDynamicsWorld(d, b, s, c) {
    // Bullet built its manager by placement new in aligned memory, so it is destroyed by hand and
    // freed with the matching call; a plain delete would not match.
    if (m_ownsIslandManager) {
        m_islandManager->~btSimulationIslandManager();
        btAlignedFree(m_islandManager);
    }
    m_islandManager = &islands_;
    // islands_ is a member, so Bullet's destructor must not free it.
    m_ownsIslandManager = false;
}

void Simulation::Impl::DynamicsWorld::Islands::updateActivationState(btCollisionWorld* colWorld,
                                                                     btDispatcher* dispatcher) {
    // Numbers the dynamic objects 0, 1, 2… in mayMove order and then joins those that touch.
    // storeIslandActivationState counts in the same way over the same list, so the list must not
    // change between the two passes.
    int index = 0;
    for (btCollisionObject* object : world.mayMove()) {
        // Others keep the tag −1 from addCollisionObject and take no number: for a kinematic K and
        // dynamic A and B, A gets 0, B gets 1, and the union-find has two elements.
        if (!object->isStaticOrKinematicObject()) object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
}

void Simulation::Impl::DynamicsWorld::Islands::storeIslandActivationState(btCollisionWorld*) {
    // Has to run in step with the numbering in updateActivationState: it goes up for dynamic
    // objects only, hence the `continue` before the increment.
    int index = 0;
    for (btCollisionObject* object : world.mayMove()) {
        if (object->isStaticOrKinematicObject()) {
            object->setIslandTag(-1);
            object->setCompanionId(-2);
            continue;
        }
        // Gives each object the root of its set as tag, so bodies that touch, directly or through
        // others, end with the same one. If A (0) and B (1) touch, both get the same root.
        object->setIslandTag(getUnionFind().find(index));
        // Where the object is in the world's list, which the islands are built from.
        getUnionFind().getElement(index).m_sz = object->getWorldArrayIndex();
        object->setCompanionId(-1);
        ++index;
    }
}

void Simulation::Impl::DynamicsWorld::updateAabbs() {
    // The constructor turns this setting off, so the short loop below is the usual path.
    if (m_forceUpdateAllAabbs) {
        btDiscreteDynamicsWorld::updateAabbs();
        return;
    }
    // Static colliders and controllers are not in this list: placeObject, attach and
    // updateControllerBounds refresh their boxes when they change. Sleeping bodies have not moved.
    for (btCollisionObject* object : mayMove())
        if (object->isActive()) updateSingleAabb(object);
}

void Simulation::Impl::DynamicsWorld::saveKinematicState(btScalar timeStep) {
    // Bullet derives a kinematic body's velocity here from how far its transform moved since the
    // last step; velocityOf reports that value. Controllers are kinematic too but are not rigid
    // bodies, and carry a velocity of their own.
    for (btCollisionObject* object : mayMove()) {
        btRigidBody* body = btRigidBody::upcast(object);
        if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject())
            body->saveKinematicState(timeStep);
    }
}

void Simulation::Impl::DynamicsWorld::addCollisionObject(btCollisionObject* object, int group, int mask) {
    // Bullet's part comes first, since it fills in the object's place in the world and its proxy.
    btDiscreteDynamicsWorld::addCollisionObject(object, group, mask);
    // The marks Bullet's island pass would give it at every step, given once for the objects
    // that pass leaves out (still colliders and controllers, which never change kind).
    object->setIslandTag(-1);
    object->setCompanionId(-2);
    // Rigid bodies come through here as well, because Bullet's addRigidBody calls this virtual
    // method.
    mayMoveStale_ = true;
}

void Simulation::Impl::DynamicsWorld::removeCollisionObject(btCollisionObject* object) {
    // May move another object into the freed place, so the cached list is marked stale even when
    // the removed object was not in it.
    btDiscreteDynamicsWorld::removeCollisionObject(object);
    mayMoveStale_ = true;
}

// Overridden separately because Bullet's version goes straight to the base world's removal and not
// through removeCollisionObject above.
void Simulation::Impl::DynamicsWorld::removeRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::removeRigidBody(body);
    mayMoveStale_ = true;
}

// The objects a step has to look at, cached between changes to the world and kept in the world's
// order. Static colliders and controllers are left out, so a large still level costs the step
// nothing here. The reference shows new contents after the next rebuild, so don't add or remove
// objects while looping over it.
const std::vector<btCollisionObject*>& Simulation::Impl::DynamicsWorld::mayMove() {
    if (mayMoveStale_) {
        // A removal moves the world's last object into the gap, so the list is made afresh.
        mayMove_.clear();
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            // The kind is read now and not again until the list is stale, so buildObject has to
            // set it before attach. Objects without a record stay in, as nothing is known of them.
            const ColliderRecord* r = recordOf(object);
            if (!r || (r->kind != BodyKind::Static && r->kind != BodyKind::Controller))
                mayMove_.push_back(object);
        }
        mayMoveStale_ = false;
    }
    return mayMove_;
}

// --- Impl: records -----------------------------------------------------------------------------

Simulation::Impl::Impl(Simulation& o)
    : owner(o), dispatcher(&config, this), world(&dispatcher, &broadphase, &solver, &config), tracker(*this) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Without this, Bullet would refresh every object's box at every step, still ones included.
    world.setForceUpdateAllAabbs(false);
    // Has Bullet sort the pairs before it dispatches them, so that results do not hang on the
    // order in which its hash table happens to hold them.
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    // The probe that sphere queries use for shapes without a closed form. overlapSphere gives it
    // its radius and place before each query.
    queryObject.setCollisionShape(&querySphere);
}

Simulation::Impl::~Impl() {
    // Objects leave the world while the world, the broadphase and the other records still stand;
    // only then are the records destroyed with their shapes.
    for (Slot& s : slots) {
        if (s.record && s.record->inWorld) detach(*s.record);
    }
    slots.clear();
}

// Null for the null id, an index past the slots, an empty slot or another generation. After the
// collider 5:1 is destroyed the slot's generation is 2, so 5:1 finds nothing even when 5:2 lives
// there.
ColliderRecord* Simulation::Impl::find(ColliderId id) const {
    if (id.isNull() || id.index >= slots.size()) return nullptr;
    const Slot& s = slots[id.index];
    if (s.generation != id.generation || !s.record) return nullptr;
    return s.record.get();
}

// The throwing form of find, for calls that make no sense without a collider. A stale id ends here
// in std::out_of_range.
ColliderRecord& Simulation::Impl::get(ColliderId id) const {
    ColliderRecord* r = find(id);
    if (!r)
        throw std::out_of_range("physics: collider " + idText(id) +
                                " does not exist (removed or never made)");
    return *r;
}

// Reads the slot and not the record, so it answers for a collider already destroyed. The number
// goes up each time extract takes a collider out of the world; an index past the slots gives 0.
std::uint32_t Simulation::Impl::epochOf(ColliderId id) const {
    return id.index < slots.size() ? slots[id.index].epoch : 0;
}

// Stricter than find: a disabled collider, or a controller waiting for its move to finish before
// it goes, has a record but is not live.
bool Simulation::Impl::isLive(ColliderId id) const {
    const ColliderRecord* r = find(id);
    return r && r->enabled && !(r->controller && r->controller->destroyPending);
}

// The record gets its own heap block, so references and Bullet's user pointers to it hold when
// `slots` grows. The id takes the slot's present generation.
ColliderRecord& Simulation::Impl::allocate(std::uint64_t user) {
    const std::uint32_t index = takeFreeSlot(freeSlots, slots);
    Slot& s = slots[index];
    s.record = std::make_unique<ColliderRecord>();
    s.record->id = ColliderId{index, s.generation};
    s.record->user = user;
    return *s.record;
}

void Simulation::Impl::release(ColliderRecord& r) {
    // Copied first, because r is destroyed with the record below and its id may not be read after
    // that.
    std::uint32_t index = r.id.index;
    Slot& s = slots[index];
    // The new generation makes every id handed out for this record stale. After the largest number
    // it goes on with 1, leaving out 0.
    s.generation = s.generation == 0xFFFFFFFFu ? 1 : s.generation + 1;
    s.record.reset();
    freeSlots.push_back(index);
}

// Makes r.shape and r.offset from the description and the pose's scale. The old shape dies in
// here, so callers see to it that the collider is out of the world. buildObject must follow,
// because it hands the new shape to Bullet.
void Simulation::Impl::buildShape(ColliderRecord& r) {
    const ColliderDesc& d = r.desc;
    const Vec3 s = r.pose.scale;
    const Vec3 as = glm::abs(s);
    r.ownedShape.reset();
    if (r.controller) {
        const CharacterControllerDesc& c = r.controller->desc;
        // The height counts both round ends and Bullet wants only the straight part: height 2 and
        // radius 0.5 give 1. Height 0.8 with that radius gives 0, a ball one metre high.
        float cylinder = std::max(0.0f, c.height - 2 * c.radius);
        r.ownedShape = std::make_unique<btCapsuleShape>(c.radius, cylinder);
        // Wider by the skin with the same straight part, so it stands out by the skin width all
        // round, top and bottom included.
        r.controller->sweepShape = std::make_unique<btCapsuleShape>(c.radius + c.skinWidth, cylinder);
        r.controller->body = UprightCapsule::of(static_cast<const btCapsuleShape&>(*r.ownedShape));
        r.controller->swept = UprightCapsule::of(*r.controller->sweepShape);
        // A controller ignores the pose's scale, for its centre as for its size.
        r.offset = toBt(c.center);
        r.shape = r.ownedShape.get();
        return;
    }
    switch (d.shape) {
        case ColliderShape::Box:
            // Bullet takes half the edge. The scale's sign is dropped because a mirrored box is
            // the same box: size 2 at scale −3 gives a half edge of 3.
            r.ownedShape = std::make_unique<btBoxShape>(toBt(0.5f * d.size * as));
            break;
        case ColliderShape::Sphere:
            // A sphere cannot be stretched, so the largest scale counts: (1, 2, −3) triples the
            // radius.
            r.ownedShape = std::make_unique<btSphereShape>(d.radius * std::max(as.x, maxAbs(as.y, as.z)));
            break;
        case ColliderShape::Capsule: {
            // The length follows the scale along the capsule and the radius the larger of the
            // other two. Direction Y, radius 0.5, height 2 at scale (2, 3, 1) becomes radius 1,
            // length 6 and a straight part of 4.
            float radius = d.radius, length = d.height;
            switch (d.direction) {
                case Axis::X:
                    radius *= maxAbs(as.y, as.z);
                    length *= as.x;
                    break;
                case Axis::Y:
                    radius *= maxAbs(as.x, as.z);
                    length *= as.y;
                    break;
                case Axis::Z:
                    radius *= maxAbs(as.x, as.y);
                    length *= as.z;
                    break;
            }
            float cylinder = std::max(0.0f, length - 2 * radius);
            if (d.direction == Axis::X) r.ownedShape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (d.direction == Axis::Y) r.ownedShape = std::make_unique<btCapsuleShape>(radius, cylinder);
            if (d.direction == Axis::Z) r.ownedShape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case ColliderShape::Mesh:
            // Unscaled, the shape is borrowed from r.mesh and ownedShape stays empty. Either way
            // r.mesh has to live as long as the shape is in use, since the scaled shape only wraps
            // the same tree.
            if (s == Vec3(1, 1, 1)) {
                r.shape = r.mesh->bvh.get();
            } else {
                // The scale keeps its sign here, unlike for the boxes and round shapes: a mirrored
                // mesh is a different mesh.
                r.ownedShape = std::make_unique<btScaledBvhTriangleMeshShape>(r.mesh->bvh.get(), toBt(s));
            }
            break;
    }
    if (r.ownedShape) r.shape = r.ownedShape.get();
    // The signed scale moves the centre to the other side of a mirrored collider. The rotation is
    // not in it yet; shapeTransform applies that.
    r.offset = toBt(d.center * s);
}

// Where Bullet's object belongs for the record's pose. Bullet's origin is the collider's centre
// and the pose's is the owner's, so the rotated offset lies between them; pose() takes it off
// again.
btTransform Simulation::Impl::shapeTransform(const ColliderRecord& r) const {
    if (r.controller)
        return btTransform(btQuaternion::getIdentity(), toBt(r.controller->position) + r.offset);
    btQuaternion q = toBt(glm::normalize(r.pose.rotation));
    btTransform t(q, toBt(r.pose.position));
    // Position (10, 0, 0), offset (1, 0, 0) and a quarter turn about Y place the centre at (10, 0,
    // −1).
    t.setOrigin(t * r.offset);
    return t;
}

// Makes the Bullet object for r.shape and sets r.kind, which the pair filter, mayMove and the
// lists go by. Needs buildShape first; attach puts the result into the world.
void Simulation::Impl::buildObject(ColliderRecord& r) {
    btTransform placement = shapeTransform(r);
    std::unique_ptr<btCollisionObject> object;
    if (r.body && !r.controller) {
        const BodyDesc& b = *r.body;
        // Bullet treats mass zero as immovable by forces, which is what a kinematic body needs;
        // its mass stays in r.body in case it turns dynamic.
        float mass = b.isKinematic ? 0.0f : b.mass;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) r.shape->calculateLocalInertia(mass, inertia);
        // The null is the motion state: transforms are read from and written to the body directly.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, r.shape, inertia);
        info.m_startWorldTransform = placement;
        auto body = std::make_unique<btRigidBody>(info);
        if (b.isKinematic) {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // Kept awake, because the step's loops skip sleeping objects and a sleeping platform's
            // velocity and box would go stale.
            body->setActivationState(DISABLE_DEACTIVATION);
            r.kind = BodyKind::Kinematic;
        } else {
            r.kind = BodyKind::Dynamic;
            // Fast projectiles would pass through thin targets in one step.
            btVector3 lo, hi;
            r.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 ext = hi - lo;
            // The thinnest side decides. For a box of 1 × 1 × 0.2 m the sweep starts once a step's
            // motion passes 0.04 m, with a sphere of radius 0.09 m that just fits inside.
            float smallest = std::min(ext.x(), std::min(ext.y(), ext.z()));
            body->setCcdMotionThreshold(0.2f * smallest);
            body->setCcdSweptSphereRadius(0.45f * smallest);
        }
        applyBodySettings(*body, b, world.getGravity());
        object = std::move(body);
    } else {
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(r.shape);
        object->setWorldTransform(placement);
        if (r.controller) {
            object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            // A controller is moved by code outside the solver and may not fall asleep between
            // moves.
            object->setActivationState(DISABLE_DEACTIVATION);
            r.kind = BodyKind::Controller;
        } else {
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            r.kind = BodyKind::Static;
        }
    }
    // Bullet still finds the trigger's overlaps but lets bodies pass through it.
    if (r.desc.isTrigger) {
        object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
    // The way back from a Bullet object to its record. It holds because the record does not move
    // in memory while it lives.
    object->setUserPointer(&r);
    object->setUserIndex(int(r.id.index));
    // Starting values only: for contacts between two colliders of ours applyMaterials writes the
    // mix afresh at each step.
    object->setFriction(r.desc.material.dynamicFriction);
    object->setRestitution(r.desc.material.bounciness);
    r.object = std::move(object);
    r.updateTarget();
}

// Does nothing for a collider already in the world or disabled, so rebuild may call it without
// asking.
void Simulation::Impl::attach(ColliderRecord& r) {
    if (r.inWorld || !r.enabled) return;
    // Only the layer's bit goes to Bullet and the mask is −1, which lets every layer through;
    // PairFilter makes the real choice.
    int group = int(1u << r.desc.layer);
    if (btRigidBody* body = r.rigid()) {
        world.addRigidBody(body, group, -1);
    } else {
        world.addCollisionObject(r.object.get(), group, -1);
        // Static objects never need their bounds refreshed by the step; setPose does that.
        if (r.kind == BodyKind::Static) r.object->forceActivationState(ISLAND_SLEEPING);
    }
    // Set before refreshLists, which passes over records that are not in the world.
    r.inWorld = true;
    // The grid's entry exists only once the object is in the world, and a new entry may be given
    // each time, so it is read again at every attach.
    r.gridEntry = QueryBroadphase::entryOf(*r.object);
    touch(r);
    // Static solids, kinematic bodies and controllers appear in neither list, so for them the walk
    // over all slots is saved.
    if (r.kind == BodyKind::Dynamic || r.isTrigger()) refreshLists();
}

// Takes the object out of Bullet but keeps it, its shape and the record. The event tracker is not
// told, so a rebuild can take a collider out and put it back; extract is the call for a collider
// that really leaves.
void Simulation::Impl::detach(ColliderRecord& r) {
    if (!r.inWorld) return;
    if (btRigidBody* body = r.rigid()) {
        world.removeRigidBody(body);
    } else {
        world.removeCollisionObject(r.object.get());
    }
    // Cleared before refreshLists, which would otherwise list the collider again.
    r.inWorld = false;
    if (r.kind == BodyKind::Dynamic || r.isTrigger()) refreshLists();
}

// The way out for a collider being destroyed or disabled. The order counts: sleeping neighbours
// are woken first, because wakeBodiesAround needs the collider still in the world, and the tracker
// hears of it before the object goes.
void Simulation::Impl::extract(ColliderRecord& r) {
    if (!r.inWorld) return;
    wakeBodiesAround(r);
    ++slots[r.id.index].epoch;
    tracker.removeCollider(r.id);
    detach(r);
}

// Makes shape and object anew after a change Bullet cannot take in place: scale, shape, layer, or
// the kind of body. A body that was dynamic before and still is keeps its motion; in other cases
// the saved values are dropped.
void Simulation::Impl::rebuild(ColliderRecord& r) {
    btVector3 linear(0, 0, 0), angular(0, 0, 0), force(0, 0, 0);
    if (btRigidBody* body = r.rigid(); body && r.kind == BodyKind::Dynamic) {
        linear = body->getLinearVelocity();
        angular = body->getAngularVelocity();
        // A push given this frame still acts at the next step.
        force = body->getTotalForce();
    }
    // Does nothing when the caller, such as setDesc, has already taken the collider out.
    detach(r);
    // The object points at the shape, so it goes before buildShape frees that.
    r.object.reset();
    buildShape(r);
    buildObject(r);
    if (btRigidBody* body = r.rigid(); body && r.kind == BodyKind::Dynamic) {
        // The factors come from the new settings, so motion along an axis that has just been
        // frozen is lost: (3, 0, 1) with X frozen becomes (0, 0, 1).
        body->setLinearVelocity(linear * body->getLinearFactor());
        body->setAngularVelocity(angular * body->getAngularFactor());
        body->applyCentralForce(force);
    }
    attach(r);
    touch(r);
}

namespace {

/// Wakes sleeping dynamic bodies in a box: Bullet would leave them resting inside a static
/// collider that was moved onto them, or floating where one was moved away or removed.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        const ColliderRecord* r = recordOf(object);
        // Bodies that are awake are left alone, so their sleep timer is not started again for
        // nothing.
        if (r && r->kind == BodyKind::Dynamic && !object->isActive()) object->activate(true);
        // True asks for the next candidate; false would end the walk after the first.
        return true;
    }
};

}  // namespace

// Works from where the object stands in Bullet now, so a move calls it twice, before and after.
// Triggers carry nothing and wake nothing.
void Simulation::Impl::wakeBodiesAround(const ColliderRecord& r) {
    if (!r.inWorld || r.isTrigger() || !r.object) return;
    btVector3 lo, hi;
    r.shape->getAabb(r.object->getWorldTransform(), lo, hi);
    WakeBodies wake;
    // The test takes boxes that merely touch, which is how a body resting on a surface is found.
    broadphase.aabbTest(lo, hi, wake);
}

// Moves the object to the record's pose without rebuilding it, so r.pose or the controller's
// position has to be set first. A dynamic body keeps its velocity.
void Simulation::Impl::placeObject(ColliderRecord& r) {
    if (r.kind != BodyKind::Dynamic) wakeBodiesAround(r);  // what rested on it where it was
    btTransform t = shapeTransform(r);
    r.object->setWorldTransform(t);
    r.updateTarget();
    // A kinematic body is left out on purpose: its interpolation transform keeps the old place,
    // and saveKinematicState takes the velocity from the difference. For a dynamic body the jump
    // must not count as motion.
    if (btRigidBody* body = r.rigid(); body && r.kind == BodyKind::Dynamic) {
        body->setInterpolationWorldTransform(t);
        // Also turns the body's inertia tensor to the new rotation, which setting the world
        // transform alone does not do.
        body->setCenterOfMassTransform(t);
        body->activate(true);
    }
    if (r.inWorld) {
        // The step does not refresh the boxes of static objects, so it is done here; without it,
        // pairs and queries would still find the collider at its old place. It also has to come
        // before the bodies at the new place are woken.
        world.updateSingleAabb(r.object.get());
        if (r.kind != BodyKind::Dynamic) wakeBodiesAround(r);
    }
    touch(r);
}

// Rebuilds both lists from the slots in index order, which makes their order independent of who
// came or went last. They hold bare pointers, so every dynamic body or trigger entering or leaving
// the world has to pass through here.
void Simulation::Impl::refreshLists() {
    movers.clear();
    controllerPartners.clear();
    for (Slot& s : slots) {
        ColliderRecord* r = s.record.get();
        if (!r || !r->inWorld) continue;
        if (r->kind == BodyKind::Dynamic) movers.push_back(r);
        // What a controller can form a pair with in the broadphase; updateControllerBounds
        // searches this list. A dynamic body is in both lists.
        if (r->kind == BodyKind::Dynamic || r->isTrigger()) controllerPartners.push_back(r);
    }
}

// The one way a record is made, for plain colliders and controllers alike. The callers have
// checked the descriptions.
ColliderId Simulation::Impl::createRecord(const ColliderDesc& desc, const Pose& pose, std::uint64_t user,
                                          const CharacterControllerDesc* controller) {
    ColliderRecord& r = allocate(user);
    r.desc = desc;
    // The mesh belongs to the caller and may be gone after this call. buildMesh copies what is
    // needed, so no pointer to it is kept.
    r.desc.mesh = nullptr;
    r.pose = pose;
    try {
        if (controller) {
            r.controller.emplace();
            r.controller->desc = *controller;
            r.controller->position = pose.position;
            // The controller's values are copied into the common description, so that filters,
            // queries and materials need not ask what sort of collider they have.
            // setControllerDesc keeps the two in step.
            r.desc.shape = ColliderShape::Capsule;
            r.desc.layer = controller->layer;
            r.desc.material = controller->material;
            r.desc.group = controller->group;
            r.desc.isTrigger = false;
        } else if (desc.shape == ColliderShape::Mesh) {
            r.mesh = buildMesh(*desc.mesh);
        }
        buildShape(r);
        buildObject(r);
    } catch (...) {
        // A failed build gives the slot back under a new generation, so nothing half made stays
        // behind.
        release(r);
        throw;
    }
    attach(r);
    return r.id;
}

// With `beforeStep`, a dynamic body gives the velocity saved at the start of the step, because by
// the time collisions are collected the solver has already changed it by the impact. Other kinds
// ignore the flag.
Vec3 Simulation::Impl::velocityOf(const ColliderRecord& r, bool beforeStep) const {
    switch (r.kind) {
        case BodyKind::Dynamic:
            return toVec(beforeStep ? r.preStepVelocity : r.rigid()->getLinearVelocity());
        case BodyKind::Kinematic:
            return toVec(r.rigid()->getLinearVelocity());
        case BodyKind::Controller:
            return r.controller->velocity;
        case BodyKind::Static:
            break;
    }
    return Vec3(0);
}

// The normal of the face that was hit, on the side contactNormal points to. `onFace` says whether
// the two agree closely; on an edge or corner they do not. Spheres, capsules, controllers and
// meshes without a usable triangle number give back the contact's own normal.
btVector3 Simulation::Impl::surfaceNormal(const ColliderRecord& r, const btVector3& contactNormal,
                                          int triangle, bool& onFace) const {
    onFace = true;
    const btMatrix3x3& basis = r.object->getWorldTransform().getBasis();
    btVector3 face = contactNormal;
    if (r.desc.shape == ColliderShape::Mesh && r.mesh && triangle >= 0 &&
        std::size_t(triangle) < r.mesh->faceNormals.size()) {
        // Normals take the inverse scale, so squashed meshes keep their true slopes.
        btVector3 n = r.mesh->faceNormals[std::size_t(triangle)] / toBt(r.pose.scale);
        // The triangle has no area and so no direction; buildMesh stored zero for it.
        if (n.length2() < 1e-20f) {
            onFace = false;
            return contactNormal;
        }
        face = (basis * n).normalized();
    } else if (r.desc.shape == ColliderShape::Box && !r.controller) {
        btVector3 local = basis.transpose() * contactNormal;
        // The largest component in the box's own frame names the face: (0.1, −0.9, 0.2) is the
        // face looking down Y.
        int axis = local.closestAxis();
        btVector3 n(0, 0, 0);
        n[axis] = local[axis] < 0 ? -1.0f : 1.0f;
        face = basis * n;
    } else {
        return contactNormal;
    }
    // The contact may lie on the back of a triangle, whose normal then points the other way.
    if (face.dot(contactNormal) < 0) face = -face;
    // A contact on an edge or corner has a normal well away from either face's.
    onFace = face.dot(contactNormal) > 0.996f;
    return face;
}

// For a point on an edge, the normal of the most upward face that meets there, and straight up
// when there is none. Unlike surfaceNormal it goes by the point and not by the contact's normal,
// which on an edge belongs to no face.
btVector3 Simulation::Impl::ledgeNormal(const ColliderRecord& r, const btVector3& point, int triangle) const {
    const btTransform& t = r.object->getWorldTransform();
    btVector3 best(0, 1, 0);
    float bestY = -2;
    if (r.desc.shape == ColliderShape::Box && !r.controller) {
        btVector3 half = static_cast<const btBoxShape*>(r.shape)->getHalfExtentsWithMargin();
        btVector3 local = t.invXform(point);
        for (int axis = 0; axis < 3; ++axis) {
            // Leaves out faces more than 2 mm outward from the point. With a half edge of 0.5, a
            // coordinate of 0.499 is on the face and 0.49 is not.
            if (std::fabs(local[axis]) < half[axis] - 2e-3f) continue;
            btVector3 n(0, 0, 0);
            n[axis] = local[axis] < 0 ? -1.0f : 1.0f;
            btVector3 world = t.getBasis() * n;
            if (world.y() > bestY) {
                bestY = world.y();
                best = world;
            }
        }
        // On the rim of a level box's top, both the side (y = 0) and the top (y = 1) qualify, and
        // the top wins. If only sides or the underside qualify, up is returned.
        return bestY > 0 ? best : btVector3(0, 1, 0);
    }
    if (r.desc.shape == ColliderShape::Mesh && r.mesh && triangle >= 0 &&
        std::size_t(triangle) < r.mesh->faceNormals.size()) {
        btVector3 n = r.mesh->faceNormals[std::size_t(triangle)] / toBt(r.pose.scale);
        if (n.length2() > 1e-20f) {
            n = (t.getBasis() * n).normalized();
            // The step up is wanted whichever way the triangle is wound.
            if (n.y() < 0) n = -n;
            // Takes slopes of less than 60 degrees; for steeper ones the result stays straight up,
            // the starting value of `best`.
            if (n.y() > 0.5f) return n;
        }
    }
    return best;
}

// --- Impl: stepping ----------------------------------------------------------------------------

namespace {

/// Calls f(manifold, predictive) for every contact manifold of the step. Predictive ones,
/// which Bullet makes ahead of fast bodies, are in the dispatcher's list too.
template <class F>
void forEachManifold(btCollisionDispatcher& dispatcher, const Simulation::Impl::DynamicsWorld& world, F&& f) {
    const auto& predictive = world.predictiveManifolds();
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // The search returns the array's size when the manifold is not in it. Asking for the size
        // first saves the search in the usual step without fast bodies.
        bool ahead = predictive.size() > 0 && predictive.findLinearSearch(m) < predictive.size();
        f(*m, ahead);
    }
}

}  // namespace

void Simulation::Impl::applyMaterials() {
    // Writes each contact's friction and restitution from the two records, every step, so a
    // changed material takes effect without touching Bullet's objects. Runs from solveConstraints.
    forEachManifold(dispatcher, world, [&](btPersistentManifold& m, bool) {
        const ColliderRecord* a = recordOf(m.getBody0());
        const ColliderRecord* b = recordOf(m.getBody1());
        if (!a || !b) return;
        const PhysicMaterial& ma = a->desc.material;
        const PhysicMaterial& mb = b->desc.material;
        // The plain mean of both sides: 0.2 and 0.6 give 0.4.
        float restitution = 0.5f * (ma.bounciness + mb.bounciness);
        const btRigidBody* ra = a->rigid();
        const btRigidBody* rb = b->rigid();
        for (int p = 0; p < m.getNumContacts(); ++p) {
            btManifoldPoint& pt = m.getContactPoint(p);
            // The velocity at the contact and not at the centre, so spin counts: a ball that rolls
            // without slipping has none there and gets static friction. A collider without a rigid
            // body counts as still.
            btVector3 va =
                ra ? ra->getVelocityInLocalPoint(pt.getPositionWorldOnA() - ra->getCenterOfMassPosition())
                   : btVector3(0, 0, 0);
            btVector3 vb =
                rb ? rb->getVelocityInLocalPoint(pt.getPositionWorldOnB() - rb->getCenterOfMassPosition())
                   : btVector3(0, 0, 0);
            btVector3 rel = va - vb;
            // Takes off the part along the normal, so a body falling straight down is not taken
            // for a sliding one.
            btVector3 tangential = rel - pt.m_normalWorldOnB * rel.dot(pt.m_normalWorldOnB);
            bool sticking = tangential.length2() < kStickSpeed * kStickSpeed;
            pt.m_combinedFriction = sticking ? 0.5f * (ma.staticFriction + mb.staticFriction)
                                             : 0.5f * (ma.dynamicFriction + mb.dynamicFriction);
            pt.m_combinedRestitution = restitution;
        }
    });
}

// Turns the step's contacts into events. Has to run before collectTriggers, which updates the
// pairs and may drop some together with their manifolds.
void Simulation::Impl::collectCollisions() {
    PairContact points[4];
    forEachManifold(dispatcher, world, [&](btPersistentManifold& m, bool predictive) {
        const ColliderRecord* a = recordOf(m.getBody0());
        const ColliderRecord* b = recordOf(m.getBody1());
        if (!a || !b || a->isTrigger() || b->isTrigger()) return;
        // A kinematic body against a static one makes no collision event.
        if (a->kind != BodyKind::Dynamic && b->kind != BodyKind::Dynamic) return;
        int n = 0;
        for (int p = 0; p < m.getNumContacts() && n < 4; ++p) {
            const btManifoldPoint& pt = m.getContactPoint(p);
            // A contact ahead of a fast body counts once the solver pushed on it.
            if (pt.getDistance() > kTouchDistance && !(pt.m_appliedImpulse > 0)) continue;
            btVector3 middle = 0.5f * (pt.getPositionWorldOnA() + pt.getPositionWorldOnB());
            if (predictive) {
                // Predictive points hold where the fast body's swept sphere meets the other
                // side, by its centre; the contact is one sphere radius further.
                middle =
                    pt.getPositionWorldOnB() - pt.m_normalWorldOnB * m.getBody0()->getCcdSweptSphereRadius();
            }
            points[n++] = PairContact{toVec(middle), toVec(pt.m_normalWorldOnB), pt.getDistance()};
        }
        // Boxes that are close but do not touch also have a manifold, without a point that counts.
        if (n == 0) return;
        // The relative velocity from before the step, since the impact has already been solved out
        // of the present one.
        tracker.addCollision(a->id, a->user, b->id, b->user, velocityOf(*a, true) - velocityOf(*b, true),
                             points, n);
    });
}

// Tests one trigger pair exactly and reports it when the shapes overlap. nearCallback has made
// sure both sides have records, so they are used below without a check.
void Simulation::Impl::nearTriggerPair(btBroadphasePair& pair, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper w0 = wrap(o0);
    btCollisionObjectWrapper w1 = wrap(o1);
    // The algorithm stays with the pair for later steps, so it is made only for a new pair.
    if (!pair.m_algorithm)
        pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    btManifoldArray& manifolds = triggerManifolds;
    // A member array emptied without giving up its memory, so that the many pairs of a step do not
    // each allocate one.
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    // Fresh points only: persistent ones would keep a pair overlapping after it separated.
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    btManifoldResult result(&w0, &w1);
    pair.m_algorithm->processCollision(&w0, &w1, info, &result);
    // Gathered again, because the test may have made manifolds that did not exist before it.
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    bool overlapping = false;
    for (int i = 0; i < manifolds.size(); ++i) {
        for (int p = 0; p < manifolds[i]->getNumContacts(); ++p) {
            // Bullet also makes points for shapes a little apart; for a trigger only depth zero or
            // deeper counts.
            if (manifolds[i]->getContactPoint(p).getDistance() <= 0) overlapping = true;
        }
        manifolds[i]->clearManifold();
    }
    if (!overlapping) return;
    const ColliderRecord* a = recordOf(o0);
    const ColliderRecord* b = recordOf(o1);
    tracker.addTriggerOverlap(a->id, a->user, b->id, b->user);
}

void Simulation::Impl::collectTriggers() {
    // Bounds as Bullet's updateAabbs makes them, in its order, but only dynamic bodies moved in
    // the step: the others keep the bounds they were placed with and are only told again (which
    // keeps them among the broadphase's moving leaves, as Bullet would).
    for (btCollisionObject* object : world.mayMove()) {
        if (!object->isActive()) continue;
        // Ours (those with a record) keep their bounds current when they are placed; their box
        // is the same, so the query grid has nothing to do and only Bullet's trees are told.
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (object->isStaticOrKinematicObject() && object->getUserPointer())
            broadphase.btDbvtBroadphase::setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &dispatcher);
        else
            world.updateSingleAabb(object);
    }
    // Needs the new boxes from the loop above. It also finds pairs that came about through this
    // step's own motion, so a trigger entered just now is reported in this step.
    broadphase.calculateOverlappingPairs(&dispatcher);
    // From here to the reset nearCallback handles trigger pairs only. Left up, the flag would make
    // the next step pass over all ordinary contacts.
    dispatcher.triggerPass = true;
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), world.getDispatchInfo(),
                                         &dispatcher);
    dispatcher.triggerPass = false;
}

// --- Impl: queries -----------------------------------------------------------------------------

bool Simulation::Impl::clipRay(const btVector3& from, const btVector3& dir, float& t0, float& t1) const {
    // Narrows t0…t1, distances along the unit direction, to the part inside the world's bounds;
    // false when nothing is left or the world is empty. A ray with an infinite maximum distance
    // gets a finite end this way, since a unit direction has at least one axis that cuts it.
    btVector3 lo, hi;
    if (!broadphase.queryBounds(lo, hi)) return false;
    // A centimetre of margin, so a ray cut at the bounds starts just outside the outermost
    // collider and not on its surface. From x = −100 along +X, a world from −10 to 10 gives t0 =
    // 89.99 and t1 = 110.01.
    lo -= btVector3(0.01f, 0.01f, 0.01f);
    hi += btVector3(0.01f, 0.01f, 0.01f);
    for (int axis = 0; axis < 3; ++axis) {
        float o = from[axis], d = dir[axis];
        // Parallel to this axis' planes: the division is avoided, and the ray lies between them
        // for its whole length or not at all.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float a = (lo[axis] - o) / d, b = (hi[axis] - o) / d;
        // Against the axis the far plane is met first.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// The object must have a record. The queries see to that, because queryAccepts turns away objects
// without one.
QueryHit Simulation::Impl::makeHit(const btCollisionObject* object, const btVector3& point,
                                   const btVector3& normal, float distance) const {
    const ColliderRecord* r = recordOf(object);
    QueryHit hit;
    hit.point = toVec(point);
    // A zero normal is passed on as it is, since normalizing it would give NaN.
    hit.normal = toVec(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = r->id;
    hit.user = r->user;
    hit.material = r->desc.material;
    return hit;
}

namespace {

/// Layer mask and trigger filter shared by the queries; one-way, unlike Bullet's own masks.
bool queryAccepts(const btBroadphaseProxy* proxy, std::uint32_t mask, QueryTriggers triggers) {
    const ColliderRecord* r = recordOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // Objects that are not colliders of ours have no id to report, so queries do not see them.
    if (!r) return false;
    if ((mask & (1u << r->desc.layer)) == 0) return false;
    return !(triggers == QueryTriggers::Ignore && r->isTrigger());
}

/// Whether a point lies inside a collider's solid shape (meshes have no inside).
bool contains(const btCollisionObject* object, const btVector3& worldPoint) {
    const btCollisionShape* shape = object->getCollisionShape();
    int type = shape->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE)
        return false;
    // In the shape's own frame the tests below need no rotation.
    btVector3 p = object->getWorldTransform().invXform(worldPoint);
    switch (type) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // Strictly inside: a ray that starts exactly on the surface is not taken as starting
            // within.
            return std::fabs(p.x()) < h.x() && std::fabs(p.y()) < h.y() && std::fabs(p.z()) < h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE:
            return p.length() < static_cast<const btSphereShape*>(shape)->getRadius();
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            int up = c->getUpAxis();
            btVector3 axisPoint(0, 0, 0);
            // The nearest point on the capsule's middle line. For a half length of 1, a point at
            // height 3 is measured from 1, which makes the ends round.
            axisPoint[up] = std::clamp(p[up], -c->getHalfHeight(), c->getHalfHeight());
            return (p - axisPoint).length() < c->getRadius();
        }
        default:
            return false;
    }
}

// Collects a ray's hits: the nearest one, or with `all` the nearest for each collider. `origin` is
// the true start of the ray and not the start of the clipped segment, for the inside test.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(const btVector3& origin, std::uint32_t mask, QueryTriggers triggers, bool all)
        : origin(origin), mask(mask), triggers(triggers), all(all) {
        // Triangles are hit from their front side only, in keeping with rays that leave a collider
        // without hitting it.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                  btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A ray leaving a collider from inside does not hit it, as game code expects of ground probes.
        return queryAccepts(proxy, mask, triggers) &&
               !contains(static_cast<const btCollisionObject*>(proxy->m_clientObject), origin);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Bullet hands over the normal in the shape's frame or the world's and says which; only
        // the first has to be turned.
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            // A mesh can report several triangles along one ray; one entry for each collider is
            // kept, with the nearest.
            for (Hit& h : hits) {
                if (h.object == r.m_collisionObject) {
                    if (r.m_hitFraction < h.fraction) h = Hit{r.m_collisionObject, n, r.m_hitFraction};
                    // In this mode the closest fraction is not lowered, so it stays at its
                    // starting value of 1, and neither Bullet nor the walk stops short of the far
                    // colliders.
                    return m_closestHitFraction;
                }
            }
            hits.push_back(Hit{r.m_collisionObject, n, r.m_hitFraction});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() asks whether this is set.
        m_collisionObject = r.m_collisionObject;
        normal = n;
        return r.m_hitFraction;
    }
    struct Hit {
        const btCollisionObject* object;
        btVector3 normal;
        float fraction;
    };
    btVector3 origin;
    std::uint32_t mask;
    QueryTriggers triggers;
    bool all;
    btVector3 normal{0, 0, 0};
    std::vector<Hit> hits;
};

/// Exact ray–box hit by slabs in the box's frame, for the segment from `from` to `to`: the
/// fraction where it enters and the outward normal of the face it enters through. False when
/// it misses, or starts inside (a ray leaving a collider does not hit it).
bool rayHitsBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
                btScalar& fraction, btVector3& normal) {
    // `d` spans the whole segment, so the slab times are fractions of it, as Bullet's callbacks
    // expect.
    const btVector3 a = box.invXform(from), d = box.invXform(to) - a;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int face = -1;
    btScalar side = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            // Parallel to this pair of faces: inside their slab all along, or never.
            if (a[axis] < -half[axis] || a[axis] > half[axis]) return false;
            continue;
        }
        const btScalar inv = 1 / d[axis];
        // For a half size of 1 and a segment from −3 to 3, t0 = 2/6 and t1 = 4/6: inside from a
        // third to two thirds, entered through the face at −1.
        btScalar t0 = (-half[axis] - a[axis]) * inv, t1 = (half[axis] - a[axis]) * inv;
        btScalar s = -1;  // moving up this axis, the ray enters through the face facing down it
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The last slab entered is where the box begins, so its axis names the face.
        if (t0 > enter) {
            enter = t0;
            face = axis;
            side = s;
        }
        leave = std::min(leave, t1);
        // One slab is left before another is entered, so the segment passes beside the box.
        if (enter > leave) return false;
    }
    // No face means the segment has no length on any axis. A negative entry means it starts inside
    // or past the box, and more than 1 that it ends before it.
    if (face < 0 || enter < 0 || enter > 1) return false;
    fraction = enter;
    // A column of the basis is the box's axis in world space; `side` turns it outward.
    normal = box.getBasis().getColumn(face) * side;
    return true;
}

/// The world's broadphase walked along a ray, as btCollisionWorld::rayTest does, with boxes
/// hit by the closed form instead of a convex cast. Each nearer hit shortens the walk.
struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& result)
        : from(from), to(to), result(result) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A large number takes the place of a division by zero for a ray parallel to an axis.
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // Bullet's walk measures in distance along the unit direction, while hits come as
        // fractions of the segment; `length` converts between the two.
        m_lambda_max = length = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        bool more = test(proxy);
        // Set after every candidate: on a segment of 50 m a hit at 0.2 cuts the walk to 10 m. With
        // `all` the fraction stays 1 and the whole segment is walked.
        m_lambda_max = result.m_closestHitFraction * length;
        return more;
    }

    bool test(const btBroadphaseProxy* proxy) {
        // Nothing can be nearer than a hit at the very start, so the walk ends.
        if (result.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& placed = object->getWorldTransform();
        // Other shapes go to Bullet's own ray test, which reports into the same result, so both
        // paths shorten the walk alike.
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), object, shape,
                                            placed, result);
            return true;
        }
        btScalar fraction = 1;
        btVector3 normal(0, 0, 0);
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        // The comparison is needed because Bullet's callbacks expect nearer hits only:
        // addSingleResult in nearest mode takes what it is given.
        if (rayHitsBox(placed, half, from, to, fraction, normal) && fraction < result.m_closestHitFraction) {
            btCollisionWorld::LocalRayResult hit(object, nullptr, normal, fraction);
            // True says the normal is already in world space.
            result.addSingleResult(hit, true);
        }
        return true;
    }

    btVector3 from, to;
    btScalar length = 0;
    btCollisionWorld::RayResultCallback& result;
};

/// Whether a sphere touches a collider's shape: closed forms for boxes, spheres and capsules,
/// Bullet's pair test (through `probe`, the query sphere placed at the centre) for the rest.
bool sphereTouches(btCollisionWorld& world, btCollisionObject& probe, const btCollisionObject* object,
                   const btVector3& center, btScalar radius) {
    const btCollisionShape* shape = object->getCollisionShape();
    // Object transforms carry no scale, so distances in the shape's frame are those of the world.
    const btVector3 p = object->getWorldTransform().invXform(center);
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // The box point nearest to the centre; a centre inside is its own nearest point, at
            // distance zero.
            const btVector3 nearest(std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()),
                                    std::clamp(p.z(), -h.z(), h.z()));
            // Squares are compared to save a root. Just touching counts, here as in the cases
            // below.
            return (p - nearest).length2() <= radius * radius;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            // Two spheres touch when their centres are no further apart than both radii together.
            const btScalar reach = static_cast<const btSphereShape*>(shape)->getRadius() + radius;
            return p.length2() <= reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            const int up = c->getUpAxis();
            btVector3 axisPoint(0, 0, 0);
            // A capsule is every point within its radius of its middle line, so the nearest point
            // on that line decides.
            axisPoint[up] = std::clamp(p[up], -c->getHalfHeight(), c->getHalfHeight());
            const btScalar reach = c->getRadius() + radius;
            return (p - axisPoint).length2() <= reach * reach;
        }
        default: {
            struct Touch : btCollisionWorld::ContactResultCallback {
                bool touched = false;
                btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                         const btCollisionObjectWrapper*, int, int) override {
                    // Bullet also reports points a little apart; only real contact counts.
                    if (cp.getDistance() <= 0) touched = true;
                    return 0;
                }
            } touch;
            // Uses the radius and place overlapSphere gave the probe, not the arguments of this
            // function, so both have to agree. The cast is needed because Bullet's test takes no
            // const objects.
            world.contactPairTest(&probe, const_cast<btCollisionObject*>(object), touch);
            return touch.touched;
        }
    }
}

/// Visits the broadphase candidates of a sphere query and keeps those it touches.
struct OverlapVisit : btBroadphaseAabbCallback {
    OverlapVisit(btCollisionWorld& world, btCollisionObject& probe, const btVector3& center, btScalar radius,
                 std::uint32_t mask, QueryTriggers triggers, std::vector<ColliderId>& found)
        : world(world),
          probe(probe),
          center(center),
          radius(radius),
          mask(mask),
          triggers(triggers),
          found(found) {}
    bool process(const btBroadphaseProxy* proxy) override {
        // The cheap filter comes before the exact test.
        if (!queryAccepts(proxy, mask, triggers)) return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (sphereTouches(world, probe, object, center, radius)) found.push_back(recordOf(object)->id);
        return true;
    }
    btCollisionWorld& world;
    btCollisionObject& probe;
    btVector3 center;
    btScalar radius;
    std::uint32_t mask;
    QueryTriggers triggers;
    std::vector<ColliderId>& found;
};

}  // namespace

// --- Impl: controllers -------------------------------------------------------------------------

void Simulation::Impl::setControllerPosition(ColliderRecord& r, const Vec3& position) {
    // Thrown before anything is changed, so the controller stays where it was.
    if (!finite(position)) throw std::invalid_argument("character controller: position is not finite");
    r.controller->position = position;
    r.object->setWorldTransform(shapeTransform(r));
    r.updateTarget();
    // Reads the object's transform, so it has to come after that is set.
    updateControllerBounds(r);
    touch(r);
    r.controller->recoverFromAll = true;
}

void Simulation::Impl::updateControllerBounds(ColliderRecord& r, const btVector3& moved) {
    // Out of the world there is no proxy to move; attach makes one from the shape's bounds.
    if (!r.inWorld) return;
    // Controllers stand upright: their bounds follow from the capsule's size.
    const btVector3 half = r.controller->body.halfExtents();
    const btVector3& centre = r.object->getWorldTransform().getOrigin();
    btVector3 lo = centre - half, hi = centre + half;
    // Grown for contacts about to begin, as Bullet grows every object's bounds.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                              gContactBreakingThreshold);
    lo -= threshold;
    hi += threshold;
    // Half a metre, and as far again as the last move went four times over: a walker's leaf
    // moves about once in seventeen steps (once in thirteen with the half metre alone).
    constexpr float kSlack = 0.5f;
    constexpr float kAheadMoves = 4;
    // Past a few partners, Bullet's own tree walk is the cheaper search.
    constexpr std::size_t kDirectPartners = 64;
    // With few partners it is cheaper to compare boxes one by one than to have Bullet move the
    // leaf between its trees. The flag both tells setLooseAabb to leave out Bullet's search and
    // starts the one below.
    const bool direct = controllerPartners.size() <= kDirectPartners;
    const bool told =
        broadphase.setLooseAabb(r.gridEntry, lo, hi, kSlack, moved * kAheadMoves, direct, &dispatcher);
    // Bullet searches for new pairs when a leaf moves; so do we, among the partners.
    if (!direct || !told) return;
    auto* proxy = static_cast<btDbvtProxy*>(r.object->getBroadphaseHandle());
    // The grown box and not the exact one: it has to cover every partner the controller can meet
    // before the leaf moves again.
    const btDbvtVolume& now = proxy->leaf->volume;
    for (ColliderRecord* other : controllerPartners) {
        auto* partner = static_cast<btDbvtProxy*>(other->object->getBroadphaseHandle());
        if (partner == proxy || !Intersect(now, partner->leaf->volume)) continue;
        // Applies the pair filter itself and gives back the present pair if there is one, so
        // neither has to be checked here.
        broadphase.m_paircache->addOverlappingPair(proxy, partner);
        // Bullet's own search raises this count for each pair, and its clean-up of old pairs sets
        // its amount of work by it.
        ++broadphase.m_newpairs;
    }
}

// Checks first, then writes the values both to the controller's description and to the common one.
// The rebuild is needed because size, centre and layer are built into Bullet's object.
void Simulation::Impl::setControllerDesc(ColliderRecord& r, const CharacterControllerDesc& desc) {
    validate(desc);
    r.controller->desc = desc;
    r.desc.layer = desc.layer;
    r.desc.material = desc.material;
    r.desc.group = desc.group;
    r.controller->recoverFromAll = true;
    rebuild(r);
}

// --- Simulation ------------------------------------------------------------------------------

Simulation::Simulation() : impl_(std::make_unique<Impl>(*this)) {}
// Defaulted here, where Impl is a complete type, because deleting it through the unique_ptr needs
// that.
Simulation::~Simulation() = default;

// A mesh collider must bring its mesh here, as there is no earlier one to keep.
ColliderId Simulation::createCollider(const ColliderDesc& desc, const Pose& pose, std::uint64_t user) {
    validate(desc, true);
    return impl_->createRecord(desc, pose, user, nullptr);
}

void Simulation::destroyCollider(ColliderId id) {
    ColliderRecord* r = impl_->find(id);
    // Destroying twice, or with a stale id, does nothing.
    if (!r) return;
    impl_->extract(*r);
    // The move still uses the record, so releasing it now would leave the move with a dangling
    // reference. The collider is already out of the world, and isValid and isAlive say no from
    // here on.
    if (r->controller && r->controller->hookDepth > 0) {
        // Its move is still running the contact hooks; the move finishes the removal.
        r->controller->destroyPending = true;
        return;
    }
    impl_->release(*r);
}

// A disabled collider is valid but not alive: its id can still be used to change it or enable it
// again.
bool Simulation::isValid(ColliderId id) const {
    const ColliderRecord* r = impl_->find(id);
    return r && !(r->controller && r->controller->destroyPending);
}

bool Simulation::isAlive(ColliderId id) const {
    return impl_->isLive(id);
}

void Simulation::setEnabled(ColliderId id, bool enabled) {
    ColliderRecord& r = impl_->get(id);
    // Without this, enabling twice would wake and place the collider again.
    if (r.enabled == enabled) return;
    if (!enabled) {
        impl_->extract(r);
        r.enabled = false;
        return;
    }
    // Comes before attach, which refuses a disabled collider. The object is placed in between, so
    // it enters the broadphase with the box of its present pose.
    r.enabled = true;
    if (r.controller) r.controller->recoverFromAll = true;
    impl_->placeObject(r);
    impl_->attach(r);
}

void Simulation::setPose(ColliderId id, const Pose& pose) {
    ColliderRecord& r = impl_->get(id);
    if (!finite(pose.position) || !finite(pose.scale)) {
        throw std::invalid_argument("physics: pose of collider " + idText(id) + " is not finite");
    }
    // Controllers stand upright and ignore scale, so only the position is taken.
    if (r.controller) {
        impl_->setControllerPosition(r, pose.position);
        return;
    }
    // Scale is built into the shape and needs a rebuild; position and rotation only move the
    // object. The comparison must come before r.pose is overwritten.
    bool rescaled = pose.scale != r.pose.scale;
    r.pose = pose;
    if (rescaled) {
        impl_->rebuild(r);
    } else {
        impl_->placeObject(r);
    }
}

Pose Simulation::pose(ColliderId id) const {
    const ColliderRecord& r = impl_->get(id);
    if (r.controller) return Pose{r.controller->position, kIdentity, Vec3(1)};
    // Only the simulation moves a dynamic body away from its stored pose; the other kinds stay
    // where they were put.
    if (r.kind != BodyKind::Dynamic) return r.pose;
    const btTransform& t = r.object->getWorldTransform();
    Pose p = r.pose;
    p.rotation = toQuat(t.getRotation());
    // Undoes shapeTransform: an object at (10, 0, −1) whose offset (1, 0, 0) turns to (0, 0, −1)
    // belongs to a pose at (10, 0, 0). The scale comes from the stored pose, as Bullet does not
    // hold it.
    p.position = toVec(t.getOrigin() - t.getBasis() * r.offset);
    return p;
}

void Simulation::setDesc(ColliderId id, const ColliderDesc& desc) {
    ColliderRecord& r = impl_->get(id);
    if (r.controller) {
        throw std::invalid_argument(
            "physics: collider " + idText(id) +
            " is a character controller; change it through ControllerHandle::setDesc");
    }
    // A mesh description without mesh data keeps the present mesh, so that a layer or trigger flag
    // can change without building the tree again.
    bool keepMesh = desc.shape == ColliderShape::Mesh && !desc.mesh && r.mesh;
    validate(desc, !keepMesh);
    // Refused here and in setBody, so the pair cannot come about in either order.
    if (desc.shape == ColliderShape::Mesh && r.body && !r.body->isKinematic) {
        throw std::invalid_argument("physics: a mesh collider cannot have a dynamic rigid body");
    }
    ColliderDesc stored = desc;
    stored.mesh = nullptr;
    std::unique_ptr<MeshCollision> mesh;
    // Built before the collider is touched: if it throws, everything is as it was.
    if (desc.shape == ColliderShape::Mesh && desc.mesh) mesh = buildMesh(*desc.mesh);
    // Out of Bullet before its old shape goes; the rebuild keeps a body's velocities.
    impl_->detach(r);
    r.desc = stored;
    if (mesh) r.mesh = std::move(mesh);
    // Any other shape has no use for the triangles. Going back to a mesh then needs mesh data
    // again.
    if (desc.shape != ColliderShape::Mesh) r.mesh.reset();
    impl_->rebuild(r);
}

ColliderShape Simulation::shape(ColliderId id) const {
    return impl_->get(id).desc.shape;
}
bool Simulation::isTrigger(ColliderId id) const {
    return impl_->get(id).desc.isTrigger;
}
int Simulation::layer(ColliderId id) const {
    return impl_->get(id).desc.layer;
}
PhysicMaterial Simulation::material(ColliderId id) const {
    return impl_->get(id).desc.material;
}
// No rebuild: applyMaterials and makeHit read the record each time. A controller holds a second
// copy in its own description, which has to follow.
void Simulation::setMaterial(ColliderId id, const PhysicMaterial& material) {
    ColliderRecord& r = impl_->get(id);
    r.desc.material = material;
    if (r.controller) r.controller->desc.material = material;
}
std::uint64_t Simulation::userData(ColliderId id) const {
    return impl_->get(id).user;
}

// Worked out from the shape and its present transform and not from the broadphase, so it answers
// for a disabled collider as well and without the trees' slack.
void Simulation::bounds(ColliderId id, Vec3& min, Vec3& max) const {
    const ColliderRecord& r = impl_->get(id);
    btVector3 lo, hi;
    r.shape->getAabb(r.object->getWorldTransform(), lo, hi);
    min = toVec(lo);
    max = toVec(hi);
}

void Simulation::setBody(ColliderId id, const BodyDesc& desc) {
    ColliderRecord& r = impl_->get(id);
    validate(desc);
    if (r.controller) throw std::invalid_argument("physics: a character controller cannot have a rigid body");
    if (r.desc.shape == ColliderShape::Mesh && !desc.isKinematic) {
        throw std::invalid_argument(
            "physics: a mesh collider cannot have a dynamic rigid body (make it kinematic)");
    }
    btRigidBody* body = r.rigid();
    // Turning a body from kinematic to dynamic or back changes Bullet's flags, mass and kind, and
    // goes through the rebuild below instead.
    if (body && r.body && r.body->isKinematic == desc.isKinematic) {
        // The same kind of body: changed in place, keeping its contacts and any push given this frame.
        r.body = desc;
        if (!desc.isKinematic) {
            // Inertia depends on mass and shape, so it is worked out with the new mass; the tensor
            // in world space is then refreshed from it.
            btVector3 inertia(0, 0, 0);
            r.shape->calculateLocalInertia(desc.mass, inertia);
            body->setMassProps(desc.mass, inertia);
            body->updateInertiaTensor();
        }
        applyBodySettings(*body, desc, impl_->world.getGravity());
        // Takes off motion along axes the new settings freeze; the factors only hold back later
        // changes.
        body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
        body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
        // A sleeping body would not show the new settings until something touched it.
        body->activate(true);
        return;
    }
    r.body = desc;
    impl_->rebuild(r);
}

void Simulation::removeBody(ColliderId id) {
    ColliderRecord& r = impl_->get(id);
    if (!r.body) return;
    // The collider stays where the simulation left it.
    Pose now = pose(id);
    r.body.reset();
    r.pose = now;
    // Without r.body, buildObject makes a static object.
    impl_->rebuild(r);
}

bool Simulation::hasBody(ColliderId id) const {
    return impl_->get(id).body.has_value();
}
std::optional<BodyDesc> Simulation::bodyDesc(ColliderId id) const {
    return impl_->get(id).body;
}

Vec3 Simulation::velocity(ColliderId id) const {
    // False asks for the present velocity and not the one saved before the last step.
    return impl_->velocityOf(impl_->get(id), false);
}

void Simulation::setVelocity(ColliderId id, const Vec3& v) {
    ColliderRecord& r = impl_->get(id);
    // Other kinds are passed over without an error: their velocity follows from how they are
    // moved.
    if (r.kind != BodyKind::Dynamic) return;
    r.rigid()->setLinearVelocity(toBt(v) * r.rigid()->getLinearFactor());
    // A sleeping body would keep the new velocity without moving.
    r.rigid()->activate(true);
}

Vec3 Simulation::angularVelocity(ColliderId id) const {
    const ColliderRecord& r = impl_->get(id);
    // Static colliders and controllers have no rigid body and do not spin.
    if (!r.rigid()) return Vec3(0);
    return toVec(r.rigid()->getAngularVelocity()) * kDegreesPerRadian;
}

void Simulation::setAngularVelocity(ColliderId id, const Vec3& degreesPerSecond) {
    ColliderRecord& r = impl_->get(id);
    if (r.kind != BodyKind::Dynamic) return;
    // Dividing turns degrees into radians: 90 becomes about 1.571.
    r.rigid()->setAngularVelocity(toBt(degreesPerSecond / kDegreesPerRadian) * r.rigid()->getAngularFactor());
    r.rigid()->activate(true);
}

// Acts on dynamic bodies only. For mass 2, a value of 10 and a step of 0.02 s, the change in speed
// is 0.1 m/s for Force, 0.2 for Acceleration, 5 for Impulse and 10 for VelocityChange.
void Simulation::addForce(ColliderId id, const Vec3& force, ForceMode mode) {
    ColliderRecord& r = impl_->get(id);
    if (r.kind != BodyKind::Dynamic) return;
    btRigidBody* body = r.rigid();
    btVector3 f = toBt(force);
    switch (mode) {
        case ForceMode::Force:
            // Added to the sum the next step uses, so several pushes in a frame add up; rebuild
            // carries that sum over.
            body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplied by the mass, which Bullet divides out again.
            body->applyCentralForce(f * r.body->mass);
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            // Set directly, so the factor for frozen axes has to be applied here; Bullet's own
            // calls for force and impulse do it themselves.
            body->setLinearVelocity(body->getLinearVelocity() + f * body->getLinearFactor());
            break;
    }
    body->activate(true);
}

void Simulation::setGravity(const Vec3& g) {
    // Bullet passes the new value on to bodies, leaving out those whose flag says they don't use
    // gravity.
    impl_->world.setGravity(toBt(g));
}
Vec3 Simulation::gravity() const {
    return toVec(impl_->world.getGravity());
}

ControllerHandle Simulation::createController(const CharacterControllerDesc& desc, const Vec3& position,
                                              std::uint64_t user) {
    validate(desc);
    if (!finite(position)) throw std::invalid_argument("character controller: position is not finite");
    Pose pose;
    pose.position = position;
    // The empty description is filled from `desc` inside createRecord; the pose keeps its default
    // rotation and scale, which a controller does not use.
    return ControllerHandle(this, impl_->createRecord(ColliderDesc{}, pose, user, &desc));
}

ControllerHandle Simulation::controller(ColliderId id) {
    const ColliderRecord* r = impl_->find(id);
    return r && r->controller ? ControllerHandle(this, id) : ControllerHandle();
}

void Simulation::step(float dt) {
    // NaN fails the comparison and is refused together with zero and negatives.
    if (!(dt > 0) || !std::isfinite(dt)) throw std::invalid_argument("physics: step time must be positive");
    Impl& m = *impl_;
    // The solver is about to change these, and collision events report the speed of impact.
    for (ColliderRecord* r : m.movers) r->preStepVelocity = r->rigid()->getLinearVelocity();
    m.tracker.beginStep();
    // With zero substeps Bullet takes exactly one step of dt, neither splitting it nor saving up a
    // remainder.
    m.world.stepSimulation(dt, 0, dt);
    m.collectCollisions();
    // Sleeping bodies have not moved, so they are not marked as changed.
    for (ColliderRecord* r : m.movers) {
        if (r->object->isActive()) m.touch(*r);
    }
    // Comes after collectCollisions, since it updates the pair list those manifolds hang on, and
    // before endStep, so that its overlaps belong to this step.
    m.collectTriggers();
    m.tracker.endStep();
}

bool Simulation::pollEvent(PhysicsEvent& event) {
    return impl_->tracker.poll(event);
}
bool Simulation::canReceive(const PhysicsEvent& event, int side) const {
    return impl_->tracker.canReceive(event, side);
}
std::size_t Simulation::pendingEvents() const {
    return impl_->tracker.pending();
}

std::optional<QueryHit> Simulation::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) const {
    float length = glm::length(direction);
    // A direction without length, a negative or NaN distance, or an origin that is not finite
    // gives no hit rather than an error.
    if (!(length > 1e-12f) || !(maxDistance >= 0) || !finite(origin)) return std::nullopt;
    btVector3 from = toBt(origin), dir = toBt(direction / length);
    float t0 = 0, t1 = maxDistance;
    if (!impl_->clipRay(from, dir, t0, t1)) return std::nullopt;
    // Gets the true origin and not the clipped start, so a collider around the origin is left out.
    RayCallback cb(from, layerMask, triggers, false);
    // Fractions reported from here on refer to the clipped segment.
    RayWalk walk(from + dir * t0, from + dir * t1, cb);
    // `walk` is both the segment and the callback, whose m_lambda_max tells the grid when to stop.
    impl_->broadphase.rayTest(walk.from, walk.to, walk);
    if (!cb.hasHit()) return std::nullopt;
    // Back from the clipped segment to the caller's ray: with t0 = 90 and t1 = 110 a fraction of
    // 0.25 is 95 m from the origin.
    float distance = t0 + cb.m_closestHitFraction * (t1 - t0);
    return impl_->makeHit(cb.m_collisionObject, from + dir * distance, cb.normal, distance);
}

std::vector<QueryHit> Simulation::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                             std::uint32_t layerMask, QueryTriggers triggers) const {
    std::vector<QueryHit> hits;
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance >= 0) || !finite(origin)) return hits;
    btVector3 from = toBt(origin), dir = toBt(direction / length);
    float t0 = 0, t1 = maxDistance;
    if (!impl_->clipRay(from, dir, t0, t1)) return hits;
    // True collects every collider along the ray, each once, where raycast stops at the nearest.
    RayCallback cb(from, layerMask, triggers, true);
    RayWalk walk(from + dir * t0, from + dir * t1, cb);
    impl_->broadphase.rayTest(walk.from, walk.to, walk);
    for (const RayCallback::Hit& h : cb.hits) {
        float distance = t0 + h.fraction * (t1 - t0);
        hits.push_back(impl_->makeHit(h.object, from + dir * distance, h.normal, distance));
    }
    std::sort(hits.begin(), hits.end(), [](const QueryHit& a, const QueryHit& b) {
        // The grid's order is by cell and not by hit. Equal distances fall back to the id, so the
        // result does not change with the walk.
        return a.distance != b.distance ? a.distance < b.distance : a.collider < b.collider;
    });
    return hits;
}

std::optional<QueryHit> Simulation::linecast(const Vec3& start, const Vec3& end, std::uint32_t layerMask,
                                             QueryTriggers triggers) const {
    // The direction need not have unit length, since raycast divides by it. Equal ends give no
    // hit.
    Vec3 d = end - start;
    return raycast(start, d, glm::length(d), layerMask, triggers);
}

std::vector<ColliderId> Simulation::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                                  QueryTriggers triggers) const {
    std::vector<ColliderId> found;
    overlapSphere(center, radius, found, layerMask, triggers);
    return found;
}

void Simulation::overlapSphere(const Vec3& center, float radius, std::vector<ColliderId>& out,
                               std::uint32_t layerMask, QueryTriggers triggers) const {
    // Emptied before the checks, so a bad radius or centre leaves an empty result and not the last
    // one. The vector keeps its memory, which makes this form the one for repeated calls.
    out.clear();
    if (!(radius >= 0) || !finite(center)) return;
    Impl& m = *impl_;
    // Broadphase candidates, then an exact test each: cheaper than a contact test, which would
    // build a collision algorithm and contact points for every candidate.
    const btVector3 c = toBt(center), reach(radius, radius, radius);
    // The probe is one per simulation, so this writes shared state although the method is const.
    // It has to be set before the walk, where sphereTouches uses it for meshes.
    m.querySphere.setUnscaledRadius(radius);
    m.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), c));
    OverlapVisit visit(m.world, m.queryObject, c, radius, layerMask, triggers, out);
    // The cube around the sphere finds too much at its corners; the exact test in `visit` sorts
    // that out.
    m.broadphase.aabbTest(c - reach, c + reach, visit);
    // The order of ids (index, then generation), compared as one number.
    std::sort(out.begin(), out.end(), [](ColliderId a, ColliderId b) {
        // The index fills the upper half: 2:1 comes before 2:3, and both before 3:1. Callers get
        // the same order whatever cells the grid walked.
        return (std::uint64_t(a.index) << 32 | a.generation) < (std::uint64_t(b.index) << 32 | b.generation);
    });
}

Ray Simulation::screenPointToRay(const RayCamera& camera, const Vec2& screenPoint) {
    // At least one pixel, so a window of no size does not divide by zero.
    float w = std::max(camera.screenSize.x, 1.0f), h = std::max(camera.screenSize.y, 1.0f);
    // Half the view's height at distance 1; the field of view comes in degrees.
    float tanHalf = std::tan(0.5f * camera.verticalFov / kDegreesPerRadian);
    // Maps pixels to −1…1 and widens by the aspect ratio. At 800 × 600 with 90 degrees, the right
    // edge at half height gives (1.33, 0, 1) before the rotation.
    float x = (2.0f * screenPoint.x / w - 1.0f) * tanHalf * (w / h);
    // The sign is turned because screen rows count down from the top: y = 0 is the upper edge, +1.
    // Forward is +Z.
    float y = (1.0f - 2.0f * screenPoint.y / h) * tanHalf;
    return Ray{camera.position, glm::normalize(camera.rotation * Vec3(x, y, 1.0f))};
}

}  // namespace wf
