#pragma once
// The world: every object of the running scene, the frame loop, the clocks,
// routines, invocations, scene loading and the engine modules.
//
// Frame order, each frame (step):
//   input (modules' beginFrame); start hooks of components not yet started;
//   physics ticks at 0.02 s of scaled time (at most kMaxPhysicsTicks), each
//   followed by the physics step and its events and the routines waiting for
//   a physics tick; frame ticks; routines and invocations that are due; late
//   ticks; GUI passes; render; then removals and a requested scene load.

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Field.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Module.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

namespace wf {

struct Template;
struct GameData;

struct WorldOptions {
    std::string contentRoot = "content";  ///< folder that asset paths are relative to
    std::uint64_t seed = 1;
    bool headless = true;  ///< no window: modules use their null backends
    std::string dataDir;   ///< stored-settings folder; empty: the user's data folder
    int screenWidth = 1280;
    int screenHeight = 720;
};

/// Refused level data: every error found, each "file: /json/pointer: reason".
class LevelDataError : public std::runtime_error {
public:
    explicit LevelDataError(std::vector<std::string> errors);
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::vector<std::string> errors_;
};

class World {
public:
    static constexpr int kMaxPhysicsTicks = 8;  ///< per frame; a longer frame loses the rest

    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const WorldOptions& options() const { return options_; }

    /// Runs one frame of `dt` real seconds (see the frame order above).
    void step(float dt);

    // Clocks, randomness, log, assets.
    const Time& time() const { return time_; }
    void setTimeScale(float scale);
    Random& random() { return random_; }
    Log& log() { return log_; }
    AssetStore& assets() { return assets_; }

    // Objects.
    /// A new active object at the origin, under `parent` if given.
    GameObject& createObject(const std::string& name, Transform* parent = nullptr);
    /// Clones an object (or a template's root) with all its children and
    /// components; references into the original's tree point into the clone.
    GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& instantiate(const Template& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Removes the object and everything below it at the end of the frame, or
    /// after `delaySeconds` of game time.
    void destroy(GameObject& object, float delaySeconds = 0);
    void destroy(Component& component, float delaySeconds = 0);
    /// Whether the object is removed, or its removal (or a parent's) is asked for and due by the
    /// end of this frame: from then on its components get no start hook, no ticks and no engine
    /// callbacks.
    bool removalPending(const GameObject& object) const;
    /// Removes at once: onDisable and onDestroy run now and references read empty.
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);
    /// Keeps a root object (and its children) when the scene changes.
    void keepAcrossScenes(GameObject& object);

    /// First active object with this name, or empty.
    Ref<GameObject> find(const std::string& name) const;
    /// First active object with this tag, or empty.
    Ref<GameObject> findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    template <class T>
    Ref<T> findObjectOfType() const;
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    /// Every live object that is not part of a template, in creation order (inactive ones too).
    std::vector<GameObject*> objects() const;
    /// Calls f(GameObject&) for each object objects() lists, without building the list. f may make
    /// objects (they are visited too) and remove them (they leave the list at the end of the frame).
    template <class F>
    void forEachObject(F&& f) const;
    std::vector<GameObject*> rootObjects() const;

    /// Asks the program to quit after this frame (the game's quit operation).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// A short line for the player (a saving problem, say), shown on screen by the UI for
    /// `seconds` of real time; a newer notice replaces the one shown.
    void showNotice(std::string text, double seconds = 4.0);
    /// The notice on screen now, or nullptr when none is due.
    const std::string* notice() const;

    // Scenes.
    /// The build list (and title); scene files are relative to the content folder.
    void setGame(const GameData& game);
    const GameData& game() const;
    int sceneCount() const;
    /// Build index of the running scene, or -1 before the first load.
    int sceneIndex() const { return sceneIndex_; }
    /// Asks for a single-scene load at the end of this frame.
    void loadScene(int buildIndex);
    void reloadScene() { loadScene(sceneIndex_); }
    /// Loads a scene at once (program start and tests); throws LevelDataError and keeps the running scene.
    void loadSceneNow(int buildIndex);
    /// Builds a scene from level data given as text (tests and tools); throws LevelDataError.
    void loadSceneJson(const std::string& json, const std::string& fileName = "<scene>", int buildIndex = 0);

