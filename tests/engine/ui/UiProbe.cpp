#include "tests/engine/ui/UiProbe.h"

#include "engine/core/Registry.h"

namespace wf::test {
namespace {
const Registration<UiProbe> kProbe("UiProbe", [](auto& t) {
    t.op("Clicked", &UiProbe::Clicked);
    t.op("TakeValue", &UiProbe::TakeValue);
    t.op("TakeText", &UiProbe::TakeText);
});
}  // namespace
}  // namespace wf::test
