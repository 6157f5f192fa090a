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
    // Only things that move by themselves can fall: they are picked out before their world
    // position, the costly part, is worked out.
    world().forEachObject([&](GameObject& o) {
        if (!o.activeInHierarchy()) return;
        const bool isPlayer = o.tag() == "Player";
        if (!isPlayer && !o.getComponent<CharacterController>() && !o.getComponent<Rigidbody>()) return;
        if (o.transform().position().y >= height || world().removalPending(o)) return;
        fell(o, isPlayer);
    });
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
