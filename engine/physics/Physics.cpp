#include "engine/physics/Physics.h"

#include "engine/core/FreeSlots.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace wf {

namespace {

// A collider group's key: the handle of the body or object the group belongs to.
std::uint64_t packed(Handle h) {
    return (std::uint64_t(h.index) << 32) | h.generation;
}

// Everything but the material, which changes without a rebuild.
bool sameShape(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.direction == b.direction && a.mesh == b.mesh &&
           a.isTrigger == b.isTrigger && a.layer == b.layer && a.group == b.group;
}

bool sameBody(const BodyDesc& a, const BodyDesc& b) {
    return a.mass == b.mass && a.isKinematic == b.isKinematic && a.useGravity == b.useGravity &&
           a.drag == b.drag && a.angularDrag == b.angularDrag && a.constraints == b.constraints;
}

bool sameController(const CharacterControllerDesc& a, const CharacterControllerDesc& b) {
    return a.height == b.height && a.radius == b.radius && a.center == b.center &&
           a.slopeLimit == b.slopeLimit && a.stepOffset == b.stepOffset && a.skinWidth == b.skinWidth &&
           a.layer == b.layer && a.material == b.material && a.group == b.group;
}

bool samePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

Pose poseOf(const Transform& t) {
    return Pose{t.position(), t.rotation(), t.lossyScale()};
}

using Chain = ColliderBinding::Chain;
enum class ChainChange { None, Moved, Reparented };

// Walks the live chain from the object's own transform, so a cached parent is never followed.
ChainChange compareChain(const Chain& chain) {
    if (chain.depth == 0 || chain.depth > Chain::kMaxDepth) return ChainChange::Reparented;
    ChainChange change = ChainChange::None;
    const Transform* p = chain.links[0];
    for (int i = 0; i < chain.depth; ++i, p = p->parent()) {
        if (p != chain.links[std::size_t(i)]) return ChainChange::Reparented;
        if (p->version() != chain.versions[std::size_t(i)]) change = ChainChange::Moved;
    }
    return p ? ChainChange::Reparented : change;
}

// The body a Rigidbody's fields describe for a collider in `role`, before any value is refused.
BodyDesc bodyFields(const Rigidbody& rb, ColliderBinding::Role role) {
    BodyDesc d;
    d.mass = rb.mass;
    d.useGravity = rb.useGravity;
    d.isKinematic = rb.isKinematic || role == ColliderBinding::Role::Carried;
    d.drag = std::max(0.0f, rb.drag);
    d.angularDrag = std::max(0.0f, rb.angularDrag);
    d.constraints = rb.freezeRotation ? BodyConstraints::FreezeRotation : BodyConstraints::None;
    return d;
}

Rigidbody* activeBody(const GameObject& o) {
    Rigidbody* found = nullptr;
    o.forEachComponent<Rigidbody>([&](Rigidbody& rb) {
        if (!found && rb.isActiveAndEnabled()) found = &rb;
    });
    return found;
}

bool overrides(const Component& c, unsigned hook) {
    return (c.hooks() & hook) != 0;
}

}  // namespace

Transform& RaycastHit::transform() const {
    return deref(collider, "the hit has no collider").transform();
}

GameObject& Collision::gameObject() const {
    return deref(collider, "the collision has no collider").gameObject();
}
Transform& Collision::transform() const {
    return deref(collider, "the collision has no collider").transform();
}

Physics::Physics(World& world) : world_(world) {}
Physics::~Physics() = default;

Physics& physicsOf(World& world) {
    return world.module<Physics>();
}

// --- Colliders entering and leaving -------------------------------------------------------------

void Physics::enter(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (b.listed) return;
    b.listed = true;
    addTo(colliders_, &ColliderBinding::slot, c);
    b.chain.depth = 0;  // reads the pose afresh
    // Other colliders on the object may change role (a body's first solid collider).
    unbind(c.gameObject(), false);
    sync(c);
    flushEvents();
}

void Physics::leave(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (!b.listed) return;
    removeFrom(colliders_, &ColliderBinding::slot, c);
    clean(c);
    b.listed = false;
    unbind(c.gameObject(), false);
    takeOut(c);
    // The pairs' exits go out now, while this collider still exists for the other side to see.
    flushEvents();
}

