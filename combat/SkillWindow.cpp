/*
 * Runs a modal window that puts skills from a database into the player's attack slots. The menu
 * flag gates all drawing, while shortcutPage and skillListPage choose the page; a click on a slot
 * stores it in skillSelect, and a click in the grid hands that slot to AssignSkill. Grid positions
 * and slots hold database indices, not skills, so each icon or assignment goes through two
 * lookups. Opening and closing both go through OnOffMenu, which keeps the time scale and the
 * cursor in step with the flag.
 */
#include "combat/SkillWindow.h"

#include "engine/input/InputModule.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiModule.h"

#include <string>

namespace wf {

namespace {
constexpr int kSlots = 3;
constexpr int kGridSide = 3;
// Grid columns and rows start here and are this far apart, pixels.
constexpr float kGridX = 210, kGridY = 215, kGridStep = 100, kIconSize = 80;
}  // namespace

void SkillWindow::start() {
    if (!player) player = &gameObject();
}

void SkillWindow::update() {
    if (inputOf(world()).getKeyDown("k")) OnOffMenu();
}

void SkillWindow::OnOffMenu() {
    Input& input = inputOf(world());
    if (!menu && world().time().timeScale != 0) {
        // The pages are reset on opening because the window may have been closed from the grid.
        skillListPage = false;
        menu = true;
        shortcutPage = true;
        world().setTimeScale(0);
        input.setCursorLockState(CursorLockMode::None);
        input.setCursorVisible(true);
    } else if (menu) {
        menu = false;
        world().setTimeScale(1);
        input.setCursorLockState(CursorLockMode::Locked);
        input.setCursorVisible(false);
    }
}

void SkillWindow::onGUI() {
    if (!menu) return;
    Gui& gui = guiOf(world());

    if (shortcutPage) {
        gui.box({180, 160, 360, 185}, "Skill");
        if (gui.button({490, 162, 30, 30}, "X")) {
            OnOffMenu();
            // The window is closed now, so nothing more of it is drawn in this pass.
            return;
        }
        for (int slot = 0; slot < kSlots; ++slot) {
            const float x = 210 + 100.0f * static_cast<float>(slot);
            if (gui.button({x, 205, kIconSize, kIconSize}, iconAt(skill, slot, "skill"))) {
                skillSelect = slot;
                // The grid test below runs in the same call, so the second page is drawn at once,
                // without waiting for the next pass.
                shortcutPage = false;
                skillListPage = true;
            }
            gui.label({x + 40, 305, 20, 20}, std::to_string(slot + 1));
        }
    }

    if (skillListPage) {
        gui.box({160, 160, 380, 385}, "Skill");
        if (gui.button({500, 162, 30, 30}, "X")) OnOffMenu();
        for (int k = 0; k < kGridSide * kGridSide; ++k) {
            // Positions run row by row: k = 5 is column 2, row 1, so its cell starts at (410,
            // 315).
            const Rect cell{kGridX + kGridStep * static_cast<float>(k % kGridSide),
                            kGridY + kGridStep * static_cast<float>(k / kGridSide), kIconSize, kIconSize};
            if (gui.button(cell, iconAt(skillListSlot, k, "skillListSlot"))) {
                // The view returns to the slot page even when AssignSkill found an empty entry and
                // wrote nothing.
                AssignSkill(skillSelect, k);
                shortcutPage = true;
                skillListPage = false;
            }
        }
    }
}

void SkillWindow::AssignSkill(int id, int sk) {
    // The first lookup turns the grid position into a database index, the second turns that index
    // into the skill.
    const int* index = slots_.at(*this, skillListSlot, sk, "skillListSlot");
    const Skil* s = index ? databaseSkill(*index) : nullptr;
    AttackTrigger& attacks = *player->getComponent<AttackTrigger>();
    // The slot must exist in every list it writes, or nothing is written.
    int* cost = attacks.slots.at(attacks, attacks.manaCost, id, "manaCost");
    Asset<Template>* carrier = attacks.slots.at(attacks, attacks.skillPrefab, id, "skillPrefab");
    Asset<AnimationClip>* clip = attacks.slots.at(attacks, attacks.skillAnimation, id, "skillAnimation");
    Asset<Image>* icon = attacks.slots.at(attacks, attacks.skillIcon, id, "skillIcon");
    int* shown = slots_.at(*this, skill, id, "skill");
    // A non-null s implies a non-null index, which is why index can be dereferenced below without
    // its own test. Testing all the pointers before the first write keeps cost, carrier, clip and
    // icon of a slot from belonging to different skills.
    if (!s || !cost || !carrier || !clip || !icon || !shown) return;

    *cost = s->manaCost;
    *carrier = s->skillPrefab;
    *clip = s->skillAnimation;
    // The state is found by the clip's name, so the main model's Animation must know the skill's
    // clip under that name.
    attacks.mainModel->getComponent<Animation>()->state(s->skillAnimation->name)->setLayer(16);
    *icon = s->icon;
    *shown = *index;
    log(std::to_string(sk));
}

const Skil* SkillWindow::databaseSkill(int index) {
    SkillData& data = *database->getComponent<SkillData>();
    return slots_.at(*this, data.skill, index, "SkillData skill");
}

Asset<Image> SkillWindow::iconAt(const std::vector<int>& list, int entry, const char* field) {
    const int* index = slots_.at(*this, list, entry, field);
    const Skil* s = index ? databaseSkill(*index) : nullptr;
    // The caller still draws a button with the empty icon, so a cell without a skill keeps taking
    // clicks.
    return s ? s->icon : Asset<Image>{};
}

namespace {
const Registration<SkillWindow> kSkillWindow("SkillWindow", [](auto& t) {
    WF_FIELDS(t, player, database, skill, skillListSlot);
    WF_STATE(t, menu, shortcutPage, skillListPage, skillSelect);
    WF_OPS(t, OnOffMenu);
});
}  // namespace

}  // namespace wf
