/*
 * Removes its own object, not the one entering, and needs no settings, so its registration lists
 * no fields.
 */
#include "siege/Destroy.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace wf {

void Destroy::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("cub")) world().destroy(gameObject());
}

namespace {
const Registration<Destroy> kDestroy("Destroy", [](auto&) {});
}  // namespace

}  // namespace wf
