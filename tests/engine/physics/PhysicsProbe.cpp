/*
 * Turns each physics callback into a text entry, kept on the probe and in a journal shared by all
 * probes, then runs the configured action if the kind matches. Recording comes first, so the
 * journal still holds the event that removed its owner.
 */
#include "tests/engine/physics/PhysicsProbe.h"

#include "tests/support/TestWorld.h"

#include <algorithm>
#include <fstream>

#include <unistd.h>

namespace wf::test {

void PhysicsProbe::record(const std::string& kind, Collider& other) {
    events.push_back(kind + " " + other.gameObject().name());
    journal().push_back(gameObject().name() + ": " + events.back());
    if (kind != actOn) return;
    if (action == "remove") world().destroy(gameObject());
    if (action == "removeNow") world().destroyImmediate(gameObject());
    if (action == "switchOff") gameObject().setActive(false);
    if (action == "null") unset->setActive(false);
}

std::vector<std::string>& PhysicsProbe::journal() {
    static std::vector<std::string> lines;
    return lines;
}

int PhysicsProbe::count(const std::string& what) const {
    // A prefix test: "enter" counts every enter event, "enter Floor" those of objects whose names
    // start with Floor.
    return int(std::count_if(events.begin(), events.end(),
                             [&](const std::string& e) { return e.rfind(what, 0) == 0; }));
}

namespace {
const Registration<PhysicsProbe> kProbe("PhysicsProbe", [](auto& t) { WF_FIELDS(t, actOn, action, unset); });
}  // namespace

}  // namespace wf::test