void Physics::forget(Collider& c) {
    leave(c);
    ColliderBinding& b = c.binding_;
    if (b.id) sim_.destroyCollider(b.id);
    b.id = {};
    b.hasBody = false;
    if (c.isCharacterController()) static_cast<CharacterController&>(c).state_.mover = ControllerHandle();
}

void Physics::takeOut(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (!b.inWorld) return;
    sim_.setEnabled(b.id, false);
    b.inWorld = false;
    relist(c);
}

void Physics::addBody(Rigidbody& body) {
    bodies_.push_back(&body);
    unbind(body.gameObject(), true);
}

void Physics::unbind(GameObject& object, bool below) {
    int listed = 0;
    object.forEachComponent<Collider>([&](Collider& c) {
        c.binding_.bound = false;
        markDirty(c);
        listed += c.binding_.listed ? 1 : 0;
    });
    // Every collider and body coming or going on the object passes here: the counts stay right.
    object.forEachComponent<Collider>([&](Collider& c) { c.binding_.alone = listed == 1; });
    object.forEachComponent<Rigidbody>([&](Rigidbody& rb) { rb.hasCollider_ = listed > 0; });
    if (below)
        for (Transform* child : object.transform().children()) unbind(child->gameObject(), true);
}

Collider* Physics::simulatedCollider(Rigidbody& body) {
    // sync() neither adds nor removes components, so the object's list can be walked as it is.
    Collider* found = nullptr;
    body.gameObject().forEachComponent<Collider>([&](Collider& c) {
        sync(c);
        const ColliderBinding& b = c.binding_;
        if (!found && b.inWorld && b.role == ColliderBinding::Role::Body && b.body == &body) found = &c;
    });
    flushEvents();
    return found;
}

void Physics::removeBody(Rigidbody& body) {
    std::erase(bodies_, &body);
    unbind(body.gameObject(), true);
}

// --- The module's lists of colliders ----------------------------------------------------------

void Physics::addTo(std::vector<Collider*>& list, std::size_t ColliderBinding::*slot, Collider& c) {
    c.binding_.*slot = list.size();
    list.push_back(&c);
}

void Physics::removeFrom(std::vector<Collider*>& list, std::size_t ColliderBinding::*slot, Collider& c) {
    Collider* last = list.back();
    list[c.binding_.*slot] = last;
    last->binding_.*slot = c.binding_.*slot;
    list.pop_back();
}

// --- What changed since the last sync ---------------------------------------------------------

void Physics::transformChanged(Transform& t) {
    markBelow(t);
}

void Physics::markBelow(Transform& t) {
    t.gameObject().forEachComponent<Collider>([&](Collider& c) { markDirty(c); });
    // Only watched children have colliders on or below them (snapshot() watches whole chains).
    for (Transform* child : t.children())
        if (child->watcher() == this) markBelow(*child);
}

void Physics::markDirty(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (!b.listed || b.dirty) return;
    b.dirty = true;
    addTo(dirty_, &ColliderBinding::dirtySlot, c);
}

void Physics::clean(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (!b.dirty) return;
    removeFrom(dirty_, &ColliderBinding::dirtySlot, c);
    b.dirty = false;
}

void Physics::snapshot(Chain& chain, Transform& t) {
    chain.depth = 0;
    for (Transform* p = &t; p; p = p->parent()) {
        // Past the depth kept, the parents are still watched, so that their moves mark the collider.
        p->watch(this);
        if (chain.depth > Chain::kMaxDepth) continue;
        if (chain.depth == Chain::kMaxDepth) {
            chain.depth = Chain::kMaxDepth + 1;
            continue;
        }
        chain.links[std::size_t(chain.depth)] = p;
        chain.versions[std::size_t(chain.depth)] = p->version();
        ++chain.depth;
    }
}

template <class Set>
void Physics::place(Collider& c, Set&& set) {
    ColliderBinding& b = c.binding_;
    Transform& t = c.transform();
    const bool wasDirty = b.dirty;
    // Alone on an object with nothing watched below, nothing needs marking at all.
    bool leaf = b.alone;
    for (const Transform* child : t.children()) leaf = leaf && child->watcher() != this;
    if (leaf) t.watch(nullptr);
    set(t);
    snapshot(b.chain, t);
    // The move marked this collider, whose new pose the simulation already has; the others on its
    // object and below it stay marked.
    if (!wasDirty) clean(c);
}

