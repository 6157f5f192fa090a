/*
 * Registers the skill record and the component that lists it, with their fields; it has no
 * behaviour of its own.
 */
#include "combat/SkillData.h"

namespace wf {

namespace {
const RecordRegistration<Skil> kSkil("Skil", [](auto& t) {
    WF_FIELDS(t, skillName, icon, skillPrefab, skillAnimation, manaCost);
});
const Registration<SkillData> kSkillData("SkillData", [](auto& t) { WF_FIELDS(t, skill); });
}  // namespace

}  // namespace wf
