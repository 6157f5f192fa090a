/*
 * Hands argument lists directly to parseOptions and checks what it makes of them, without starting
 * the program or reading a file. A good list gives a result that tests true and holds the typed
 * values; a bad one gives an empty result and a reason in the string passed by reference. The
 * tests therefore assert the result before reading through it, and print the reason when that
 * fails.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

TEST(Options, ReadsEveryOption) {
    std::string error;
    auto o = parseOptions({"--game",
                           "g.json",
                           "--headless",
                           "--scene",
                           "1",
                           "--frames",
                           "30",
                           "--dt",
                           "0.02",
                           "--input",
                           "in.json",
                           "--trace",
                           "t.jsonl",
                           "--watch",
                           "Player/CharacterMotor/grounded",
                           "--watch",
                           "Root/Arm/Transform/position",
                           "--seed",
                           "7",
                           "--data-dir",
                           "d",
                           "--screenshot",
                           "0.5,2",
                           "--out",
                           "shots",
                           "--size",
                           "320x240"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->game, "g.json");
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scene, 1);
    EXPECT_EQ(o->frames, 30);
    EXPECT_FLOAT_EQ(o->dt, 0.02f);
    EXPECT_EQ(o->input, "in.json");
    EXPECT_EQ(o->trace, "t.jsonl");
    // Asserted rather than expected, because the lines below index into the list and would read
    // past its end if an entry were missing.
    ASSERT_EQ(o->watches.size(), 2u);
    EXPECT_EQ(o->watches[0].object, "Player");
    EXPECT_EQ(o->watches[0].component, "CharacterMotor");
    EXPECT_EQ(o->watches[0].field, "grounded");
    // The path is taken apart from its right end: the last part is the field, the one before it
    // the component, and the rest is the object. "Root/Arm/Transform/position" thus keeps the
    // slash in "Root/Arm", so children can be watched by path.
    EXPECT_EQ(o->watches[1].object, "Root/Arm");
    EXPECT_EQ(o->watches[1].component, "Transform");
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->dataDir, "d");
    EXPECT_EQ(o->screenshots, (std::vector<double>{0.5, 2}));
    EXPECT_EQ(o->out, "shots");
    EXPECT_EQ(o->width, 320);
    EXPECT_EQ(o->height, 240);
}

TEST(Options, StoreSeedsTakeTheTypeTheGameReadsThemAs) {
    std::string error;
    auto o = parseOptions({"--store", "CurrentLevel=5", "--store", "SliderSound=1", "--store", "Other=0.25",
                           "--store", "Label:string=12", "--store", "Count=-3", "--store", "Word=hello"},
                          error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->store.size(), 6u);
    EXPECT_EQ(o->store[0].key, "CurrentLevel");
    // std::get throws when the variant holds another type, so these lines check the chosen type as
    // well as the value.
    EXPECT_EQ(std::get<int>(o->store[0].value), 5);
    EXPECT_EQ(std::get<float>(o->store[1].value), 1.0f) << "the volume is a float even when written whole";
    EXPECT_EQ(std::get<float>(o->store[2].value), 0.25f);
    // The ":string" suffix is removed from the key and overrules the look of the value, so 12 is
    // stored as text rather than as a whole number.
    EXPECT_EQ(o->store[3].key, "Label");
    EXPECT_EQ(std::get<std::string>(o->store[3].value), "12");
    EXPECT_EQ(std::get<int>(o->store[4].value), -3);
    EXPECT_EQ(std::get<std::string>(o->store[5].value), "hello");
}

TEST(Options, RefusesBadOptionsWithAReason) {
    // Some values sit where a simple conversion would slip through: 4294967297 is 2^32 + 1 and
    // would wrap to 1 in 32 bits, 1e-50 would become 0 as a float, and nan compares false with
    // both ends of a range.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "whole number"},
        {{"--frames", "-3"}, "0 or more"},
        {{"--scene", "1.5"}, "whole number"},
        {{"--dt", "0"}, "from 0.0001 to 1"},
        {{"--dt", "1e-50"}, "from 0.0001 to 1"},
        {{"--dt", "nan"}, "from 0.0001 to 1"},
        {{"--scene", "4294967297"}, "--scene needs a build index of the game, got '4294967297'"},
        {{"--watch", "Player/Animator[x]/state"}, "index is a whole number in brackets"},
        {{"--watch", "Player/CharacterMotor/movement..velocity"}, ".member or [index]"},
        {{"--watch", "timeScale"}, "global value such as Time.timeScale"},
        {{"--store", "CurrentLevel"}, "--store needs KEY=VALUE"},
        {{"--store", "CurrentLevel=five"}, "CurrentLevel is a whole number, got 'five'"},
        {{"--store", "SliderSound=loud"}, "SliderSound is a number"},
        {{"--store", "Name:text=x"}, "int, float or string"},
        {{"--dt", "abc"}, "--dt"},
        {{"--watch", "Player/grounded"}, "Object/Component/field"},
        {{"--watch", "Player//x"}, "Object/Component/field"},
        {{"--screenshot", "1,x"}, "--screenshot"},
        {{"--size", "100"}, "WIDTHxHEIGHT"},
        {{"--game", "--headless"}, "--game needs a value"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that a message left by one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << "got: " << error;
    }
}

}  // namespace
}  // namespace wf
