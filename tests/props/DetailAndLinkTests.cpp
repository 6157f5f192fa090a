// CustomLoD's switching distance, and the link buttons: shown while the player stands in a place,
// and opening their address through the web-link service.

#include "engine/input/InputModule.h"
#include "engine/platform/WebLinks.h"
#include "props/ButtonToWebsite.h"
#include "props/CustomLoD.h"
#include "props/ToWebsite.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// The main camera at the origin, a prop `distance` ahead, and a switcher for it.
std::string lodScene(float distance, const std::string& lodFields) {
    // The switcher is an object of its own, because a component on the lantern would stop running
    // once the lantern is switched off. `lodFields` is a whole JSON object, braces included.
    return R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera"},
        {"name": "Lantern", "position": [0, 0, )" +
           std::to_string(distance) + R"(]},
        {"name": "Switcher", "components": [{"type": "CustomLoD", "fields": )" +
           lodFields + "}]}]}";
}

TEST(CustomLoD, OnOnlyWhileStrictlyNearerThanDistance) {
    struct Case {
        float distance, Distance;
        bool on;
    };
    // Equality counts as too far: at 10 with a Distance of 10 the prop is off, and a Distance of 0
    // keeps it off even at the camera itself.
    for (const Case& c :
         std::vector<Case>{{9.5f, 10, true}, {10, 10, false}, {10.5f, 10, false}, {0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.distance) + " from the camera, Distance " + std::to_string(c.Distance));
        TestWorld w;
        w.load(
            lodScene(c.distance, R"({"target": "Lantern", "Distance": )" + std::to_string(c.Distance) + "}"));
        w.step();
        EXPECT_EQ(w.object("Lantern").activeSelf(), c.on);
        // The scene text never assigns mCamera, so the component must have found the camera
        // itself.
        EXPECT_EQ(w.component<CustomLoD>("Switcher").mCamera.get(), &w.object("Main Camera"));
    }
}

TEST(CustomLoD, FollowsTheCameraBothWays) {
    TestWorld w;
    w.load(lodScene(30, R"({"target": "Lantern", "Distance": 25})"));
    w.step();
    EXPECT_FALSE(w.object("Lantern").activeSelf());
    // The lantern stays at z = 30, so this leaves 20 of the allowed 25; the move to -10 below
    // makes it 40.
    w.object("Main Camera").transform().setPosition({0, 0, 10});
    w.step();
    EXPECT_TRUE(w.object("Lantern").activeSelf()) << "a switched-off target comes back on when near";
    w.object("Main Camera").transform().setPosition({0, 0, -10});
    w.step();
    EXPECT_FALSE(w.object("Lantern").activeSelf());
}

TEST(CustomLoD, WithoutATargetDoesNothingAndRefusesItsOwnObject) {
    TestWorld w;
    // The lantern is beyond 25 here, so it would go off if the component chose a target by itself.
    // A missing target is accepted silently, hence the empty log.
    w.load(lodScene(30, R"({"Distance": 25})"));
    w.step(3);
    EXPECT_TRUE(w.object("Lantern").activeSelf());
    EXPECT_TRUE(w.log().lines().empty());

    TestWorld own;
    // Tower is 50 away and would be switched off. That would also stop Top, its child, whose
    // component could then never switch it on again.
    own.load(R"({"objects": [{"name": "Main Camera", "tag": "MainCamera"},
        {"name": "Tower", "position": [0, 0, 50], "children": [{"name": "Top",
            "components": [{"type": "CustomLoD", "fields": {"target": "Tower", "Distance": 25}}]}]}]})");
    own.step(3);
    EXPECT_TRUE(own.object("Tower").activeSelf()) << "switching its own parent off would stop it for good";
    // Three frames ran, yet the message appears once: the refusal is not repeated every frame.
    EXPECT_EQ(own.logCount("CustomLoD on 'Top': target 'Tower' is this object or one of its parents"), 1);
}

// A place with a link button, the player outside it and a crate.
const char* const kLinkSpot = R"({"objects": [
    {"name": "Spot", "position": [0, 0, 5], "components": [
        {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2]}},
        {"type": "ToWebsite", "fields": {"button": "Link", "WebUrl": "https://example.org/wayfarer"}}]},
    {"name": "Link"},
    {"name": "Player", "tag": "Player", "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]},
    {"name": "Crate", "position": [0, 0, -5], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.4}}, {"type": "Rigidbody", "fields": {"isKinematic": true}}]}]})";

