// Boxed trigger texts (the five members of one family) and the fading texts.

#include "engine/ui/Text.h"
#include "engine/ui/UiModule.h"
#include "npc/StartLevelText.h"
#include "npc/TriggerText.h"
#include "npc/TriggerTextUI.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// A zone at the origin with a boxed text; "Visitor" (tag `tag`) and "Enemy" wait outside.
void loadBoxed(TestWorld& w, const std::string& member, const std::string& tag, const std::string& lines,
               const std::string& extra = "") {
    // `member` is the component's type name and `lines` a complete JSON array. `extra` is pasted
    // straight after that array, so it must bring its own leading comma. The zone reaches 2 units
    // from the origin, and both bodies start 20 units away on opposite sides, so neither touches
    // it until a test moves it.
    w.load(R"({"objects": [
        {"name": "Zone", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
            {"type": ")" +
           member + R"(", "fields": {
                "backgroundStyle": {"normal": {"backgroundColor": [0, 0, 0, 0.5]}},
                "textStyle": {"fontSize": 17}, "text": )" +
           lines + extra + R"(}}]},
        {"name": "Visitor", "tag": ")" +
           tag + R"(", "position": [0, 0, 20], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
        {"name": "Enemy", "tag": "Enemy", "position": [0, 0, -20], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]}]})");
}

// Puts the object at the target in one jump, so nothing between the two positions is touched on
// the way.
void moveTo(TestWorld& w, const std::string& name, Vec3 to) {
    w.object(name).transform().setPosition(to);
    // Callers read visibleGUI and the draw list right after this call, so the trigger event and
    // the drawing that follows from it must both be done within these two frames.
    w.step(2);
}

// Picks the zone's commands out of the shared draw list by the end of their source name and keeps
// their drawing order, which lets tests address the box and the lines by index.
std::vector<DrawCommand> drawnByZone(TestWorld& w) {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : uiOf(w.world()).drawList().commands)
        if (c.source.ends_with(":Zone")) out.push_back(c);
    return out;
}

// Runs the five members through the same visit. Their expected results differ in the tag they
// answer to, the box, the place of the lines and the font size.
TEST(TriggerText, EachMemberShowsForItsTagWithItsBoxLinesAndFontSize) {
    // A 1280×720 screen: W / 23 = 55 for the scaled members; the others keep the style's 17.
    const Rect inset{255, 470, 780, 200}, strip{10, 570, 1260, 125};
    // One row of expectations: the component type, the tag of the visitor that should trigger it,
    // and what it should then draw.
    struct Case {
        const char* member;
        const char* tag;
        Rect box;
        Rect line0, line1;
        int fontSize;
    };
    // The second line lies 35 below the first in each row, for example 360 + 35 = 395, which is
    // the default of `offset`. The font size 55 is 1280 / 23 = 55.65 with the fraction dropped.
    const Case cases[] = {
        {"TriggerText", "Player", inset, {128, 360, 1024, 25}, {128, 395, 1024, 25}, 55},
        {"TriggerTextReclama3", "Player", strip, {128, 360, 1024, 25}, {128, 395, 1024, 25}, 55},
        {"TriggerTextReclama2", "MainCamera", strip, {128, 360, 1024, 25}, {128, 395, 1024, 25}, 55},
        {"TriggerTextReclama", "MainCamera", strip, {100, 530, 1080, 25}, {100, 565, 1080, 25}, 17},
        {"TriggerTextfinal", "MainCamera", strip, {100, 250, 1080, 25}, {100, 285, 1080, 25}, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // A fresh world for each member keeps one zone's text out of the next one's draw list.
        TestWorld w;
        loadBoxed(w, c.member, c.tag, R"(["Climb the tower", "then look west"])");
        w.step(2);
        // With the visitor 20 units away the zone draws nothing at all, not even its box.
        EXPECT_TRUE(drawnByZone(w).empty());
        moveTo(w, "Visitor", {0, 0, 0});
        EXPECT_TRUE(w.component<TriggerText>("Zone").visibleGUI);
        const std::vector<DrawCommand> drawn = drawnByZone(w);
        // One box and two lines. The box has to come first, because later commands are drawn over
        // earlier ones.
        ASSERT_EQ(drawn.size(), 3u);
        EXPECT_EQ(drawn[0].kind, DrawCommand::Kind::Rect);
        EXPECT_EQ(drawn[0].rect, c.box);
        EXPECT_EQ(drawn[1].text, "Climb the tower");
        EXPECT_EQ(drawn[1].rect, c.line0);
        EXPECT_EQ(drawn[1].fontSize, c.fontSize);
        EXPECT_EQ(drawn[2].text, "then look west");
        EXPECT_EQ(drawn[2].rect, c.line1);
        moveTo(w, "Visitor", {0, 0, 20});
        EXPECT_TRUE(drawnByZone(w).empty());
    }
}

// Gives the visitor a tag that the member does not answer to: the two player members get the
// camera or an enemy, the three camera members get the player.
TEST(TriggerText, OnlyItsOwnTagShowsIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"TriggerText", "MainCamera"},    {"TriggerTextReclama3", "Enemy"}, {"TriggerTextReclama2", "Player"},
        {"TriggerTextReclama", "Player"}, {"TriggerTextfinal", "Player"},
    };
    for (const auto& [member, tag] : cases) {
        SCOPED_TRACE(member);
        TestWorld w;
        loadBoxed(w, member, tag, R"(["hint"])");
        moveTo(w, "Visitor", {0, 0, 0});
        EXPECT_FALSE(w.component<TriggerText>("Zone").visibleGUI);
        EXPECT_TRUE(drawnByZone(w).empty());
    }
}

