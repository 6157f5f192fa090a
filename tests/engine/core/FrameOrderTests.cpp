// The frame order and the lifecycle hooks of components.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wf::test {
namespace {

using Seq = std::vector<std::string>;

// Records each frame phase it takes part in: physics-tick, next-frame and
// timed routines, a repeated invocation, and in frame 2 asks for a removal
// and a scene load.
class FrameProbe : public Recorder {
public:
    // The label is fixed here because the registration below offers only victim to level data.
    FrameProbe() : Recorder("P") {}
    Ref<GameObject> victim;

    // The base call keeps "P.start" in the record. The three loops each wait before they record
    // anything, so starting them adds no event here. "Tick" is given by name and matches the
    // operation registered with WF_OPS.
    void start() override {
        Recorder::start();
        startRoutine(physicsLoop());
        startRoutine(frameLoop());
        startRoutine(secondsLoop());
        invokeRepeating("Tick", 0, 0.02f);
    }
    void update() override {
        Recorder::update();
        // Both requests are made in the middle of a frame on purpose: the test expects them to be
        // carried out at its end, the removal before the load. victim is still alive here, since
        // this is the one place that removes it.
        if (time().frameCount == 2) {
            world().destroy(*victim);
            world().loadScene(1);
        }
    }
    void Tick() { rec("invoke"); }
    // Like the two loops below, this never returns by itself. It ends when the scene is unloaded,
    // which the test confirms with activeRoutineCount.
    Routine physicsLoop() {
        for (;;) {
            co_await WaitForPhysicsTick{};
            rec("physicsRoutine");
        }
    }
    Routine frameLoop() {
        for (;;) {
            co_await NextFrame{};
            rec("nextFrame");
        }
    }
    Routine secondsLoop() {
        for (;;) {
            co_await WaitForSeconds{0.02f};
            rec("seconds");
        }
    }
};

const Registration<FrameProbe> kFrameProbe("TestFrameProbe", [](auto& t) {
    WF_FIELDS(t, victim);
    WF_OPS(t, Tick);
});

// Events from the n-th "module.beginFrame" (1-based) up to the next one.
Seq frame(const Events& ev, int n) {
    Seq out;
    int seen = 0;
    for (const auto& e : ev.list) {
        if (e == "module.beginFrame") ++seen;
        if (seen == n) out.push_back(e);
        if (seen > n) break;
    }
    // The UI library runs GUI passes of its own on top of the probe's: keep the first pass only.
    Seq firstPass;
    // Only onGUI events are thinned out: P.onGUI, V.onGUI, P.onGUI, V.onGUI becomes P.onGUI,
    // V.onGUI. A tick that runs twice stays in the list twice, so the comparison still catches it.
    for (const auto& e : out)
        if (e.find(".onGUI") == std::string::npos ||
            std::find(firstPass.begin(), firstPass.end(), e) == firstPass.end())
            firstPass.push_back(e);
    return firstPass;
}

TEST(FrameOrder, EveryPhaseOfAFrameInOrder) {
    TempFolder content;
    content.write("game.json", R"({"title": "t", "scenes": ["s0.json", "s1.json"]})");
    content.write("s0.json", scene(R"(
        {"name": "Probe", "components": [{"type": "TestFrameProbe", "fields": {"victim": "Victim"}}]},
        {"name": "Victim", "components": [{"type": "TestRecorder", "fields": {"label": "V"}}]})"));
    content.write(
        "s1.json",
        scene(R"({"name": "Next", "components": [{"type": "TestRecorder", "fields": {"label": "N"}}]})"));
    TestWorld w(content.options());
    // Set before the game loads, or "module.sceneLoaded" would be missing from the first list.
    events(w.world()).phases = true;
    w.loadGame("game.json", 0);

    // Loading wakes and enables the objects one after the other, in the order of the level file.
    // No start appears yet: that waits for the first frame.
    EXPECT_EQ(events(w.world()).list,
              (Seq{"P.awake", "P.onEnable", "V.awake", "V.onEnable", "module.sceneLoaded"}));
    w.step(3);
    const Events& ev = events(w.world());
    // P.nextFrame is absent because its wait began in this very frame. The physics routine does
    // resume, since it was started before the frame's physics tick.
    EXPECT_EQ(frame(ev, 1),
              (Seq{"module.beginFrame", "P.start", "V.start",                                   //
                   "P.fixedUpdate", "V.fixedUpdate", "module.physicsStep", "P.physicsRoutine",  //
                   "P.update", "V.update", "P.invoke", "module.afterUpdate",                    //
                   "P.lateUpdate", "V.lateUpdate", "module.afterLateUpdate",                    //
                   "P.onGUI", "V.onGUI", "module.render", "module.endFrame"}));
    // The removal P asks for in its update stops V's ticks at once, V's own update included.
    EXPECT_EQ(frame(ev, 2),
              (Seq{"module.beginFrame",                                                         //
                   "P.fixedUpdate", "V.fixedUpdate", "module.physicsStep", "P.physicsRoutine",  //
                   "P.update", "P.nextFrame", "P.seconds", "P.invoke",                          //
                   "module.afterUpdate", "P.lateUpdate", "module.afterLateUpdate", "P.onGUI", "module.render",
                   // end of frame: the removal, then the scene load
                   "V.onDisable", "V.onDestroy", "P.onDisable", "P.onDestroy", "N.awake", "N.onEnable",
                   "module.sceneLoaded", "module.endFrame"}));
    // N was created at the end of frame 2, so its start opens frame 3. Nothing from P or V may
    // appear any more.
    EXPECT_EQ(frame(ev, 3), (Seq{"module.beginFrame", "N.start", "N.fixedUpdate", "module.physicsStep",
                                 "N.update", "module.afterUpdate", "N.lateUpdate", "module.afterLateUpdate",
                                 "N.onGUI", "module.render", "module.endFrame"}));
    EXPECT_EQ(w->sceneIndex(), 1);
    EXPECT_EQ(w->activeRoutineCount(), 0) << "routines of the unloaded scene end with it";
}

// Writes the clocks as seen from each tick.
class Clock : public Component {
public:
    std::vector<std::string> seen;
    void fixedUpdate() override { note("fixed"); }
    void update() override { note("frame"); }
    // to_string writes floats with six decimals and the bool as 0 or 1, which is the form the
    // expected strings use.
    void note(const char* where) {
        const Time& t = time();
        seen.push_back(std::string(where) + " dt=" + std::to_string(t.deltaTime) + " fixed=" +
                       std::to_string(t.inFixedStep) + " fixedTime=" + std::to_string(t.fixedTime));
    }
};

TEST(FrameOrder, ClocksSeenFromPhysicsAndFrameTicks) {
    TestWorld w;
    Clock& c = w->createObject("C").addComponent<Clock>();
    // world().step takes a frame length in seconds, while TestWorld's own step takes a number of
    // frames. 0.05 s holds two physics ticks of 0.02 s, and 0.01 s is left over. In a physics tick
    // deltaTime is the tick length, in the frame tick the whole frame, and fixedTime stays at 0.04
    // because the remainder has not been simulated.
    w.world().step(0.05f);
    EXPECT_EQ(c.seen, (std::vector<std::string>{
                          "fixed dt=0.020000 fixed=1 fixedTime=0.020000",
                          "fixed dt=0.020000 fixed=1 fixedTime=0.040000",
                          "frame dt=0.050000 fixed=0 fixedTime=0.040000",
                      }));
    EXPECT_EQ(w->time().frameCount, 1);
    EXPECT_NEAR(w->time().time, 0.05, 1e-6);
}

TEST(FrameOrder, PhysicsTicksFollowScaledTime) {
    TestWorld w;
    GameObject& o = w->createObject("A");
    o.addComponent<Recorder>("A");
    Events& ev = events(w.world());

    w.world().step(0.05f);  // 2 ticks, 0.01 s carried over
    EXPECT_EQ(ev.count("A.fixedUpdate"), 2);
    w.world().step(0.01f);  // the carried time completes a third
    EXPECT_EQ(ev.count("A.fixedUpdate"), 3);
    // Uncapped, 1 s would be 50 ticks. The count expected further down also shows that the time
    // beyond the cap is dropped: carried over, it would add ticks to the next frame.
    w.world().step(1.0f);  // a very long frame is capped
    EXPECT_EQ(ev.count("A.fixedUpdate"), 3 + World::kMaxPhysicsTicks);
    // 0.08 s at half speed is 0.04 s of game time, so two more ticks: 3 + 2 = 5 besides the capped
    // ones. Only unscaledDeltaTime still shows the 0.08.
    w->setTimeScale(0.5f);
    w.world().step(0.08f);
    EXPECT_EQ(ev.count("A.fixedUpdate"), 5 + World::kMaxPhysicsTicks);
    EXPECT_FLOAT_EQ(w->time().deltaTime, 0.04f);
    EXPECT_FLOAT_EQ(w->time().unscaledDeltaTime, 0.08f);
}

// ---- lifecycle ----

class Adder : public Recorder {
public:
    Adder() : Recorder("A") {}
    bool addInUpdate = false, addInFixed = false, addStartOnly = false;
    void update() override {
        Recorder::update();
        if (addInUpdate && time().frameCount == 2) gameObject().addComponent<Recorder>("B");
        if (addStartOnly && time().frameCount == 2) gameObject().addComponent<StartOnly>("S");
    }
    void fixedUpdate() override {
        Recorder::fixedUpdate();
        // The condition holds for the whole frame, so this relies on frame 2 having a single
        // physics tick; a second one would add another B.
        if (addInFixed && time().frameCount == 2) gameObject().addComponent<Recorder>("B");
    }
};

// The events of label B from its creation on, without repeated ticks after the first frame.
Seq firstEventsOf(const Events& ev, const std::string& label, size_t n) {
    Seq out;
    for (const auto& e : ev.with(label + "."))
        if (out.empty() || e != out.back() || e.find(".onGUI") == std::string::npos) out.push_back(e);
    if (out.size() > n) out.resize(n);
    return out;
}

TEST(Lifecycle, ComponentAddedDuringAFrameStartsBeforeItsFirstTick) {
    struct Case {
        const char* name;
        bool inUpdate, inFixed;
        Seq expected;
    };
    const Case cases[] = {
        // Added in a frame tick: created at once, started before its late tick that frame.
        {"in update",
         true,
         false,
         {"B.awake", "B.onEnable", "B.start", "B.lateUpdate", "B.onGUI", "B.fixedUpdate"}},
        // Added in a physics tick: started before the frame tick of the same frame.
        {"in fixedUpdate", false, true, {"B.awake", "B.onEnable", "B.start", "B.update", "B.lateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Makes the probe run its GUI pass, which the first case needs for B.onGUI.
        events(w.world()).phases = true;
        Adder& a = w->createObject("Obj").addComponent<Adder>();
        a.addInUpdate = c.inUpdate;
        a.addInFixed = c.inFixed;
        // B arrives in frame 2; the third frame supplies the B.fixedUpdate that ends the first
        // case.
        w.step(3);
        EXPECT_EQ(firstEventsOf(events(w.world()), "B", c.expected.size()), c.expected);
        EXPECT_EQ(events(w.world()).count("B.start"), 1);
    }
}

// Unlike Recorder, StartOnly has no tick that its start would have to precede, so the start is
// left for the opening of the next frame.
TEST(Lifecycle, StartOnlyComponentAddedDuringAFrameStartsNextFrame) {
    TestWorld w;
    Adder& a = w->createObject("Obj").addComponent<Adder>();
    a.addStartOnly = true;
    w.step(2);
    EXPECT_EQ(events(w.world()).with("S."), (Seq{"S.awake"}));
    w.step(1);
    EXPECT_EQ(events(w.world()).with("S."), (Seq{"S.awake", "S.start"}));
}

TEST(Lifecycle, ActivationSwitchingOffAndRemoval) {
    TestWorld w;
    w.load(scene(R"({"name": "Obj", "active": false,
                     "components": [{"type": "TestRecorder", "fields": {"label": "A"}}]})"));
    Events& ev = events(w.world());
    GameObject& o = w.object("Obj");
    w.step(1);
    EXPECT_TRUE(ev.list.empty()) << "an inactive object gets no hooks";

    // setActive runs the hooks before it returns, so they can be checked without a step. Only
    // start is put off to the next frame.
    o.setActive(true);
    EXPECT_EQ(ev.list, (Seq{"A.awake", "A.onEnable"}));
    ev.list.clear();
    w.step(1);
    EXPECT_EQ(ev.with("A.")[0], "A.start");

    ev.list.clear();
    o.setActive(false);
    EXPECT_EQ(ev.list, (Seq{"A.onDisable"}));
    w.step(2);
    EXPECT_EQ(ev.list, (Seq{"A.onDisable"})) << "no ticks while switched off";

    ev.list.clear();
    o.setActive(true);
    EXPECT_EQ(ev.list, (Seq{"A.onEnable"})) << "awake and start run once only";
    w.step(1);
    EXPECT_EQ(ev.count("A.start"), 0);
    EXPECT_EQ(ev.count("A.update"), 1);

    ev.list.clear();
    Recorder& r = w.component<Recorder>("Obj");
    r.setEnabled(false);
    // The second call changes nothing and must not give another onDisable.
    r.setEnabled(false);
    EXPECT_EQ(ev.list, (Seq{"A.onDisable"}));
    w.step(1);
    EXPECT_EQ(ev.count("A.update"), 0);
    r.setEnabled(true);
    EXPECT_EQ(ev.list.back(), "A.onEnable");

    ev.list.clear();
    // Runs both hooks at once and ends the lives of o and r, so neither is used after this. The
    // last step checks that nothing still ticks.
    w->destroyImmediate(o);
    EXPECT_EQ(ev.list, (Seq{"A.onDisable", "A.onDestroy"}));
    EXPECT_FALSE(w->find("Obj"));
    w.step(1);
    EXPECT_EQ(ev.list.size(), 2u);
}

TEST(Lifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
    TestWorld w;
    w.load(scene(R"({"name": "Obj", "components": [{"type": "TestRecorder", "enabled": false,
                                                   "fields": {"label": "A"}}]})"));
    Events& ev = events(w.world());
    // awake depends on the object being active, not on the component being enabled, so it runs
    // here while onEnable and start wait for setEnabled.
    w.step(2);
    EXPECT_EQ(ev.list, (Seq{"A.awake"}));
    w.component<Recorder>("Obj").setEnabled(true);
    w.step(1);
    EXPECT_EQ(firstEventsOf(ev, "A", 4), (Seq{"A.awake", "A.onEnable", "A.start", "A.fixedUpdate"}));
}

TEST(Lifecycle, RemovingAnInactiveObjectRunsOnlyOnDestroy) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    // On an active object this wakes and enables the component at once, and the switch-off then
    // runs its onDisable. Those events are cleared, and since the component is already disabled,
    // the removal adds onDestroy alone.
    o.addComponent<Recorder>("A");
    o.setActive(false);
    Events& ev = events(w.world());
    ev.list.clear();
    w->destroyImmediate(o);
    EXPECT_EQ(ev.list, (Seq{"A.onDestroy"}));

    // Never woken: no hooks at all.
    GameObject& never = w->createObject("Never");
    never.setActive(false);
    // Added while the object is off, so awake has not run, and without it there is no onDestroy to
    // match.
    never.addComponent<Recorder>("N");
    w->destroyImmediate(never);
    EXPECT_EQ(ev.with("N."), Seq{});
}

TEST(Lifecycle, ChildOfAnInactiveParentInLevelDataWakesWhenTheParentIsSwitchedOn) {
    TestWorld w;
    w.load(scene(R"({"name": "Parent", "active": false,
                     "children": [{"name": "Child", "components": [{"type": "TestRecorder", "fields": {"label": "C"}}]}]})"));
    // TestWorld's object() reaches inactive objects, while the world's find() skips them, as the
    // checks below show. The child is on by its own setting but off through its parent.
    GameObject& child = w.object("Child");
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(w->find("Child"));
    w.step(1);
    EXPECT_TRUE(events(w.world()).list.empty());

    w.object("Parent").setActive(true);
    EXPECT_TRUE(child.activeInHierarchy());
    w.step(1);
    EXPECT_EQ(firstEventsOf(events(w.world()), "C", 4),
              (Seq{"C.awake", "C.onEnable", "C.start", "C.fixedUpdate"}));
}

TEST(Lifecycle, SwitchingAParentOffReachesItsChildren) {
    TestWorld w;
    GameObject& parent = w->createObject("Parent");
    GameObject& child = w->createObject("Child", &parent.transform());
    child.addComponent<Recorder>("C");
    Events& ev = events(w.world());
    ev.list.clear();
    // The child's own setting stays on; only its effective state changes. That is why switching
    // the parent back on is enough to enable it again, without a second awake.
    parent.setActive(false);
    EXPECT_EQ(ev.list, (Seq{"C.onDisable"}));
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.setActive(true);
    EXPECT_EQ(ev.list, (Seq{"C.onDisable", "C.onEnable"}));
}

// Adds a component to its own object while it wakes, as game code often does.
class SelfExtender : public Component {
public:
    void awake() override {
        for (int i = 0; i < 8; ++i) gameObject().addComponent<Recorder>("E" + std::to_string(i));
    }
};

TEST(Lifecycle, ComponentsAddedWhileAnObjectIsSwitchedOnAreWokenOnce) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    o.setActive(false);
    o.addComponent<SelfExtender>();
    o.addComponent<Recorder>("After");  // woken after the list has grown under it
    o.setActive(true);
    const Events& ev = events(w.world());
    // The new components can be woken both by being added and by the walk still under way, so the
    // count must be exactly 1: 0 would mean missed, 2 woken twice.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ev.count("E" + std::to_string(i) + ".awake"), 1) << i;
    EXPECT_EQ(ev.count("After.awake"), 1);
    w.step(1);
    EXPECT_EQ(ev.count("E7.start"), 1);
}

// Clones a body when removed, as death effects do.
class Spawner : public Component {
public:
    void onDestroy() override { world().createObject("Remains").addComponent<Recorder>("Remains"); }
};

TEST(Lifecycle, ObjectsMadeWhileTheWorldShutsDownDoNotBreakIt) {
    // Held by pointer so that reset() tears the world down inside the test. The spawners are still
    // alive then, so their onDestroy hooks fall within the shutdown itself.
    auto w = std::make_unique<TestWorld>();
    for (int i = 0; i < 20; ++i) (*w)->createObject("S" + std::to_string(i)).addComponent<Spawner>();
    w->step(1);
    w.reset();  // must neither crash nor touch freed memory (checked under the sanitizers)
}

}  // namespace
}  // namespace wf::test
