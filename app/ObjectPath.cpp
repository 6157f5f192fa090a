/*
 * Turns a text path into steps and walks them down the scene tree. Each step gathers the objects
 * of its name and lets pick choose one, whose children are the candidates for the next step. A
 * malformed path and a step without a match both end in nullptr.
 */
#include "app/ObjectPath.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <charconv>

namespace wf {

// On failure `steps` may still hold the parts before the bad one, so callers go by the result.
bool parseObjectPath(const std::string& path, std::vector<PathStep>& steps) {
    steps.clear();
    std::size_t from = 0;
    // The `<=` lets a trailing slash count as an empty last part: for "A/" the second round starts
    // at 2, the size, and fails. An empty path fails the same way.
    while (from <= path.size()) {
        const std::size_t to = std::min(path.find('/', from), path.size());
        std::string part = path.substr(from, to - from);
        PathStep step;
        if (!part.empty() && part.back() == ']') {
            const std::size_t open = part.rfind('[');
            if (open == std::string::npos) return false;
            const char* first = part.data() + open + 1;
            const char* last = part.data() + part.size() - 1;
            const auto r = std::from_chars(first, last, step.index);
            // Rejects "[]", "[1x]" and "[-1]"; a negative index must not get through, since -1
            // means that none was given.
            if (r.ec != std::errc() || r.ptr != last || step.index < 0) return false;
            part.resize(open);
        }
        if (part.empty()) return false;
        step.name = part;
        steps.push_back(step);
        from = to + 1;
    }
    return !steps.empty();
}

namespace {

/// The object among `candidates` (in creation order) that a step picks.
GameObject* pick(const std::vector<GameObject*>& candidates, const PathStep& step) {
    if (step.index >= 0)
        return step.index < static_cast<int>(candidates.size())
                   ? candidates[static_cast<std::size_t>(step.index)]
                   : nullptr;
    for (GameObject* o : candidates)
        if (o->activeInHierarchy()) return o;
    return candidates.empty() ? nullptr : candidates.front();
}

}  // namespace

GameObject* findObjectByPath(const World& world, const std::string& path) {
    std::vector<PathStep> steps;
    if (!parseObjectPath(path, steps)) return nullptr;
    std::vector<GameObject*> candidates;
    const bool single = steps.size() == 1;
    // A lone name may be any object; the first step of a longer path is a root.
    for (GameObject* o : world.objects())
        if (o->name() == steps[0].name && (single || !o->transform().parent())) candidates.push_back(o);
    GameObject* at = pick(candidates, steps[0]);
    for (std::size_t i = 1; at && i < steps.size(); ++i) {
        // Destroyed children are left out, so an index counts living ones only.
        candidates.clear();
        for (Transform* child : at->transform().children())
            if (child->gameObject().name() == steps[i].name && child->gameObject().alive())
                candidates.push_back(&child->gameObject());
        at = pick(candidates, steps[i]);
    }
    return at;
}

}  // namespace wf
