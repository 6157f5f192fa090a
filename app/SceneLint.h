#pragma once
// Warnings for level data that loads but will not work as the designer meant,
// printed by `--check` beside the errors.

#include <string>
#include <vector>

namespace wf {

class GameObject;

/// Warnings about one staged scene ("file: /json/pointer: reason").
///
/// A touch controller's ground probe (CameraRelativeControlMy, reaching distToGround + 0.03
/// below the object's origin) that stops short of where its character controller rests: the
/// capsule keeps its skin width above the ground, so a 2-high capsule's origin stands at 1.08,
/// and a probe of exactly half the height never finds the ground.
std::vector<std::string> lintScene(const std::string& file, const std::vector<GameObject*>& roots);

}  // namespace wf