    // Hooks.
    /// Runs `f` as the hook `hook` of component `c`: a null reference or other
    /// error ends the call with one log line. Returns false when it failed.
    template <class F>
    bool callHook(Component& c, const char* hook, F&& f);
    /// The loop behind every event delivered to an object's components (messages, trigger and
    /// collision events, controller hits, UI events): collects the components of `target` that
    /// `wanted(c)` accepts (never its Transform), then runs `call(c)` for each as hook `hook`
    /// (see callHook), skipping one that an earlier call removed or for which `ready(c)` is
    /// false by its turn. Receivers may add or remove components. Returns how many were called.
    template <class Wanted, class Call, class Ready>
    int callReceivers(GameObject& target, const char* hook, Wanted&& wanted, Call&& call, Ready&& ready);
    template <class Wanted, class Call>
    int callReceivers(GameObject& target, const char* hook, Wanted&& wanted, Call&& call) {
        return callReceivers(target, hook, wanted, call, [](Component&) { return true; });
    }
    /// One GUI pass over every active component with a GUI hook.
    void runGuiPass();
    /// Component and hook running now, for diagnostics.
    const Component* currentComponent() const { return current_.component; }

    // Routines and invocations (components call these through their helpers).
    RoutineId startRoutine(Component& owner, Routine routine, const std::string& name = {});
    void stopRoutine(RoutineId id);
    void stopRoutines(const Component& owner);
    int activeRoutineCount() const;
    void invoke(Component& owner, const std::string& name, float delay, float repeat, bool repeating);
    void cancelInvoke(const Component& owner, const std::string* name);
    bool isInvoking(const Component& owner, const std::string* name) const;
    /// Calls the registered operation `name` on `c`; returns false (logging an error) when it has none.
    bool callOperation(Component& c, const std::string& name, const Value& arg = {},
                       const char* why = "call");

    // Class-wide values: one T per world, kept across scene loads.
    template <class T>
    T& statics();

    // Modules.
    template <class T>
    T& module() const;
    template <class T>
    T* findModule() const;

    // Trace: a sink that receives one JSON object per event.
    using TraceSink = std::function<void(const Json&)>;
    void setTraceSink(TraceSink sink) { trace_ = std::move(sink); }
    /// Sends an event to the trace sink, adding frame and time.
    void trace(Json event);
    bool tracing() const { return static_cast<bool>(trace_); }

    // Slots behind references.
    GameObject* objectAt(Handle h) const;
    Component* componentAt(Handle h) const;

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class LevelLoader;

    struct Slot {
        GameObject* object = nullptr;
        Component* component = nullptr;
        std::uint32_t generation = 1;
    };
    struct RoutineEntry;
    struct Invocation;
    struct HookContext {
        const Component* component = nullptr;
        const char* hook = nullptr;
    };
    struct PendingDestroy {
        Handle handle;
        bool isComponent;
        double due;
    };

    Handle allocSlot(GameObject* o, Component* c);
    void freeSlot(Handle h);
    GameObject& newObject(const std::string& name, Transform* parent, bool dormant);
    void registerComponent(Component& c, unsigned hooks);
    void wake(GameObject& root);
    void wakeComponent(Component& c);
    void ensureStarted(Component& c);
    bool live(const Component& c) const;
    void runStarts();
    void runList(std::vector<Component*>& list, const char* hook, void (Component::*fn)());
    static constexpr size_t kListAhead = 4;  ///< how far ahead askAhead reads: one link per place
    static void askAhead(const std::vector<Component*>& list, size_t i);
    void resumeRoutines(bool physicsTick);
    void resumeEntry(RoutineEntry& e);
    void runInvocations();
    void endOfFrame();
    void applySceneLoad(int index);
    void unloadScene();
    /// Replaces the running scene with staged objects: unload, then make them live and wake them.
    /// Loads from the build list are traced; scenes given as text (tests, tools) are not.
    void replaceScene(const std::vector<GameObject*>& staged, int buildIndex, const std::string& file,
                      bool fromBuildList);
    /// Clears the dormant flag of an object and everything below it (hooks not run yet).
    void clearDormant(GameObject& root);
    void compact();
    void onActiveChanged(GameObject& o, bool nowActive);
    void removeObject(GameObject& o);
    void removeComponent(Component& c);
    void reportFailure(Component& c, const char* hook, const std::exception& e, const void* where);
    GameObject& cloneTree(const GameObject& src, Transform* parent, std::map<std::uint32_t, Handle>& remap,
                          bool dormant, std::vector<Component*>& made);
    GameObject& instantiateImpl(const GameObject& original, const Vec3* position, const Quat* rotation,
                                Transform* parent);
    void stopRoutinesOfObject(const GameObject& o);

