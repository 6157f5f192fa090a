/*
 * Wraps a world for tests: default options give it a fixed seed and a data folder of its own, the
 * load methods fill it, and the step methods advance it by the stored frame time. Lookups by name
 * throw instead of returning null, so a test stops at the missing object. The destructor cleans up
 * the data folder.
 */
#include "tests/support/TestWorld.h"

#include "tests/support/SourceDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace wf {

namespace {
std::string sourceDir() {
    // The environment variable wins over the built-in default path.
    if (const char* s = std::getenv("WF_SOURCE_DIR")) return s;
    return WF_SOURCE_DIR_DEFAULT;
}
}  // namespace

WorldOptions TestWorld::defaultOptions() {
    WorldOptions o;
    o.contentRoot = (std::filesystem::path(sourceDir()) / "content").string();
    o.seed = 12345;
    o.headless = true;
    // A fresh stored-settings folder per world, so tests never see each other's writes.
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wayfarer-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    o.dataDir = dir.string();
    return o;
}

std::string TestWorld::contentPath(const std::string& relative) {
    return (std::filesystem::path(sourceDir()) / "content" / relative).string();
}

TestWorld::TestWorld(WorldOptions options, float dt) : world_(std::move(options)), dt_(dt) {}

TestWorld::~TestWorld() {
    const std::string dir = world_.options().dataDir;
    const std::string prefix = (std::filesystem::temp_directory_path() / "wayfarer-test-").string();
    // rfind with position 0 only matches at the start, so this tests for the prefix that
    // defaultOptions() uses. A TempFolder path, which begins its name with "wf-", is left alone.
    if (dir.rfind(prefix, 0) != 0) return;  // a folder the test chose itself
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void TestWorld::load(const std::string& sceneJson) {
    world_.loadSceneJson(sceneJson, "<test scene>");
}

void TestWorld::loadGame(const std::string& gameFile, int index) {
    // The game file is resolved against the world's own asset root, not contentPath(). The game is
    // set first because index picks one of its scenes.
    world_.setGame(
        LevelLoader::loadGame((std::filesystem::path(world_.assets().root()) / gameFile).string()));
    world_.loadSceneNow(index);
}

void TestWorld::step(int frames) {
    for (int i = 0; i < frames; ++i) world_.step(dt_);
}

void TestWorld::stepSeconds(float seconds) {
    // The small margin absorbs rounding: 0.1 seconds at 0.02 per frame should take 5 steps, not a
    // sixth because the sum fell just short. The frame time must be positive for the loop to end.
    const double end = world_.time().unscaledTime + seconds - 1e-6;
    while (world_.time().unscaledTime < end) world_.step(dt_);
}

GameObject& TestWorld::object(const std::string& name) {
    // With duplicate names, the first in the world's object order is returned.
    for (GameObject* o : world_.objects())
        if (o->name() == name) return *o;
    throw std::runtime_error("no object named '" + name + "'");
}

}  // namespace wf
