#include "props/CreateObject.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace wf {

void CreateObject::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag(TagName)) return;
    world().instantiate(*pref, Position->position(), transform().rotation());
    world().instantiate(*SoundPref, transform().position(), transform().rotation());
    // Removed at the end of the frame; a second entry in the same step finds it gone.
    world().destroy(gameObject());
}

namespace {
const Registration<CreateObject> kCreateObject("CreateObject", [](auto& t) {
    WF_FIELDS(t, TagName, pref, Position, SoundPref);
});
}  // namespace

}  // namespace wf
