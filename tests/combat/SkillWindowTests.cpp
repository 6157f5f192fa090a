/*
 * Plays the skill window in a small simulated level and checks what it shows and what a skill
 * choice changes. The fixture sets up a nine-skill database and a window object, and turns key
 * presses and clicks into world steps. Results are read from the window's public fields, the draw
 * commands carrying its object's name, and the player's attack component. Click points and button
 * rectangles share one coordinate system, so they have to change together.
 */
#include "combat/SkillWindow.h"

#include "engine/anim/Animation.h"
#include "tests/combat/KeyboardPlayerScene.h"
#include "tests/engine/ui/PointerScript.h"

#include <gtest/gtest.h>

namespace wf::keys {
namespace {

// Nine skills: skill i shows icon s<i>, casts bolt and clip (i % 3) + 1 and costs 10 + i.
Json database() {
    Json skills = Json::array();
    for (int i = 0; i < 9; ++i) {
        // Skill 7, for example, gets 7 % 3 + 1 = 2, so bolt2 and sk2, and costs 10 + 7 = 17; the
        // assignment test expects these values.
        const std::string n = std::to_string(i % 3 + 1);
        skills.push_back({{"skillName", "Skill " + std::to_string(i)},
                          {"icon", "icons/s" + std::to_string(i) + ".png"},
                          {"skillPrefab", "templates/bolt" + n + ".json"},
                          {"skillAnimation", "anim/sk" + n + ".json"},
                          {"manaCost", 10 + i}});
    }
    return {{"name", "Skills"}, {"components", {{{"type", "SkillData"}, {"fields", {{"skill", skills}}}}}}};
}

// The window on a holder object of its own, naming the player, so its draw source is its own.
struct WindowLevel {
    explicit WindowLevel(Json fields = Json::object()) : s(options(std::move(fields))) {}

    static KeyboardPlayerOptions options(Json fields) {
        Json window = {{"player", "Player"}, {"database", "Skills"}};
        window.update(fields);
        KeyboardPlayerOptions o;
        o.more = {database(),
                  {{"name", "Window"}, {"components", {{{"type", "SkillWindow"}, {"fields", window}}}}}};
        return o;
    }
    SkillWindow& window() { return s.w.component<SkillWindow>("Window"); }
    // Press and release each get a frame of their own, so two calls in a row are two separate
    // presses, and the draw commands read afterwards come from the release frame.
    void key(KeyCode k) {
        s.input().setKey(k, true);
        s.w.step();
        s.input().setKey(k, false);
        s.w.step();
    }
    void click(Vec2 at) {
        test::mouseDown(s.w, at);
        s.w.step();
        test::mouseUp(s.w, at);
        s.w.step();
    }
    std::vector<DrawCommand> drawn(DrawCommand::Kind kind, const char* control = "GUI.Button") {
        std::vector<DrawCommand> out;
        // A source reads as control name, colon, object name. One button can emit a Rect and an
        // Image, so the kind has to be filtered as well.
        for (const DrawCommand& c : test::drawn(s.w, std::string(control) + ":Window"))
            if (c.kind == kind) out.push_back(c);
        return out;
    }
    // The icon's asset path ("icons/s4.png"); images keep the file they came from.
    std::string iconPath(const DrawCommand& c) {
        if (!c.image) return "";
        const std::string& file = c.image->path;
        // The last "icons/" marks where the asset path starts, which drops the folders in front of
        // it; a path without it comes back whole.
        const std::size_t at = file.rfind("icons/");
        return at == std::string::npos ? file : file.substr(at);
    }

