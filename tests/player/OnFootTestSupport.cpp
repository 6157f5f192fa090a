/*
 * Builds scenes for the on-foot tests by joining JSON text: box(), ground() and player() each
 * return one object, and scene() wraps a list of them for loading. Nothing is escaped or checked,
 * so names and extra fields must already be valid JSON content. The helper components are
 * registered here so that scene text can name them. TempFolder gives a test a directory of its own
 * on disk.
 */
#include "tests/player/OnFootTestSupport.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace wf::onfoot {

namespace {

std::string vec(Vec3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}

const Registration<PlatformMover> kPlatformMover("TestPlatformMover",
                                                 [](auto& t) { WF_FIELDS(t, velocity, spin); });

const Registration<MotorListener> kMotorListener("TestMotorListener", [](auto& t) {
    WF_OPS(t, OnJump, OnFall, OnLand, OnExternalVelocity);
});

}  // namespace

std::string scene(const std::vector<std::string>& objects) {
    std::string out = R"({"objects": [)";
    // The comma goes before each object but the first; an empty list gives a valid empty array.
    for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
    return out + "]}";
}

std::string box(const std::string& name, Vec3 position, Vec3 size, const std::string& colliderFields,
                Vec3 rotation) {
    // `colliderFields` follows the size, and its comma is added here, so it must not bring one.
    return R"({"name": ")" + name + R"(", "position": )" + vec(position) + R"(, "rotation": )" +
           vec(rotation) + R"(, "components": [{"type": "BoxCollider", "fields": {"size": )" + vec(size) +
           (colliderFields.empty() ? "" : ", " + colliderFields) + "}}]}";
}

std::string ground(float top, const std::string& colliderFields, const std::string& name) {
    // The box is 1 high, so its centre lies half a unit below the top: top 0 gives y = -0.5.
    return box(name, {0, top - 0.5f, 0}, {200, 1, 200}, colliderFields);
}

std::string player(Vec3 position, const std::string& motorFields, const std::string& moreComponents) {
    return R"({"name": "Player", "tag": "Player", "position": )" + vec(position) +
           R"(, "components": [{"type": "CharacterController"}, {"type": "CharacterMotor", "fields": )" +
           motorFields + R"(}, {"type": "TestMotorListener"})" +
           (moreComponents.empty() ? "" : ", " + moreComponents) + "]}";
}

void PlatformMover::fixedUpdate() {
    const float dt = time().deltaTime;
    transform().setPosition(transform().position() + velocity * dt);
    // Turning about the world's up keeps a tilted platform spinning about the vertical.
    if (spin != 0) transform().rotate(vec3::up, spin * dt, Space::World);
}

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running at once, and the counter separates folders
    // within one program.
    root_ = std::filesystem::temp_directory_path() /
            ("wf-player-tests-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a folder of this name may be left from an earlier run.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

TempFolder::~TempFolder() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

void TempFolder::write(const std::string& relative, const std::string& text) const {
    // `relative` must not be absolute, since joining an absolute path would discard root_.
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + file.string());
    out << text;
}

}  // namespace wf::onfoot
