// Using an empty reference ends the hook call with one log line; the next call tries again.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace wf::test {
namespace {

// A record holding a reference, so an empty one can be tested one level down, as in 'info.target'
// and 'infos[1].target'.
struct TestInfo {
    float weight = 1;
    Ref<GameObject> target;
};
const RecordRegistration<TestInfo> kInfo("TestInfo", [](auto& t) { WF_FIELDS(t, weight, target); });

struct TestIcon {
    std::string text;
};
// The loader ignores its arguments and returns a blank icon. The scene built below sets no icon,
// so the field stays empty in these tests.
const AssetRegistration<TestIcon> kIcon("TestIcon", [](const std::string&, AssetStore&) {
    return std::make_shared<TestIcon>();
});

// Uses the reference named by `use` in the hook named by `hook`.
class User : public Component {
public:
    std::string hook = "update";
    std::string use = "target";
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;
    TestInfo info;
    std::vector<TestInfo> infos;
    Asset<TestIcon> icon;
    int reached = 0;  // runtime: calls that got past the reference

    void awake() override { run("awake"); }
    void start() override { run("start"); }
    void fixedUpdate() override { run("fixedUpdate"); }
    void update() override { run("update"); }
    void lateUpdate() override { run("lateUpdate"); }
    void onDisable() override { run("onDisable"); }
    // An operation and not a lifecycle hook, so it runs when a message names it.
    void Use() { run("Use"); }

    // Called from each hook with that hook's name, and does nothing unless it is the chosen one.
    // The failing expressions throw out of here and out of the hook, so whoever called the hook
    // has to catch and log.
    void run(const char* now) {
        if (hook != now) return;
        if (use == "target")
            target->name();
        else if (use == "targets")
            targets.at(1)->name();
        else if (use == "info")
            info.target->name();
        else if (use == "infos")
            infos.at(1).target->name();
        else if (use == "icon")
            (void)icon->text;
        else if (use == "local")
            Ref<GameObject>()->name();
        else if (use == "deref")
            deref<GameObject>(nullptr, "no camera in the scene").name();
        else if (use == "throw")
            throw std::runtime_error("boom");
        // Skipped when the access above throws, so the counter tells calls that got through from
        // those cut short.
        ++reached;
    }
};

const Registration<User> kUser("TestUser", [](auto& t) {
    // These names serve twice: as keys in the scene's JSON and as the field paths in the log
    // lines.
    WF_FIELDS(t, hook, use, target, targets, info, infos, icon);
    WF_STATE(t, reached);
    WF_OPS(t, Use);
});

// Builds a scene in which element 0 of both lists points at Thing and element 1 is empty: null in
// one, left out in the other. target, info and icon are not given at all. The recorder follows
// TestUser on the same object, to show that a failure does not stop its neighbours.
void load(TestWorld& w, const std::string& hook, const std::string& use) {
    w.load(scene(R"({"name": "Thing"}, {"name": "Obj", "components": [
        {"type": "TestUser", "fields": {"hook": ")" +
                 hook + R"(", "use": ")" + use + R"(",
         "targets": ["Thing", null], "infos": [{"target": "Thing"}, {"weight": 2}]}},
        {"type": "TestRecorder", "fields": {"label": "Other"}}]})"));
}

TEST(NullReference, EndsTheHookWithOneLineNamingComponentHookAndField) {
    struct Case {
        const char* use;
        const char* line;
    };
    const char* const tail = " is not set or its target was removed";
    // The paths include list positions and nested names. A local reference belongs to no field, so
    // its row carries the whole message and the common tail is left off below.
    const Case cases[] = {
        {"target", "field 'target'"},
        {"targets", "field 'targets[1]'"},
        {"info", "field 'info.target'"},
        {"infos", "field 'infos[1].target'"},
        {"local", "reference is not set or its target was removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        TestWorld w;
        // Each row gets its own world, so the line counts start from zero.
        load(w, "update", c.use);
        w.step(1);
        ASSERT_EQ(w.log().lines().size(), 1u);
        const LogLine& line = w.log().lines()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        const std::string want = std::string("NullReferenceException in TestUser.update on 'Obj': ") +
                                 c.line + (std::string(c.use) == "local" ? "" : tail);
        EXPECT_EQ(line.text, want);
        EXPECT_EQ(w.component<User>("Obj").reached, 0);
        // Other components carry on; the next frame tries again.
        EXPECT_EQ(events(w.world()).count("Other.update"), 1);
        w.step(2);
        // One failure in each of three frames gives three lines: repeats are neither merged nor
        // silenced, and the component is not disabled after the first.
        EXPECT_EQ(w.log().lines().size(), 3u);
        EXPECT_EQ(events(w.world()).count("Other.update"), 3);
    }
}

TEST(NullReference, InEveryKindOfHook) {
    // "Use" is a message operation, yet it has to be guarded and reported in the same way as the
    // lifecycle hooks.
    for (const char* hook : {"awake", "start", "fixedUpdate", "update", "lateUpdate", "onDisable", "Use"}) {
        SCOPED_TRACE(hook);
        TestWorld w;
        load(w, hook, "target");
        w.step(1);
        // Sent for each row, though just the "Use" row reacts. Likewise, switching the object off
        // afterwards is what makes onDisable run. The order matters, since a switched-off object
        // receives no messages.
        w.object("Obj").sendMessage("Use");
        w.object("Obj").setActive(false);
        // The text stops before the end of the real line, as logCount looks for lines that contain
        // it.
        EXPECT_EQ(w.logCount(std::string("NullReferenceException in TestUser.") + hook +
                             " on 'Obj': field 'target'"),
                  1);
        EXPECT_EQ(w.log().lines().size(), 1u);
    }
}

TEST(NullReference, RemovedTargetReadsEmpty) {
    TestWorld w;
    load(w, "update", "infos");
    User& u = w.component<User>("Obj");
    // Fills the reference the scene left empty, so the first frame succeeds and the later failure
    // can come only from the removal.
    u.infos[1].target = u.infos[0].target;
    w.step(1);
    EXPECT_EQ(u.reached, 1);
    // Removal is put off to the end of the frame, so the next update still finds the object
    // (reached goes to 2) and the one after fails. The reference then gives the same message as
    // one that was never set.
    w->destroy(w.object("Thing"));
    w.step(1);
    EXPECT_EQ(u.reached, 2) << "removed at the end of the frame";
    w.step(1);
    EXPECT_EQ(u.reached, 2);
    EXPECT_TRUE(w.logged("field 'infos[1].target' is not set or its target was removed"));
}

TEST(NullReference, AssetsAndOtherFailures) {
    struct Case {
        const char* use;
        const char* line;
    };
    // An empty asset is reported like an empty object reference. deref puts its own text in place
    // of the field path, and an ordinary std::exception is logged under "Exception" with its
    // what() text.
    const Case cases[] = {
        {"icon",
         "NullReferenceException in TestUser.update on 'Obj': field 'icon' is not set or its target was "
         "removed"},
        {"deref", "NullReferenceException in TestUser.update on 'Obj': no camera in the scene"},
        {"throw", "Exception in TestUser.update on 'Obj': boom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.use);
        TestWorld w;
        load(w, "update", c.use);
        w.step(2);
        // Two frames give two lines, so these failures too are tried again in the next frame.
        ASSERT_EQ(w.log().lines().size(), 2u);
        EXPECT_EQ(w.log().lines()[0].text, c.line);
    }
}

}  // namespace
}  // namespace wf::test
