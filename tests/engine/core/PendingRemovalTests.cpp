// An object whose removal is asked for and due gets no start and no ticks for the rest of its last
// frame, so a duplicate that removes itself in its creation hook cannot act in its start hook.

#include "tests/engine/core/CoreTestSupport.h"

namespace wf::test {
namespace {

// Removes its own object in its creation hook, like a second copy of a one-of-a-kind manager.
class RemovesItself : public Component {
public:
    void awake() override { world().destroy(gameObject()); }
};
const Registration<RemovesItself> kRemovesItself("TestRemovesItself", [](auto&) {});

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

TEST(PendingRemoval, ARemovalDueLaterLeavesTheObjectTickingUntilThen) {
    TestWorld w;  // 0.02 s frames
    w.load(
        R"({"objects": [{"name": "Doomed", "components": [{"type": "TestRecorder", "fields": {"label": "D"}}]}]})");
    w.step();
    w->destroy(w.object("Doomed"), 0.05f);
    w.step(2);
    EXPECT_EQ(events(w.world()).count("D.update"), 3);
    w.step();  // due in this frame: no ticks in it
    EXPECT_EQ(events(w.world()).count("D.update"), 3);
    EXPECT_EQ(events(w.world()).count("D.onDestroy"), 1);
}

}  // namespace
}  // namespace wf::test