TEST(TriggerText, AnyColliderLeavingHidesTheTextWhileThePlayerStaysInside) {
    TestWorld w;
    loadBoxed(w, "TriggerText", "Player", R"(["hint"])");
    // The enemy goes in first, so that it has an entry to leave from later. Its tag does not show
    // the text.
    moveTo(w, "Enemy", {1, 0, 0});
    moveTo(w, "Visitor", {0, 0, 0});
    EXPECT_TRUE(w.component<TriggerText>("Zone").visibleGUI);
    // Entering is filtered by tag but leaving is not: the enemy's exit hides the text although the
    // player has not moved and stays inside.
    moveTo(w, "Enemy", {0, 0, -20});
    EXPECT_FALSE(w.component<TriggerText>("Zone").visibleGUI);
}

TEST(TriggerText, AnEmptyListShowsTheBoxAloneAndAZeroBaseSizeMeansTheDefaultFont) {
    TestWorld w;
    // A base size of 0 would be the divisor in the width / BaseFontSize rule, so this case has to
    // be handled apart from the others: somesize ends as 0 and nothing is logged.
    loadBoxed(w, "TriggerText", "Player", "[]", R"(, "BaseFontSize": 0)");
    moveTo(w, "Visitor", {0, 0, 0});
    const std::vector<DrawCommand> drawn = drawnByZone(w);
    // With no lines to write, the box is the single command left.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].kind, DrawCommand::Kind::Rect);
    EXPECT_EQ(w.component<TriggerText>("Zone").somesize, 0);
    EXPECT_TRUE(w.log().lines().empty());
}

TEST(TriggerText, DefaultsAndTheScaledMembersOwnFields) {
    TestWorld w;
    // Neither component is given any fields, so the values read below are the class's own
    // defaults.
    w.load(R"({"objects": [{"name": "A", "components": [{"type": "TriggerText"}]},
                           {"name": "B", "components": [{"type": "TriggerTextfinal"}]}]})");
    const TriggerText& a = w.component<TriggerText>("A");
    EXPECT_EQ(a.offset, 35);
    EXPECT_EQ(a.BaseFontSize, 23);
    EXPECT_EQ(a.somesize, 10);
    EXPECT_FALSE(a.visibleGUI);
    EXPECT_TRUE(a.scaled());
    EXPECT_FALSE(w.component<TriggerText>("B").scaled());
    EXPECT_EQ(w.component<TriggerText>("B").shownBy(), "MainCamera");
    // Adding the component by its C++ class passes no member name, unlike loading by type name, so
    // the object needs a default identity to choose its tag and layout.
    TriggerText& made = w->createObject("Made").addComponent<TriggerText>();
    EXPECT_EQ(made.typeName(), "TriggerText") << "made in code, the class is the family's first member";
    EXPECT_EQ(made.shownBy(), "Player");
    // A field that the chosen member does not have makes the load throw; it is not silently
    // ignored. BaseFontSize is accepted for TriggerText, as the test above shows, but not for this
    // member of the same class.
    EXPECT_THROW(w.load(R"({"objects": [{"name": "B", "components": [
                     {"type": "TriggerTextReclama", "fields": {"BaseFontSize": 20}}]}]})"),
                 LevelDataError)
        << "the fixed-size members have no BaseFontSize";
}

