#pragma once
// The keyboard-and-mouse player's attacks. Holding "Fire1" runs a melee combo:
// each step plays the next combo clip, lunges the player forward for 0.2 s and
// after a wind-up clones a melee damage carrier at the attack point; the last
// step is followed by a recovery pause as long as its clip. "Fire2" casts the
// skill of the slot chosen with keys "1"–"3": the skill clip plays, the camera
// locks on, and near the clip's end the skill carrier is cloned. While an
// attack runs the motor obeys no input. The attack point follows the orbit
// camera's aim every frame, so carriers fly where the camera looks.
//
// Its lists have designer-set lengths; an index past the end of one (a combo
// step, a skill slot) counts as an empty entry and is reported once per list.

#include "engine/anim/Animation.h"
#include "engine/core/Core.h"
#include "engine/core/Image.h"
#include "player/FPSInputController.h"

#include <set>
#include <string>
#include <vector>

namespace wf {

/// Entries of designer-set lists looked up by index: an index outside a list is an empty slot,
/// and the first miss of each list writes one warning naming the owner and the list.
class SlotLookup {
public:
    /// Entry `index` of `list`, or nullptr when the list has no such entry.
    template <class V>
    auto* at(const Component& owner, V& list, int index, const char* field) {
        if (index >= 0 && static_cast<std::size_t>(index) < list.size()) return &list[index];
        miss(owner, field, index, list.size());
        return static_cast<decltype(&list[0])>(nullptr);
    }

private:
    void miss(const Component& owner, const char* field, int index, std::size_t size);
    std::set<std::string> reported_;
};

class AttackTrigger : public Component {
public:
    Ref<GameObject> mainModel;     ///< whose legacy animation plays the attacks; empty: this object
    Ref<Transform> attackPoint;    ///< where carriers are cloned; re-aimed along the camera every frame
    Asset<Template> attackPrefab;  ///< melee damage carrier
    std::vector<Asset<Template>> skillPrefab{3};  ///< skill carrier of each skill slot
    bool atkDelay = false;                        ///< runtime: recovery pause after the last combo step
    bool freeze = false;                          ///< runtime: no attack point could be had; inert for good
    std::vector<Asset<Image>> skillIcon{3};       ///< icon of each skill slot (the skill window writes it)
    int skillIconSize = 80;                       ///< icon size for level data; nothing here reads it
    float attackSpeed = 0.15f;                    ///< seconds: recovery after a step, and gap before the next
    float nextFire = 0;                           ///< runtime: game time before which nothing starts
    float atkDelay1 = 0.1f;                       ///< seconds: wind-up from a step's clip to its carrier
    float skillDelay = 0.3f;                      ///< seconds: cool-down after a skill's carrier
    std::vector<Asset<AnimationClip>> attackCombo{3};     ///< combo step clips, in order
    std::vector<Asset<Template>> attackAudioClip{3};      ///< sound object of each combo step
    float attackAnimationSpeed = 1;                       ///< playback speed of combo clips
    std::vector<Asset<AnimationClip>> skillAnimation{3};  ///< cast clip of each skill slot
    float skillAnimationSpeed = 1;                        ///< playback speed of skill clips
    std::vector<int> manaCost = std::vector<int>(3, 0);   ///< mana cost of each slot; no mana is spent
    Asset<AnimationClip> hurt;            ///< runtime: the hurt clip, taken from PlayerAnimation at creation
    int knockSTR = 6;                     ///< units/s: knock-back speed while flinching
    int attackSTR = 6;                    ///< units/s: forward lunge speed during a combo step
    bool meleefwd = false;                ///< runtime: the lunge runs
    bool isCasting = false;               ///< runtime: a combo or skill runs
    int c = 0;                            ///< runtime: index of the next combo step
    int conCombo = 0;                     ///< runtime: combo steps asked for and not yet dealt
    Ref<Transform> Maincam;               ///< the main camera; empty: the object tagged "MainCamera"
    Ref<GameObject> MaincamPrefab;        ///< camera reference for level data; nothing reads it
    Asset<Template> attackPointPrefab;    ///< cloned as the attack point when attackPoint is empty
    int str = 0;                          ///< strength handed to every carrier
    int matk = 0;                         ///< magic attack handed to every carrier
    Asset<Image> aimIcon;                 ///< aim icon for level data; not drawn here
    int aimIconSize = 40;                 ///< aim icon size for level data
    bool flinch = false;                  ///< runtime: the knock-back runs
    int skillEquip = 0;                   ///< skill slot that "Fire2" casts, 0…2
    Vec3 knock{0, 0, 0};                  ///< runtime: knock-back direction
    Ref<FPSInputController> FPSInputCon;  ///< runtime: the input controller on this object

    /// Finds its neighbours and the camera, tags the object "Player", puts the combo clips on layer 15
    /// and the skill clips on layer 16, and makes the attack point (or logs "Please assign Attack Point").
    void awake() override;
    /// Knock-back, lunge, aiming and the attack input; nothing while frozen, recovering or paused.
    void update() override;

    /// Routine: deals combo steps while some are asked for, then gives the motor back.
    Routine AttackCombo();
    /// Routine: the 0.2 s forward lunge.
    Routine MeleeDash();
    /// Routine: casts the skill of slot `skillID`.
    Routine MagicSkill(int skillID);
    /// Routine: the 0.2 s knock-back window.
    Routine KnockBack();
    /// The hurt reaction: knocks the player along `direction` (a unit vector) and plays the hurt clip.
    void Flinch(Vec3 direction);

    /// Lists looked up by index, for the skill window too.
    SlotLookup slots;

private:
    Animation& model() const;
    void setMotorControl(bool on);
    /// Clones a carrier template at the attack point and hands it this player's values.
    void release(const Asset<Template>& carrier);
};

}  // namespace wf
