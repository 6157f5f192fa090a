/*
 * Walks a player into pickups and checks what they change on it or in the level: motor speeds,
 * jump heights, arrows, or whether listed objects are active. The pickups in the skill tests hide
 * a preview panel when they start and show it when taken. Taking one also makes a sound object and
 * removes the pickup, which is why tests step again before looking for it. The scenes step once
 * after loading, so the panel and the switched objects are already in their starting state when a
 * test begins.
 */
#include "engine/ui/Text.h"
#include "player/CameraRelativeControlMy.h"
#include "player/CharacterMotor.h"
#include "quest/ArrowItem.h"
#include "quest/HighJumps.h"
#include "quest/MoveSpeedSkill.h"
#include "tests/quest/VillageTestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using village::playerObject;
using village::triggerObject;
using village::VillageTestWorld;

// The floor's top is at y 0, since its box is 1 thick and centred at -0.5. The player starts above
// it and well away from the pickups at z 0.
const Vec3 kStart{0, 1.1f, -20};

// A walking player on a floor, a preview panel and pickups along x.
struct PickupScene : VillageTestWorld {
    // more is appended straight after the CharacterMotor in the player's component list, so it has
    // to begin with a comma. The three speeds differ (3, 2 and 1), so a mix-up between them would
    // show in the results.
    explicit PickupScene(const std::vector<std::string>& pickups, const std::string& more = "") {
        std::vector<std::string> objects = {
            R"({"name": "Floor", "position": [0, -0.5, 0], "scale": [100, 1, 100], "components": [{"type": "BoxCollider"}]})",
            playerObject(kStart, R"({"type": "CharacterMotor", "fields": {"movement": {"maxForwardSpeed": 3,
                "maxSidewaysSpeed": 2, "maxBackwardsSpeed": 1}, "jumping": {"baseHeight": 1, "extraHeight": 1}}})" +
                                     more),
            R"({"name": "Preview"})", R"({"name": "Arrows Text", "components": [{"type": "Text"}]})"};
        // Pickup 0 stands at x 10, Pickup 1 at x 20 and so on, far enough apart for them to be
        // taken one at a time. take relies on the same spacing.
        for (size_t i = 0; i < pickups.size(); ++i)
            objects.push_back(
                triggerObject("Pickup " + std::to_string(i), {10.0f * (i + 1), 1, 0}, pickups[i]));
        load(objects);
        w().step();
    }
    // The extra step lets the removal of the pickup take effect before a test asks whether it is
    // gone.
    void take(int i) {
        movePlayer({10.0f * (i + 1), 1.1f, 0});
        w().step();
    }
    CharacterMotor& motor() { return w().component<CharacterMotor>("Player"); }
};

std::string speed(float multiplier) {
    return R"({"type": "MoveSpeedSkill", "fields": {"SkillPreview": "Preview", "SoundEffect": "templates/effect.json",
               "MovementMultiplier": )" +
           std::to_string(multiplier) + "}}";
}
std::string jump(float height) {
    return R"({"type": "HighJumps", "fields": {"SkillPreview": "Preview", "SoundEffect": "templates/effect.json",
               "NewHeight": )" +
           std::to_string(height) + "}}";
}

TEST(MoveSpeedSkill, EachPickupMultipliesTheSpeedsAgain) {
    PickupScene s({speed(2), speed(2)});
    EXPECT_FALSE(s.active("Preview"));
    // The pickup has found the player at its start, before anything touches it.
    EXPECT_EQ(s.w().component<MoveSpeedSkill>("Pickup 0").playerTR.get(), &s.w().object("Player"));
    s.take(0);
    EXPECT_TRUE(s.active("Preview"));
    EXPECT_EQ(s.count("Effect"), 1);
    EXPECT_TRUE(s.gone("Pickup 0"));
    EXPECT_FLOAT_EQ(s.motor().movement.maxForwardSpeed, 6);
    // The second pickup multiplies the current values and not the original ones: forward 3 * 2 * 2
    // = 12, sideways 2 * 2 * 2 = 8, backwards 1 * 2 * 2 = 4.
    s.take(1);
    EXPECT_FLOAT_EQ(s.motor().movement.maxForwardSpeed, 12);
    EXPECT_FLOAT_EQ(s.motor().movement.maxSidewaysSpeed, 8);
    EXPECT_FLOAT_EQ(s.motor().movement.maxBackwardsSpeed, 4);
}

TEST(MoveSpeedSkill, AMultiplierOfZeroStandsThePlayerStillWhileItStillFalls) {
    PickupScene s({speed(0)});
    s.take(0);
    CharacterMotor& m = s.motor();
    const Vec3 at = s.w().object("Player").transform().position();
    // Lifts the player by 2 and holds the input forward. Gravity has to bring it back to its old
    // height while x and z stay put, and a top speed of 0 must not lead to a non-finite value,
    // which a division by it could give.
    s.w().object("Player").transform().setPosition(at + Vec3{0, 2, 0});
    m.inputMoveDirection = vec3::forward;
    s.w().step(60);
    const Vec3 now = s.w().object("Player").transform().position();
    EXPECT_TRUE(m.grounded);
    EXPECT_NEAR(now.y, at.y, 0.05f);
    EXPECT_NEAR(now.x, at.x, 1e-4f);
    EXPECT_NEAR(now.z, at.z, 1e-4f);
    EXPECT_FALSE(s.w().logged("not finite"));
}

