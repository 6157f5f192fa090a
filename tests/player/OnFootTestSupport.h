#pragma once
// Scene pieces for the on-foot player tests: ground boxes, a player with its
// character controller, a platform mover and a listener for the motor's
// messages, and a throwaway content folder for file-based assets.

#include "tests/support/TestWorld.h"

#include <filesystem>
#include <string>
#include <vector>

namespace wf::onfoot {

/// {"objects": [...]} from object JSON texts.
std::string scene(const std::vector<std::string>& objects);

/// An object with a BoxCollider. `colliderFields` are extra fields of the collider ("\"material\": \"…\"").
std::string box(const std::string& name, Vec3 position, Vec3 size, const std::string& colliderFields = "",
                Vec3 rotation = {0, 0, 0});

/// A flat ground box 200 × 1 × 200 whose top face is at `top`.
std::string ground(float top = 0, const std::string& colliderFields = "", const std::string& name = "Ground");

/// The player: a default CharacterController (height 2, origin at the capsule's centre), a
/// CharacterMotor with `motorFields` (JSON object text), a MotorListener, and `moreComponents`
/// (JSON component entries, comma-separated).
std::string player(Vec3 position, const std::string& motorFields = "{}",
                   const std::string& moreComponents = "");

/// Moves its object by `velocity` (units/s) and turns it by `spin` (degrees/s about up) each
/// physics tick. Registered as "TestPlatformMover".
class PlatformMover : public Component {
public:
    Vec3 velocity{0, 0, 0};
    float spin = 0;
    void fixedUpdate() override;
};

/// Counts the motor's messages. Registered as "TestMotorListener".
class MotorListener : public Component {
public:
    int jumps = 0, falls = 0, lands = 0, externals = 0;
    void OnJump() { ++jumps; }
    void OnFall() { ++falls; }
    void OnLand() { ++lands; }
    void OnExternalVelocity() { ++externals; }
};

/// A folder under the system temp folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return root_; }
    void write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root_;
};

}  // namespace wf::onfoot
