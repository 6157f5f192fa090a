#include "player/KillPlane.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "player/CharacterMotor.h"

#include <limits>

namespace wf {

namespace {

bool hasOperation(const GameObject& o, const char* name) {
    for (const auto& c : o.components())
        if (c->typeInfo() && c->typeInfo()->op(name)) return true;
    return false;
}

}  // namespace

void KillPlane::start() {
    if (Ref<GameObject> player = world().findWithTag("Player")) {
        start_ = player->transform().position();
        haveStart_ = true;
    }
}

void KillPlane::fixedUpdate() {
    // The scene is walked from its roots down, each world pose from its parent's: asking every
    // object for its position would work out its whole chain again. Those that fell are dealt
    // with after the walk, which dealing with them may change.
    fallen_.clear();
    world().forEachObject([&](GameObject& o) {
        if (!o.transform().parent()) visit(o, nullptr);
    });
    for (const Ref<GameObject>& f : fallen_)
        if (GameObject* o = f.get(); o && o->activeInHierarchy()) fell(*o, o->tag() == "Player");
}

void KillPlane::visit(GameObject& o, const Mat4* parentToWorld) {
    if (!o.activeInHierarchy() || !o.alive()) return;  // nor anything below it
    const Transform& t = o.transform();
    // The same sums as Transform::position(), so an object counts as fallen exactly when it is.
    const float y = parentToWorld ? (*parentToWorld * Vec4(t.localPosition(), 1)).y : t.localPosition().y;
    // Only things that move by themselves can fall; the height rules out nearly every object first.
    if (y < height && !world().removalPending(o) &&
        (o.tag() == "Player" || o.getComponent<CharacterController>() || o.getComponent<Rigidbody>()))
        fallen_.emplace_back(&o);
    if (t.children().empty()) return;
    const Mat4 local = trs(t.localPosition(), t.localRotation(), t.localScale());
    const Mat4 toWorld = parentToWorld ? *parentToWorld * local : local;
    for (size_t i = 0; i < t.children().size(); ++i) visit(t.children()[i]->gameObject(), &toWorld);
}

void KillPlane::fell(GameObject& object, bool isPlayer) {
    if (!isPlayer) {
        world().destroy(object);
        return;
    }
    Vec3 to = start_;
    if (respawn)
        to = respawn->position();
    else if (Ref<GameObject> spawn = world().find("PlayerSpawn"))
        to = spawn->transform().position();
    else if (!haveStart_)
        to = {0, 1, 0};
    object.transform().setPosition(to);
    if (auto motor = object.getComponent<CharacterMotor>()) {
        motor->movement.velocity = {0, 0, 0};
        motor->movement.frameVelocity = {0, 0, 0};
    }
    if (hasOperation(object, kDamage)) {
        // Back at the spawn first, so that the death body and the game over happen where the
        // player can see them; the largest blow makes the health component's death path run once.
        object.sendMessage(kDamage, Value(std::numeric_limits<int>::max() / 2));
        return;
    }
    world().log().info("KillPlane: '" + object.name() + "' fell out of the level and is back at the start");
}

namespace {
const Registration<KillPlane> kKillPlane("KillPlane", [](auto& t) { WF_FIELDS(t, height, respawn); });
}  // namespace

}  // namespace wf
