/*
 * Runs the Animation component inside a small test world and checks its states and the resulting
 * pose frame by frame. Most tests put clips into the world first, load a scene that names them,
 * start playback by code and then step; one step is 0.02 s, so 50 steps play a 1 s clip once.
 * Slides make time visible: with x going from 0 to 1 in 1 s, the object's x equals the clip time,
 * and clips holding a constant x show blend weights instead.
 */
#include "engine/anim/Animation.h"
#include "tests/engine/anim/AnimTestSupport.h"

#include "engine/core/Registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace wf {
namespace {

using test::putClip;
using test::putSlide;

// A prop with an Animation holding `clips` (JSON list of paths), default clip `clip`.
std::string propScene(const std::string& clips, const std::string& clip = "null", bool autoPlay = false) {
    // `clip` is pasted in as raw JSON, so a path must bring its own quotes. Prop starts at y = 5
    // while slides key y = 0, which shows whether a clip has posed it at all. Hinge sits two
    // levels down for the tests of track paths.
    return R"({"objects": [{"name": "Prop", "position": [0, 5, 0], "components": [{"type": "Animation", "fields": {"clip": )" +
           clip + R"(, "clips": )" + clips + R"(, "playAutomatically": )" + (autoPlay ? "true" : "false") +
           R"(}}], "children": [{"name": "Leaf", "children": [{"name": "Hinge", "position": [1, 2, 3]}]}]}]})";
}

float x(TestWorld& w) {
    return w.object("Prop").transform().localPosition().x;
}

// Game code beside the animation: plays a clip in its first frame tick and notes the pose its late ticks see.
class PoseProbe : public Component {
public:
    // One entry per frame. It also serves as the "already started" flag: the first late tick fills
    // it, so update() calls play just once.
    std::vector<float> seenLate;
    void update() override {
        if (seenLate.empty()) getComponent<Animation>()->play("Slide");
    }
    void lateUpdate() override { seenLate.push_back(transform().localPosition().x); }
};
// Makes the type known under the name used in level data. As a namespace-scope object it is
// constructed before the test's scene is loaded.
const Registration<PoseProbe> kPoseProbe("AnimTestPoseProbe", [](auto&) {});

TEST(Animation, PosesAfterTheFrameTicksAndBeforeTheLateTicks) {
    TestWorld w;
    putSlide(w, "clips/Slide.json", 0, 1);
    w.load(
        R"({"objects": [{"name": "Prop", "components": [{"type": "Animation", "fields": {"clips": ["clips/Slide.json"]}},
                                                            {"type": "AnimTestPoseProbe"}]}]})");
    w.step(3);
    const auto& seen = w.component<PoseProbe>("Prop").seenLate;
    ASSERT_EQ(seen.size(), 3u);
    // Were the pose applied only in the following frame, the first value would still be 0.
    EXPECT_NEAR(seen[0], 0.02f, 1e-5);  // played in this frame's tick, posed in this frame
    EXPECT_NEAR(seen[2], 0.06f, 1e-5);
}

TEST(Animation, PlaysTheDefaultClipAutomaticallyAndInClones) {
    TestWorld w;
    putSlide(w, "clips/Rise.json", 0, 1, 1, "Loop");
    w.load(propScene(R"(["clips/Rise.json"])", R"("clips/Rise.json")", true));
    auto& anim = w.component<Animation>("Prop");
    // Playing from the load on, before any frame has run.
    EXPECT_TRUE(anim.isPlaying("Rise"));
    w.step(10);
    EXPECT_NEAR(x(w), 0.2f, 1e-4);
    EXPECT_FLOAT_EQ(w.object("Prop").transform().localPosition().y, 0.0f);  // the clip keys y as well

    // The original is 0.2 s in when the clone is made. Five more steps bring it to 0.3 while the
    // clone reaches only 0.1, so the clone copies neither the time nor the state it was made from.
    GameObject& clone = w->instantiate(w.object("Prop"), Vec3{0}, kIdentity);
    w.step(5);
    EXPECT_NEAR(x(w), 0.3f, 1e-4);
    EXPECT_NEAR(clone.transform().localPosition().x, 0.1f, 1e-4);  // its own clock, from its creation

    // The same default clip with playAutomatically off: nothing starts, and y keeps the scene's 5
    // instead of the clip's 0.
    TestWorld manual;
    putSlide(manual, "clips/Rise.json", 0, 1);
    manual.load(propScene(R"(["clips/Rise.json"])", R"("clips/Rise.json")", false));
    manual.step(3);
    EXPECT_FALSE(manual.component<Animation>("Prop").isPlaying());
    EXPECT_FLOAT_EQ(manual.object("Prop").transform().localPosition().y, 5.0f);  // untouched
}