    WorldOptions options_;
    Time time_;
    double fixedAccumulator_ = 0;
    long fixedTicks_ = 0;
    Random random_;
    Log log_;
    AssetStore assets_;
    std::unique_ptr<GameData> game_;
    int sceneIndex_ = -1;
    std::optional<int> pendingScene_;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<std::unique_ptr<GameObject>>
        objects_;  // creation order; removed ones freed at the end of the frame
    std::vector<Component*> updateList_, lateList_, fixedList_, guiList_;
    std::vector<Component*> pendingStart_;
    std::vector<PendingDestroy> pendingDestroy_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<Invocation> invocations_;
    RoutineId nextRoutine_ = 1;
    std::uint64_t nextInvocation_ = 1;
    bool needsCompact_ = false;
    bool releaseAssets_ = false;  // a scene was replaced: drop its assets once its objects are freed
    bool quitRequested_ = false;
    HookContext current_;

    std::map<std::type_index, std::shared_ptr<void>> statics_;
    std::string notice_;
    double noticeUntil_ = -1;  ///< unscaled time the notice goes away
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<Module*> moduleById_;  // by moduleTypeId; null where that module is not linked
    TraceSink trace_;
};

/// A listener for a button, a slider or any callback a component hands out in code: it calls
/// `owner`'s member `fn` as the hook `hook` of `owner` (a failure ends that call with one log
/// line) and does nothing once `owner` is removed. The listener's arguments are passed on when
/// `fn` takes them.
///
///   slider.addListener(ownerBound(*this, "sliderChanged", &VolumeSlider::sliderChanged));
template <class C, class F>
auto ownerBound(C& owner, const char* hook, F fn) {
    return [self = Ref<C>(&owner), hook, fn](auto&&... args) {
        C* c = self.get();
        if (!c) return;
        c->world().callHook(*c, hook, [&] {
            if constexpr (std::is_invocable_v<F, C&, decltype(args)...>)
                std::invoke(fn, *c, std::forward<decltype(args)>(args)...);
            else
                std::invoke(fn, *c);
        });
    };
}

// ---- templates ----

template <class F>
bool World::callHook(Component& c, const char* hook, F&& f) {
    const HookContext saved = current_;
    current_ = {&c, hook};
    bool ok = true;
    try {
        f();
    } catch (const NullReferenceError& e) {
        reportFailure(c, hook, e, e.where());
        ok = false;
    } catch (const std::exception& e) {
        reportFailure(c, hook, e, nullptr);
        ok = false;
    }
    current_ = saved;
    return ok;
}

template <class Wanted, class Call, class Ready>
int World::callReceivers(GameObject& target, const char* hook, Wanted&& wanted, Call&& call, Ready&& ready) {
    // Receivers are few: they are kept on the stack unless an object has very many. Messages nest
    // (a receiver may send one), so there is no shared scratch list.
    constexpr size_t kOnStack = 16;
    Handle onStack[kOnStack];
    std::vector<Handle> more;
    size_t count = 0;
    for (const auto& c : target.components())
        if (c.get() != &target.transform() && !c->destroyed_ && wanted(*c)) {
            if (count < kOnStack)
                onStack[count] = c->handle_;
            else
                more.push_back(c->handle_);
            ++count;
        }
    int called = 0;
    for (size_t i = 0; i < count; ++i) {
        const Handle h = i < kOnStack ? onStack[i] : more[i - kOnStack];
        Component* c = componentAt(h);
        if (!c || !ready(*c)) continue;
        ++called;
        callHook(*c, hook, [&] { call(*c); });
    }
    return called;
}

template <class T>
T& World::statics() {
    auto& p = statics_[typeid(T)];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
}

template <class T>
T* World::findModule() const {
    const std::uint32_t id = moduleTypeId<T>();
    return id < moduleById_.size() ? static_cast<T*>(moduleById_[id]) : nullptr;
}

template <class T>
T& World::module() const {
    T* m = findModule<T>();
    if (!m) throw std::logic_error(std::string("engine module not linked: ") + typeid(T).name());
    return *m;
}

template <class F>
void World::forEachObject(F&& f) const {
    // By index: f may make objects, which grows the list.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.destroyed_ && !o.dormant_) f(o);
    }
}

template <class T>
Ref<T> World::findObjectOfType() const {
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy())
            if (auto r = o->getComponent<T>()) return r;
    return {};
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy())
            o->template forEachComponent<T>([&](T& c) { out.push_back(&c); });
    return out;
}

}  // namespace wf
