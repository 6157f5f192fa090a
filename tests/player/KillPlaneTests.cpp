/*
 * Lets things drop below a plane at y = -10 and checks what becomes of them: the player returns to
 * the spawn, other moving bodies are removed and still scenery stays. level() builds the shared
 * scene as text, and each test adds components to the player or further objects to it. TestHealth
 * records damage without reacting to it, so the player's place afterwards shows what the plane
 * itself did.
 */
#include "engine/core/Registry.h"
#include "player/KillPlane.h"
#include "tests/support/OnFootPlayer.h"
#include "tests/support/SceneText.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

// Stands in for a health component: counts the blows it is dealt.
class TestHealth : public Component {
public:
    int blows = 0;
    int lastAmount = 0;
    void OnDamage(int amount) {
        ++blows;
        lastAmount = amount;
    }
};
// Registered at static initialisation, so scene text can name the type before a test runs. WF_OPS
// exposes OnDamage by name.
const Registration<TestHealth> kTestHealth("TestKillPlaneHealth", [](auto& t) { WF_OPS(t, OnDamage); });

// A level of one small floor at the origin, the player walking off its edge, and the plane.
std::string level(const std::string& playerExtra, const std::string& more = "") {
    // The floor spans x from -2 to 2 and the player starts at x = 6, past its edge, so it drops
    // without any input. `playerExtra` is a component entry, while `more` is pasted straight after
    // the last object and must begin with a comma.
    return scene(
        {box("Floor", {0, -0.5f, 0}, {4, 1, 4}), R"({"name": "PlayerSpawn", "position": [0, 1.1, 0]})",
         player({6, 1.1f, 0}, "{}", playerExtra),
         R"({"name": "Rules", "components": [{"type": "KillPlane", "fields": {"height": -10}}]})" + more});
}

TEST(KillPlane, APlayerThatFallsOutIsPutBackAtTheSpawnAndStandsThere) {
    TestWorld w;
    w.load(level(""));
    // Time for the drop of 11.1 units from y = 1.1 to the plane and for landing at the spawn.
    w.stepSeconds(3);
    const Vec3 p = w.object("Player").transform().position();
    EXPECT_TRUE(w.logged("KillPlane: 'Player' fell out of the level and is back at the start"));
    EXPECT_NEAR(p.x, 0, 1e-3);
    EXPECT_GT(p.y, 0.9f) << "standing on the floor, not falling again";
    // Speed gathered in the fall must be gone too; the position alone would not show it.
    EXPECT_NEAR(w.component<CharacterMotor>("Player").movement.velocity.y, 0, 0.5f);
}

TEST(KillPlane, APlayerWithHealthDiesThroughItAtTheSpawn) {
    TestWorld w;
    w.load(level(R"({"type": "TestKillPlaneHealth"})"));
    w.stepSeconds(3);
    const TestHealth& health = w.component<TestHealth>("Player");
    EXPECT_EQ(health.blows, 1) << "one blow, then the player stands at the spawn";
    EXPECT_GT(health.lastAmount, 1000000);
    EXPECT_NEAR(w.object("Player").transform().position().x, 0, 1e-3);
}

TEST(KillPlane, OtherMovingBodiesThatFallOutAreRemovedAndStillOnesStay) {
    TestWorld w;
    // The crate hangs at x = 20 with no floor beneath it and falls through the plane. The sign has
    // no Rigidbody.
    w.load(level("", R"(, {"name": "Crate", "position": [20, 0, 0], "components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody"}]},
        {"name": "Sign", "position": [0, -30, 0], "components": [{"type": "BoxCollider"}]})"));
    w.stepSeconds(3);
    EXPECT_FALSE(w->find("Crate"));
    EXPECT_TRUE(w->find("Sign")) << "scenery placed below the plane is not moving and stays";
}

TEST(KillPlane, ABodyCountsAsFallenByItsPlaceInTheWorldNotUnderItsParent) {
    // Still bodies below parents that move, turn and scale them: the plane is at -10.
    const char* body = R"({"type": "BoxCollider"}, {"type": "Rigidbody", "fields": {"isKinematic": true}})";
    TestWorld w;
    // The local heights mislead on purpose. Hanging has a local y of -105 but stands at 100 - 105
    // = -5, and Sunk has a local y of 10 that its flipped, doubled ancestor turns into -15. Parked
    // is at -50, yet inactive.
    w.load(level("", std::string(R"(,
        {"name": "High", "position": [20, 100, 0], "children": [
          {"name": "Hanging", "position": [0, -105, 0], "components": [)") +
                         body + R"(]}]},
        {"name": "Flipped", "position": [30, 5, 0], "rotation": [180, 0, 0], "scale": [2, 2, 2], "children": [
          {"name": "Inner", "children": [
            {"name": "Sunk", "position": [0, 10, 0], "components": [)" +
                         body + R"(]}]}]},
        {"name": "Off", "active": false, "position": [40, -50, 0], "children": [
          {"name": "Parked", "components": [)" +
                         body + R"(]}]})"));
    // Kinematic bodies do not fall, so a few frames are enough: only their starting places count.
    w.step(3);
    EXPECT_TRUE(w->find("High/Hanging")) << "at -5, above the plane";
    EXPECT_FALSE(w->find("Flipped/Inner/Sunk")) << "at 5 - 2 x 10 = -15, below it";
    EXPECT_EQ(w.object("Parked").alive(), true) << "switched off with its parent";
}

}  // namespace
}  // namespace wf
