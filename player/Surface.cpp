/*
 * Plays footsteps by matching the ground's friction against a caller-owned list. Each entry's play
 * index and warning flag live in that list, so they carry over from one step to the next.
 */
#include "player/Surface.h"

namespace wf {

void playFootstep(std::vector<Surface>& surfaces, const PhysicMaterial& ground, AudioSource& source) {
    for (size_t i = 0; i < surfaces.size(); ++i) {
        Surface& surface = surfaces[i];
        // Exact float comparison: 0.6 and 0.61 are different grounds.
        if (surface.Material->dynamicFriction != ground.dynamicFriction) continue;
        if (surface.Sounds.empty()) {
            if (!surface.warnedEmpty) {
                source.world().log().warning("Footsteps of '" + source.gameObject().name() + "': Surfaces[" +
                                             std::to_string(i) + "] has no Sounds; that ground stays silent");
                surface.warnedEmpty = true;
            }
            continue;
        }
        // Game code may have shortened the list since the index was advanced.
        if (surface.soundNumber < 0 || surface.soundNumber >= static_cast<int>(surface.Sounds.size()))
            surface.soundNumber = 0;
        source.setClip(surface.Sounds[static_cast<size_t>(surface.soundNumber)]);
        source.play();
        surface.soundNumber++;
        // With three clips the index runs 0, 1, 2, 0; wrapping here keeps the stored value valid
        // between calls.
        if (surface.soundNumber >= static_cast<int>(surface.Sounds.size())) surface.soundNumber = 0;
    }
}

namespace {

const RecordRegistration<Surface> kSurface("Surface", [](auto& t) {
    WF_FIELDS(t, Material, Sounds);
    WF_STATE(t, soundNumber);
});

}  // namespace

}  // namespace wf
