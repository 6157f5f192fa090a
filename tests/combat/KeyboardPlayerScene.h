#pragma once
// The keyboard-and-mouse player for the attack and skill window tests: a
// controller, motor, forward drive, named-clip animation with its selector,
// the attack component and an orbit camera, over flat ground, with clips and
// templates written to a content folder of its own.
//
// Clips: "idle" … "swimmingIdle" (1 s loops), combo steps "atk1"–"atk3"
// (0.4 s), skill casts "sk1"–"sk3" (1 s). Templates: the melee carrier
// "templates/slash.json" (object "Slash"), skill carriers "bolt1"–"bolt3"
// ("Bolt1"…), step sounds "swing1"–"swing3" ("Swing1"…), the attack point
// "templates/point.json" ("Cloned Point"), and skill icons "icons/s0.png"….

#include "engine/input/Input.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <string>
#include <vector>

namespace wf {
class AttackTrigger;
class Animation;
class ARPGcamera;
class CharacterMotor;
class FPSInputController;
}  // namespace wf

namespace wf::keys {

/// A content folder under the system temp folder with the fixture's clips and templates.
class FixtureContent : public test::TempFolder {
public:
    FixtureContent();
};

struct KeyboardPlayerOptions {
    Json attack = Json::object();  ///< AttackTrigger fields replacing the defaults (null removes one)
    Json more = Json::array();     ///< more scene objects
};

/// An object the game created, from the trace.
struct Creation {
    std::string name;
    double time = 0;
};

class KeyboardPlayerScene {
public:
    explicit KeyboardPlayerScene(const KeyboardPlayerOptions& options = {});

    FixtureContent content;
    TestWorld w;
    std::vector<Creation> creations;

    AttackTrigger& attacks();
    Animation& animation();
    CharacterMotor& motor();
    FPSInputController& drive();
    ARPGcamera& camera();
    Input& input();
    /// Game times at which objects named `name` were created.
    std::vector<double> createdAt(const std::string& name) const;
    /// Steps until game time reaches `t` (unscaled frames while paused do not count).
    void stepUntil(double t);
    double now();
};

/// The AttackTrigger fields the fixture gives by default.
Json defaultAttackFields();

}  // namespace wf::keys