TEST(Animation, CrossFadeMovesWeightsLinearlyOverTheFadeTime) {
    TestWorld w;
    putSlide(w, "clips/A.json", 0, 0, 1, "Loop");
    putSlide(w, "clips/B.json", 10, 10, 1, "Loop");
    w.load(propScene(R"(["clips/A.json", "clips/B.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("A");
    // One frame with A alone at full weight, so the fade below starts from 1 and 0.
    w.step();
    for (int frame = 1; frame <= 15; ++frame) {
        anim.crossFade("B", 0.3f);  // again every frame, as selection code does: the fade keeps its pace
        w.step();
        // 0.3 s is 15 frames. After frame 3 the weight is 0.06 / 0.3 = 0.2, and with A at 0 and B
        // at 10, x is 2. The std::min absorbs rounding in the last frame.
        const float expected = std::min(frame * 0.02f / 0.3f, 1.0f);
        EXPECT_NEAR(anim.state("B")->weight(), expected, 1e-4) << "frame " << frame;
        EXPECT_NEAR(anim.state("A")->weight(), 1 - expected, 1e-4) << "frame " << frame;
        EXPECT_NEAR(x(w), 10 * expected, 1e-3) << "frame " << frame;
    }
    EXPECT_FALSE(anim.isPlaying("A"));  // faded out: stopped
    EXPECT_TRUE(anim.isPlaying("B"));
    // The repeated crossFade calls must not rewind B either: 15 frames of 0.02 s add up to 0.3.
    EXPECT_NEAR(anim.state("B")->time(), 0.3f, 1e-4);  // started from 0 with the fade

    anim.crossFade("B");  // already playing: keeps going
    w.step();
    EXPECT_NEAR(anim.state("B")->time(), 0.32f, 1e-4);
    EXPECT_FLOAT_EQ(anim.state("B")->weight(), 1.0f);
}

TEST(Animation, WrapModesAtTheClipsEnd) {
    struct Case {
        const char* mode;
        bool playingAfter;
        float xAfter;  // 1.1 s into a 1 s clip sliding x from 0 to 1
    };
    const Case cases[] = {
        {"Once", false, 1.0f},  // stops, holding the end pose it reached
        {"Loop", true, 0.1f},
        {"PingPong", true, 0.9f},
        {"ClampForever", true, 1.0f},
    };
    for (const Case& c : cases) {
        TestWorld w;
        putSlide(w, "clips/Slide.json", 0, 1, 1, c.mode);
        w.load(propScene(R"(["clips/Slide.json"])"));
        auto& anim = w.component<Animation>("Prop");
        anim.play("Slide");
        // 0.9 s, still inside the first pass, where the four modes agree. They differ only after
        // the next 10 steps, at 1.1 s: Loop is 0.1 into a new pass and PingPong 0.1 back from the
        // end.
        w.step(45);
        EXPECT_TRUE(anim.isPlaying()) << c.mode;
        EXPECT_NEAR(x(w), 0.9f, 1e-4) << c.mode;
        w.step(10);
        EXPECT_EQ(anim.isPlaying("Slide"), c.playingAfter) << c.mode;
        EXPECT_EQ(anim.isPlaying(), c.playingAfter) << c.mode;
        EXPECT_NEAR(x(w), c.xAfter, 1e-4) << c.mode;
        if (!c.playingAfter) {
            // Only the state's clock goes back to 0. The object isn't posed again, so x stays at
            // 1.
            EXPECT_FLOAT_EQ(anim.state("Slide")->time(), 0.0f) << c.mode;  // rewound
        }
    }
}

TEST(Animation, StateWrapModeAndSpeedOverrideTheClip) {
    TestWorld w;
    putSlide(w, "clips/Slide.json", 0, 1);
    w.load(propScene(R"(["clips/Slide.json"])"));
    auto& anim = w.component<Animation>("Prop");
    // The clip itself was put with the default wrap mode Once, under which it would have stopped
    // after 0.5 s at this speed.
    anim.state("Slide")->setWrapMode(WrapMode::ClampForever);
    anim.state("Slide")->setSpeed(2);
    anim.play("Slide");
    w.step(40);  // 1.6 s of clip time
    EXPECT_TRUE(anim.isPlaying("Slide"));
    // normalizedTime is neither wrapped nor clamped to 1. Only the sampled pose is clamped, so x
    // below is exactly the last key.
    EXPECT_NEAR(anim.state("Slide")->normalizedTime(), 1.6f, 1e-4);
    EXPECT_FLOAT_EQ(x(w), 1.0f);
}

TEST(Animation, PlayNowStartsAFreshCopyWhilePlayKeepsGoing) {
    TestWorld w;
    putSlide(w, "clips/Hit.json", 0, 1);
    w.load(propScene(R"(["clips/Hit.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("Hit");
    w.step(25);
    anim.play("Hit");  // already playing: not rewound
    w.step();
    // 25 + 1 frames make 0.52. A rewind would have given 0.02.
    EXPECT_NEAR(x(w), 0.52f, 1e-4);

    // The copy is a separate state with its own speed and time. It plays under the same clip name,
    // but state("Hit") still returns the original.
    AnimationStateRef copy = anim.playQueued("Hit", QueueMode::PlayNow);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isCopy());
    copy->setSpeed(2);
    w.step();
    EXPECT_NEAR(x(w), 0.04f, 1e-4);              // from 0 again, at double speed
    EXPECT_FALSE(anim.state("Hit")->enabled());  // the original was stopped
    EXPECT_TRUE(anim.isPlaying("Hit"));          // the copy counts

    // The second copy starts at normal speed, not the first copy's 2, so one frame gives 0.02.
    AnimationStateRef second = anim.playQueued("Hit", QueueMode::PlayNow);
    w.step();
    EXPECT_FALSE(copy);  // replaced by the newer copy, and gone
    EXPECT_NEAR(x(w), 0.02f, 1e-4);
    // 51 frames in all for this copy, 1.02 s, just past the end of a 1 s clip that plays once.
    w.step(50);
    EXPECT_FALSE(second);  // finished: copies go away
    EXPECT_FALSE(anim.isPlaying());
    // Only the original is left. A copy that stayed after finishing would make this list grow with
    // every playQueued.
    EXPECT_EQ(anim.states().size(), 1u);
    // A reference to a state that is gone tests false and throws when used, so game code may keep
    // one across frames.
    EXPECT_THROW(copy->setSpeed(1), NullReferenceError);
}

TEST(Animation, PlayStopsItsLayerOrEverything) {
    TestWorld w;
    putSlide(w, "clips/A.json", 0, 1, 1, "Loop");
    putSlide(w, "clips/B.json", 0, 1, 1, "Loop");
    putSlide(w, "clips/C.json", 0, 1, 1, "Loop");
    w.load(propScene(R"(["clips/A.json", "clips/B.json", "clips/C.json"])"));
    auto& anim = w.component<Animation>("Prop");
    // A and C stay on layer 0. By default play stops only the states on the layer of the clip it
    // starts.
    anim.state("B")->setLayer(1);
    anim.play("A");
    anim.play("B");
    EXPECT_TRUE(anim.isPlaying("A"));  // other layer
    anim.play("C");
    EXPECT_FALSE(anim.isPlaying("A"));
    EXPECT_TRUE(anim.isPlaying("B"));
    EXPECT_TRUE(anim.isPlaying("C"));
    // StopAll reaches across layers, stopping B on layer 1 as well as C on A's own layer.
    anim.play("A", PlayMode::StopAll);
    EXPECT_TRUE(anim.isPlaying("A"));
    EXPECT_FALSE(anim.isPlaying("B"));
    EXPECT_FALSE(anim.isPlaying("C"));

    anim.crossFade("B", 0.2f, PlayMode::StopAll);
    // 0.22 s, one frame more than the 0.2 s fade needs. A is on another layer, so without StopAll
    // it would play on.
    w.step(11);
    EXPECT_FALSE(anim.isPlaying("A"));  // faded out across layers
    anim.stop();
    EXPECT_FALSE(anim.isPlaying());
}

TEST(Animation, QueuedClipsStartWhenTheOthersFinish) {
    TestWorld w;
    putSlide(w, "clips/Swing.json", 0, 1, 0.5f);
    putSlide(w, "clips/Rest.json", 5, 5, 1, "Loop");
    putSlide(w, "clips/Spin.json", 0, 1, 0.4f, "Loop");
    w.load(propScene(R"(["clips/Swing.json", "clips/Rest.json", "clips/Spin.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("Swing");
    AnimationStateRef rest = anim.playQueued("Rest");
    // 0.4 s of the 0.5 s Swing. The queued state exists already and can be set up through `rest`,
    // but it stays disabled until its turn.
    w.step(20);
    EXPECT_TRUE(anim.isPlaying("Swing"));
    EXPECT_FALSE(anim.isPlaying("Rest"));  // waiting
    EXPECT_FALSE(rest->enabled());
    // Total 0.52 s. Rest holds x at 5, so the pose shows that it took over in the frame Swing
    // ended.
    w.step(6);  // Swing ends at 0.5 s
    EXPECT_FALSE(anim.isPlaying("Swing"));
    EXPECT_TRUE(anim.isPlaying("Rest"));
    EXPECT_FLOAT_EQ(x(w), 5.0f);

    // Behind a looping clip the queue waits for the end of its pass.
    anim.play("Spin");
    // Queued in the middle of a pass. After 14 more steps Spin is at 0.38 s and goes on; after 2
    // more it is at 0.42 s and has given way. Had the queue waited for Spin to stop by itself, a
    // looping clip would have held it forever.
    w.step(5);  // 0.1 s into the pass
    anim.playQueued("Swing");
    w.step(14);
    EXPECT_TRUE(anim.isPlaying("Spin"));
    w.step(2);  // past 0.4 s
    EXPECT_FALSE(anim.isPlaying("Spin"));
    EXPECT_TRUE(anim.isPlaying("Swing"));

    // stop() drops the queue as well.
    anim.playQueued("Rest");
    anim.stop();
    // 0.8 s is longer than the whole of Swing, so a Rest left in the queue would have started by
    // now, and as a loop it would still be playing.
    w.step(40);
    EXPECT_FALSE(anim.isPlaying());
}

TEST(Animation, HigherLayersOverrideWhatTheyAnimate) {
    TestWorld w;
    // Walk drives both Prop's position and Leaf's rotation, while Wave drives only Leaf, so the
    // two layers overlap on one track and not on the other.
    putClip(w, "clips/Walk.json", R"({"wrapMode": "Loop", "length": 1, "tracks": [
        {"position": [[0, [3, 0, 0]]]},
        {"path": "Leaf", "rotation": [[0, [0, 0, 0]]]}]})");
    putClip(w, "clips/Wave.json", R"({"wrapMode": "Loop", "length": 1, "tracks": [
        {"path": "Leaf", "rotation": [[0, [0, 90, 0]]]}]})");
    w.load(propScene(R"(["clips/Walk.json", "clips/Wave.json"])"));
    auto& anim = w.component<Animation>("Prop");
    Transform& leaf = w.object("Leaf").transform();
    anim.state("Wave")->setLayer(1);
    anim.play("Walk");
    anim.play("Wave");
    w.step();
    EXPECT_NEAR(leaf.localEulerAngles().y, 90.0f, 1e-3);
    EXPECT_FLOAT_EQ(x(w), 3.0f);  // the lower layer still drives what the upper one leaves alone

    // A fade time of 0 sets the weight at once. Half of Wave's 90 degrees over Walk's 0 gives 45.
    anim.blend("Wave", 0.5f, 0);  // a half-weight upper layer leaves the other half below
    w.step();
    EXPECT_NEAR(leaf.localEulerAngles().y, 45.0f, 1e-2);
}

TEST(Animation, PosesChildrenByPath) {
    TestWorld w;
    putClip(w, "clips/Open.json",
            R"({"tracks": [{"path": "Leaf/Hinge", "rotation": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
                                                 {"path": "Leaf/Gone", "scale": [[0, [2, 2, 2]]]}]})");
    w.load(propScene(R"(["clips/Open.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("Open");
    // 0.5 s, half of the way to 90 degrees.
    w.step(25);
    Transform& hinge = w.object("Hinge").transform();
    EXPECT_NEAR(hinge.localEulerAngles().y, 45.0f, 1e-2);
    EXPECT_EQ(hinge.localPosition(), (Vec3{1, 2, 3}));  // not keyed: left alone
    EXPECT_EQ(w.object("Prop").transform().localPosition(), (Vec3{0, 5, 0}));
    // Logged once, not in each of the 25 frames, and the missing child doesn't keep the Hinge
    // track from playing.
    EXPECT_EQ(w.logCount("Animation on 'Prop': no child 'Leaf/Gone' to animate"), 1);
    // 1.1 s in total. The frame that passes the end must still pose at the end time; otherwise
    // Hinge would stop at an angle just short of 90.
    w.step(30);
    EXPECT_NEAR(hinge.localEulerAngles().y, 90.0f, 1e-2);  // ended on the last key
}

TEST(Animation, TimeScaleZeroFreezesClipsAndFades) {
    TestWorld w;
    putSlide(w, "clips/A.json", 0, 1, 1, "Loop");
    putSlide(w, "clips/B.json", 10, 10, 1, "Loop");
    w.load(propScene(R"(["clips/A.json", "clips/B.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("A");
    w.step(10);
    anim.crossFade("B", 1);
    w.step(5);
    // Taken in the middle of the fade, at weight 5 * 0.02 / 1 = 0.1, so clocks, weights and pose
    // all have somewhere to go if they fail to hold.
    const float time = anim.state("A")->time(), weight = anim.state("B")->weight(), pose = x(w);
    w->setTimeScale(0);
    w.step(20);
    EXPECT_FLOAT_EQ(anim.state("A")->time(), time);
    EXPECT_FLOAT_EQ(anim.state("B")->weight(), weight);
    EXPECT_FLOAT_EQ(x(w), pose);
    w->setTimeScale(1);
    w.step();
    // The fade picks up where it was held.
    EXPECT_GT(anim.state("B")->weight(), weight);
}

TEST(Animation, UnknownClipNamesWarnOnceAndChangeNothing) {
    TestWorld w;
    putSlide(w, "clips/A.json", 0, 1, 1, "Loop");
    w.load(propScene(R"(["clips/A.json"])"));
    auto& anim = w.component<Animation>("Prop");
    anim.play("A");
    // Three different calls with the same unknown name share one warning, and none of them
    // disturbs A.
    EXPECT_FALSE(anim.play("Run"));
    anim.crossFade("Run");
    EXPECT_FALSE(anim.playQueued("Run"));
    EXPECT_TRUE(anim.isPlaying("A"));
    EXPECT_EQ(w.logCount("Animation on 'Prop': no clip named 'Run'"), 1);
    EXPECT_FALSE(anim.state("Run"));
    // An unknown name gives an empty reference, which can be tested first. Using it untested
    // throws.
    EXPECT_THROW(anim.state("Run")->setLayer(2), NullReferenceError);
}

TEST(Animation, ClipsSetByCodeBecomePlayable) {
    TestWorld w;
    Asset<AnimationClip> life = putSlide(w, "clips/Life.json", 0, 1, 1, "Loop");
    Asset<AnimationClip> dead = putSlide(w, "clips/Dead.json", 7, 7);
    w.load(propScene("[]"));
    auto& anim = w.component<Animation>("Prop");
    EXPECT_FALSE(anim.play());  // no default clip
    // Assigning the field is enough: play() without a name looks the clip up when called, with no
    // addClip before it.
    anim.clip = life;           // "make it the clip and play it"
    EXPECT_TRUE(anim.play());
    w.step(5);
    EXPECT_NEAR(x(w), 0.1f, 1e-4);
    // The clip is played under the name given here, not under its own name, Dead.
    anim.addClip(dead, "Die");
    anim.play("Die");
    w.step();
    EXPECT_FLOAT_EQ(x(w), 7.0f);
    EXPECT_FALSE(anim.isPlaying("Life"));
    // The clip set through the field counts next to the added one.
    EXPECT_EQ(anim.clipCount(), 2);
    anim.removeClip("Die");
    EXPECT_FALSE(anim.getClip("Die"));
}

}  // namespace
}  // namespace wf
