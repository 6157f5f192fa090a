/*
 * Checks calls that level data binds to a button's onClick: an object, a component, an operation
 * and perhaps an argument. sceneWithCalls puts the bindings into a fixed scene, loading checks
 * them, and Press() on the button runs them without any input or step. Bindings that can never
 * work make the load fail with a LevelDataError. A missing argument or a target removed later is
 * logged instead, and the game goes on. UiProbe records what reached it.
 */
#include "engine/ui/PersistentCall.h"

#include "engine/ui/Button.h"
#include "tests/engine/ui/PointerScript.h"
#include "tests/engine/ui/UiProbe.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

using test::UiProbe;

// The text given becomes the whole onClick value. Button is component 1 of the Canvas's first
// child, and Canvas is object 2, which is where the path "/objects/2/children/0/components/1" in
// an expected error comes from. Moving anything in this scene changes that path.
std::string sceneWithCalls(const std::string& calls) {
    return R"({"objects": [
      {"name": "Probe", "components": [{"type": "UiProbe"}]},
      {"name": "Panel", "active": false},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [{"type": "Image"}, {"type": "Button", "fields": {"onClick": )" +
           calls + R"(}}]}]}]})";
}

TEST(PersistentCall, RunsEachBindingInOrderWithItsArgument) {
    TestWorld w;
    w.load(sceneWithCalls(R"([
        {"target": "Probe", "component": "UiProbe", "operation": "TakeText", "argument": "hello"},
        {"target": "Probe", "component": "UiProbe", "operation": "TakeValue", "argument": 2},
        {"target": "Panel", "component": "GameObject", "operation": "SetActive", "argument": true},
        {"target": "Probe", "component": "UiProbe", "operation": "Clicked"}])"));
    w.component<Button>("Go").Press();
    const UiProbe& p = w.component<UiProbe>("Probe");
    EXPECT_EQ(p.texts, std::vector<std::string>{"hello"});
    // The JSON holds a whole number, which is accepted for an operation that takes a float.
    EXPECT_EQ(p.values, std::vector<float>{2});
    EXPECT_EQ(p.clicks, 1);
    EXPECT_TRUE(w.object("Panel").activeSelf()) << "an inactive panel can be shown by a button";
}

TEST(PersistentCall, ReachesDisabledComponentsAndLogsARemovedTarget) {
    TestWorld w;
    w.load(sceneWithCalls(R"([{"target": "Probe", "component": "UiProbe", "operation": "Clicked"}])"));
    // Disabling the component does not stop a binding from calling it.
    w.component<UiProbe>("Probe").setEnabled(false);
    w.component<Button>("Go").Press();
    EXPECT_EQ(w.component<UiProbe>("Probe").clicks, 1);

    // The button keeps its binding after the target is gone, so pressing it again has to cope with
    // that; it logs the button and the index of the binding.
    w->destroyImmediate(w.object("Probe"));
    w.component<Button>("Go").Press();
    EXPECT_TRUE(w.logged("Button 'Go' onClick[0]: the target object is not set or was removed"));
}

TEST(PersistentCall, LoaderRefusesBindingsThatCannotWork) {
    struct Case {
        const char* calls;
        const char* error;
    };
    // The second text is a piece of the expected message. Most pieces start at "onClick/0", the
    // index of the binding, and go on to the key that is wrong, so an error blamed on the wrong
    // key fails the test.
    const Case cases[] = {
        {R"([{"target": "Probe", "component": "UiProbes", "operation": "Clicked"}])",
         "/objects/2/children/0/components/1/fields/onClick/0/component: unknown component type 'UiProbes' "
         "(did you "
         "mean 'UiProbe'?)"},
        {R"([{"target": "Probe", "component": "UiProbe", "operation": "Clickd"}])",
         "onClick/0/operation: UiProbe has no operation 'Clickd' (did you mean 'Clicked'?)"},
        {R"([{"target": "Probe", "component": "UiProbe", "operation": "Clicked", "argument": 3}])",
         "onClick/0/argument: UiProbe.Clicked takes no argument"},
        {R"([{"target": "Probe", "component": "UiProbe", "operation": "TakeValue", "argument": "x"}])",
         "onClick/0/argument: UiProbe.TakeValue takes a float"},
        {R"([{"target": "Panel", "component": "GameObject", "operation": "Destroy"}])",
         "onClick/0/operation: GameObject has no operation 'Destroy'"},
        {R"([{"component": "UiProbe", "operation": "Clicked"}])",
         "onClick/0/target: name the object to call"},
        {R"([{"target": "Nobody", "component": "UiProbe", "operation": "Clicked"}])", "onClick/0/target"},
        {R"([{"target": "Probe", "component": "UiProbe", "operation": "Clicked", "argument": [1]}])",
         "onClick/0/argument: expected null, true or false, a number or a text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        // Each case loads into a new world, so nothing is left over from a load that was broken
        // off.
        TestWorld w;
        try {
            w.load(sceneWithCalls(c.calls));
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(PersistentCall, ButtonReportsAnOperationThatNeedsAnArgument) {
    TestWorld w;
    w.load(sceneWithCalls(R"([{"target": "Probe", "component": "UiProbe", "operation": "TakeValue"},
                              {"target": "Panel", "component": "GameObject", "operation": "SetActive"}])"));
    // Both messages are there straight after loading, before the button is pressed, and the load
    // itself succeeds.
    EXPECT_TRUE(w.logged("Button 'Go' onClick[0]: UiProbe.TakeValue needs an argument"));
    EXPECT_TRUE(w.logged("Button 'Go' onClick[1]: GameObject.SetActive needs an argument"));
    w.component<Button>("Go").Press();
    // Pressing reaches the second binding although the first has no argument either. SetActive
    // without a value changes nothing, so the panel stays hidden.
    EXPECT_TRUE(w.logged("Button 'Go' onClick[1]: GameObject.SetActive needs true or false"));
    EXPECT_FALSE(w.object("Panel").activeSelf());
}

}  // namespace
}  // namespace wf
