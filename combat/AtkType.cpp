/*
 * Pairs each AtkType name with its number, matching the enum.
 */
#include "combat/AtkType.h"

#include "engine/core/Registry.h"

namespace wf {

namespace {
const EnumRegistration<AtkType> kAtkType("AtkType", {{"Physic", 0}, {"Magic", 1}});
}  // namespace

}  // namespace wf
