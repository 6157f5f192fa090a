/*
 * Registers UiProbe so scenes can create it and bindings can call its operations.
 */
#include "tests/engine/ui/UiProbe.h"

#include "engine/core/Registry.h"

namespace wf::test {
namespace {
const Registration<UiProbe> kProbe("UiProbe", [](auto& t) { WF_OPS(t, Clicked, TakeValue, TakeText); });
}  // namespace
}  // namespace wf::test
