/*
 * Ties a collider's life to the physics module: enabling enters it, disabling takes it out, and
 * destroying drops its simulation object. Bounds come from the simulation once the collider is in
 * it, and from a temporary shape or the bare position before that. The rest reads physic material
 * files and registers the shared designer fields.
 */
#include "engine/physics/Collider.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"

#include <filesystem>
#include <memory>

namespace wf {

Collider::~Collider() {
    // The user slot outlives onDestroy so that events still queued can find this collider;
    // releasing it here raises the slot's generation, after which old user values resolve to null.
    if (binding_.user) physicsOf(world()).releaseUser(*this);
}

const PhysicMaterial& Collider::physicMaterial() const {
    static const PhysicMaterial fallback;
    return material ? *material : fallback;
}

Ref<Rigidbody> Collider::attachedRigidbody() const {
    // The same search the physics module makes when it decides the collider's role.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* found = nullptr;
        t->gameObject().forEachComponent<Rigidbody>([&](Rigidbody& body) {
            // An inactive body does not end the search, so a parent's active body can still be
            // found.
            if (!found && body.isActiveAndEnabled()) found = &body;
        });
        if (found) return Ref<Rigidbody>(found);
    }
    return {};
}

void Collider::bounds(Vec3& min, Vec3& max) const {
    Physics& physics = physicsOf(world());
    // A component woken before this collider (listed earlier on the object) asks before it entered.
    if (!binding_.listed && enabled() && gameObject().activeInHierarchy() &&
        physics.boundsBeforeEntering(*this, min, max))
        return;
    if (!binding_.inWorld) {
        min = max = transform().position();
        return;
    }
    // Applies pending moves and layer changes first. An edited field such as center marks nothing
    // by itself, so it may show only after the next step or syncTransforms().
    physics.syncPoses();
    physics.simulation().bounds(binding_.id, min, max);
}

void Collider::onEnable() {
    physicsOf(world()).enter(*this);
}
void Collider::onDisable() {
    physicsOf(world()).leave(*this);
}
void Collider::onDestroy() {
    // forget() also leaves, which does nothing if onDisable already did.
    physicsOf(world()).forget(*this);
}

namespace {

// {"dynamicFriction": 0.6, "staticFriction": 0.6, "bounciness": 0}; every key may be left out.
PhysicMaterial readMaterial(const Json& j, ReadContext& ctx) {
    PhysicMaterial m;
    if (!j.is_object()) {
        ctx.error("",
                  "expected a physic material {\"dynamicFriction\": …, \"staticFriction\": …, "
                  "\"bounciness\": …}, got " +
                      jsonTypeName(j));
        return m;
    }
    struct Key {
        const char* name;
        float PhysicMaterial::*value;
        float max;
    };
    static const Key keys[] = {{"dynamicFriction", &PhysicMaterial::dynamicFriction, 1e30f},
                               {"staticFriction", &PhysicMaterial::staticFriction, 1e30f},
                               {"bounciness", &PhysicMaterial::bounciness, 1}};
    for (auto& [key, value] : j.items()) {
        const std::string ptr = "/" + jsonPointerToken(key);
        const Key* k = nullptr;
        for (const Key& candidate : keys)
            if (key == candidate.name) k = &candidate;
        if (!k) {
            ctx.error(ptr, "unknown key '" + key + "'" +
                               didYouMean(key, {"dynamicFriction", "staticFriction", "bounciness"}));
            continue;
        }
        float v = m.*(k->value);
        const std::size_t before = ctx.errors.size();
        fieldType<float>().read(value, &v, ctx, ptr);
        // A value that failed to read has its error already, so the range check is skipped.
        if (ctx.errors.size() != before) continue;
        // Written as a negation so that NaN fails too. A bounciness of 1.5 is refused, while a
        // friction of 1.5 passes.
        if (!(v >= 0 && v <= k->max)) {
            ctx.error(ptr, std::string(k->name) + " must be " +
                               (k->max == 1 ? "between 0 and 1" : "0 or more") + ", got " + value.dump());
            continue;
        }
        m.*(k->value) = v;
    }
    return m;
}

const AssetRegistration<PhysicMaterial> kPhysicMaterial("PhysicMaterial", [](const std::string& file,
                                                                             AssetStore& store) {
    // Shown relative to the content folder, as level data names it.
    const std::string shown = std::filesystem::relative(file, store.root()).string();
    const Json doc = LevelLoader::parseFile(file, shown);
    ReadContext ctx;
    ctx.file = shown;
    auto material = std::make_shared<PhysicMaterial>(readMaterial(doc, ctx));
    // Thrown only after the whole document is read, so one load reports the problems of all its
    // keys together.
    if (!ctx.errors.empty()) throw LevelDataError(ctx.errors);
    return material;
});

const Registration<Collider> kCollider("Collider",
                                       [](auto& t) { WF_FIELDS(t, isTrigger, center, material); });

}  // namespace

}  // namespace wf