void Physics::relist(Collider& c) {
    ColliderBinding& b = c.binding_;
    const bool wanted = b.listed && b.inWorld && b.role == ColliderBinding::Role::Body && b.hasBody &&
                        !b.bodyDesc.isKinematic;
    if (wanted == b.dynamic) return;
    b.dynamic = wanted;
    if (wanted)
        addTo(dynamic_, &ColliderBinding::dynamicSlot, c);
    else
        removeFrom(dynamic_, &ColliderBinding::dynamicSlot, c);
}

// --- Keeping the simulation up to date ---------------------------------------------------------

void Physics::syncTransforms() {
    // sync() never adds or removes list entries; handlers of the exits it causes run after the loop.
    // Every collider is looked at for field changes; the dirty ones read their poses too. In a
    // large level that pass does not fit the cache and would wait on memory for each collider,
    // so the colliders a few places ahead are asked for early (in a small one that costs a few
    // instructions a collider).
    constexpr std::size_t kAhead = 8;
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < std::min(kAhead, n); ++i) prefetchCheck(colliders_[i]);
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) prefetchCheck(colliders_[i + kAhead]);
        sync(*colliders_[i]);
    }
    syncPoses();
}

void Physics::prefetchCheck(const Collider* c) {
    // The designer fields and the front of the binding, up to the chain's links; then the first
    // fields of the collider's own type, which follow the base.
    const char* p = reinterpret_cast<const char*>(c);
    const char* end = reinterpret_cast<const char*>(&c->binding_.chain.links);
    for (const char* at = p; at < end; at += 64) __builtin_prefetch(at);
    __builtin_prefetch(p + sizeof(Collider));
}

void Physics::syncPoses() {
    // sync() takes its collider off the list first; one whose role it changed comes back once.
    while (!dirty_.empty()) sync(*dirty_.back());
    flushEvents();
}

void Physics::sync(Collider& c) {
    ColliderBinding& b = c.binding_;
    const bool marked = b.dirty;
    clean(c);
    if (!b.listed) return;
    // Unmarked, neither the object nor a parent moved or was reparented since the last snapshot.
    const ChainChange change = marked || b.chain.depth == 0 ? compareChain(b.chain) : ChainChange::None;
    if (change == ChainChange::Reparented) b.bound = false;

    ColliderDesc desc;
    desc.center = c.center;
    desc.isTrigger = c.isTrigger;
    // Unmarked and unmoved, its object's layer is the one applied: a layer change marks it.
    const bool still = !marked && change == ChainChange::None;
    desc.layer = still ? b.desc.layer : c.gameObject().layer();
    desc.material = c.physicMaterial();
    std::string error = c.describeShape(desc);
    // The check each step makes of every collider: nothing to do while its fields are as applied.
    if (error.empty() && still && b.bound && b.inWorld) {
        desc.group = b.group;
        if (applied(c, desc)) return;
    }
    if (error.empty()) {
        if (!b.bound) bind(c);
        desc.group = b.group;
        error = apply(c, desc, change != ChainChange::None || !b.id);
    }
    if (!error.empty()) {
        // Kept off the list until it changes again, even when applying had marked it once more.
        clean(c);
        takeOut(c);
        report(c, b.lastError, error);
        // Watched again, so that a mending layer change or move marks it; the pose is read afresh.
        snapshot(b.chain, c.transform());
        b.chain.depth = 0;
        return;
    }
    b.lastError.clear();
    // A marked collider also watches its transforms again (a layer change marks without a move).
    if (marked || change != ChainChange::None) snapshot(b.chain, c.transform());
    relist(c);
}

bool Physics::applied(Collider& c, const ColliderDesc& desc) {
    const ColliderBinding& b = c.binding_;
    if (c.isCharacterController()) {
        auto& cc = static_cast<CharacterController&>(c);
        // Asked only while neither the object nor a parent changed: the scale is as applied.
        CharacterControllerDesc d = cc.controllerDesc(cc.state_.appliedScale, desc.layer);
        d.group = b.group;
        return sameController(d, cc.state_.applied) && (!c.isTrigger || cc.state_.warnedTrigger);
    }
    if (!sameShape(desc, b.desc) || !(desc.material == b.desc.material)) return false;
    if (b.role == ColliderBinding::Role::Static) return !b.hasBody;
    const Rigidbody* rb = b.body.get();
    return rb && b.hasBody && sameBody(bodyFields(*rb, b.role), b.bodyDesc);
}