// ---- fading texts ----

std::string fadingScene(const std::string& fields, float lifeTime = 1) {
    // `fields` follows the number written for GUILifeTime, so it has to start with a comma, as the
    // callers' strings do.
    return R"({"objects": [
        {"name": "Hint", "components": [{"type": "Text"}]},
        {"name": "Zone", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
            {"type": "TriggerTextUI", "fields": {"TextUI": "Hint", "GUILifeTime": )" +
           std::to_string(lifeTime) + fields + R"(}}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, 20], "components": [
            {"type": "SphereCollider", "fields": {"radius": 0.5}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]}]})";
}

float hintAlpha(TestWorld& w) {
    return w.component<Text>("Hint").fadeAlpha();
}

// Takes four frames, two inside and two outside. At 0.02 s a frame that is 0.08 s, which the
// timings in the tests below have to include.
void enterAndLeave(TestWorld& w) {
    moveTo(w, "Player", {0, 0, 0});
    moveTo(w, "Player", {0, 0, 20});
}

TEST(TriggerTextUI, AnEntryWritesTheLinesFadesInHoldsAndFadesOut) {
    TestWorld w;
    w.load(fadingScene(R"(, "text": ["Mind the gap", "and jump"])"));
    EXPECT_EQ(hintAlpha(w), 0) << "hidden from creation";
    // Moved by hand and stepped once, because moveTo would spend a second frame and shift the
    // times measured from the entry.
    w.object("Player").transform().setPosition({0, 0, 0});
    w.step();  // the entry: the fade starts this frame
    EXPECT_EQ(w.component<Text>("Hint").text, "Mind the gap\nand jump");
    // The fade-in runs alongside the GUILifeTime wait; the fade-out follows the wait.
    w.stepSeconds(0.25f);
    // The fade lasts 0.5 s, so 0.25 s is halfway. One 0.02 s frame changes the opacity by 0.04,
    // and the tolerance of 0.05 allows for being one frame off.
    EXPECT_NEAR(hintAlpha(w), 0.5f, 0.05f);
    w.stepSeconds(0.3f);
    EXPECT_EQ(hintAlpha(w), 1);
    w.stepSeconds(0.4f);  // 0.95 s: still held
    EXPECT_EQ(hintAlpha(w), 1);
    w.stepSeconds(0.3f);
    // Now 1.25 s after the entry: the wait ended at 1 s, and the fade-out is half done.
    EXPECT_NEAR(hintAlpha(w), 0.5f, 0.05f);
    w.stepSeconds(0.3f);  // past 1.5 s: faded out, though the player is still inside
    EXPECT_EQ(hintAlpha(w), 0);
}

TEST(TriggerTextUI, ASecondEntryWhileShownIsHiddenByTheFirstFadeOut) {
    TestWorld w;
    // A lifetime of 2 s leaves room for a second entry while the first text is still held.
    w.load(fadingScene(R"(, "text": ["one line"])", 2));
    enterAndLeave(w);
    EXPECT_EQ(w.component<Text>("Hint").text, "one line") << "a single line has no break";
    // The 0.08 s already spent in enterAndLeave plus 0.92 s makes 1 s.
    w.stepSeconds(0.92f);
    enterAndLeave(w);  // 1 s after the first entry: its fade-in is long over
    w.stepSeconds(0.6f);
    EXPECT_EQ(hintAlpha(w), 1);
    // The first entry's fade-out runs from 2 s to 2.5 s. The second entry does not cancel or delay
    // it, so the text disappears before its own 2 s are up.
    w.stepSeconds(1.0f);  // 2.6 s: the first routine's fade-out has run
    EXPECT_EQ(hintAlpha(w), 0);
    // The second routine waits until about 3 s and fades until about 3.5 s, so after this step no
    // fade is left running.
    w.stepSeconds(1.0f);  // the second one's too, from 0 to 0
    EXPECT_EQ(hintAlpha(w), 0);
    EXPECT_FALSE(w.component<Text>("Hint").fading());
}

