#pragma once
// Finding scene objects from the command line and the input timeline: by name,
// by a path of names from a root, and by the place among objects of one name.
//
//   "Player"              the first active object named Player (else the first inactive one)
//   "Canvas/Jump Button"  a root named Canvas, then its child named Jump Button
//   "Arrow[1]"            the second object named Arrow, in creation order (inactive ones count)
//   "Enemy[2]/Body"       a path may pick in any of its steps

#include <string>
#include <vector>

namespace wf {

class GameObject;
class World;

/// The object that `path` names in the running scene, or nullptr.
GameObject* findObjectByPath(const World& world, const std::string& path);

/// One step of an object path: a name and, when given, its place among equal names.
struct PathStep {
    std::string name;
    int index = -1;  ///< -1: none given
};
/// Splits "A/B[1]/C" into steps; false when a step is empty or its index is not a whole number.
bool parseObjectPath(const std::string& path, std::vector<PathStep>& steps);

}  // namespace wf