void Physics::bind(Collider& c) {
    ColliderBinding& b = c.binding_;
    b.bound = true;
    b.role = ColliderBinding::Role::Static;
    b.body = nullptr;
    b.group = 0;
    GameObject& o = c.gameObject();
    // Object and component handles share one slot space, so these keys never clash.
    auto key = [](const Rigidbody* rb) { return packed(rb->handle()); };
    auto objectKey = [](const GameObject& object) { return packed(handleOf(object)); };
    Rigidbody* own = activeBody(o);
    if (c.isCharacterController()) {
        // Its object's other colliders are part of it: its moves pass through them.
        b.group = own ? key(own) : objectKey(o);
        return;
    }
    if (own) {
        // The first solid collider (else the first trigger) is simulated; the others ride along.
        Collider* first = nullptr;
        o.forEachComponent<Collider>([&](Collider& k) {
            if (!k.binding_.listed || k.isCharacterController() || (first && !first->isTrigger)) return;
            if (!first || !k.isTrigger) first = &k;
        });
        b.body = own;
        b.role = first == &c ? ColliderBinding::Role::Body : ColliderBinding::Role::Carried;
        b.group = key(own);
        return;
    }
    for (const Transform* t = c.transform().parent(); t; t = t->parent()) {
        if (Rigidbody* rb = activeBody(t->gameObject())) {
            b.body = rb;
            b.role = ColliderBinding::Role::Carried;
            b.group = key(rb);
            return;
        }
    }
    o.forEachComponent<Collider>([&](const Collider& k) {
        if (k.binding_.listed && k.isCharacterController()) b.group = objectKey(o);
    });
}