TEST(TriggerTextUI, EndedTextShowsOnlyOnceAndOthersDoNotStartIt) {
    TestWorld w;
    w.load(fadingScene(R"(, "text": ["once"], "EndedText": true)"));
    // The same body is used with another tag, so the tag is the one thing that differs between the
    // ignored entry and the accepted one.
    w.object("Player").setTag("Enemy");
    enterAndLeave(w);
    // An ignored entry must not use up the single showing.
    EXPECT_FALSE(w.component<TriggerTextUI>("Zone").textEnd);
    EXPECT_EQ(w.component<Text>("Hint").text, "");
    w.object("Player").setTag("Player");
    enterAndLeave(w);
    EXPECT_TRUE(w.component<TriggerTextUI>("Zone").textEnd);
    // Longer than the 1 s wait and the 0.5 s fade-out together, so the first showing is over
    // before the next entry.
    w.stepSeconds(3);
    // A marker text: a repeated showing would overwrite it with the zone's line.
    w.component<Text>("Hint").text = "changed";
    enterAndLeave(w);
    w.step(10);
    EXPECT_EQ(w.component<Text>("Hint").text, "changed");
    EXPECT_EQ(hintAlpha(w), 0);
}

// Follows the title along the game clock: one frame and 1.9 s put it at 1.92 s, just before the 2
// s hold ends, and the pause then has to leave it there.
TEST(StartLevelText, FadesTheTitleFromItsOwnOpacityHoldsItAndFadesOutOnTheGameClock) {
    TestWorld w;
    w.load(
        R"({"objects": [{"name": "Title", "components": [{"type": "Text", "fields": {"text": "The Ferry"}}]},
        {"name": "Level", "components": [{"type": "StartLevelText", "fields": {"StartText": "Title", "GUILifeTime": 2}}]}]})");
    w.step();
    // The title is already opaque, so fading in from its present opacity changes nothing. Starting
    // from 0 would show up here as a value below 1.
    EXPECT_EQ(w.component<Text>("Title").fadeAlpha(), 1) << "no reset to 0 first";
    w.stepSeconds(1.9f);
    EXPECT_EQ(w.component<Text>("Title").fadeAlpha(), 1);
    w->setTimeScale(0);
    // If the wait ran on real time, these 2 s would carry it past the hold and the fade-out.
    w.stepSeconds(2);
    EXPECT_EQ(w.component<Text>("Title").fadeAlpha(), 1) << "a paused game holds the title";
    w->setTimeScale(1);
    w.stepSeconds(0.3f);
    // Game time is now about 2.22 s, so the fade-out has been running for 0.22 s and has not
    // finished.
    EXPECT_LT(w.component<Text>("Title").fadeAlpha(), 0.9f);
    EXPECT_TRUE(w.component<Text>("Title").fading());
    w.stepSeconds(0.5f);
    EXPECT_EQ(w.component<Text>("Title").fadeAlpha(), 0);
    // The wait does not count down in the field itself, which still holds the configured value
    // afterwards.
    EXPECT_EQ(w.component<StartLevelText>("Level").GUILifeTime, 2);
}

}  // namespace
}  // namespace wf

namespace wf {
namespace {

// The main camera of the levels: a small trigger sphere and a kinematic body on layer 2, so that it
// neither blocks the player nor the camera's own wall test, and still passes through the captions.
TEST(TriggerText, TheLevelsCameraRigIsSeenByTheCameraTestedMembers) {
    // Here the zone and the visitor are both triggers on the same layer, unlike the solid visitor
    // of the earlier tests, and entry and exit must still be reported.
    TestWorld w;
    w.load(R"({"objects": [
        {"name": "Zone", "layer": 2, "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}},
            {"type": "TriggerTextReclama2", "fields": {"text": ["caption"]}}]},
        {"name": "Main Camera", "tag": "MainCamera", "layer": 2, "position": [0, 0, 20], "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.3}},
            {"type": "Rigidbody", "fields": {"isKinematic": true, "useGravity": false}}]}]})");
    w.step(2);
    w.object("Main Camera").transform().setPosition({0, 0, 0});
    w.step(2);
    EXPECT_TRUE(w.component<TriggerText>("Zone").visibleGUI);
    // Leaving is checked as well, since a caption whose exit went unreported would stay on screen.
    w.object("Main Camera").transform().setPosition({0, 0, 20});
    w.step(2);
    EXPECT_FALSE(w.component<TriggerText>("Zone").visibleGUI);
}

}  // namespace
}  // namespace wf