TEST(ToWebsite, TheButtonShowsOnlyWhileThePlayerStandsInThePlace) {
    TestWorld w;
    w.load(kLinkSpot);
    // Places the object straight at `z` and runs two frames so that entering or leaving the
    // trigger is noticed before the check. The place covers z from 4 to 6, so 5 is inside and -5
    // outside.
    auto move = [&](const char* who, float z) {
        w.object(who).transform().setPosition({0, 0, z});
        w.step(2);
    };
    EXPECT_FALSE(w.object("Link").activeSelf()) << "hidden from the start";
    move("Crate", 5);
    EXPECT_FALSE(w.object("Link").activeSelf()) << "only the player shows it";
    move("Player", 5);
    EXPECT_TRUE(w.object("Link").activeSelf());
    // The crate leaves while the player is still inside; hiding the button on just any exit would
    // fail here.
    move("Crate", -5);
    EXPECT_TRUE(w.object("Link").activeSelf());
    move("Player", -5);
    EXPECT_FALSE(w.object("Link").activeSelf());
}

TEST(ToWebsite, ToWebOpensTheAddressAndTheDefaultIsAVideoSite) {
    TestWorld w;
    w.load(kLinkSpot);
    w.step();
    // Called by name, the way a button's onClick list reaches it; true means the operation was
    // found.
    EXPECT_TRUE(w->callOperation(w.component<ToWebsite>("Spot"), "ToWeb"));
    EXPECT_EQ(webLinksOf(w.world()).accepted(), std::vector<std::string>{"https://example.org/wayfarer"});
    // Fresh components outside any world show the defaults, untouched by the scene's fields.
    EXPECT_EQ(ToWebsite{}.WebUrl, "https://www.youtube.com/");
    EXPECT_EQ(ButtonToWebsite{}.WebUrl, "https://www.youtube.com/");

    // The address is read when ToWeb runs, so the change applies to the next call. A script
    // address is refused: the accepted list keeps its one entry and the log gains a line.
    w.component<ToWebsite>("Spot").WebUrl = "javascript:alert(1)";
    w.component<ToWebsite>("Spot").ToWeb();
    EXPECT_EQ(webLinksOf(w.world()).accepted().size(), 1u);
    EXPECT_EQ(w.logCount("Refused to open \"javascript:alert(1)\""), 1);
}

TEST(ButtonToWebsite, AClickOnItsButtonOpensTheAddress) {
    TestWorld w;
    // The link hangs 20 in from the top left corner and is 200 x 60, so it covers 20 to 220 across
    // and 20 to 80 down. Its onClick entry names the object, the component and the operation, and
    // so connects Button to ButtonToWebsite.
    w.load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Link", "components": [
            {"type": "RectTransform", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                                                 "anchoredPosition": [20, -20], "sizeDelta": [200, 60]}},
            {"type": "Image"},
            {"type": "Button", "fields": {"onClick": [{"target": "Canvas/Link", "component": "ButtonToWebsite", "operation": "ToWeb"}]}},
            {"type": "ButtonToWebsite", "fields": {"WebUrl": "https://example.org/"}}]}]}]})");
    Input& in = inputOf(w.world());
    // (100, 50), counted from the top left, is inside the link's rectangle.
    in.setMousePosition(in.toTopLeft({100, 50}));
    // Press and release get a frame each, so the button sees the mouse go down and then up over
    // it, which makes a click.
    in.setMouseButton(0, true);
    w.step();
    in.setMouseButton(0, false);
    w.step();
    EXPECT_EQ(webLinksOf(w.world()).accepted(), std::vector<std::string>{"https://example.org/"});
}

}  // namespace
}  // namespace wf