    KeyboardPlayerScene s;
};

Vec2 centre(Rect r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST(SkillWindow, KeyKPausesAndFreesTheCursorAndAgainResumesAndLocksIt) {
    WindowLevel level;
    SkillWindow& window = level.window();
    EXPECT_EQ(window.player.get(), &level.s.w.object("Player"));
    level.key(KeyCode::K);
    EXPECT_TRUE(window.menu);
    EXPECT_TRUE(window.shortcutPage);
    EXPECT_FALSE(window.skillListPage);
    EXPECT_EQ(level.s.w->time().timeScale, 0);
    EXPECT_EQ(level.s.input().cursorLockState(), CursorLockMode::None);
    EXPECT_TRUE(level.s.input().cursorVisible());

    level.key(KeyCode::K);
    EXPECT_FALSE(window.menu);
    EXPECT_EQ(level.s.w->time().timeScale, 1);
    EXPECT_EQ(level.s.input().cursorLockState(), CursorLockMode::Locked);
    EXPECT_FALSE(level.s.input().cursorVisible());
    EXPECT_TRUE(level.drawn(DrawCommand::Kind::Rect, "GUI.Box").empty());
}

TEST(SkillWindow, DoesNotOpenWhileSomethingElseHoldsTheGamePaused) {
    WindowLevel level;
    // The pause is in place before the key goes down, so the window must neither open nor change a
    // time scale that it did not set itself.
    level.s.w->setTimeScale(0);
    level.key(KeyCode::K);
    EXPECT_FALSE(level.window().menu);
    EXPECT_EQ(level.s.w->time().timeScale, 0);
}

TEST(SkillWindow, SlotPageShowsTheLevelDataSkillsIconsWhateverTheAttackComponentHolds) {
    // These are database indices for the three slots, so the icons have to come out as s4, s0 and
    // s8, in that order.
    WindowLevel level(Json{{"skill", {4, 0, 8}}});
    level.key(KeyCode::K);
    const std::vector<DrawCommand> boxes = level.drawn(DrawCommand::Kind::Rect, "GUI.Box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rect, (Rect{180, 160, 360, 185}));
    std::vector<Rect> buttons;
    for (const DrawCommand& c : level.drawn(DrawCommand::Kind::Rect)) buttons.push_back(c.rect);
    // The close button comes first, then the three slots, 80 wide and 100 apart. Other tests click
    // at these centres, for example (450, 245) for the third slot.
    EXPECT_EQ(buttons, (std::vector<Rect>{
                           {490, 162, 30, 30}, {210, 205, 80, 80}, {310, 205, 80, 80}, {410, 205, 80, 80}}));
    std::vector<std::string> icons;
    for (const DrawCommand& c : level.drawn(DrawCommand::Kind::Image)) icons.push_back(level.iconPath(c));
    EXPECT_EQ(icons, (std::vector<std::string>{"icons/s4.png", "icons/s0.png", "icons/s8.png"}));
    std::vector<std::pair<std::string, Rect>> labels;
    for (const DrawCommand& c : test::drawn(level.s.w, "GUI.Label:Window"))
        if (c.kind == DrawCommand::Kind::Text) labels.push_back({c.text, c.rect});
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].first, "1");
    EXPECT_EQ(labels[2].first, "3");
}

TEST(SkillWindow, ChoosingASlotAndAGridSkillCopiesItIntoTheAttackSlotAndLogsThePosition) {
    // Position 4 holds skill 7, so mixing up grid position and database index would show in the
    // cost, the icon or the log.
    Json grid = {0, 1, 2, 3, 7, 5, 6, 8, 4};
    WindowLevel level(Json{{"skillListSlot", grid}});
    AttackTrigger& attacks = level.s.attacks();
    // A layer other than the expected 16 is set first, so the later check proves that assigning
    // the skill changed it.
    attacks.mainModel->getComponent<Animation>()->state("sk2")->setLayer(3);
    level.key(KeyCode::K);
    level.click({450, 245});  // slot 3
    SkillWindow& window = level.window();
    EXPECT_EQ(window.skillSelect, 2);
    EXPECT_FALSE(window.shortcutPage);
    EXPECT_TRUE(window.skillListPage);
    std::vector<Rect> cells;
    for (const DrawCommand& c : level.drawn(DrawCommand::Kind::Rect)) cells.push_back(c.rect);
    // The close button plus nine cells, so grid position p is cells[p + 1]. Position 4 is in the
    // second column and second row: x = 210 + 100, y = 215 + 100.
    ASSERT_EQ(cells.size(), 10u);
    EXPECT_EQ(cells[0], (Rect{500, 162, 30, 30}));
    EXPECT_EQ(cells[5], (Rect{310, 315, 80, 80}));
    EXPECT_EQ(cells[9], (Rect{410, 415, 80, 80}));
    // The close button has no image, so here the index is the grid position itself.
    EXPECT_EQ(level.iconPath(level.drawn(DrawCommand::Kind::Image)[4]), "icons/s7.png");
    EXPECT_EQ(level.drawn(DrawCommand::Kind::Rect, "GUI.Box")[0].rect, (Rect{160, 160, 380, 385}));

    level.click(centre(cells[5]));  // grid position 4: database skill 7
    EXPECT_EQ(attacks.manaCost[2], 17);
    EXPECT_EQ(attacks.skillPrefab[2].path(), "templates/bolt2.json");
    EXPECT_EQ(attacks.skillAnimation[2].path(), "anim/sk2.json");
    EXPECT_EQ(attacks.skillIcon[2].path(), "icons/s7.png");
    EXPECT_EQ(attacks.mainModel->getComponent<Animation>()->state("sk2")->layer(), 16);
    EXPECT_EQ(window.skill, (std::vector<int>{0, 0, 7}));
    ASSERT_FALSE(level.s.w.log().lines().empty());
    // The log gets the grid position, 4, and not the database index, 7.
    EXPECT_EQ(level.s.w.log().lines().back().text, "4");
    EXPECT_TRUE(window.shortcutPage);
    EXPECT_FALSE(window.skillListPage);
    EXPECT_EQ(level.iconPath(level.drawn(DrawCommand::Kind::Image)[2]), "icons/s7.png");
    EXPECT_EQ(level.s.w->time().timeScale, 0);
}

TEST(SkillWindow, XClosesFromEitherPageAndOpeningStartsOnTheSlotPage) {
    // The close button's centre is at x = 505 on the slot page and 515 on the grid page, so the
    // 510 threshold below tells which page to close from.
    for (Vec2 x : {Vec2{505, 177}, Vec2{515, 177}}) {
        SCOPED_TRACE(x.x);
        WindowLevel level;
        level.key(KeyCode::K);
        const bool fromGrid = x.x > 510;
        if (fromGrid) level.click({250, 245});
        level.click(x);
        EXPECT_FALSE(level.window().menu);
        EXPECT_EQ(level.s.w->time().timeScale, 1);
        EXPECT_EQ(level.s.input().cursorLockState(), CursorLockMode::Locked);
        level.key(KeyCode::K);
        EXPECT_TRUE(level.window().shortcutPage);
        EXPECT_FALSE(level.window().skillListPage);
    }
}

// Lists shorter than the slots and positions that index them, and database indices past the
// database: no icon, no assignment, one warning per list.
TEST(SkillWindow, IndexPastAShortListOrTheDatabaseIsAnEmptySlotReportedOnce) {
    // Eight entries leave position 8 without one, and position 4 names skill 20 of a nine-skill
    // database.
    Json grid = {0, 1, 2, 3, 20, 5, 6, 7};
    WindowLevel level(Json{{"skill", {1, 2}}, {"skillListSlot", grid}});
    AttackTrigger& attacks = level.s.attacks();
    level.key(KeyCode::K);
    // The extra frames draw the missing slot again, so a warning repeated per frame would push the
    // count above one.
    level.s.w.step(3);
    std::vector<std::string> icons;
    for (const DrawCommand& c : level.drawn(DrawCommand::Kind::Image)) icons.push_back(level.iconPath(c));
    EXPECT_EQ(icons, (std::vector<std::string>{"icons/s1.png", "icons/s2.png"}));
    EXPECT_EQ(level.s.w.logCount("skill has no entry 2 (it has 2)"), 1);

    level.click({250, 245});
    EXPECT_EQ(level.drawn(DrawCommand::Kind::Image).size(), 7u) << "positions 4 and 8 show nothing";
    EXPECT_EQ(level.s.w.logCount("skillListSlot has no entry 8 (it has 8)"), 1);
    EXPECT_EQ(level.s.w.logCount("SkillData skill has no entry 20 (it has 9)"), 1);
    level.click({350, 355});  // position 4: database skill 20
    // The refused choice leaves slot 0 as it was: no cost, and still bolt1.
    EXPECT_EQ(attacks.manaCost[0], 0);
    EXPECT_EQ(attacks.skillPrefab[0].path(), "templates/bolt1.json");

    // Nothing is copied even though the attack component does have a slot 2; its cost and bolt3
    // stay.
    level.window().AssignSkill(2, 1);  // the window's own list has no slot 2
    EXPECT_EQ(attacks.manaCost[2], 0);
    EXPECT_EQ(attacks.skillPrefab[2].path(), "templates/bolt3.json");
    level.window().AssignSkill(5, 1);  // nor has the attack component
    EXPECT_EQ(level.s.w.logCount("manaCost has no entry 5 (it has 3)"), 1);
    EXPECT_EQ(level.window().skill, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace wf::keys
