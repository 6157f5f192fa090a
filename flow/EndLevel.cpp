#include "flow/EndLevel.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/store/StoreModule.h"

#include <array>

namespace wf {

namespace {

struct Member {
    const char* name;
    std::string tag;
};

const std::array<Member, 2> kMembers{{
    {"EndLevel", "Player"},
    {"EndLevel2", "yer"},
}};

}  // namespace

const std::string& EndLevel::openingTag() const {
    for (const Member& m : kMembers)
        if (typeName() == m.name) return m.tag;
    return kMembers.front().tag;
}

void EndLevel::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag(openingTag())) return;
    settingsOf(world()).setInt("CurrentLevel", SceneNumber);
    world().loadScene(SceneNumber);
}

namespace {
// The class answers to the name registered last, so one made in code (addComponent<EndLevel>) is the
// player's exit.
const Registration<EndLevel> kEndLevel2(kMembers[1].name, [](auto& t) { WF_FIELDS(t, SceneNumber); });
const Registration<EndLevel> kEndLevel(kMembers[0].name, [](auto& t) { WF_FIELDS(t, SceneNumber); });
}  // namespace

}  // namespace wf
