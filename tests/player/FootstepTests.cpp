#include "player/Surface.h"
#include "tests/support/OnFootPlayer.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using namespace test;

// The footstep rule on its own: a walker with an audio source and a list made in code.
struct RuleFixture {
    TestWorld w;
    AudioSource* source = nullptr;

    RuleFixture() {
        putTouchAssets(w.world());
        w.load(scene(
            {R"({"name": "Walker", "components": [{"type": "AudioSource", "fields": {"playOnAwake": false}}]})"}));
        source = &w.component<AudioSource>("Walker");
    }
    Surface surface(const std::string& material, const std::vector<std::string>& clips) {
        Surface s;
        s.Material = w->assets().load<PhysicMaterial>("materials/" + material + ".json");
        for (const std::string& c : clips)
            s.Sounds.push_back(w->assets().load<AudioClip>("audio/" + c + ".wav"));
        return s;
    }
    PhysicMaterial ground(const std::string& material) {
        return *w->assets().load<PhysicMaterial>("materials/" + material + ".json");
    }
    std::string playing() const { return source->isPlaying() ? source->clip.path() : ""; }
};

TEST(Footsteps, NothingPlaysWithoutAMatchingEntry) {
    RuleFixture f;
    std::vector<Surface> none;
    playFootstep(none, f.ground("grass"), *f.source);
    EXPECT_EQ(f.playing(), "");

    std::vector<Surface> list{f.surface("stone", {"stone0"})};
    playFootstep(list, f.ground("grass"), *f.source);
    EXPECT_EQ(f.playing(), "");
    EXPECT_EQ(list[0].soundNumber, 0);
}

TEST(Footsteps, AnEntryCyclesThroughItsClipsInOrder) {
    RuleFixture f;
    std::vector<Surface> list{f.surface("stone", {"stone0"}),
                              f.surface("grass", {"grass0", "grass1", "grass2"})};
    std::vector<std::string> heard;
    for (int i = 0; i < 5; ++i) {
        playFootstep(list, f.ground("grass"), *f.source);
        heard.push_back(f.playing());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"audio/grass0.wav", "audio/grass1.wav", "audio/grass2.wav",
                                               "audio/grass0.wav", "audio/grass1.wav"}));
    EXPECT_EQ(list[1].soundNumber, 2);
    EXPECT_EQ(list[0].soundNumber, 0);
}

TEST(Footsteps, EntriesOfTheSameFrictionAllAdvanceAndTheLastIsHeard) {
    RuleFixture f;
    // Grass and meadow are different materials with the same friction: the same ground.
    std::vector<Surface> list{f.surface("grass", {"grass0", "grass1"}), f.surface("meadow", {"meadow0"})};
    playFootstep(list, f.ground("meadow"), *f.source);
    EXPECT_EQ(f.playing(), "audio/meadow0.wav");
    EXPECT_EQ(list[0].soundNumber, 1);
    EXPECT_EQ(list[1].soundNumber, 0);  // one clip: back to the start
}

TEST(Footsteps, AnEntryWithoutClipsIsSkippedWithOneWarning) {
    RuleFixture f;
    std::vector<Surface> list{f.surface("grass", {}), f.surface("grass", {"grass1"})};
    for (int i = 0; i < 3; ++i) playFootstep(list, f.ground("grass"), *f.source);
    EXPECT_EQ(f.playing(), "audio/grass1.wav");
    EXPECT_EQ(f.w.logCount("Surfaces[0] has no Sounds"), 1);
}

TEST(Footsteps, AnEntryWithoutAMaterialIsANullReference) {
    RuleFixture f;
    std::vector<Surface> list{f.surface("grass", {"grass0"})};
    list[0].Material = {};
    EXPECT_THROW(playFootstep(list, f.ground("grass"), *f.source), NullReferenceError);
}

// The player's cadence, heard through the trace's sound events.
struct Walk {
    TouchPlayerScene s;
    explicit Walk(const std::string& controllerFields = "")
        : s(TouchPlayerOptions{.controllerFields = controllerFields}) {}
    std::vector<double> intervals() const {
        std::vector<double> out;
        for (size_t i = 1; i < s.sounds.size(); ++i) out.push_back(s.sounds[i].time - s.sounds[i - 1].time);
        return out;
    }
};

