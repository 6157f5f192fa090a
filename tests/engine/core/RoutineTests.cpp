// Timed routines and delayed or repeated invocations.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

namespace wf::test {
namespace {

using Seq = std::vector<std::string>;

// Writes "<what>@<frame>" so that tests can check when each step ran.
class Timed : public Component {
public:
    // No test fills this, so Chase meets an empty reference here.
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;

    // The frame number goes into the text, so a test can compare both the order of steps and the
    // frame of each one. A mark made before the first step reads "@0".
    void mark(const std::string& what) {
        events(world()).add(what + "@" + std::to_string(time().frameCount));
    }

    // startRoutine runs the body at once up to its first co_await, so "seconds.begin" carries the
    // frame of the start call. The wait counts scaled time and stands still while the time scale
    // is 0.
    Routine waitSeconds(float s) {
        mark("seconds.begin");
        co_await WaitForSeconds{s};
        mark("seconds.end");
    }
    Routine waitRealtime(float s) {
        co_await WaitForSecondsRealtime{s};
        mark("realtime.end");
    }
    // Each pass waits for one tick, so n ticks are needed in all. Started after frame 1 with n =
    // 2, it ends in frame 3.
    Routine waitTicks(int n) {
        for (int i = 0; i < n; ++i) co_await WaitForPhysicsTick{};
        mark("ticks.end");
    }
    Routine waitFrames(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        mark("frames.end");
    }
    // The name is a reference kept across waits, so the caller must hold the string until the
    // routine ends. `co_await child("a")` does, because the temporary lives until the whole
    // awaited expression is finished. From frame 1 it waits one frame (2), then 0.04 s in inner
    // (4), and marks its end in that same frame.
    Routine child(const std::string& name) {
        mark(name + ".begin");
        co_await NextFrame{};
        co_await inner(name + ".inner");
        mark(name + ".end");
    }
    Routine inner(const std::string& name) {
        co_await WaitForSeconds{0.04f};
        mark(name);
    }
    // The co_return makes this a coroutine although it has no wait. Awaiting it costs no frame, so
    // the next step of the caller carries the same frame number.
    Routine instant() {
        mark("instant");
        co_return;
    }
    Routine nested() {
        mark("nested.begin");
        co_await instant();
        co_await child("a");
        co_await child("b");
        mark("nested.end");
    }
    // Has no end of its own. It runs until it is stopped, or until its object or component is
    // switched off or removed, which is what the ending tests need.
    Routine Blink() {
        for (;;) {
            mark("blink");
            co_await NextFrame{};
        }
    }
    // The wait comes first so that the empty reference is met inside a frame step and not inside
    // the startRoutine call.
    Routine Chase() {
        co_await NextFrame{};
        mark("chase");
        target->setName("found");  // empty: ends the routine here
        mark("chase.after");
    }
    // Same failure as Chase but through a list element, so that the log has to name the index as
    // well as the field.
    Routine ChaseInList() {
        co_await NextFrame{};
        targets.at(1)->setName("found");
    }
    void Ping() { mark("ping"); }
    // Cancels another invocation while an invocation is itself being run.
    void Once() {
        mark("once");
        cancelInvoke("Ping");
    }
    void Restart() {
        mark("restart");
        invoke("Ping", 0.02f);
    }
};

// The field names given here are the ones the null reference log line shows. Only the listed
// operations can be reached by name through startRoutine, invoke or sendMessage; waitSeconds and
// the other routines that take arguments are left out and are started by calling them directly.
const Registration<Timed> kTimed("TestTimed", [](auto& t) {
    WF_FIELDS(t, target, targets);
    WF_OPS(t, Blink, Chase, ChaseInList, Ping, Once, Restart);
});

// Members are built in the order they are declared, so the world must stay first: the object is
// made in it and the component is added to that object.
struct Fixture {
    TestWorld w;
    GameObject& obj;
    Timed& t;
    Fixture() : obj(w->createObject("Obj")), t(obj.addComponent<Timed>()) {}
    // Returns a copy, so a list taken earlier does not change when more steps run.
    Seq ev() { return events(w.world()).list; }
    void clear() { events(w.world()).list.clear(); }
};

TEST(Routines, EachWaitKindResumesWhenDue) {
    // One frame is 0.02 s and one physics tick; the first step is frame 1.
    Fixture f;
    f.w.step(1);
    // All four start at frame 1, time 0.02 s. The scaled wait is due at 0.12 s (frame 6), the real
    // one at 0.08 s (frame 4), two ticks at frame 3 and three frames at frame 4. The two that end
    // in frame 4 resume in the order they were started.
    f.t.startRoutine(f.t.waitSeconds(0.1f));
    f.t.startRoutine(f.t.waitRealtime(0.06f));
    f.t.startRoutine(f.t.waitTicks(2));
    f.t.startRoutine(f.t.waitFrames(3));
    f.w.step(6);
    EXPECT_EQ(f.ev(),
              (Seq{"seconds.begin@1", "ticks.end@3", "realtime.end@4", "frames.end@4", "seconds.end@6"}));
    // A finished routine must not stay in the world's list.
    EXPECT_EQ(f.w->activeRoutineCount(), 0);
}

TEST(Routines, NestedRoutinesRunInSequence) {
    Fixture f;
    f.w.step(1);
    f.t.startRoutine(f.t.nested());
    f.w.step(8);
    // A nested routine hands back to its caller in the frame it ends: "a" ends and "b" begins in
    // frame 4. "b" then takes one frame plus 0.04 s, so it ends in frame 7.
    EXPECT_EQ(f.ev(), (Seq{"nested.begin@1", "instant@1", "a.begin@1", "a.inner@4", "a.end@4", "b.begin@4",
                           "b.inner@7", "b.end@7", "nested.end@7"}));
    EXPECT_EQ(f.w->activeRoutineCount(), 0);
}

TEST(Routines, StoppingANestedRoutineEndsEveryLevel) {
    Fixture f;
    const RoutineId id = f.t.startRoutine(f.t.nested());
    ASSERT_NE(id, 0u);
    f.w.step(2);  // inside child "a"'s inner wait
    // The id belongs to the outermost routine, yet stopping it must also end the child and its
    // inner wait. If the inner wait lived on, "a.inner" would appear in frame 3.
    f.t.stopRoutine(id);
    f.w.step(10);
    EXPECT_EQ(f.ev(), (Seq{"nested.begin@0", "instant@0", "a.begin@0"}));
    EXPECT_EQ(f.w->activeRoutineCount(), 0);
}

TEST(Routines, StartedByNameAndStoppedById) {
    Fixture f;
    const RoutineId id = f.t.startRoutine("Blink");
    EXPECT_NE(id, 0u) << "a routine started by name can be stopped like any other";
    f.w.step(2);
    f.t.stopRoutine(id);
    f.w.step(2);
    EXPECT_EQ(f.ev(), (Seq{"blink@0", "blink@1", "blink@2"}));

    // Id 0 means that nothing was started.
    EXPECT_EQ(f.t.startRoutine("Nope"), 0u);
    EXPECT_EQ(f.t.startRoutine("Ping"), 0u) << "an operation that is not a routine";
    EXPECT_TRUE(f.w.logged("StartCoroutine: TestTimed has no routine 'Nope'"));
    EXPECT_TRUE(f.w.logged("StartCoroutine: TestTimed has no routine 'Ping'"));

    // A named message can start a routine too.
    f.clear();
    f.obj.sendMessage("Blink");
    f.w.step(1);
    EXPECT_EQ(f.ev(), (Seq{"blink@4", "blink@5"}));
}

TEST(Routines, EndWhenTheirObjectIsRemovedOrSwitchedOff) {
    struct Case {
        const char* name;
        void (*end)(Fixture&);
    };
    // Lambdas without captures turn into plain function pointers, so each case gets its fixture as
    // an argument and a fresh one is built per case.
    const Case cases[] = {
        {"switched off", [](Fixture& f) { f.obj.setActive(false); }},
        {"parent switched off",
         [](Fixture& f) {
             GameObject& parent = f.w->createObject("Parent");
             f.obj.transform().setParent(&parent.transform());
             parent.setActive(false);
         }},
        {"removed at the end of the frame", [](Fixture& f) { f.w->destroy(f.obj); }},
        {"removed now", [](Fixture& f) { f.w->destroyImmediate(f.obj); }},
        {"component removed", [](Fixture& f) { f.w->destroyImmediate(f.t); }},
        {"stopAllRoutines", [](Fixture& f) { f.t.stopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.t.startRoutine("Blink");
        // A second, nested routine runs beside the endless one, so the count of 0 below covers
        // every level of it too.
        f.t.startRoutine(f.t.nested());
        f.w.step(1);
        c.end(f);
        f.w.step(1);  // a removal at the end of the frame lets this frame run
        // Marks made up to this point are allowed; only those from the ten frames after it count.
        f.clear();
        f.w.step(10);
        EXPECT_EQ(f.w->activeRoutineCount(), 0);
        for (const auto& e : f.ev()) EXPECT_EQ(e.find("blink"), std::string::npos) << e;
        // Ending a routine in one of these ways is normal and leaves no log line.
        EXPECT_TRUE(f.w.log().lines().empty());
    }
}

TEST(Routines, SwitchedBackOnTheyStayEndedAndNewOnesNeedAnActiveObject) {
    Fixture f;
    f.t.startRoutine("Blink");
    f.obj.setActive(false);
    // The refused start returns 0 and logs the reason. The routine started before the switch-off
    // has ended for good, so switching the object on again brings back neither of them.
    EXPECT_EQ(f.t.startRoutine("Blink"), 0u);
    EXPECT_TRUE(f.w.logged("could not start: 'Obj' is inactive"));
    f.obj.setActive(true);
    f.clear();
    f.w.step(3);
    EXPECT_EQ(f.ev(), Seq{});
}

TEST(Routines, NullReferenceEndsTheRoutineWithOneLogLine) {
    struct Case {
        const char* routine;
        const char* field;
    };
    for (const Case c : {Case{"Chase", "field 'target'"}, Case{"ChaseInList", "field 'targets[1]'"}}) {
        SCOPED_TRACE(c.routine);
        Fixture f;
        // Two empty entries keep `at(1)` in range, so the failure is the empty reference and not a
        // bad index.
        f.t.targets.resize(2);
        f.t.startRoutine(c.routine);
        // Five frames are run to show that the failure is logged once and the routine is not
        // resumed after it.
        f.w.step(5);
        ASSERT_EQ(f.w.log().lines().size(), 1u);
        const std::string& line = f.w.log().lines()[0].text;
        EXPECT_EQ(f.w.log().lines()[0].level, LogLevel::Error);
        EXPECT_NE(line.find("NullReferenceException in TestTimed." + std::string(c.routine) + " on 'Obj'"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find(c.field), std::string::npos) << line;
        EXPECT_EQ(f.w->activeRoutineCount(), 0);
        EXPECT_EQ(events(f.w.world()).count("chase.after@1"), 0);
    }
}

TEST(Routines, TimeScaleZeroStopsScaledWaitsAndTicksButNotFrames) {
    Fixture f;
    f.obj.addComponent<Recorder>("R");
    f.w->setTimeScale(0);
    f.t.startRoutine(f.t.waitSeconds(0.02f));
    f.t.startRoutine(f.t.waitTicks(1));
    f.t.startRoutine(f.t.waitFrames(2));
    f.t.startRoutine(f.t.waitRealtime(0.04f));
    f.t.invoke("Ping", 0.02f);
    f.w.step(20);
    // A reference, not a copy: the checks after the time scale is restored read the marks added by
    // then.
    const Events& ev = events(f.w.world());
    EXPECT_EQ(ev.count("R.fixedUpdate"), 0);
    EXPECT_EQ(ev.count("R.update"), 20);
    EXPECT_EQ(ev.with("seconds.end"), Seq{});
    EXPECT_EQ(ev.with("ticks.end"), Seq{});
    EXPECT_EQ(ev.with("ping"), Seq{});
    // Frames and real time go on at scale 0, so two frames and 0.04 s of real time both end in
    // frame 2.
    EXPECT_EQ(ev.with("frames.end"), Seq{"frames.end@2"});
    EXPECT_EQ(ev.with("realtime.end"), Seq{"realtime.end@2"});
    EXPECT_DOUBLE_EQ(f.w->time().time, 0.0);
    EXPECT_FLOAT_EQ(f.w->time().deltaTime, 0.0f);

    // Frame 21 is the first to move scaled time, from 0 to 0.02 s. That is just enough for the
    // 0.02 s wait, one tick and the 0.02 s invocation, all held since frame 0.
    f.w->setTimeScale(1);
    f.w.step(1);
    EXPECT_EQ(ev.with("seconds.end"), Seq{"seconds.end@21"});
    EXPECT_EQ(ev.with("ticks.end"), Seq{"ticks.end@21"});
    EXPECT_EQ(ev.with("ping"), Seq{"ping@21"});
}

// ---- invocations ----

TEST(Invocations, DelayedRepeatedAndCancelled) {
    Fixture f;
    f.t.invoke("Ping", 0.1f);
    EXPECT_TRUE(f.t.isInvoking("Ping"));
    EXPECT_TRUE(f.t.isInvoking());
    f.w.step(6);
    EXPECT_EQ(f.ev(), (Seq{"ping@5"}));
    EXPECT_FALSE(f.t.isInvoking());

    f.clear();
    // Six frames have passed, so the time is 0.12 s. The first call is due at 0.16 s (frame 8),
    // then one every three frames; the one for frame 17 is cancelled at 0.32 s (frame 16).
    f.t.invokeRepeating("Ping", 0.04f, 0.06f);  // at frames 8, 11, 14, …
    f.t.invoke("Once", 0.2f);                   // frame 16: cancels the repeat
    f.w.step(20);
    EXPECT_EQ(f.ev(), (Seq{"ping@8", "ping@11", "ping@14", "once@16"}));
    EXPECT_FALSE(f.t.isInvoking("Ping"));

    f.clear();
    f.t.invokeRepeating("Ping", 0, 0.02f);
    f.t.invoke("Restart", 0.1f);
    // Without a name it drops everything pending on the component: the repeat, and also "Restart",
    // which would have queued a new "Ping".
    f.t.cancelInvoke();
    f.w.step(10);
    EXPECT_EQ(f.ev(), Seq{});
    EXPECT_TRUE(f.w.log().lines().empty());
}

TEST(Invocations, AnInvocationMayScheduleAnother) {
    Fixture f;
    f.t.invoke("Restart", 0.02f);
    f.w.step(3);
    EXPECT_EQ(f.ev(), (Seq{"restart@1", "ping@2"}));
}

// Unlike routines, which end when their object is switched off, an invocation is kept and waits.
TEST(Invocations, HeldWhileSwitchedOffAndDroppedWithTheComponent) {
    Fixture f;
    f.t.invoke("Ping", 0.04f);
    f.obj.setActive(false);
    f.w.step(5);
    EXPECT_EQ(f.ev(), Seq{});
    f.obj.setActive(true);
    f.w.step(1);
    // It was due in frame 2 but the object was off through frame 5, so it runs once in the first
    // frame after the object is back on.
    EXPECT_EQ(f.ev(), (Seq{"ping@6"}));

    f.t.invokeRepeating("Ping", 0.02f, 0.02f);
    // From here f.t refers to a removed component, so only the world and the event list are read.
    f.w->destroyImmediate(f.t);
    f.w.step(3);
    EXPECT_EQ(f.ev(), (Seq{"ping@6"}));
    EXPECT_TRUE(f.w.log().lines().empty());
}

TEST(Invocations, UnknownOperationLogsOnceAndIsDropped) {
    Fixture f;
    // A repeat is used because it would log again in each frame if it were not dropped after the
    // first failure.
    f.t.invokeRepeating("Nope", 0, 0.02f);
    f.w.step(5);
    EXPECT_EQ(f.w.logCount("Invoke: TestTimed on 'Obj' has no operation 'Nope'"), 1);
    EXPECT_FALSE(f.t.isInvoking("Nope"));
}

}  // namespace
}  // namespace wf::test
