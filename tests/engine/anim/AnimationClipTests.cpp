/*
 * Checks clips on their own, without playing them: parsing JSON, sampling tracks at a time,
 * wrapping a time into the clip's length, and the error texts for bad input. Only the last test
 * builds a world, to follow a clip from a file in a content folder through the asset store into a
 * scene. Sampling and wrapping are tested apart, since positionAt and rotationAt just hold the end
 * keys outside their range and know nothing of wrap modes.
 */
#include "engine/anim/AnimationClip.h"
#include "tests/engine/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wf {
namespace {

using test::TempFolder;

TEST(AnimationClip, ReadsDefaultsAndExplicitValues) {
    // Neither name nor length is in the JSON, so the name comes from the third argument. The
    // tracks end at 1.5 and 2, which makes the length 2.
    auto plain = AnimationClip::parse(R"({"tracks": [{"position": [[0, [0, 0, 0]], [1.5, [3, 0, 0]]]},
                                                     {"path": "Arm", "scale": [[0.5, [1, 1, 1]], [2, [2, 2, 2]]]}]})",
                                      "plain.json", "Walk");
    EXPECT_EQ(plain->name, "Walk");
    EXPECT_FLOAT_EQ(plain->length, 2.0f);  // the last key of any track
    EXPECT_EQ(plain->wrapMode, WrapMode::Once);
    ASSERT_EQ(plain->tracks.size(), 2u);
    EXPECT_EQ(plain->tracks[0].path, "");
    EXPECT_EQ(plain->tracks[1].path, "Arm");

    auto full = AnimationClip::parse(
        R"({"name": "Open", "length": 3, "wrapMode": "ClampForever", "tracks": []})", "full.json");
    EXPECT_EQ(full->name, "Open");
    EXPECT_FLOAT_EQ(full->length, 3.0f);
    EXPECT_EQ(full->wrapMode, WrapMode::ClampForever);
}

