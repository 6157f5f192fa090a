#pragma once
// A retained UI button. A press that begins on it and is let go over it
// clicks it once, if it is interactable (its own flag and every canvas group
// above) and switched on; the click runs the level data's onClick calls in
// order, then the listeners added in code.

#include "engine/ui/PersistentCall.h"
#include "engine/ui/Selectable.h"

#include <functional>
#include <vector>

namespace wf {

class Button final : public Selectable {
public:
    std::vector<PersistentCall> onClick;

    void awake() override;
    void onPointerClick(const PointerEvent& e) override;

    /// Clicks as a completed press does: nothing unless interactable and active.
    void Press();
    /// Runs `listener` on every click, after the onClick calls.
    void addListener(std::function<void()> listener);
    void removeAllListeners();

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace wf
