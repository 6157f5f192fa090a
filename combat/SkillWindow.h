#pragma once
// The skill window, on key "k": a paused two-page window in the GUI pass.
// The slot page shows the three skill slots; clicking one opens a grid of nine
// skills from the skill database, and clicking a skill puts it into that slot
// of the player's attack component. While open the game's time scale is 0 and
// the mouse cursor is free.
//
// Its lists have designer-set lengths; an index past the end of one (here or in
// the database or the attack component) counts as an empty slot: no icon, no
// assignment, one warning per list.

#include "combat/AttackTrigger.h"
#include "combat/SkillData.h"
#include "engine/core/Core.h"

#include <vector>

namespace wf {

class SkillWindow : public Component {
public:
    Ref<GameObject> player;    ///< carries the AttackTrigger; empty: this object (start hook)
    Ref<GameObject> database;  ///< carries the SkillData
    std::vector<int> skill = std::vector<int>(3, 0);  ///< database index shown in each slot
    std::vector<int> skillListSlot =
        std::vector<int>(9, 0);  ///< database index at each grid position, row by row
    bool menu = false;           ///< runtime: the window is open
    bool shortcutPage = true;    ///< runtime: the slot page shows
    bool skillListPage = false;  ///< runtime: the skill grid shows
    int skillSelect = 0;         ///< runtime: the slot being changed, 0…2

    /// Takes this object as the player when none is set.
    void start() override;
    /// Key "k" opens or closes the window.
    void update() override;
    /// Draws the open window and handles its buttons.
    void onGUI() override;

    /// Opens the window on its slot page, pausing the game and freeing the cursor; closes it,
    /// resuming the game and locking the cursor. Does nothing while closed and something else
    /// holds the game paused.
    void OnOffMenu();
    /// Puts the skill at grid position `sk` into slot `id` of the attack component and logs `sk`.
    void AssignSkill(int id, int sk);

private:
    /// The database skill at `index`, or nullptr (reported once) when there is none.
    const Skil* databaseSkill(int index);
    /// Icon of the database skill whose index `list` holds at `entry`; empty when there is none.
    Asset<Image> iconAt(const std::vector<int>& list, int entry, const char* field);

    SlotLookup slots_;
};

}  // namespace wf
