/*
 * Checks how a countdown is displayed, what Timer does when time runs out or the player reaches
 * the goal first, and when ChangeSceneAfterTime loads its scene. playTimed builds the timed level,
 * and the small readers after it pick out the displayed text and the number of end sounds. Scene
 * loads and store writes are recorded by FlowWorld in `loads` and `writes`; comparing the whole
 * list makes an unwanted extra load fail as well.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/ChangeSceneAfterTime.h"
#include "flow/Timer.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::FlowWorld;

TEST(Timer, ShowsMinutesAndSecondsRoundedHalfToEven) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Rounding comes before the split into minutes and seconds, so 59.7 becomes 60 and carries
    // over to 01:00 instead of showing 00:60. Exact halves go to the even neighbour: 2.5 gives 2
    // and 3.5 gives 4. A slightly negative time shows no minus sign, and minutes may grow past two
    // digits, as 6000 s does.
    const Case cases[] = {
        {125.4f, "02:05"}, {59.7f, "01:00"}, {5, "00:05"},    {0, "00:00"},     {-0.3f, "00:00"},
        {600, "10:00"},    {2.5f, "00:02"},  {3.5f, "00:04"}, {6000, "100:00"}, {59.4f, "00:59"},
    };
    for (const Case& c : cases) EXPECT_EQ(countdownText(c.seconds), c.shown) << c.seconds;
    std::string minutes, seconds;
    // The two output strings are optional; when given, they receive the padded halves of the text.
    countdownText(61, &minutes, &seconds);
    EXPECT_EQ(minutes, "01");
    EXPECT_EQ(seconds, "01");
}

// Level 2: a countdown whose object is also the goal volume to scene 4, a hidden failed window,
// the time text, and a player that can be moved into the goal.
Timer& playTimed(FlowWorld& f, float limit) {
    // The clip lasts 3 s so that an end sound is still playing, and can be counted, long after the
    // countdown has ended.
    f.world().assets().put<AudioClip>("audio/end.wav", AudioClip::tone(220, 3.0f));
    f.content().write("templates/end.json", R"({"name": "End Sound", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/end.wav"}}]})");
    f.play(R"({"objects": [
        {"name": "Clock", "position": [3, 0, 0], "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
            {"type": "Timer", "fields": {"TimeLimit": )" +
               std::to_string(limit) + R"(, "timertext": "Time", "LoadSceneNumber": 4,
                "FailedWindow": "Failed", "ReloadScene": 1, "sfxEnd": "templates/end.json"}}]},
        {"name": "Time", "components": [{"type": "Text"}]},
        {"name": "Failed", "components": [{"type": "CanvasGroup",
            "fields": {"alpha": 0, "interactable": false, "blocksRaycasts": false}}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, 10], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}},
            {"type": "Rigidbody", "fields": {"useGravity": false}}]}]})",
           2);
    return f.w().component<Timer>("Clock");
}

const std::string& shown(FlowWorld& f) {
    return f.w().component<Text>("Time").text;
}

// End sounds spawned and playing.
int endSounds(FlowWorld& f) {
    int n = 0;
    for (GameObject* o : f.world().objects())
        if (o->name() == "End Sound" && o->activeInHierarchy())
            n += o->getComponent<AudioSource>()->isPlaying();
    return n;
}

TEST(Timer, CountsDownAndTheFrameAfterTheLastPositiveTimeEndsTheCountdown) {
    FlowWorld f;
    Timer& timer = playTimed(f, 1.0f);
    f.w().step();
    EXPECT_EQ(shown(f), "00:01");
    // The first frame already counts: 1.0 - 0.02 = 0.98, which still rounds to the 00:01 shown.
    EXPECT_NEAR(timer.currentTime, 0.98f, 1e-5f);
    int frames = 1;
    while (!timer.deactive && frames < 100) {
        // A running countdown may dip below zero, but by less than one frame of 0.02 s, because
        // the following update has to end it.
        EXPECT_GT(timer.currentTime, -0.02f);
        f.w().step();
        ++frames;
    }
    // 50 frames use up the second (give or take the sum's rounding); the next one ends it.
    EXPECT_GE(frames, 51);
    EXPECT_LE(frames, 52);
    EXPECT_EQ(shown(f), "00:00");
    // The ended countdown holds exactly 0, not what the last subtraction left over.
    EXPECT_EQ(timer.currentTime, 0);
    EXPECT_EQ(timer.Minutes, "00");
    EXPECT_EQ(timer.Seconds, "00");
    EXPECT_EQ(endSounds(f), 1);
}

TEST(Timer, ATimeOutFadesTheFailedWindowInAndRestartsTheLevelAfterTheDelay) {
    FlowWorld f;
    Timer& timer = playTimed(f, 0);
    const CanvasGroup& window = f.w().component<CanvasGroup>("Failed");
    f.w().step();  // the first frame of a zero limit shows 00:00 and ends it
    EXPECT_EQ(shown(f), "00:00");
    EXPECT_TRUE(timer.deactive);
    EXPECT_EQ(timer.uistate, 1);
    EXPECT_TRUE(f.world().isInvoking(timer, nullptr));
    EXPECT_EQ(window.alpha, 0) << "the fade starts in the next frame";
    f.w().step();
    // One frame adds 0.04, so the fade runs at 2 per second and needs 25 frames. The window
    // already takes input while it is nearly transparent.
    EXPECT_NEAR(window.alpha, 0.04f, 1e-6f);
    EXPECT_TRUE(window.interactable);
    EXPECT_TRUE(window.blocksRaycasts);
    // That makes 31 frames of fading, more than the 25 needed, yet only 0.64 s since the level
    // began, so the restart is still pending.
    for (int i = 0; i < 30; ++i) f.w().step();
    EXPECT_EQ(window.alpha, 1);
    EXPECT_EQ(timer.uistate, 0);
    EXPECT_EQ(endSounds(f), 1) << "spawned once";
    EXPECT_TRUE(f.loads.empty());

    f.w().stepSeconds(1.0f);
    // The level sets ReloadScene to 1 but scene 2 is loaded, so that field is not the index of the
    // scene to load.
    EXPECT_TRUE(f.inScene(2)) << "the level restarts from its own build index";
    EXPECT_EQ(f.loads, std::vector<int>{2});
    EXPECT_TRUE(f.writes.empty());
}

TEST(Timer, ReachingTheGoalLoadsTheNextSceneWithoutStoringProgress) {
    // With a limit of 0 the time is already up after the five frames, and the restart is waiting
    // when the player reaches the goal. Entering the goal must then drop the pending restart,
    // which the further 2 s would otherwise let through as a second load.
    for (const float limit : {30.0f, 0.0f}) {
        SCOPED_TRACE(limit == 0 ? "during the restart delay" : "in time");
        FlowWorld f;
        playTimed(f, limit);
        f.w().step(5);
        f.w().object("Player").transform().setPosition({3, 0, 0});
        f.w().step(2);
        EXPECT_TRUE(f.inScene(4));
        f.w().stepSeconds(2);
        EXPECT_EQ(f.loads, std::vector<int>{4}) << "no restart follows";
        EXPECT_TRUE(f.writes.empty());
    }
}

TEST(Timer, OtherObjectsDoNotReachTheGoal) {
    FlowWorld f;
    playTimed(f, 30);
    f.w().object("Player").setTag("Untagged");
    f.w().object("Player").transform().setPosition({3, 0, 0});
    f.w().step(3);
    EXPECT_TRUE(f.loads.empty());
}

TEST(ChangeSceneAfterTime, LoadsInTheFirstFrameStrictlyPastTheTimeout) {
    FlowWorld f;
    // 0.25 has an exact binary form, so eight frames add up to precisely 2.0 and the boundary can
    // be tested without rounding error. Frames of 0.02 s would drift to one side of it.
    f.w().setDt(0.25f);
    f.play(R"({"objects": [{"name": "Intro", "components": [
        {"type": "ChangeSceneAfterTime", "fields": {"Timeout": 2, "SceneNumber": 3}}]}]})",
           2);
    ChangeSceneAfterTime& change = f.w().component<ChangeSceneAfterTime>("Intro");
    f.w().step(8);
    EXPECT_EQ(change.timeout, 2.0f) << "exactly 2 s is not past it";
    EXPECT_TRUE(f.loads.empty());
    f.w().step();
    EXPECT_TRUE(f.inScene(3));
    EXPECT_EQ(f.loads, std::vector<int>{3});
    EXPECT_TRUE(f.writes.empty()) << "no progress is stored";
}

}  // namespace
}  // namespace wf