std::string Physics::apply(Collider& c, const ColliderDesc& desc, bool moved) {
    ColliderBinding& b = c.binding_;
    try {
        if (c.isCharacterController()) {
            applyController(static_cast<CharacterController&>(c), moved);
            b.desc = desc;
        } else {
            const Pose pose = moved ? poseOf(c.transform()) : b.pose;
            if (!b.id) {
                b.id = sim_.createCollider(desc, pose, userOf(c));
                b.inWorld = true;
                b.hasBody = false;
            } else {
                if (desc.isTrigger != b.desc.isTrigger) unbind(c.gameObject(), false);
                if (!sameShape(desc, b.desc))
                    sim_.setDesc(b.id, desc);
                else if (!(desc.material == b.desc.material))
                    sim_.setMaterial(b.id, desc.material);
                if (!samePose(pose, b.pose)) sim_.setPose(b.id, pose);
            }
            b.desc = desc;
            b.pose = pose;
            applyBody(c);
        }
        if (!b.inWorld) {
            sim_.setEnabled(b.id, true);
            b.inWorld = true;
        }
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
    return {};
}

void Physics::applyBody(Collider& c) {
    ColliderBinding& b = c.binding_;
    const Rigidbody* rb = b.role == ColliderBinding::Role::Static ? nullptr : b.body.get();
    if (!rb) {
        if (b.hasBody) sim_.removeBody(b.id);
        b.hasBody = false;
        return;
    }
    BodyDesc d = bodyFields(*rb, b.role);
    if (!d.isKinematic && b.desc.shape == ColliderShape::Mesh) {
        report(c, b.lastBodyWarning,
               "a MeshCollider cannot be moved by forces; it moves with its transform, as kinematic");
        d.isKinematic = true;
    } else if (!(d.mass > 0) || !std::isfinite(d.mass)) {
        report(c, b.lastBodyWarning, "Rigidbody mass must be above 0, got " + std::to_string(rb->mass));
        d.mass = b.hasBody ? b.bodyDesc.mass : 1.0f;
    } else {
        b.lastBodyWarning.clear();
    }
    if (b.hasBody && sameBody(d, b.bodyDesc)) return;
    sim_.setBody(b.id, d);
    b.bodyDesc = d;
    b.hasBody = true;
}

void Physics::applyController(CharacterController& cc, bool moved) {
    ColliderBinding& b = cc.binding_;
    CharacterController::State& st = cc.state_;
    if (cc.isTrigger && !st.warnedTrigger) {
        world_.log().warning("CharacterController on '" + cc.gameObject().name() +
                             "': isTrigger has no effect on a character controller");
        st.warnedTrigger = true;
    }
    const Vec3 scale = cc.transform().lossyScale();
    CharacterControllerDesc d = cc.controllerDesc(scale, cc.gameObject().layer());
    d.group = b.group;
    st.appliedScale = scale;
    if (!b.id) {
        const Vec3 position = cc.transform().position();
        st.mover = sim_.createController(d, position, userOf(cc));
        st.mover.setContactHook([this, &cc](const ControllerHit& hit) { controllerHit(cc, hit); });
        b.id = st.mover.collider();
        b.inWorld = true;
        b.pose.position = position;
        st.applied = d;
        return;
    }
    if (!sameController(d, st.applied)) {
        st.mover.setDesc(d);
        st.applied = d;
    }
    if (moved) {
        const Vec3 position = cc.transform().position();
        if (position != b.pose.position) st.mover.setPosition(position);
        b.pose.position = position;
    }
}

void Physics::report(Collider& c, std::string& last, const std::string& error) {
    if (last == error) return;
    last = error;
    world_.log().error(c.typeName() + " on '" + c.gameObject().name() + "': " + error);
}

// --- The physics tick -------------------------------------------------------------------------------

void Physics::physicsStep(World&) {
    syncTransforms();
    sim_.step(Time::kFixedDeltaTime);
    writeBack();
    moveFreeBodies();
    flushEvents();
}

void Physics::writeBack() {
    // Setting a transform calls no game code, so the list stays as it is during the loop.
    for (Collider* c : dynamic_) {
        ColliderBinding& b = c->binding_;
        const Pose p = sim_.pose(b.id);
        if (samePose(p, b.pose)) continue;  // asleep or at rest
        place(*c, [&](Transform& t) {
            t.setPosition(p.position);
            t.setRotation(p.rotation);
        });
        // The simulation's values stand, so the transform's rounding is not taken for a teleport.
        b.pose = p;
    }
}

void Physics::moveFreeBodies() {
    const float dt = Time::kFixedDeltaTime;
    const Vec3 g = sim_.gravity();
    for (Rigidbody* rb : bodies_) {
        Rigidbody::FreeBody& f = rb->free_;
        if (rb->isKinematic || rb->hasCollider_) {
            f = {};
            continue;
        }
        const float mass = rb->mass > 0 ? rb->mass : 1.0f;
        Vec3 v = f.velocity + (f.force / mass + f.acceleration + (rb->useGravity ? g : Vec3(0))) * dt;
        v *= std::max(0.0f, 1 - std::max(0.0f, rb->drag) * dt);
        f.velocity = v;
        f.force = f.acceleration = Vec3(0);
        Transform& t = rb->transform();
        if (v != Vec3(0)) t.setPosition(t.position() + v * dt);
        if (rb->freezeRotation) f.angularVelocity = Vec3(0);
        f.angularVelocity *= std::max(0.0f, 1 - std::max(0.0f, rb->angularDrag) * dt);
        const float speed = glm::length(f.angularVelocity);
        if (speed > 0) t.setRotation(angleAxis(speed * dt, f.angularVelocity / speed) * t.rotation());
    }
}

void Physics::flushEvents() {
    // Handlers that cause more events (a removal) add to the queue the running loop drains.
    if (dispatching_ || sim_.pendingEvents() == 0) return;
    dispatching_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{dispatching_};
    PhysicsEvent e;
    while (sim_.pollEvent(e)) {
        if (e.type == PhysicsEventType::CollisionExit) continue;  // no hook for it
        deliver(e, 0);
        deliver(e, 1);
    }
}

void Physics::deliver(const PhysicsEvent& e, int side) {
    Collider* self = colliderFrom(side == 0 ? e.userA : e.userB);
    Collider* other = colliderFrom(side == 0 ? e.userB : e.userA);
    if (!self || !other) return;
    // Checked before each call: an earlier handler may have removed or switched off this side.
    auto receiving = [&] { return sim_.canReceive(e, side) && !world_.removalPending(self->gameObject()); };
    if (e.type == PhysicsEventType::CollisionExit || !receiving()) return;

    // Handlers see it during their call only, and deliveries never nest, so one serves them all.
    Collision& collision = collision_;
    collision.contacts.clear();
    if (e.type == PhysicsEventType::CollisionEnter) {
        collision.collider = other;
        collision.rigidbody =
            other->binding_.role == ColliderBinding::Role::Static ? nullptr : other->binding_.body.get();
        collision.relativeVelocity = side == 0 ? -e.relativeVelocity : e.relativeVelocity;
        for (int i = 0; i < e.contactCount; ++i) {
            const PairContact& p = e.contacts[std::size_t(i)];
            collision.contacts.push_back({p.point, side == 0 ? p.normal : -p.normal, self, other});
        }
    }
    const unsigned hook = e.type == PhysicsEventType::CollisionEnter ? kHookCollision : kHookTrigger;
    const char* hookName = e.type == PhysicsEventType::TriggerEnter  ? "onTriggerEnter"
                           : e.type == PhysicsEventType::TriggerStay ? "onTriggerStay"
                           : e.type == PhysicsEventType::TriggerExit ? "onTriggerExit"
                                                                     : "onCollisionEnter";
    auto call = [&](Component& c) {
        switch (e.type) {
            case PhysicsEventType::TriggerEnter:
                c.onTriggerEnter(*other);
                break;
            case PhysicsEventType::TriggerStay:
                c.onTriggerStay(*other);
                break;
            case PhysicsEventType::TriggerExit:
                c.onTriggerExit(*other);
                break;
            case PhysicsEventType::CollisionEnter:
                c.onCollisionEnter(collision);
                break;
            case PhysicsEventType::CollisionExit:  // no hook
                break;
        }
    };

    // The collider's object, then the object of the body it belongs to when that is another one.
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->binding_.body.get(); rb && &rb->gameObject() != targets[0])
        targets[1] = &rb->gameObject();
    for (GameObject* o : targets) {
        if (!o || !receiving()) return;
        world_.callReceivers(
            *o, hookName, [&](Component& c) { return overrides(c, hook); }, call,
            [&](Component&) { return receiving(); });
    }
}

