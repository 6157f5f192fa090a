#pragma once
// Engine services (input, physics, audio, UI, rendering…) plug into the frame
// as modules. Each library registers its module once; every World makes one
// of each, in order of their `order` value.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace wf {

class World;

class Module {
public:
    virtual ~Module() = default;
    virtual void beginFrame(World&) {}   ///< first in the frame: sample input
    virtual void physicsStep(World&) {}  ///< after each physics tick's fixedUpdates: simulate, then events
    virtual void afterUpdate(World&) {}  ///< after frame ticks and due routines, before late ticks
    virtual void afterLateUpdate(World&) {}  ///< after late ticks: pose animation, audio clocks
    virtual void gui(World&) {}              ///< GUI passes (calls World::runGuiPass)
    virtual void render(World&) {}           ///< draw the frame
    virtual void endFrame(World&) {}         ///< after removals and scene loads
    virtual void sceneLoaded(World&) {}      ///< a new scene has been built and woken
};

/// A small integer per module class (the same for the whole process), for indexing a world's modules.
std::uint32_t moduleTypeIdOf(std::type_index type);
template <class T>
std::uint32_t moduleTypeId() {
    static const std::uint32_t id = moduleTypeIdOf(typeid(T));
    return id;
}

struct ModuleFactory {
    int order = 0;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Module>(World&)> create;
};

/// Process-wide list of module factories, filled by static registration.
std::vector<ModuleFactory>& moduleFactories();

/// Registers module type T (constructible from World&) to be made for every world.
template <class T>
struct ModuleRegistration {
    explicit ModuleRegistration(int order) {
        moduleFactories().push_back({order, typeid(T), [](World& w) { return std::make_unique<T>(w); }});
    }
};

}  // namespace wf
