#pragma once
// Reloading the running scene from its files while the game runs (the inspector's F5).

#include <string>
#include <vector>

namespace wf {

class World;

/// Reads the game file and the running scene (with the templates it uses) afresh, checking them as
/// `--check` does; when they are sound, asks for the scene to load at the end of this frame, with
/// every asset read again from disk. Returns the errors; with any, the running scene stays as it is.
std::vector<std::string> reloadRunningScene(World& world, const std::string& gameFile);

}  // namespace wf
