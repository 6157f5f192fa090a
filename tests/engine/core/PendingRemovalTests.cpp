// Components of an object whose removal is asked for (and due) get no start and no ticks: a
// duplicate that removes itself in its creation hook cannot act in its start hook.

#include "tests/engine/core/CoreTestSupport.h"

namespace wf::test {
namespace {

// Removes its own object in its creation hook, like a second copy of a one-of-a-kind manager.
class RemovesItself : public Component {
public:
    void awake() override { world().destroy(gameObject()); }
};
const Registration<RemovesItself> kRemovesItself("TestRemovesItself", [](auto&) {});

// Removes the object named "Target" in its start hook.
class RemovesTarget : public Component {
public:
    void start() override { world().destroy(*world().find("Target")); }
};
const Registration<RemovesTarget> kRemovesTarget("TestRemovesTarget", [](auto&) {});

TEST(PendingRemoval, AnObjectRemovedInItsCreationHookNeverStartsOrTicks) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Copy", "components": [{"type": "TestRemovesItself"},
        {"type": "TestRecorder", "fields": {"label": "Copy"}}],
        "children": [{"name": "Child", "components": [{"type": "TestRecorder", "fields": {"label": "Child"}}]}]},
        {"name": "Other", "components": [{"type": "TestRecorder", "fields": {"label": "Other"}}]}]})");
    w.step(2);
    EXPECT_EQ(events(w.world()).with("Copy."),
              (std::vector<std::string>{"Copy.awake", "Copy.onEnable", "Copy.onDisable", "Copy.onDestroy"}));
    EXPECT_EQ(events(w.world()).with("Child.").size(), 4u) << "its children go with it, unstarted";
    EXPECT_EQ(events(w.world()).count("Child.start"), 0);
    EXPECT_EQ(events(w.world()).count("Other.start"), 1);
    EXPECT_EQ(events(w.world()).count("Other.update"), 2);
}

TEST(PendingRemoval, AnObjectRemovedBeforeItsTurnToStartNeverStarts) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Remover", "components": [{"type": "TestRemovesTarget"}]},
        {"name": "Target", "components": [{"type": "TestRecorder", "fields": {"label": "T"}}]}]})");
    w.step(2);
    EXPECT_EQ(events(w.world()).with("T."),
              (std::vector<std::string>{"T.awake", "T.onEnable", "T.onDisable", "T.onDestroy"}));
}

TEST(PendingRemoval, ARemovalDueLaterLeavesTheObjectTickingUntilItIsDue) {
    TestWorld w;  // 0.02 s frames
    w.load(
        R"({"objects": [{"name": "Doomed", "components": [{"type": "TestRecorder", "fields": {"label": "D"}}]}]})");
    w.step();
    w->destroy(w.object("Doomed"), 0.05f);  // due at 0.07 s
    w.step(2);
    EXPECT_EQ(events(w.world()).count("D.update"), 3);
    w.step();
    EXPECT_EQ(events(w.world()).count("D.update"), 3) << "no ticks in the frame it is due";
    EXPECT_EQ(events(w.world()).count("D.onDestroy"), 1);
}

}  // namespace
}  // namespace wf::test
