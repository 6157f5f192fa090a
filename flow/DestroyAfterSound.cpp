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
const Registration<DestroyAfterSound> kDestroyAfterSound("DestroyAfterSound", [](auto&) {});
const Registration<DestroyAfterSound> kDestroyThisAfterSound("DestroyThisAfterSound", [](auto&) {});
}  // namespace

}  // namespace wf
