// The touch controller's attacks: cooldown, triggers, combo steps, the dash,
// the carrier's release and archer mode with its arrows and notice.

#include "engine/anim/AnimatorController.h"
#include "engine/core/LevelLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "player/CameraRelativeControlMy.h"
#include "tests/support/OnFootPlayer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace wf {
namespace {

using namespace test;

// The only state has no transitions that could use up a trigger, so a fired trigger stays readable
// until a test resets it.
const char* kAttackController = R"({
    "parameters": [{"name": "MovementSpeed", "type": "float"}, {"name": "Jump", "type": "bool"},
                   {"name": "Swim", "type": "bool"}, {"name": "SwimmingIdle", "type": "bool"},
                   {"name": "Attack", "type": "trigger"}, {"name": "Attack1", "type": "trigger"}],
    "states": [{"name": "Locomotion"}]})";

// The touch player with step sound objects "Step0" … "Step<n−1>", the carrier "Carrier" and an
// attack point 1 unit ahead of the player, and the arrow counter and notice texts.
struct AttackScene {
    TempFolder content;
    // Declared after `content` so that the world is destroyed before the folder its templates were
    // loaded from.
    std::unique_ptr<TouchPlayerScene> s;

    // `steps` is the number of combo sounds, and 0 gives an empty list. `fields` holds extra
    // controller fields without a leading comma, which is added here.
    explicit AttackScene(int steps = 3, const std::string& fields = "") {
        TouchPlayerOptions o;
        o.controllerFields = R"("ArrowsIndificator": "Canvas/Arrows", "NotArrowsText": "Canvas/Notice")" +
                             (fields.empty() ? "" : ", " + fields);
        o.more = {R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                        {"name": "Arrows", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                        {"name": "Notice", "components": [{"type": "RectTransform"},
                                                          {"type": "Text", "fields": {"text": "No arrows"}}]}]})"};
        s = std::make_unique<TouchPlayerScene>(o);
        World& world = s->w.world();
        GameObject& point = world.createObject("AttackPoint", &s->body());
        // The point is a child of the player's body, so it turns with the player and moves along
        // in a dash. It is created after the level has loaded, hence the reference set by hand.
        point.transform().setLocalPosition({0, 0, 1});
        control().attackPoint = Ref<GameObject>(&point);

        // Writes a template whose object has the same name as its file, which lets `count` and
        // `steps` find the instances by name. The file is read by its full path, but the asset
        // keeps the relative one.
        auto load = [&](const std::string& name) {
            content.write("templates/" + name + ".json", R"({"name": ")" + name + R"("})");
            const std::string path = "templates/" + name + ".json";
            return Asset<Template>(LevelLoader::loadTemplate(world, (content.path() / path).string(), path),
                                   path);
        };
        std::vector<Asset<Template>> clips;
        for (int i = 0; i < steps; ++i) clips.push_back(load("Step" + std::to_string(i)));
        // Replaces the list the controller was loaded with, so the number of combo steps depends
        // on `steps` alone.
        control().attackAudioClip = clips;
        control().attackPrefab = load("Carrier");
        s->animator().controller = Asset<AnimatorController>(
            AnimatorController::parse(kAttackController, "anim/attack.json", world.assets()),
            "anim/attack.json");
        s->w.step(5);
    }
    CameraRelativeControlMy& control() { return s->control(); }
    void attack() { s->w->callOperation(control(), "Attack"); }
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : s->w->objects()) n += o->alive() && o->name() == name;
        return n;
    }
    /// Which step objects exist, in creation order.
    std::vector<std::string> steps() {
        std::vector<std::string> out;
        for (GameObject* o : s->w->objects())
            if (o->name().rfind("Step", 0) == 0) out.push_back(o->name());
        return out;
    }
    // A trigger reads as true from being fired until it is reset.
    bool trigger(const char* name) { return s->animator().getBool(name); }
    Text& text(const char* name) { return s->w.component<Text>(name); }
};