TEST(AnimationClip, SamplesEachInterpolation) {
    auto clip = AnimationClip::parse(R"({"tracks": [
        {"path": "L", "position": [[0, [0, 0, 0]], [1, [4, 0, 0]], [2, [4, 8, 0]]]},
        {"path": "S", "interpolation": "step", "position": [[0, [0, 0, 0]], [1, [4, 0, 0]]]},
        {"path": "M", "interpolation": "smooth", "position": [[0, [0, 0, 0]], [1, [4, 0, 0]]]},
        {"path": "R", "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]}]})",
                                     "sample.json");
    const auto& t = clip->tracks;
    // A quarter of the way from 0 to 4 gives 1. The next line samples the second pair of keys,
    // where halfway from y 0 to 8 gives 4.
    EXPECT_FLOAT_EQ(t[0].positionAt(0.25f).x, 1.0f);
    EXPECT_FLOAT_EQ(t[0].positionAt(1.5f).y, 4.0f);
    EXPECT_FLOAT_EQ(t[0].positionAt(-1).x, 0.0f);  // before the first key: the first
    EXPECT_FLOAT_EQ(t[0].positionAt(9).y, 8.0f);   // after the last: the last
    // A step track holds the earlier key right up to the next one and takes the new value exactly
    // at that key's time.
    EXPECT_FLOAT_EQ(t[1].positionAt(0.99f).x, 0.0f);
    EXPECT_FLOAT_EQ(t[1].positionAt(1).x, 4.0f);
    // The halfway value is 2 for linear and smooth alike, so the sample at 0.25 is the one that
    // tells them apart: 3t² - 2t³ gives 0.1875 - 0.03125 = 0.15625, where linear would give 0.25.
    EXPECT_FLOAT_EQ(t[2].positionAt(0.5f).x, 2.0f);
    EXPECT_NEAR(t[2].positionAt(0.25f).x, 4 * 0.15625f, 1e-5);  // eases in
    EXPECT_NEAR(toEuler(t[3].rotationAt(0.5f)).y, 45.0f, 1e-3);
}

TEST(AnimationClip, RotationKeysTakeTheShorterArc) {
    auto clip = AnimationClip::parse(R"({"tracks": [{"rotation": [[0, [0, 350, 0]], [1, [0, 10, 0]]]}]})",
                                     "arc.json");
    // From 350 to 10 degrees is 20 degrees through 0, so the midpoint is the identity. Blending
    // the raw angles would pass through 180 instead.
    EXPECT_NEAR(angleBetween(clip->tracks[0].rotationAt(0.5f), kIdentity), 0.0f, 1e-2);
}

TEST(AnimationClip, WrapTimeForEachMode) {
    struct Case {
        WrapMode mode;
        float time, expected;
    };
    const Case cases[] = {
        {WrapMode::Once, 2.5f, 2.0f},     {WrapMode::Once, -1, 0},       {WrapMode::ClampForever, 7, 2.0f},
        {WrapMode::Loop, 2.5f, 0.5f},     {WrapMode::Loop, -0.5f, 1.5f}, {WrapMode::PingPong, 2.5f, 1.5f},
        {WrapMode::PingPong, 4.5f, 0.5f}, {WrapMode::PingPong, 1, 1},
    };
    // The clip length is 2 throughout. PingPong repeats every 4 s: 2.5 is on the way back, 4 - 2.5
    // = 1.5, and 4.5 is 0.5 into the next round trip. Loop brings a negative time in from the end,
    // so -0.5 becomes 1.5.
    for (const Case& c : cases)
        EXPECT_NEAR(AnimationClip::wrapTime(c.time, 2, c.mode), c.expected, 1e-5)
            << toString(c.mode) << " at " << c.time;
    EXPECT_EQ(AnimationClip::wrapTime(5, 0, WrapMode::Loop), 0.0f);  // a clip of length 0 never divides by it
}

TEST(AnimationClip, RefusesBrokenClipsNamingWhereAndWhat) {
    struct Case {
        const char* json;
        // Part of the message, not all of it: the JSON path of the faulty value and the start of
        // the reason.
        const char* expected;
    };
    const Case cases[] = {
        {R"([1, 2])", "x.json: /: expected a clip"},
        {R"({"tracks": [{"position": [[1, [0, 0, 0]], [0.5, [1, 0, 0]]]}]})",
         "/tracks/0/position/1: keys must be in order"},
        {R"({"tracks": [{"position": [[-1, [0, 0, 0]]]}]})", "/tracks/0/position/0: key time must be"},
        {R"({"tracks": [{"rotation": [[0, [0, 90]]]}]})",
         "/tracks/0/rotation/0: key value must be three numbers"},
        {R"({"tracks": [{"position": [{"time": 0}]}]})", "/tracks/0/position/0: expected a key"},
        {R"({"tracks": [{"path": "A"}]})", "/tracks/0: a track needs position, rotation or scale keys"},
        {R"({"tracks": [{"position": [[0, [0, 0, 0]]], "colour": []}]})", "/tracks/0/colour: unknown key"},
        {R"({"tracks": [{"position": [[0, [0, 0, 0]]]}, {"scale": [[0, [1, 1, 1]]]}]})",
         "/tracks/1: a second track for path \"\""},
        {R"({"tracks": [{"interpolation": "cubic", "position": [[0, [0, 0, 0]]]}]})",
         "/tracks/0/interpolation: expected linear, smooth or step"},
        {R"({"wrapMode": "Forever"})", "/wrapMode: expected Once, Loop, PingPong or ClampForever"},
        {R"({"length": -2})", "/length: expected the length in seconds"},
        {R"({"speed": 2})", "/speed: unknown key"},
        {R"({"tracks": [)", "x.json"},  // not JSON at all
    };
    for (const Case& c : cases) {
        try {
            AnimationClip::parse(c.json, "x.json");
            // A non-fatal failure, so the remaining cases still run. An exception of another type
            // is not caught here and fails the test, which means text that isn't JSON must also
            // surface as AnimationClipError.
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const AnimationClipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(AnimationClip, LoadsAsAnAssetNamedAfterItsFile) {
    // Declared before the world, so it is destroyed after it. The files and the content root must
    // be in place before the world is built from the options.
    TempFolder dir;
    dir.write("clips/Swing.json",
              R"({"wrapMode": "Loop", "tracks": [{"rotation": [[0, [0, 0, 0]], [2, [0, 90, 0]]]}]})");
    dir.write("clips/broken.json", R"({"tracks": [{"position": [[0, [0, 0]]]}]})");
    WorldOptions options = TestWorld::defaultOptions();
    options.contentRoot = dir.path();
    TestWorld w(options);

    Asset<AnimationClip> clip = w->assets().load<AnimationClip>("clips/Swing.json");
    EXPECT_EQ(clip->name, "Swing");
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
    EXPECT_EQ(clip->wrapMode, WrapMode::Loop);

    // A scene naming a broken clip is refused whole, with both places named.
    try {
        w.load(
            R"({"objects": [{"name": "Door", "components": [{"type": "Animation", "fields": {"clip": "clips/broken.json"}}]}]})");
        ADD_FAILURE() << "scene with a broken clip loaded";
    } catch (const LevelDataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("/objects/0/components/0/fields/clip"), std::string::npos) << what;
        EXPECT_NE(what.find("broken.json: /tracks/0/position/0: key value must be three numbers"),
                  std::string::npos)
            << what;
    }
    // The refused load must leave no half-built Door behind.
    EXPECT_TRUE(w->objects().empty());
    EXPECT_THROW(w->assets().load<AnimationClip>("clips/missing.json"), std::runtime_error);
}

}  // namespace
}  // namespace wf