// --- Character controllers ------------------------------------------------------------------------

unsigned Physics::moveController(CharacterController& cc, const Vec3& motion) {
    ColliderBinding& b = cc.binding_;
    CharacterController::State& st = cc.state_;
    if (!b.listed) {
        if (!st.warnedInactive)
            world_.log().warning("CharacterController.move on '" + cc.gameObject().name() +
                                 "': the controller is not enabled on an active object");
        st.warnedInactive = true;
        return CollidedNone;
    }
    st.warnedInactive = false;
    // Everything where it is now, this controller included (a transform set since is a teleport).
    syncPoses();
    if (!b.inWorld || !st.mover.isValid()) return CollidedNone;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        world_.log().error("CharacterController.move on '" + cc.gameObject().name() +
                           "': the motion is not finite");
        return CollidedNone;
    }
    const unsigned flags = st.mover.move(motion, world_.time().deltaTime);
    // The contact hooks may have removed or switched off this controller.
    if (b.inWorld && st.mover.isValid()) {
        st.flags = unsigned(flags);
        st.velocity = st.mover.velocity();
        const Vec3 position = st.mover.position();
        place(cc, [&](Transform& t) { t.setPosition(position); });
        b.pose.position = position;
    }
    flushEvents();
    return unsigned(flags);
}

void Physics::controllerHit(CharacterController& cc, const ControllerHit& hit) {
    GameObject& o = cc.gameObject();
    auto receives = [](const Component& c) { return overrides(c, kHookControllerHit); };
    // Most walkers have no receiver: then what was hit is not even looked up.
    const auto& components = o.components();
    if (std::none_of(components.begin(), components.end(), [&](const auto& c) { return receives(*c); }))
        return;
    // An earlier hook of this move may have removed what was hit.
    Collider* hitCollider = colliderFrom(hit.user);
    if (!sim_.isAlive(hit.collider) || !hitCollider) return;
    const ControllerColliderHit payload{&cc,        hitCollider,       hit.point,
                                        hit.normal, hit.moveDirection, hit.moveLength};
    world_.callReceivers(
        o, "onControllerColliderHit", receives, [&](Component& c) { c.onControllerColliderHit(payload); },
        [&](Component&) { return o.alive(); });
}