TEST(CameraRelativeControlMyAttack, ASecondTapInsideTheCooldownIsIgnored) {
    AttackScene a(0);
    a.attack();
    const float next = a.control().nextFire;
    // `nextFire` is a point in world time, not a remaining duration. Taps at 0 and 0.1 s fall on
    // either side of nothing: both lie before 0.15 s, and the third at 0.16 s is the first to be
    // accepted again.
    EXPECT_NEAR(next, a.s->w->time().time + 0.15, 1e-4);
    a.s->w.step(5);  // 0.1 s later
    a.attack();
    EXPECT_FLOAT_EQ(a.control().nextFire, next);
    a.s->w.step(3);
    a.attack();
    EXPECT_GT(a.control().nextFire, next);
}

TEST(CameraRelativeControlMyAttack, WithoutStepsAnAttackOnlyFiresTheTrigger) {
    AttackScene a(0);
    a.attack();
    // Which of the two triggers fires is random outside archer mode, so either will do.
    EXPECT_TRUE(a.trigger("Attack") || a.trigger("Attack1"));
    a.s->w.step(30);
    EXPECT_FALSE(a.control().isCasting);
    EXPECT_FALSE(a.control().meleefwd);
    EXPECT_TRUE(a.s->motor().canControl);
    EXPECT_EQ(a.control().conCombo, 0);
    EXPECT_EQ(a.count("Carrier"), 0);
}

TEST(CameraRelativeControlMyAttack, OutsideArcherModeBothTriggersComeUpAboutEquallyOften) {
    AttackScene a(0);
    std::map<std::string, int> seen;
    for (int i = 0; i < 400; ++i) {
        a.attack();
        for (const char* t : {"Attack", "Attack1"}) {
            if (a.trigger(t)) ++seen[t];
            // Without the reset a trigger from this round would be counted again in the next.
            a.s->animator().resetTrigger(t);
        }
        // Eight frames are 0.16 s, just over the 0.15 s cooldown, so none of the 400 taps is
        // refused.
        a.s->w.step(8);
    }
    EXPECT_EQ(seen["Attack"] + seen["Attack1"], 400);
    // An even choice gives 200 on average with a standard deviation of 10, so the limit of 160
    // leaves four deviations of room.
    EXPECT_GT(seen["Attack"], 160);
    EXPECT_GT(seen["Attack1"], 160);
}

TEST(CameraRelativeControlMyAttack, AComboTakesSteeringDashesAndReleasesTheCarrierAtTheAttackPoint) {
    AttackScene a(1);
    const Vec3 start = a.s->body().position();
    a.attack();
    // Nothing has been stepped since the tap, so these checks show that the first part of a combo
    // step runs inside the call itself.
    EXPECT_TRUE(a.control().isCasting);
    EXPECT_FALSE(a.s->motor().canControl);
    EXPECT_TRUE(a.control().meleefwd);
    EXPECT_EQ(a.steps(), std::vector<std::string>{"Step0"});
    EXPECT_TRUE(a.s->animator().getBool("Jump"));
    a.s->w.step(4);
    EXPECT_EQ(a.count("Carrier"), 0);
    a.s->w.step(1);  // 0.1 s after the tap, with ShootDelay 0
    ASSERT_EQ(a.count("Carrier"), 1);
    const Transform& point = a.s->w.object("AttackPoint").transform();
    // Compared in the frame of the release, since the dash is still running and carries the point
    // onward afterwards.
    EXPECT_TRUE(approxEqual(a.s->w.object("Carrier").transform().position(), point.position()));
    a.s->w.step(10);
    EXPECT_FALSE(a.control().meleefwd);
    // 0.2 s at 6 units/s along the facing.
    const Vec3 dashed = a.s->body().position() - start;
    // The tolerance is about one frame of dash, 6 × 0.02 = 0.12, because the end can fall a frame
    // early or late. The dot product measures movement along the facing only.
    EXPECT_NEAR(glm::dot(dashed, a.s->body().forward()), 1.2f, 0.13f);
    a.s->w.step(20);
    EXPECT_FALSE(a.control().isCasting);
    EXPECT_TRUE(a.s->motor().canControl);
}

