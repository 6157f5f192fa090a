/*
 * Checks the exit volume that stores the next level and loads it when a body with the right tag
 * enters. walkIntoExit builds the scene and moves the body, then the tests compare the recorded
 * scene loads and settings writes. One class serves two type names, and the name decides which tag
 * opens the exit.
 */
#include "engine/store/StoreModule.h"
#include "flow/EndLevel.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::FlowWorld;

// Level 2 with an exit volume of type `member` to scene `next`, and a body tagged `tag`
// that is moved into the volume after a few frames.
void walkIntoExit(FlowWorld& f, const std::string& member, const std::string& tag, int next) {
    // The walker starts at z 10, clear of the volume: the box reaches z 1 and the sphere's radius
    // adds 0.5.
    f.play(R"({"objects": [
        {"name": "Exit", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
            {"type": ")" +
               member + R"(", "fields": {"SceneNumber": )" + std::to_string(next) + R"(}}]},
        {"name": "Walker", "tag": ")" +
               tag + R"(", "position": [0, 0, 10], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}},
            {"type": "Rigidbody", "fields": {"useGravity": false}}]}]})",
           2);
    f.w().step(3);
    f.w().object("Walker").transform().setPosition({0, 0, 0});
    // The overlap has to be noticed and the load carried out, so frames pass before the caller
    // looks.
    f.w().step(3);
}

TEST(EndLevel, OnlyTheWholeOpeningTagStoresTheNextLevelAndLoadsIt) {
    struct Case {
        const char* member;
        const char* tag;
        bool opens;
    };
    // The refused tags are near misses: "yer" is the tail of "Player", "ye" is one letter short
    // and "yerr" one too long, so a prefix, suffix or substring match would fail a case.
    const Case cases[] = {
        {"EndLevel", "Player", true}, {"EndLevel", "yer", false},     {"EndLevel", "Untagged", false},
        {"EndLevel2", "yer", true},   {"EndLevel2", "Player", false}, {"EndLevel2", "yerr", false},
        {"EndLevel2", "ye", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " entered by " + c.tag);
        FlowWorld f;
        walkIntoExit(f, c.member, c.tag, 4);
        if (c.opens) {
            EXPECT_TRUE(f.inScene(4));
            EXPECT_EQ(f.loads, std::vector<int>{4});
            const std::vector<std::pair<std::string, Json>> expected{{"CurrentLevel", 4}};
            EXPECT_EQ(f.writes, expected);
        } else {
            EXPECT_EQ(f.world().sceneIndex(), 2);
            EXPECT_TRUE(f.loads.empty());
            EXPECT_TRUE(f.writes.empty());
        }
    }
}

TEST(EndLevel, ALowerNextLevelOverwritesTheStoredProgress) {
    FlowWorld f;
    // The stored 5 gives way to 1: progress follows the last exit taken, and no maximum is kept.
    settingsOf(f.world()).setInt("CurrentLevel", 5);
    walkIntoExit(f, "EndLevel", "Player", 1);
    EXPECT_TRUE(f.inScene(1));
    EXPECT_EQ(settingsOf(f.world()).getInt("CurrentLevel"), 1);
}

TEST(EndLevel, EachMemberKnowsItsTag) {
    FlowWorld f;
    f.play(R"({"objects": [{"name": "A", "components": [{"type": "EndLevel"}]},
                           {"name": "B", "components": [{"type": "EndLevel2"}]}]})",
           2);
    EXPECT_EQ(f.w().component<EndLevel>("A").openingTag(), "Player");
    EXPECT_EQ(f.w().component<EndLevel>("B").openingTag(), "yer");
    // The scene gives no SceneNumber, so this is the default.
    EXPECT_EQ(f.w().component<EndLevel>("A").SceneNumber, 0);
    // Made in code, the class is the player's exit.
    EndLevel& made = f.world().createObject("Made").addComponent<EndLevel>();
    // No scene supplied a type name here, so the defaults must lead to the same tag as the name
    // "EndLevel".
    EXPECT_EQ(made.typeName(), "EndLevel");
    EXPECT_EQ(made.openingTag(), "Player");
}

}  // namespace
}  // namespace wf
