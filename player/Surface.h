#pragma once
// Footsteps by ground: one Surface entry per ground material, with the clips
// played in turn on it. Grounds are told apart by the dynamic friction of
// their material, so two materials with the same friction count as one ground.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"

#include <vector>

namespace wf {

struct Surface {
    Asset<PhysicMaterial> Material;        ///< the ground this entry stands for
    std::vector<Asset<AudioClip>> Sounds;  ///< footstep clips for that ground, played in list order
    int soundNumber = 0;                   ///< runtime: index of the clip that plays next

    bool warnedEmpty = false;  ///< not level data: the empty Sounds list has been reported
};

/// The footstep rule: every entry whose material has the ground's dynamic friction, in list order,
/// starts its next clip on `source` (cutting off what plays) and advances its own index; the last
/// match is the one heard. An entry without a material stops the rule there (a null reference);
/// an entry without clips is skipped with one warning.
void playFootstep(std::vector<Surface>& surfaces, const PhysicMaterial& ground, AudioSource& source);

}  // namespace wf
