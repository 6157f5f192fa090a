// Maths helpers, random numbers and the log.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace wf::test {
namespace {

// The rows are computed while the table is built and checked in one loop afterwards, so a new case
// needs just a row with its name.
TEST(MathHelpers, Scalars) {
    struct Case {
        const char* what;
        float got, want;
    };
    // Ties round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Angles are in degrees:
    // deltaAngle gives the signed short way round, so 350 to 10 is +20, and 0 to 810 is 90 once
    // two full turns are dropped. lerpAngle adds part of that difference to the start without
    // wrapping: 350 + 0.5 * 20 = 360. hermite takes time, value and tangent of the first key, the
    // same of the second, then the time to read. With both keys at time 1 there is no span to
    // divide by, and the first value, 5, comes back.
    const Case cases[] = {
        {"roundToEven 2.5", roundToEven(2.5f), 2},
        {"roundToEven 3.5", roundToEven(3.5f), 4},
        {"roundToEven -2.5", roundToEven(-2.5f), -2},
        {"roundToEven 2.6", roundToEven(2.6f), 3},
        {"roundToEvenInt 0.5", static_cast<float>(roundToEvenInt(0.5f)), 0},
        {"roundToEvenInt 1.5", static_cast<float>(roundToEvenInt(1.5f)), 2},
        {"clamp01 -1", clamp01(-1), 0},
        {"clamp01 0.3", clamp01(0.3f), 0.3f},
        {"clamp01 7", clamp01(7), 1},
        {"lerp clamps t", lerp(2, 4, 1.5f), 4},
        {"lerp half", lerp(2, 4, 0.5f), 3},
        {"lerp below", lerp(2, 4, -1), 2},
        {"moveTowards short", moveTowards(1.0f, 5.0f, 1.5f), 2.5f},
        {"moveTowards arrives", moveTowards(1.0f, 2.0f, 5.0f), 2},
        {"moveTowards down", moveTowards(1.0f, -5.0f, 2.0f), -1},
        {"deltaAngle across 0", deltaAngle(350, 10), 20},
        {"deltaAngle back", deltaAngle(10, 350), -20},
        {"deltaAngle wide", deltaAngle(0, 720 + 90), 90},
        {"lerpAngle short way", lerpAngle(350, 10, 0.5f), 360},
        {"wrap360 negative", wrap360(-90), 270},
        {"wrap360 720", wrap360(720), 0},
        {"angleBetween vectors", angleBetween(vec3::forward, vec3::right), 90},
        {"angleBetween opposite", angleBetween(vec3::up, vec3::down), 180},
        {"angleBetween zero vector", angleBetween(vec3::zero, vec3::right), 0},
        {"angleBetween rotations", angleBetween(fromEuler(0, 10, 0), fromEuler(0, 70, 0)), 60},
        {"hermite start", hermite(0, 1, 0, 2, 3, 0, 0), 1},
        {"hermite end", hermite(0, 1, 0, 2, 3, 0, 2), 3},
        {"hermite flat middle", hermite(0, 1, 0, 2, 3, 0, 1), 2},
        {"hermite linear tangents", hermite(0, 0, 1, 4, 4, 1, 1), 1},
        {"hermite zero span", hermite(1, 5, 0, 1, 9, 0, 1), 5},
    };
    // The assertion is shared by the whole table, so the row's name is streamed in to tell which
    // case failed.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;
    // Floats near 360 are about 0.00003 apart, so adding 360 to -0.000001 rounds to 360 itself.
    // The result must still stay below the upper end.
    EXPECT_LT(wrap360(-1e-6f), 360.0f);
    // Negative zero compares equal to zero, so a row in the table could not tell them apart; the
    // sign bit can.
    EXPECT_FALSE(std::signbit(wrap360(-0.0f)));
}

// Rotations are mostly checked by turning a known direction and comparing the resulting vector,
// which avoids comparing quaternions, where q and -q mean the same turn.
TEST(MathHelpers, Vectors) {
    struct Case {
        const char* what;
        Vec3 got, want;
    };
    // The vector form of rotateTowards takes radians and a limit on the change of length, while
    // the rotation form takes degrees. Turning +z by 30 degrees towards +x gives (sin 30, 0, cos
    // 30) = (0.5, 0, 0.866). The trs row shows the order scale, rotate, move: (0,0,1) becomes
    // (0,0,2), then (2,0,0), then (3,2,3). Zero or tiny directions and axes have no usable
    // direction, so those rows expect a zero vector or an unturned forward instead of NaN.
    const Case cases[] = {
        {"moveTowards partial", moveTowards(Vec3{0, 0, 0}, Vec3{10, 0, 0}, 3), {3, 0, 0}},
        {"moveTowards arrives", moveTowards(Vec3{0, 0, 0}, Vec3{1, 1, 0}, 3), {1, 1, 0}},
        {"moveTowards in place", moveTowards(Vec3{2, 2, 2}, Vec3{2, 2, 2}, 1), {2, 2, 2}},
        {"rotateTowards turns by at most the angle",
         rotateTowards(Vec3{0, 0, 1}, Vec3{1, 0, 0}, glm::radians(30.0f), 0),
         {0.5f, 0, std::sqrt(3.0f) / 2}},
        {"rotateTowards grows the length", rotateTowards(Vec3{0, 0, 1}, Vec3{0, 0, 5}, 1, 1), {0, 0, 2}},
        {"rotateTowards from zero", rotateTowards(Vec3{0, 0, 0}, Vec3{0, 0, 5}, 1, 2), {0, 0, 2}},
        {"lerp", lerp(Vec3{0, 0, 0}, Vec3{2, 4, 6}, 0.5f), {1, 2, 3}},
        {"projectOnPlane", projectOnPlane({3, 4, 5}, vec3::up), {3, 0, 5}},
        {"clampMagnitude long", clampMagnitude({0, 10, 0}, 2), {0, 2, 0}},
        {"clampMagnitude short", clampMagnitude({0, 1, 0}, 2), {0, 1, 0}},
        {"normalizedOrZero", normalizedOrZero({0, 0, 3}), {0, 0, 1}},
        {"normalizedOrZero tiny", normalizedOrZero({0, 1e-6f, 0}), {0, 0, 0}},
        {"lookRotation right", lookRotation(vec3::right) * vec3::forward, vec3::right},
        {"lookRotation keeps up", lookRotation({1, 0, 1}) * vec3::up, vec3::up},
        {"lookRotation straight up", lookRotation(vec3::up) * vec3::forward, vec3::up},
        {"lookRotation zero", lookRotation(vec3::zero) * vec3::forward, vec3::forward},
        {"slerp half",
         slerp(kIdentity, fromEuler(0, 90, 0), 0.5f) * vec3::forward,
         {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {"slerp clamps", slerp(kIdentity, fromEuler(0, 90, 0), 2) * vec3::forward, vec3::right},
        {"rotateTowards rotation", rotateTowards(kIdentity, fromEuler(0, 90, 0), 30) * vec3::forward,
         fromEuler(0, 30, 0) * vec3::forward},
        {"rotateTowards arrives", rotateTowards(kIdentity, fromEuler(0, 20, 0), 30) * vec3::forward,
         fromEuler(0, 20, 0) * vec3::forward},
        {"angleAxis unnormalised axis", angleAxis(90, {0, 5, 0}) * vec3::forward, vec3::right},
        {"angleAxis zero axis", angleAxis(90, vec3::zero) * vec3::forward, vec3::forward},
        {"trs", Vec3(trs({1, 2, 3}, fromEuler(0, 90, 0), {2, 2, 2}) * Vec4(0, 0, 1, 1)), {3, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_TRUE(near(c.got, c.want)) << c.what;

    // These two lines bracket the tolerance: a difference of about 0.000005 in one component is
    // accepted, one of 0.00002 is not.
    EXPECT_TRUE(approxEqual({1, 2, 3}, {1, 2, 3.000005f}));
    EXPECT_FALSE(approxEqual({1, 2, 3}, {1, 2, 3.00002f}));
}

TEST(Curves, EvaluateAndWrap) {
    // The ramp runs from value 0 at time 1 to value 4 at time 3, a slope of 2. Starting at 1 and
    // not at 0 shows up wrapping code that forgets to subtract the first key's time.
    AnimationCurve ramp = AnimationCurve::linear(1, 0, 3, 4);
    // Works on copies, so ramp keeps its default wrap modes and can serve for the clamped rows.
    AnimationCurve loop = ramp;
    loop.preWrap = loop.postWrap = CurveWrap::Loop;
    AnimationCurve ping = ramp;
    ping.preWrap = ping.postWrap = CurveWrap::PingPong;
    AnimationCurve eased;
    // A key holds time, value and two tangents. With both inner tangents zero the curve is 3t² -
    // 2t³, which at 0.25 gives 0.1875 - 0.03125 = 0.15625.
    eased.keys = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    struct Case {
        const char* what;
        float got, want;
    };
    // The ramp lasts 2, so looping moves 3.5 back to 1.5 (value 1) and 0.5 on to 2.5 (value 3).
    // Ping-pong mirrors at the ends instead: 3.5 becomes 2.5 (value 3) and 0.5 becomes 1.5 (value
    // 1). A curve without keys reads 0, and one with a single key reads that key's value at
    // whatever time is asked.
    const Case cases[] = {
        {"no keys", AnimationCurve{}.evaluate(5), 0},
        {"one key", AnimationCurve{{{2, 7, 0, 0}}}.evaluate(-3), 7},
        {"linear middle", ramp.evaluate(2), 2},
        {"linear start", ramp.evaluate(1), 0},
        {"clamped before", ramp.evaluate(-10), 0},
        {"clamped after", ramp.evaluate(10), 4},
        {"loop after", loop.evaluate(3.5f), 1},
        {"loop before", loop.evaluate(0.5f), 3},
        {"ping-pong after", ping.evaluate(3.5f), 3},
        {"ping-pong before", ping.evaluate(0.5f), 1},
        {"flat tangents ease", eased.evaluate(0.25f), 0.15625f},
        {"constant", AnimationCurve::constant(0, 1, 3).evaluate(0.4f), 3},
        {"duration", ramp.duration(), 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-4f) << c.what;
}

TEST(Curves, GradientBlendsColourAndAlphaApart) {
    Gradient g;
    // Colour keys end at 0.5 while alpha keys run on to 1, so a gradient that used one set of key
    // times for both would fail below.
    g.colorKeys = {{Color{1, 0, 0, 1}, 0}, {Color{0, 0, 1, 1}, 0.5f}};
    g.alphaKeys = {{1, 0}, {0, 1}};
    // A quarter of the way along is halfway between the colour keys, giving (0.5, 0, 0.5), but a
    // quarter between the alpha keys, giving 0.75. The alpha of 1 inside the colour keys plays no
    // part. These fractions are exact in binary, so plain equality is enough.
    EXPECT_EQ(g.evaluate(0.25f), (Color{0.5f, 0, 0.5f, 0.75f}));
    EXPECT_EQ(g.evaluate(0.75f), (Color{0, 0, 1, 0.25f}));
    EXPECT_EQ(g.evaluate(-1), (Color{1, 0, 0, 1}));
    EXPECT_EQ(g.evaluate(2), (Color{0, 0, 1, 0}));
    // A gradient without keys reads opaque white, not black or transparent.
    EXPECT_EQ(Gradient{}.evaluate(0.3f), (Color{1, 1, 1, 1}));
}

// Comparisons with NaN are false, so a range check or key search can fall through to a wrong key
// or pass the NaN on. The rule is that such a time reads the first key.
TEST(Curves, ANaNTimeReadsTheStart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first value is 5, so that falling back to 0 or to the last value, 9, would not pass for
    // the start.
    AnimationCurve ramp = AnimationCurve::linear(1, 5, 3, 9);
    for (CurveWrap wrap : {CurveWrap::Clamp, CurveWrap::Loop, CurveWrap::PingPong}) {
        ramp.preWrap = ramp.postWrap = wrap;
        EXPECT_EQ(ramp.evaluate(nan), 5);
    }
    Gradient g;
    // Neither key list begins at 0 and the first alpha is 0.5, so the expected colour can come
    // only from the first key of each list.
    g.colorKeys = {{Color{1, 0, 0, 1}, 0.2f}, {Color{0, 0, 1, 1}, 0.8f}};
    g.alphaKeys = {{0.5f, 0.1f}, {1, 0.9f}};
    EXPECT_EQ(g.evaluate(nan), (Color{1, 0, 0, 0.5f}));
}

TEST(RandomNumbers, SeededSequencesRepeat) {
    Random a(42), b(42), c(43);
    std::vector<std::uint32_t> sa, sb, sc;
    // The draws of the three generators are interleaved, so a and b can match only if they share
    // no state.
    for (int i = 0; i < 100; ++i) {
        sa.push_back(a.nextU32());
        sb.push_back(b.nextU32());
        sc.push_back(c.nextU32());
    }
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
    // Setting the seed restarts the sequence from its first number, however many were drawn
    // before.
    a.setSeed(42);
    EXPECT_EQ(a.nextU32(), sa[0]);

    // Two worlds with the same seed draw the same numbers.
    TestWorld w1, w2;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(w1->random().value(), w2->random().value());
}

// Whole-number ranges leave out the upper end, while float ranges may return it, hence ASSERT_LT
// for the first and ASSERT_LE for the others.
TEST(RandomNumbers, Ranges) {
    Random r(3);
    std::set<int> ints;
    // The extremes start swapped, so the first draw replaces both or leaves them at a true limit.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = r.range(-2, 3);
        ASSERT_GE(n, -2);
        ASSERT_LT(n, 3) << "the upper end is excluded";
        ints.insert(n);
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float f = r.range(5.0f, 6.0f);
        ASSERT_GE(f, 5.0f);
        ASSERT_LE(f, 6.0f);
    }
    // The set must hold all five values, which shows that none is skipped as well as that none
    // lies outside.
    EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    // An empty or reversed range returns its first argument instead of failing: (4, 2) gives 4.
    EXPECT_EQ(r.range(4, 4), 4);
    EXPECT_EQ(r.range(4, 2), 4);
    // The width of this range is 2^32 - 1, which does not fit in an int, so the span has to be
    // worked out in an unsigned or wider type.
    const int big = r.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_LT(big, std::numeric_limits<int>::max());
}

TEST(RandomNumbers, BothEndsOfTheFloatRangeCanComeOut) {
    Random r(1);
    bool zero = false, one = false;
    // An exact 0 or 1 is rare, so up to 2^28 (268,435,456) draws are allowed, and the loop stops
    // as soon as both have been seen. The fixed seed makes the outcome the same in each run.
    for (int i = 0; i < (1 << 28) && !(zero && one); ++i) {
        const float v = r.value();
        zero |= v == 0.0f;
        one |= v == 1.0f;
    }
    EXPECT_TRUE(zero);
    EXPECT_TRUE(one);
}

TEST(LogCapture, KeepsLinesCountsAndFeedsSinks) {
    Log log;
    std::vector<std::string> seen;
    // The sink copies what it hears into its own list, so delivery is checked apart from the lines
    // the log stores. The returned id is what removes it again.
    const int id =
        log.addSink([&](const LogLine& l) { seen.push_back(std::string(toString(l.level)) + ":" + l.text); });
    log.info("hello world");
    log.warning("careful");
    log.error("broken thing");
    EXPECT_EQ(seen, (std::vector<std::string>{"info:hello world", "warning:careful", "error:broken thing"}));
    EXPECT_TRUE(log.contains("world"));
    EXPECT_FALSE(log.contains("nothing"));
    // Lines are counted, not occurrences: "hello world" holds two o's and "broken thing" one, yet
    // the answer is 2.
    EXPECT_EQ(log.count("o"), 2);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[2].level, LogLevel::Error);
    log.removeSink(id);
    log.info("unseen");
    EXPECT_EQ(seen.size(), 3u);
    log.clear();
    EXPECT_TRUE(log.lines().empty());
}

TEST(LogCapture, SinksMayChangeTheSinkListAndOldLinesAreDropped) {
    Log log;
    int calls = 0;
    // Declared before the sink because the lambda captures it by reference and reads the id when
    // called, by which time addSink has returned it.
    int self = 0;
    self = log.addSink([&](const LogLine&) {
        ++calls;
        // The sink removes itself while it is running and then still uses its captures, so the log
        // has to keep the callable alive until the call returns.
        log.removeSink(self);
        log.addSink([&](const LogLine&) { ++calls; });
    });
    log.info("a");
    log.info("b");
    // The first line reaches the original sink alone and the second its replacement. Had the
    // replacement also heard the line during which it was added, the count would be 3.
    EXPECT_EQ(calls, 2);

    // Together with the two lines above this makes 10003, enough to pass the limit of 10000.
    for (int i = 0; i < 10001; ++i) log.info("line " + std::to_string(i));
    EXPECT_LE(log.lines().size(), 10000u);
    EXPECT_EQ(log.lines().back().text, "line 10000");
    EXPECT_FALSE(log.contains("line 0"));
}

TEST(LogCapture, ComponentLogGoesToTheWorldLog) {
    TestWorld w;
    Recorder& r = w->createObject("Obj").addComponent<Recorder>();
    r.log("from game code");
    // Exactly one line also shows that creating the object and its component logs nothing.
    ASSERT_EQ(w.log().lines().size(), 1u);
    EXPECT_EQ(w.log().lines()[0].text, "from game code");
    EXPECT_EQ(w.log().lines()[0].level, LogLevel::Info);
}

}  // namespace
}  // namespace wf::test
