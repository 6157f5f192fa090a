#pragma once
// Setting a component's field while the game runs, from its level-data form: the
// timeline's "set" events and the inspector's edits.

#include "engine/core/Field.h"

#include <string>
#include <vector>

namespace wf {

class Component;
class World;
struct FieldInfo;

/// Reads `value` into the field as a scene file would; references name objects of the running
/// scene (see ObjectPath.h). Returns the errors, each "where: value: reason"; none: it is set.
/// A value that does not read leaves the field as it was.
std::vector<std::string> setFieldFromJson(World& world, Component& component, const FieldInfo& field,
                                          const Json& value, const std::string& where);

}  // namespace wf
