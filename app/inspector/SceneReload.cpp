#include "app/inspector/SceneReload.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/World.h"

#include <filesystem>

namespace wf {

std::vector<std::string> reloadRunningScene(World& world, const std::string& gameFile) {
    GameData game;
    try {
        game = LevelLoader::loadGame(gameFile);
    } catch (const LevelDataError& e) {
        return e.errors();
    }
    const int index = world.sceneIndex();
    if (index < 0 || index >= static_cast<int>(game.scenes.size()))
        return {gameFile + ": the build list has no scene " + std::to_string(index) + " any more"};

    // Staged in a world of its own, so that templates are read from disk, not from this world's cache.
    WorldOptions options = world.options();
    options.headless = true;
    World probe(options);
    probe.setGame(game);
    const std::string& path = game.scenes[static_cast<std::size_t>(index)];
    try {
        const Json doc = LevelLoader::parseFile(probe.assets().resolve(path), path);
        for (GameObject* o : LevelLoader::stage(probe, doc, path)) probe.destroyImmediate(*o);
    } catch (const LevelDataError& e) {
        return e.errors();
    } catch (const std::exception& e) {
        return {path + ": " + e.what()};
    }

    world.setGame(game);
    world.assets().clear();  // objects that hold assets keep them; new loads read the files again
    world.loadScene(index);
    return {};
}

}  // namespace wf
