#pragma once
// A component that records the operations UI bindings call on it.

#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace wf::test {

struct UiProbe : Component {
    int clicks = 0;
    std::vector<float> values;
    std::vector<std::string> texts;

    void Clicked() { ++clicks; }
    void TakeValue(float v) { values.push_back(v); }
    void TakeText(std::string s) { texts.push_back(std::move(s)); }
};

}  // namespace wf::test
