#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace wf {

void Button::awake() {
    Selectable::awake();
    // A button has no value of its own to pass, so an operation that needs one needs a fixed argument.
    for (size_t i = 0; i < onClick.size(); ++i) {
        const PersistentCall& c = onClick[i];
        const TypeInfo* info = Registry::instance().find(c.component);
        const OperationInfo* op = info ? info->op(c.operation) : nullptr;
        const bool needsArgument = c.component == "GameObject" || (op && !op->argument.empty());
        if (needsArgument && c.argument.value.empty())
            world().log().error("Button '" + gameObject().name() + "' onClick[" + std::to_string(i) +
                                "]: " + c.component + "." + c.operation + " needs an argument");
    }
}

void Button::onPointerClick(const PointerEvent&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    // Calls may change this button (or remove it); work from copies.
    const std::vector<PersistentCall> calls = onClick;
    const auto listeners = listeners_;
    const std::string name = gameObject().name();
    for (size_t i = 0; i < calls.size(); ++i)
        calls[i].invoke(world(), Value{}, "Button '" + name + "' onClick[" + std::to_string(i) + "]");
    for (const auto& l : listeners) l();
}

void Button::addListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

void Button::removeAllListeners() {
    listeners_.clear();
}

namespace {
const Registration<Button> kButton("Button", [](auto& t) {
    t.template base<Selectable>();
    WF_FIELDS(t, onClick);
    WF_OPS(t, Press);
});
}  // namespace

}  // namespace wf
