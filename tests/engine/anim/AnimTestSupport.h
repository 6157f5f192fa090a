#pragma once
// Helpers for the animation tests: clips and controllers written as JSON and
// put into a world's asset store under a path, so level data can name them.

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <string>

namespace wf::test {

/// Puts a clip parsed from `json` under `path`; its default name is the path's file stem.
Asset<AnimationClip> putClip(TestWorld& w, const std::string& path, const std::string& json);
/// A clip of `length` seconds moving the object's local x from `x0` to `x1` linearly.
Asset<AnimationClip> putSlide(TestWorld& w, const std::string& path, float x0, float x1, float length = 1,
                              const char* wrapMode = "Once");
/// Puts a controller parsed from `json` under `path` (its clips must be put first).
Asset<AnimatorController> putController(TestWorld& w, const std::string& path, const std::string& json);

}  // namespace wf::test
