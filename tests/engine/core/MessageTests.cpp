// Named messages to an object's components.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

namespace wf::test {
namespace {

using Seq = std::vector<std::string>;

// Listens with a float where IntHearer takes an int, so one message has to be converted separately
// for each receiver. std::to_string writes six decimals, hence texts such as "float:4.000000".
class FloatHearer : public Component {
public:
    void Hit(float amount) { events(world()).add("float:" + std::to_string(amount)); }
    void Call() { events(world()).add("float:call"); }
};
class IntHearer : public Component {
public:
    // Set just by the test that removes a receiver. Elsewhere it stays empty, and then Remove
    // fails when it uses it.
    Ref<Component> other;
    void Hit(int amount) { events(world()).add("int:" + std::to_string(amount)); }
    // Removes the other receiver while the message is under way.
    void Remove() {
        // Recorded before the reference is used, so the event shows up even when the next line
        // fails.
        events(world()).add("int:remove");
        world().destroyImmediate(*other);
    }
};
// Registers no operations, so messages must pass over it without counting it as a receiver or
// logging anything.
class Deaf : public Component {
public:
    void update() override {}
};

const Registration<FloatHearer> kFloat("TestFloatHearer", [](auto& t) {
    WF_OPS(t, Hit, Call);
    // "Remove" leads to Call here, so this component would record "float:call" if it were still
    // reached after its removal.
    t.op("Remove", &FloatHearer::Call);
});
const Registration<IntHearer> kInt("TestIntHearer", [](auto& t) { WF_OPS(t, Hit, Remove); });
const Registration<Deaf> kDeaf("TestDeaf", [](auto&) {});

// One object with a Deaf, an IntHearer and a FloatHearer, attached in that order. The expected
// sequences depend on it.
struct MessageFixture {
    TestWorld w;
    GameObject& obj;
    IntHearer& ih;
    FloatHearer& fh;
    // Members are initialised in the order they are declared, so the world exists before the
    // object, and the object before its components. The comma expression attaches Deaf first and
    // keeps just the IntHearer.
    MessageFixture()
        : obj(w->createObject("Obj")),
          ih((obj.addComponent<Deaf>(), obj.addComponent<IntHearer>())),
          fh(obj.addComponent<FloatHearer>()) {}
    // Returns a copy, so a sequence already taken does not change with later messages.
    Seq ev() { return events(w.world()).list; }
};

TEST(Messages, ReachEveryComponentWithTheOperationConvertingNumbers) {
    struct Case {
        const char* name;
        Value arg;
        Seq expected;
    };
    // Each receiver gets the value in its own type: 2.5 reaches the int method cut down to 2 and
    // the float method unchanged, and true becomes 1.
    const Case cases[] = {
        {"int", Value(4), {"int:4", "float:4.000000"}},
        {"float", Value(3.0f), {"int:3", "float:3.000000"}},
        {"double", Value(2.5), {"int:2", "float:2.500000"}},
        {"bool", Value(true), {"int:1", "float:1.000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFixture f;
        // The last argument asks for an error line if nobody receives the message, so the empty
        // log below means something.
        EXPECT_TRUE(f.obj.sendMessage("Hit", c.arg, true));
        EXPECT_EQ(f.ev(), c.expected);
        EXPECT_TRUE(f.w.log().lines().empty());
    }
}

TEST(Messages, ReachEveryOneOfManyReceiversInOrder) {
    TestWorld w;
    GameObject& crowd = w->createObject("Crowd");
    Seq expected;
    // Forty receivers alternate, the float one first, and the expected list grows alongside them.
    // This covers an object with far more components than the fixture has.
    for (int i = 0; i < 40; ++i) {
        if (i % 2) {
            crowd.addComponent<IntHearer>();
            expected.push_back("int:1");
        } else {
            crowd.addComponent<FloatHearer>();
            expected.push_back("float:1.000000");
        }
    }
    EXPECT_TRUE(crowd.sendMessage("Hit", Value(1)));
    EXPECT_EQ(events(w.world()).list, expected);
}

TEST(Messages, DisabledComponentsStillReceive) {
    MessageFixture f;
    // Being disabled stops a component's ticks but not its messages. FloatHearer is the one here
    // with a Call operation, so a single event is expected.
    f.fh.setEnabled(false);
    f.obj.sendMessage("Call");
    EXPECT_EQ(f.ev(), (Seq{"float:call"}));
}

TEST(Messages, WithoutAReceiver) {
    MessageFixture f;
    EXPECT_FALSE(f.obj.sendMessage("Nope"));
    EXPECT_TRUE(f.w.log().lines().empty()) << "no receiver is fine unless one is required";

    EXPECT_FALSE(f.obj.sendMessage("Nope", {}, true));
    ASSERT_EQ(f.w.log().lines().size(), 1u);
    EXPECT_EQ(f.w.log().lines()[0].text, "SendMessage Nope has no receiver!");
    EXPECT_EQ(f.w.log().lines()[0].level, LogLevel::Error);

    // A switched-off object has no receivers.
    f.obj.setActive(false);
    // Both hearers have a Hit operation, so it is the object's inactive state alone that leaves
    // the message without a receiver.
    EXPECT_FALSE(f.obj.sendMessage("Hit", 1, true));
    EXPECT_EQ(f.ev(), Seq{});
    EXPECT_EQ(f.w.logCount("SendMessage Hit has no receiver!"), 1);
}

TEST(Messages, AWrongArgumentFailsOnlyThatReceiver) {
    MessageFixture f;
    // The result is true although both calls fail: it says that a receiver was found, not that it
    // succeeded.
    EXPECT_TRUE(f.obj.sendMessage("Hit", "lots"));
    EXPECT_EQ(f.ev(), Seq{});
    // One line for each hearer, which shows that the failure in the first did not stop the second
    // from being tried.
    EXPECT_EQ(f.w.log().lines().size(), 2u);
    EXPECT_EQ(f.w.log().lines()[0].text,
              "Exception in TestIntHearer.Hit on 'Obj': message argument \"lots\" has the wrong type");
    EXPECT_TRUE(f.w.logged("TestFloatHearer.Hit on 'Obj'"));

    // A missing argument is as wrong; an unwanted one is ignored.
    f.w.world().log().clear();
    f.obj.sendMessage("Hit");
    EXPECT_EQ(f.w.log().lines().size(), 2u);
    f.obj.sendMessage("Call", 5);
    EXPECT_EQ(f.ev(), (Seq{"float:call"}));
}

TEST(Messages, AReceiverRemovedByAnEarlierOneIsSkipped) {
    MessageFixture f;
    // IntHearer was attached before FloatHearer, so it runs first and destroys a receiver that the
    // message has yet to reach.
    f.ih.other = Ref<Component>(&f.fh);
    EXPECT_TRUE(f.obj.sendMessage("Remove", {}, true));
    EXPECT_EQ(f.ev(), (Seq{"int:remove"}));
    EXPECT_TRUE(f.w.log().lines().empty());
}

TEST(Messages, BroadcastReachesActiveChildren) {
    MessageFixture f;
    GameObject& child = f.w->createObject("Child", &f.obj.transform());
    child.addComponent<IntHearer>();
    GameObject& off = f.w->createObject("Off", &f.obj.transform());
    off.addComponent<IntHearer>();
    off.setActive(false);
    EXPECT_TRUE(f.obj.broadcastMessage("Hit", 7, true));
    // The object's own components come first, then the active child's; the switched-off child adds
    // nothing.
    EXPECT_EQ(f.ev(), (Seq{"int:7", "float:7.000000", "int:7"}));
    // The child has just an IntHearer, without Call. Its parent could answer, so the failure shows
    // that a broadcast goes down and not up.
    EXPECT_FALSE(child.broadcastMessage("Call", {}, true));
    EXPECT_TRUE(f.w.logged("BroadcastMessage Call has no receiver!"));
}

TEST(Messages, AnOwnerBoundListenerRunsAsAHookOfItsOwnerAndNotAfterIt) {
    MessageFixture f;
    // The listener accepts a float while Hit takes an int, so 2.0 arrives as 2.
    std::function<void(float)> heard = ownerBound(f.ih, "heard", &IntHearer::Hit);
    std::function<void()> removing = ownerBound(f.ih, "removing", &IntHearer::Remove);
    heard(2.0f);
    EXPECT_EQ(f.ev(), (Seq{"int:2"}));
    removing();  // its `other` is not set: the call ends with one line naming the hook
    ASSERT_EQ(f.w.log().lines().size(), 1u);
    EXPECT_TRUE(f.w.logged("TestIntHearer.removing on 'Obj'")) << f.w.log().lines()[0].text;
    // The listeners outlive their owner here. Calling one afterwards must do nothing, not reach
    // into the removed component.
    f.w->destroyImmediate(f.ih);
    heard(3.0f);
    // "int:remove" comes from the call that failed on its empty reference; the 3 is missing
    // because the owner was gone.
    EXPECT_EQ(f.ev(), (Seq{"int:2", "int:remove"}));
}

}  // namespace
}  // namespace wf::test
