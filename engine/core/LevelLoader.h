#pragma once
// Level data in JSON: the game file (title and build list), scenes and templates.
//
// Game file:   {"title": "Wayfarer", "scenes": ["scenes/menu.json", "scenes/level1.json"]}
// Scene file:  {"objects": [OBJECT, ...]}
// Template:    OBJECT
// OBJECT:      {"name": "Player", "id": "player", "tag": "Player", "layer": 0, "active": true,
//               "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//               "components": [{"type": "CharacterMotor", "enabled": true, "fields": {...}}],
//               "children": [OBJECT, ...]}
// Every key but "name" may be left out. A reference field names an object of
// the same file by its "id" or by its path of names from the file's root
// ("Player/Pivot"); an asset field gives a path relative to the content folder.

#include "engine/core/Field.h"
#include "engine/core/Ref.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wf {

class World;
class GameObject;

struct GameData {
    std::string title;
    std::vector<std::string> scenes;  ///< by build index; paths relative to the content folder
    /// Further top-level sections that engine services read ("adNetwork"), as written; each was
    /// checked by its GameSectionRegistration when the file was loaded.
    std::map<std::string, Json> sections;
};

/// Lets the game file carry a top-level section for an engine service. `check` returns the
/// section's errors as (JSON pointer inside the section, reason); other unknown keys stay errors.
struct GameSectionRegistration {
    using Check = std::function<std::vector<std::pair<std::string, std::string>>(const Json& section)>;
    GameSectionRegistration(const std::string& name, Check check);
};

/// An object template: a dormant object tree that instantiate() clones.
struct Template {
    Ref<GameObject> root;
    std::string path;
};

class LevelLoader {
public:
    /// Reads a game file; throws LevelDataError.
    static GameData loadGame(const std::string& file);
    /// Parses JSON text; throws LevelDataError naming the file, line and column.
    static Json parse(const std::string& text, const std::string& fileName);
    static Json parseFile(const std::string& file, const std::string& shownName);
    /// Builds a scene's objects dormant (no hooks run); throws LevelDataError and leaves nothing behind.
    static std::vector<GameObject*> stage(World& world, const Json& doc, const std::string& fileName);
    /// Loads a template file into a dormant tree; throws LevelDataError.
    static std::shared_ptr<Template> loadTemplate(World& world, const std::string& file,
                                                  const std::string& path);
    /// Looks at one staged scene during a check (file as the build list names it, root objects),
    /// before it is removed again; for warnings about data that loads but will not work.
    using SceneReview = std::function<void(const std::string& file, const std::vector<GameObject*>& roots)>;
    /// Validates a game file with all its scenes and templates; returns every error (none: valid).
    /// With `warnings`, adds what the registered scene checks find in the scenes that load; `review`
    /// sees each staged scene too.
    static std::vector<std::string> check(const std::string& gameFile,
                                          std::vector<std::string>* warnings = nullptr,
                                          const SceneReview& review = {});

private:
    class Stager;
};

}  // namespace wf
