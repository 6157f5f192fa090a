#pragma once
// Helpers shared by the core tests: an event list kept per world, a recorder
// component that writes every hook it receives into it, a module that writes
// the frame phases.

#include "tests/support/Near.h"
#include "tests/support/SceneText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>
#include <vector>

namespace wf::test {

/// Everything the test components and the phase probe saw, in order ("A.update").
struct Events {
    std::vector<std::string> list;
    bool phases = false;  ///< the probe module records frame phases ("module.render") when set
    void add(std::string e) { list.push_back(std::move(e)); }
    /// Events that start with `prefix`, in order.
    std::vector<std::string> with(const std::string& prefix) const;
    int count(const std::string& e) const;
};

inline Events& events(World& w) {
    return w.statics<Events>();
}

/// Registered as "TestRecorder": records "<label>.<hook>" for every hook.
class Recorder : public Component {
public:
    explicit Recorder(std::string l = "R") : label(std::move(l)) {}
    std::string label;

    void awake() override { rec("awake"); }
    void onEnable() override { rec("onEnable"); }
    void start() override { rec("start"); }
    void fixedUpdate() override { rec("fixedUpdate"); }
    void update() override { rec("update"); }
    void lateUpdate() override { rec("lateUpdate"); }
    void onGUI() override { rec("onGUI"); }
    void onDisable() override { rec("onDisable"); }
    void onDestroy() override { rec("onDestroy"); }

    void rec(const std::string& what) { events(world()).add(label + "." + what); }
};

/// Registered as "TestStartOnly": only the creation and start hooks.
class StartOnly : public Component {
public:
    explicit StartOnly(std::string l = "S") : label(std::move(l)) {}
    std::string label;
    void awake() override { events(world()).add(label + ".awake"); }
    void start() override { events(world()).add(label + ".start"); }
};

}  // namespace wf::test
