/*
 * One table gives each registered name its death clip and whether it walks, and serves both the
 * registration at program start and the lookup while playing. A live target moves until a "cub"
 * collider enters its trigger; that plays the clip, sets die and schedules the removal. From then
 * on update only renews the tag until the object is gone.
 */
#include "siege/SiegeTarget.h"

#include "engine/anim/Animation.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

namespace wf {

const std::vector<SiegeTarget::Member>& SiegeTarget::members() {
    // Built on the first call, so it is ready for kRegistrations, which asks for it during static
    // initialisation.
    static const std::vector<Member> table = {
        {"Human5", true, "D1-DOWN-2"},   {"Human6", true, "D1-DOWN-6"},   {"Human7", true, "D1-DOWN-5"},
        {"Human11", true, "D3-DEAD1"},   {"Human12", true, "D3-DEAD2"},   {"Human13", true, "D3-DEAD3"},
        {"Human14", true, "D3-DEAD4"},   {"KORABL11", true, "A20-K-D1"},  {"KORABL22", true, "A20-K-D2"},
        {"KORABL33", true, "A20-K-D3"},  {"KATAPYLTA1", false, "C12-D1"}, {"KATAPYLTA2", false, "C12-D2"},
        {"Morsk11", false, "D1-DOWN-6"}, {"Morsk22", false, "D1-DOWN-7"}, {"PR1", false, "A20-P-D1"},
        {"PR2", false, "A20-P-D2"},      {"PR3", false, "A20-P-D3"},
    };
    return table;
}

const SiegeTarget::Member& SiegeTarget::member() const {
    for (const Member& m : members())
        if (typeName() == m.name) return m;
    // An unlisted name behaves as the first row, a walking target.
    return members().front();
}

void SiegeTarget::update() {
    if (die) {
        // Every frame while it lingers, so a hit counts only while scene data's tag still stands.
        gameObject().setTag("Dead");
        return;
    }
    if (member().moves) transform().translate(Vec3{0, 0, MoveSpeed * time().deltaTime}, Space::Self);
}

void SiegeTarget::onTriggerEnter(Collider& other) {
    // Without the test of die, a second projectile would restart the clip and schedule another
    // removal while the body lingers.
    if (!other.gameObject().compareTag("cub") || die) return;
    Animation& anim = deref(getComponent<Animation>().get(), "the target has no Animation");
    anim.play(member().deathClip, PlayMode::StopAll);
    die = true;
    // The removal is delayed, so update still runs on the dead target for Lifetime seconds.
    world().destroy(gameObject(), Lifetime);
}

namespace {
struct Registrations {
    Registrations() {
        for (const SiegeTarget::Member& m : SiegeTarget::members()) {
            // MoveSpeed becomes a scene field only for the names that walk.
            if (m.moves)
                Registration<SiegeTarget>(m.name, [](auto& t) {
                    WF_FIELDS(t, Lifetime, MoveSpeed);
                    WF_STATE(t, die);
                });
            else
                Registration<SiegeTarget>(m.name, [](auto& t) {
                    WF_FIELDS(t, Lifetime);
                    WF_STATE(t, die);
                });
        }
    }
};
const Registrations kRegistrations;
}  // namespace

}  // namespace wf
