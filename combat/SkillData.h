#pragma once
// The game's skills, for the skill window: a list of records on a database
// object. A skill is known by its index in the list.

#include "engine/anim/AnimationClip.h"
#include "engine/core/Core.h"
#include "engine/core/Image.h"

#include <string>
#include <vector>

namespace wf {

/// One skill.
struct Skil {
    std::string skillName;                ///< display name; the window does not show it
    Asset<Image> icon;                    ///< button image in the window; copied into the slot's icon
    Asset<Template> skillPrefab;          ///< the skill's damage carrier
    Asset<AnimationClip> skillAnimation;  ///< the cast clip
    int manaCost = 10;                    ///< copied into the slot's mana cost
};

class SkillData : public Component {
public:
    std::vector<Skil> skill{3};  ///< the skills, by index
};

}  // namespace wf