TEST(Footsteps, ForwardStepsCycleTheGroundsClipsEveryHalfSecondAtFullJoystick) {
    Walk walk;
    walk.s.drag(0, 100);
    walk.s.w.stepSeconds(8);
    const auto clips = walk.s.clips();
    ASSERT_GE(clips.size(), 8u);
    for (size_t i = 0; i < clips.size(); ++i)
        EXPECT_EQ(clips[i], "audio/grass" + std::to_string(i % 3) + ".wav") << i;
    // Once the smoothed value has settled near 1, steps come every 0.5 s (the first frame past it).
    const auto gaps = walk.intervals();
    EXPECT_NEAR(gaps.back(), 0.52, 0.021);
    // Early steps are slower while the smoothed value is still rising.
    EXPECT_GT(gaps.front(), gaps.back());
}

TEST(Footsteps, BackwardStepsKeepAFixedInterval) {
    Walk walk;
    walk.s.drag(0, -100);
    walk.s.w.stepSeconds(6);
    const auto gaps = walk.intervals();
    ASSERT_GE(gaps.size(), 4u);
    for (double g : gaps) EXPECT_NEAR(g, 0.82, 0.021);
    // The start delay counts from the close of the after-landing window that the first tick opened.
    EXPECT_NEAR(walk.s.sounds.front().time, 0.22 + 0.82, 0.041);
}

TEST(Footsteps, BelowThreeTenthsOfTravelStepsAreDueButSilent) {
    struct Case {
        float y;
        bool heard;
    };
    for (const Case c : {Case{20, false}, Case{30, true}, Case{-20, false}, Case{-30, true}}) {
        SCOPED_TRACE(c.y);
        Walk walk;
        walk.s.drag(0, c.y);
        walk.s.w.stepSeconds(8);
        EXPECT_EQ(!walk.s.sounds.empty(), c.heard);
        // Silent or not, the first step of that direction has come due.
        EXPECT_TRUE(c.y > 0 ? walk.s.control().AudioStartBool : walk.s.control().AudioStartBoolBack);
    }
}

TEST(Footsteps, NoStepSoundsWhileTheAfterLandingWindowIsOpen) {
    Walk walk(R"("AfterJumpTimeout": 3)");
    walk.s.drag(0, 100);
    walk.s.w.stepSeconds(3);
    EXPECT_TRUE(walk.s.sounds.empty());
    EXPECT_TRUE(walk.s.control().AudioStartBool);
    walk.s.w.stepSeconds(1.5f);
    ASSERT_FALSE(walk.s.sounds.empty());
    // The window's close resets the timer: the first step comes a full interval later.
    EXPECT_NEAR(walk.s.sounds.front().time, 3.02 + 0.52, 0.03);
}

TEST(Footsteps, ReversingToForwardSoundsTwoStepsInOneTickWhileTheSmoothedValueIsStillBackward) {
    Walk walk;
    walk.s.drag(0, -100);
    walk.s.w.stepSeconds(2);
    ASSERT_FALSE(walk.s.sounds.empty());
    const size_t before = walk.s.sounds.size();
    walk.s.drag(0, 100);
    walk.s.w.step();
    ASSERT_EQ(walk.s.sounds.size(), before + 2);
    EXPECT_EQ(walk.s.sounds[before].frame, walk.s.sounds[before + 1].frame);
    // The cycle goes on from where backward steps left it.
    EXPECT_EQ(walk.s.sounds[before].clip, "audio/grass" + std::to_string(before % 3) + ".wav");
}

TEST(Footsteps, TheGroundUnderThePlayerChoosesTheClips) {
    struct Case {
        const char* groundFields;  // of the ground's collider
        const char* clip;
        const char* material;  // CurrentMaterial's path; "" for the default material
    };
    const Case cases[] = {
        {R"("material": "materials/stone.json")", "audio/stone0.wav", "materials/stone.json"},
        // No material: the default one, whose friction (0.6) the plain entry shares.
        {"", "audio/plain0.wav", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        TouchPlayerOptions o;
        o.grounds = {ground(0, c.groundFields)};
        TouchPlayerScene s(o);
        s.drag(0, 100);
        s.w.stepSeconds(4);
        ASSERT_FALSE(s.sounds.empty());
        for (const std::string& clip : s.clips()) EXPECT_EQ(clip, c.clip);
        EXPECT_EQ(s.control().CurrentMaterial.path(), c.material);
    }
}

}  // namespace
}  // namespace wf
