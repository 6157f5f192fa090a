#include "flow/DestroyAfterSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

void DestroyAfterSound::start() {
    Ref<AudioSource> source = getComponent<AudioSource>();
    world().destroy(gameObject(), source->clip->length());
}

namespace {
// The name registered last is the one a component made in code answers to.
const Registration<DestroyAfterSound> kDestroyThisAfterSound("DestroyThisAfterSound", [](auto&) {});
const Registration<DestroyAfterSound> kDestroyAfterSound("DestroyAfterSound", [](auto&) {});
}  // namespace

}  // namespace wf