// --- Queries ----------------------------------------------------------------------------------------

RaycastHit Physics::toHit(const QueryHit& h) const {
    return RaycastHit{h.point, h.normal, h.distance, colliderFrom(h.user)};
}

std::optional<RaycastHit> Physics::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                           std::uint32_t layerMask, bool hitTriggers) const {
    syncIfNeeded();
    auto h = sim_.raycast(origin, direction, maxDistance, layerMask,
                          hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
    if (!h || !colliderFrom(h->user)) return std::nullopt;
    return toHit(*h);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            std::uint32_t layerMask, bool hitTriggers) const {
    syncIfNeeded();
    std::vector<RaycastHit> out;
    for (const QueryHit& h : sim_.raycastAll(origin, direction, maxDistance, layerMask,
                                             hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore))
        if (colliderFrom(h.user)) out.push_back(toHit(h));
    return out;
}

std::optional<RaycastHit> Physics::linecast(const Vec3& start, const Vec3& end, std::uint32_t layerMask,
                                            bool hitTriggers) const {
    syncIfNeeded();
    auto h =
        sim_.linecast(start, end, layerMask, hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
    if (!h || !colliderFrom(h->user)) return std::nullopt;
    return toHit(*h);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                              bool hitTriggers) const {
    std::vector<Collider*> out;
    overlapSphere(center, radius, out, layerMask, hitTriggers);
    return out;
}

void Physics::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out,
                            std::uint32_t layerMask, bool hitTriggers) const {
    syncIfNeeded();
    sim_.overlapSphere(center, radius, overlapIds_, layerMask,
                       hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
    out.clear();
    for (ColliderId id : overlapIds_)
        if (Collider* k = colliderFrom(sim_.userData(id))) out.push_back(k);
}

bool Physics::boundsBeforeEntering(const Collider& c, Vec3& min, Vec3& max) {
    ColliderDesc desc;
    desc.center = c.center;
    desc.isTrigger = c.isTrigger;
    desc.layer = c.gameObject().layer();
    if (!c.describeShape(desc).empty()) return false;
    try {
        if (c.isCharacterController()) {
            const auto& cc = static_cast<const CharacterController&>(c);
            const ColliderId id =
                sim_.createController(cc.controllerDesc(), c.transform().position()).collider();
            sim_.bounds(id, min, max);
            sim_.destroyCollider(id);
        } else {
            const ColliderId id = sim_.createCollider(desc, poseOf(c.transform()));
            sim_.bounds(id, min, max);
            sim_.destroyCollider(id);
        }
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

// The simulation's user value of a collider is a slot of users_ with its generation, checked
// on every way back. A collider keeps its slot until its memory goes (at the end of the frame
// it was removed in), so events queued while it left still reach the side that stays.
std::uint64_t Physics::userOf(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (b.user) return b.user;
    const std::uint32_t index = takeFreeSlot(freeUsers_, users_);
    users_[index].collider = &c;
    b.user = (std::uint64_t(index) << 32) | users_[index].generation;
    return b.user;
}

Collider* Physics::colliderFrom(std::uint64_t user) const {
    const std::uint32_t index = std::uint32_t(user >> 32);
    if (index >= users_.size() || users_[index].generation != std::uint32_t(user)) return nullptr;
    return users_[index].collider;
}

void Physics::releaseUser(Collider& c) {
    ColliderBinding& b = c.binding_;
    if (!b.user) return;
    UserSlot& slot = users_[std::uint32_t(b.user >> 32)];
    slot.collider = nullptr;
    ++slot.generation;
    freeUsers_.push_back(std::uint32_t(b.user >> 32));
    b.user = 0;
}

Ray Physics::screenPointToRay(const Vec3& camPos, const Quat& camRot, float fovDegrees, Vec2 screenSize,
                              Vec2 point) const {
    return Simulation::screenPointToRay(RayCamera{camPos, camRot, fovDegrees, screenSize}, point);
}

Vec3 Physics::gravity() const {
    return sim_.gravity();
}
void Physics::setGravity(const Vec3& gravity) {
    sim_.setGravity(gravity);
}

namespace {
// After input and the stored settings, before animation: nothing else reads physics in its phases.
const ModuleRegistration<Physics> kPhysicsModule(30);
}  // namespace

}  // namespace wf