TEST(HighJumps, TheLastPickupSetsBothJumpHeights) {
    PickupScene s({jump(3), jump(2.5f)});
    s.take(0);
    EXPECT_FLOAT_EQ(s.motor().jumping.baseHeight, 3);
    EXPECT_FLOAT_EQ(s.motor().jumping.extraHeight, 3);
    EXPECT_TRUE(s.active("Preview"));
    s.take(1);
    // The heights are set, not multiplied or kept at the highest, so a later and lower 2.5
    // replaces 3. One NewHeight goes into both fields.
    EXPECT_FLOAT_EQ(s.motor().jumping.baseHeight, 2.5f);
    EXPECT_FLOAT_EQ(s.motor().jumping.extraHeight, 2.5f);
    EXPECT_EQ(s.count("Effect"), 2);
    EXPECT_TRUE(s.gone("Pickup 1"));
}

TEST(ArrowItem, FillsTheTouchControllersQuiverAndItsCounter) {
    // The controller is switched off: only its arrow fields are used here.
    PickupScene s(
        {R"({"type": "ArrowItem", "fields": {"SoundPref": "templates/effect.json"}})",
         R"({"type": "ArrowItem", "fields": {"SoundPref": "templates/effect.json", "ArrowsCount": 3}})"},
        R"(, {"type": "CameraRelativeControlMy", "enabled": false,
                        "fields": {"Arrows": 0, "ArrowsIndificator": "Arrows Text"}})");
    s.take(0);
    CameraRelativeControlMy& control = s.w().component<CameraRelativeControlMy>("Player");
    // The first pickup leaves out ArrowsCount and adds the default of 5; the second adds its own 3
    // to make 8. The text follows although the controller is disabled.
    EXPECT_EQ(control.Arrows, 5);
    EXPECT_EQ(s.w().component<Text>("Arrows Text").text, "5");
    EXPECT_EQ(s.count("Effect"), 1);
    s.take(1);
    EXPECT_EQ(control.Arrows, 8);
    EXPECT_EQ(s.w().component<Text>("Arrows Text").text, "8");
    EXPECT_TRUE(s.gone("Pickup 1"));
}

TEST(ObjectSwitches, StartInTheOppositeStateAndSwitchOnPickup) {
    // Ends just before the list, so each switch adds its own object names and the closing
    // brackets.
    const std::string fields = R"({"SkillPreview": "Preview", "SoundEffect": "templates/effect.json",
                                   "ActivateThisObjects": )";
    VillageTestWorld s;
    s.load(
        {playerObject(kStart), R"({"name": "Preview"})", R"({"name": "Bridge"})", R"({"name": "Ramp"})",
         R"({"name": "Fence", "active": false})", R"({"name": "Gate", "active": false})",
         triggerObject("On", {10, 1, 0},
                       R"({"type": "EnableObjects", "fields": )" + fields + R"(["Bridge", "Ramp"]}})"),
         triggerObject("Off", {20, 1, 0},
                       R"({"type": "DisableObjects", "fields": )" + fields + R"(["Fence", "Gate"]}})"),
         R"({"name": "Crate", "position": [10, 6, 0], "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]})"});
    s.w().step();
    // The switches put their objects in the state opposite to the one they will give: Bridge and
    // Ramp were loaded active and are now off, Fence and Gate were loaded inactive and are now on.
    EXPECT_FALSE(s.active("Bridge"));
    EXPECT_FALSE(s.active("Ramp"));
    EXPECT_TRUE(s.active("Fence"));
    EXPECT_TRUE(s.active("Gate"));
    EXPECT_FALSE(s.active("Preview"));

    // The crate starts at y 6 above the switch at x 10. There is no floor in this level, so it
    // drops right through the volume.
    s.w().step(60);  // the crate falls through the first switch: only the player counts
    EXPECT_FALSE(s.active("Bridge"));
    s.movePlayer({10, 1, 0});
    EXPECT_TRUE(s.active("Bridge"));
    EXPECT_TRUE(s.active("Ramp"));
    EXPECT_TRUE(s.active("Preview"));
    s.movePlayer({20, 1, 0});
    EXPECT_FALSE(s.active("Fence"));
    EXPECT_FALSE(s.active("Gate"));
    EXPECT_EQ(s.count("Effect"), 2);
    s.w().step();
    EXPECT_TRUE(s.gone("On"));
    EXPECT_TRUE(s.gone("Off"));
}

}  // namespace
}  // namespace wf
