#include "tests/engine/core/CoreTestSupport.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace wf::test {

std::vector<std::string> Events::with(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : list)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

int Events::count(const std::string& e) const {
    return static_cast<int>(std::count(list.begin(), list.end(), e));
}

namespace {

// Writes the frame phases of worlds that ask for it, and runs a GUI pass as
// the UI library will, so that GUI hooks take part in the frame-order tests.
class PhaseProbe : public Module {
public:
    explicit PhaseProbe(World&) {}
    void beginFrame(World& w) override { note(w, "beginFrame"); }
    void physicsStep(World& w) override { note(w, "physicsStep"); }
    void afterUpdate(World& w) override { note(w, "afterUpdate"); }
    void afterLateUpdate(World& w) override { note(w, "afterLateUpdate"); }
    void gui(World& w) override {
        if (events(w).phases) w.runGuiPass();
    }
    void render(World& w) override { note(w, "render"); }
    void endFrame(World& w) override { note(w, "endFrame"); }
    void sceneLoaded(World& w) override { note(w, "sceneLoaded"); }

private:
    static void note(World& w, const char* phase) {
        if (events(w).phases) events(w).add(std::string("module.") + phase);
    }
};

const ModuleRegistration<PhaseProbe> kProbe(1000);

const Registration<Recorder> kRecorder("TestRecorder", [](auto& t) { t.field("label", &Recorder::label); });
const Registration<StartOnly> kStartOnly("TestStartOnly",
                                         [](auto& t) { t.field("label", &StartOnly::label); });

}  // namespace

}  // namespace wf::test