TEST(CameraRelativeControlMyAttack, StepsRunInTurnAndAPauseStartsThemOver) {
    AttackScene a(3);
    // 0.3 s apart: each tap comes after the cooldown (0.1 s step + 0.15 s) and within 0.5 s of it.
    for (int i = 0; i < 5; ++i) {
        a.attack();
        a.s->w.step(15);
    }
    // With the 15 frames from the loop this is 1 s after the fifth tap. Its cooldown ended at 0.25
    // s and the combo lapsed at 0.75 s, so the sixth tap plays Step0 where Step2 would have been
    // next.
    a.s->w.step(35);  // more than 0.5 s past the cooldown
    a.attack();
    a.s->w.step(30);
    EXPECT_EQ(a.steps(), (std::vector<std::string>{"Step0", "Step1", "Step2", "Step0", "Step1", "Step0"}));
}

TEST(CameraRelativeControlMyAttack, ShootDelayHoldsTheCarrierBack) {
    AttackScene a(1, R"("ShootDelay": 0.5)");
    a.attack();
    // The delay is added to the step's own 0.1 s, so the release is due at 0.6 s or 30 frames.
    // Checking at 29 and 31 leaves a frame of room on both sides.
    a.s->w.step(29);
    EXPECT_EQ(a.count("Carrier"), 0);
    a.s->w.step(2);
    EXPECT_EQ(a.count("Carrier"), 1);
}

TEST(CameraRelativeControlMyAttack, ArcherModeSpendsArrowsThenShowsTheNotice) {
    AttackScene a(1, R"("Luchnik": true, "Arrows": 1, "DurationArrowsText": 0.5)");
    EXPECT_EQ(a.text("Arrows").text, "1");
    EXPECT_FLOAT_EQ(a.text("Notice").fadeAlpha(), 0);

    a.attack();
    EXPECT_EQ(a.text("Arrows").text, "0");
    EXPECT_TRUE(a.trigger("Attack"));
    EXPECT_FALSE(a.trigger("Attack1"));
    a.s->animator().resetTrigger("Attack");
    a.s->w.step(30);
    ASSERT_EQ(a.count("Carrier"), 1);

    const float cooldown = a.control().nextFire;
    // The first tap was 0.6 s ago and its cooldown is over, so this tap is refused for lack of
    // arrows. It must neither start a new cooldown nor take the count below 0.
    a.attack();
    EXPECT_FALSE(a.trigger("Attack"));
    EXPECT_FLOAT_EQ(a.control().nextFire, cooldown);
    EXPECT_EQ(a.control().Arrows, 0);
    a.s->w.step(13);  // fading in over 0.5 s
    // 13 frames are 0.26 s of a 0.5 s fade, an alpha of about 0.52. The fade out takes equally
    // long, so after 52 frames, 1.04 s, the notice is gone.
    EXPECT_GT(a.text("Notice").fadeAlpha(), 0.4f);
    EXPECT_LT(a.text("Notice").fadeAlpha(), 0.6f);
    a.s->w.step(13);  // held, then fading out
    EXPECT_NEAR(a.text("Notice").fadeAlpha(), 1, 0.1f);
    a.s->w.step(26);
    EXPECT_FLOAT_EQ(a.text("Notice").fadeAlpha(), 0);
    EXPECT_EQ(a.count("Carrier"), 1);
    EXPECT_FALSE(a.control().isCasting);
}

TEST(CameraRelativeControlMyAttack, AButtonBoundToAttackLoadsAndAttacks) {
    TouchPlayerOptions o;
    o.more = {R"({"name": "AttackUi", "components": [{"type": "Image"}, {"type": "Button", "fields": {
                  "onClick": [{"target": "Player", "component": "CameraRelativeControlMy",
                               "operation": "Attack"}]}}]})"};
    TouchPlayerScene s(o);
    s.w.step(3);
    const Button& button = s.w.component<Button>("AttackUi");
    // Stops the test if the binding did not load, as the next line indexes into the list.
    ASSERT_EQ(button.onClick.size(), 1u);
    EXPECT_TRUE(button.onClick[0].invoke(s.w.world(), {}, "test"));
    EXPECT_GT(s.control().nextFire, 0);
}

}  // namespace
}  // namespace wf
