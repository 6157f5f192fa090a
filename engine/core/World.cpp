/*
 * Owns the game objects and components and drives them frame by frame. They are reached from
 * outside through slot handles, whose generation tells a reused slot from its former occupant.
 * step advances the clocks, then runs starts, physics ticks, updates, routines, invocations, late
 * updates and the module stages in a fixed order. Removal has two stages: hooks run and handles
 * die first, while memory is freed in compact at the end of a frame, so raw pointers held by a
 * running pass stay valid. Scene changes asked for through loadScene also wait for the end of the
 * frame.
 */
#include "engine/core/World.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace wf {

struct World::RoutineEntry {
    RoutineId id = 0;
    Component* owner = nullptr;
    Handle ownerHandle;
    std::string name;
    Routine top;
    RoutineTask task;
    // Deadline for timed waits: game time for Seconds, unscaled time for RealSeconds. Other waits
    // ignore it.
    double until = 0;
    long waitFrame = 0;
    long waitTick = 0;
    bool finished = false;
};

// A delayed or repeating call by operation name. The owner is kept as a handle, so an entry whose
// component has gone resolves to null instead of dangling.
struct World::Invocation {
    std::uint64_t seq = 0;
    Handle owner;
    std::string name;
    double due = 0;
    float repeat = 0;
    bool repeating = false;
    bool cancelled = false;
};

namespace {
// Clocks add up float frame times, so five frames of 0.02 s fall a few
// nanoseconds short of 0.1 s; anything due within a microsecond is due now
// (the same slack the physics ticks get).
constexpr double kDueSlack = 1e-6;

std::string joinErrors(const std::vector<std::string>& errors) {
    std::string s;
    for (const auto& e : errors) s += (s.empty() ? "" : "\n") + e;
    return s;
}
}  // namespace

LevelDataError::LevelDataError(std::vector<std::string> errors)
    : std::runtime_error(joinErrors(errors)), errors_(std::move(errors)) {}

// Hands out dense ids in the order types are first asked for: 0, 1, 2 and so on, used as indices
// into moduleById_. The size is read before the insertion, and a type already present keeps its
// number. The mutex guards a table shared by all worlds in the process.
std::uint32_t moduleTypeIdOf(std::type_index type) {
    static std::mutex mutex;
    static std::map<std::type_index, std::uint32_t> ids;
    std::lock_guard lock(mutex);
    return ids.try_emplace(type, std::uint32_t(ids.size())).first->second;
}

std::vector<ModuleFactory>& moduleFactories() {
    static std::vector<ModuleFactory> factories;
    return factories;
}

// ---- references ----

GameObject* resolveObject(const World* world, Handle h) {
    return world ? world->objectAt(h) : nullptr;
}
Component* resolveComponent(const World* world, Handle h) {
    return world ? world->componentAt(h) : nullptr;
}
Handle handleOf(const GameObject& o) {
    return o.handle();
}
Handle handleOf(const Component& c) {
    return c.handle();
}
World* worldOf(const GameObject& o) {
    return &o.world();
}
World* worldOf(const Component& c) {
    return &c.world();
}

GameObject* World::objectAt(Handle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.object : nullptr;
}

Component* World::componentAt(Handle h) const {
    if (h.index == 0 || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.component : nullptr;
}

// Reuses the most recently freed slot before growing the table. The slot's generation was raised
// when it was freed, so the new handle differs from those that named the former occupant.
Handle World::allocSlot(GameObject* o, Component* c) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = o;
    slots_[index].component = c;
    return {index, slots_[index].generation};
}

// Raising the generation is what makes old handles read as empty: when slot 5 at generation 3 is
// freed it moves to 4, and {5, 3} no longer matches. The check at the top turns a second free with
// the same handle into a no-op, which keeps an index from entering freeSlots_ twice.
void World::freeSlot(Handle h) {
    if (h.index == 0 || h.index >= slots_.size() || slots_[h.index].generation != h.generation) return;
    Slot& s = slots_[h.index];
    s.object = nullptr;
    s.component = nullptr;
    ++s.generation;
    freeSlots_.push_back(h.index);
}

// ---- construction ----

World::World(WorldOptions options) : options_(std::move(options)), random_(options_.seed), assets_(*this) {
    slots_.push_back({});  // index 0 is "nothing"
    assets_.setRoot(options_.contentRoot);
    game_ = std::make_unique<GameData>();
    // A copy is sorted, so the shared list keeps its registration order, and the stable sort keeps
    // that order among equals. The result fixes the sequence in which modules run within each
    // stage of step.
    auto factories = moduleFactories();
    std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.order < b.order; });
    for (auto& f : factories) {
        modules_.push_back(f.create(*this));
        const std::uint32_t id = moduleTypeIdOf(f.type);
        if (id >= moduleById_.size()) moduleById_.resize(id + 1, nullptr);
        moduleById_[id] = modules_.back().get();
    }
}

World::~World() {
    // Tear down like a scene unload so components release engine resources in order.
    // Index loop: onDestroy hooks may still make objects (death effects).
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject& o = *objects_[i];
        if (!o.destroyed_ && !o.transform().parent()) removeObject(o);
    }
    // Routine frames go before their components, and components before the modules, so a
    // component's destructor still finds the modules in place.
    routines_.clear();
    objects_.clear();
    modules_.clear();
}

void World::setTimeScale(float scale) {
    time_.timeScale = std::max(0.0f, scale);
}

void World::setGame(const GameData& game) {
    *game_ = game;
}
const GameData& World::game() const {
    return *game_;
}
int World::sceneCount() const {
    return static_cast<int>(game_->scenes.size());
}

// ---- objects ----

GameObject& World::newObject(const std::string& name, Transform* parent, bool dormant) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& o = *owned;
    o.name_ = name;
    o.dormant_ = dormant;
    o.handle_ = allocSlot(&o, nullptr);
    objects_.push_back(std::move(owned));
    auto t = std::make_unique<Transform>();
    o.transform_ = t.get();
    o.attach(std::move(t), 0);
    if (parent) {
        o.transform_->parent_ = parent;
        parent->children_.push_back(o.transform_);
        // A child starts active only if its parent is, and takes over dormancy, so a piece added
        // to a tree that is still being built does not come alive early.
        o.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
        if (parent->gameObject().dormant_) o.dormant_ = true;
    }
    return o;
}

GameObject& World::createObject(const std::string& name, Transform* parent) {
    GameObject& o = newObject(name, parent, false);
    if (tracing()) trace({{"event", "create"}, {"object", name}});
    return o;
}

// Each flag puts the component in one list, which runList walks in order of registration. The
// lists hold raw pointers, so compact must prune them before the component is freed.
void World::registerComponent(Component& c, unsigned hooks) {
    c.hooks_ = hooks;
    if (hooks & kHookUpdate) updateList_.push_back(&c);
    if (hooks & kHookLateUpdate) lateList_.push_back(&c);
    if (hooks & kHookFixedUpdate) fixedList_.push_back(&c);
    if (hooks & kHookGui) guiList_.push_back(&c);
}

bool World::live(const Component& c) const {
    return c.awoken_ && !c.destroyed_ && c.enabled_ && c.gameObject_->activeInHierarchy_;
}

// Runs awake and onEnable at once but only queues start, which follows in runStarts or in the
// component's first pass through runList. On a dormant or inactive object nothing happens; the
// component is woken later through wake or onActiveChanged.
void World::wakeComponent(Component& c) {
    if (c.awoken_ || c.destroyed_) return;
    GameObject& o = *c.gameObject_;
    if (o.dormant_ || !o.activeInHierarchy_) return;
    // Set before the hook, so that a nested wake from inside awake does not run it twice.
    c.awoken_ = true;
    callHook(c, "awake", [&] { c.awake(); });
    if (!c.destroyed_ && c.enabled_ && o.activeInHierarchy_) callHook(c, "onEnable", [&] { c.onEnable(); });
    if (!c.destroyed_) pendingStart_.push_back(&c);
}

void World::wake(GameObject& root) {
    if (root.dormant_ || root.destroyed_ || !root.activeInHierarchy_) return;
    // Components may add children or components while waking; walk copies.
    std::vector<Component*> comps;
    for (auto& c : root.components_) comps.push_back(c.get());
    for (Component* c : comps) wakeComponent(*c);
    std::vector<Transform*> kids = root.transform_->children_;
    for (Transform* t : kids) wake(t->gameObject());
}

void World::ensureStarted(Component& c) {
    if (c.started_ || !live(c)) return;
    c.started_ = true;
    callHook(c, "start", [&] { c.start(); });
}

void World::runStarts() {
    // An object that asked for its own removal (a duplicate that removes itself in its creation
    // hook) must not start: its start could undo what the original set up.
    // The list may grow while starts run (objects made in start hooks); index loop on purpose.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->destroyed_ || c->started_ || !live(*c)) continue;
        if (!pendingDestroy_.empty() && removalPending(*c->gameObject_)) continue;
        ensureStarted(*c);
    }
    // Components that are disabled or sit on an inactive object are neither destroyed nor started,
    // so they stay queued until they become live.
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_ || c->started_; });
}

// Only the root is marked, because unloadScene looks at roots and removes whole trees. Keeping a
// child therefore keeps its ancestors and siblings too.
void World::keepAcrossScenes(GameObject& object) {
    Transform* root = &object.transform();
    while (root->parent()) root = root->parent();
    root->gameObject().persistent_ = true;
}

Ref<GameObject> World::find(const std::string& name) const {
    if (name.find('/') != std::string::npos) {
        // A path: first name is a root, the rest go down.
        const std::string first = name.substr(0, name.find('/'));
        // For "Ship/Hull/Door" the roots named Ship are searched for "Hull/Door". If several roots
        // share the name, the search goes on until one of them has an active object at that path.
        for (auto& o : objects_)
            if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy_ && !o->transform_->parent_ &&
                o->name_ == first)
                if (Transform* t = o->transform_->find(name.substr(first.size() + 1)))
                    if (t->gameObject().activeInHierarchy_) return Ref<GameObject>(&t->gameObject());
        return {};
    }
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy_ && o->name_ == name)
            return Ref<GameObject>(o.get());
    return {};
}

Ref<GameObject> World::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy_ && o->tag_ == tag)
            return Ref<GameObject>(o.get());
    return {};
}

std::vector<GameObject*> World::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && !o->transform_->parent_) out.push_back(o.get());
    return out;
}

// ---- cloning ----

GameObject& World::cloneTree(const GameObject& src, Transform* parent, std::map<std::uint32_t, Handle>& remap,
                             bool dormant, std::vector<Component*>& made) {
    // Copies src and its subtree and records the original's slot index against the clone's handle.
    // Objects and components draw from the same slots, so one map serves both. References are not
    // redirected yet, since a field may point at a part of the tree that has still to be copied.
    GameObject& o = newObject(src.name_, parent, dormant);
    o.tag_ = src.tag_;
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.activeInHierarchy_ = src.activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    remap[src.handle_.index] = o.handle_;
    Transform& st = *src.transform_;
    o.transform_->localPosition_ = st.localPosition_;
    o.transform_->localRotation_ = st.localRotation_;
    o.transform_->localScale_ = st.localScale_;
    remap[st.handle_.index] = o.transform_->handle_;
    for (auto& c : src.components_) {
        if (c.get() == src.transform_ || c->destroyed_) continue;
        const TypeInfo* info = c->type_;
        if (!info || !info->create) {
            log_.warning("cannot clone component of unregistered type on '" + src.name_ + "'");
            continue;
        }
        std::unique_ptr<Component> copy = info->create();
        for (const FieldInfo* f : info->fields()) f->type().copy(f->access(c.get()), f->access(copy.get()));
        copy->enabled_ = c->enabled_;
        Component& ref = *copy;
        o.attach(std::move(copy), info->hooks, info);
        remap[c->handle_.index] = ref.handle_;
        made.push_back(&ref);
    }
    for (Transform* child : st.children_) cloneTree(child->gameObject(), o.transform_, remap, dormant, made);
    return o;
}

GameObject& World::instantiateImpl(const GameObject& original, const Vec3* position, const Quat* rotation,
                                   Transform* parent) {
    std::map<std::uint32_t, Handle> remap;
    std::vector<Component*> made;
    // Built dormant and without a parent, so no component wakes on a half-made copy.
    GameObject& root = cloneTree(original, nullptr, remap, true, made);
    // References that pointed inside the original now point inside the clone.
    for (Component* c : made) {
        for (const FieldInfo* f : c->type_->fields()) {
            f->type().visitRefs(f->access(c), [&](RefBase& r) {
                if (r.world() != this) return;
                auto it = remap.find(r.handle().index);
                // remap is keyed by index alone, so the handle must also still resolve. If slot 7
                // is now at generation 2, a reference to {7, 1} is stale and stays as it is,
                // instead of being turned into a live one.
                if (it != remap.end() && (objectAt(r.handle()) || componentAt(r.handle())))
                    r.assignHandle(this, it->second);
            });
        }
    }
    if (parent) root.transform().setParent(parent, false);
    if (position) root.transform().setPosition(*position);
    if (rotation) root.transform().setRotation(*rotation);
    // Undo the dormancy the clone was built under, then wake it like a new object.
    clearDormant(root);
    // The clone was made without a parent, so its active state is worked out again under the real
    // one before wake tests it.
    root.refreshActive(!parent || parent->gameObject().activeInHierarchy_);
    if (tracing()) trace({{"event", "create"}, {"object", root.name_}});
    wake(root);
    return root;
}

GameObject& World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    return instantiateImpl(original, &position, &rotation, parent);
}

GameObject& World::instantiate(const GameObject& original, Transform* parent) {
    return instantiateImpl(original, nullptr, nullptr, parent);
}

GameObject& World::instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    return instantiateImpl(*t.root, &position, &rotation, parent);
}

// ---- removal ----

void World::destroy(GameObject& object, float delaySeconds) {
    if (object.destroyed_) return;
    // Only queued: the object lives on until endOfFrame, though runList and runStarts pass it over
    // once the removal is due. A handle is stored, so an object removed by other means in the
    // meantime resolves to null. The delay counts game time and stands still at time scale 0.
    pendingDestroy_.push_back({object.handle_, false, time_.time + std::max(0.0f, delaySeconds)});
}

void World::destroy(Component& component, float delaySeconds) {
    if (component.destroyed_) return;
    pendingDestroy_.push_back({component.handle_, true, time_.time + std::max(0.0f, delaySeconds)});
}

// True when the object or one of its ancestors is due for removal now. Component removals and
// later ones do not count, so an object with a 3 s delay gets its ticks until then. The cost grows
// with the queue length times the object's depth; callers skip the call when the queue is empty.
bool World::removalPending(const GameObject& object) const {
    if (object.destroyed_) return true;
    for (const PendingDestroy& p : pendingDestroy_) {
        if (p.isComponent || p.due > time_.time + kDueSlack) continue;
        for (const GameObject* o = &object; o;
             o = o->transform_->parent_ ? o->transform_->parent_->gameObject_ : nullptr)
            if (o->handle_ == p.handle) return true;
    }
    return false;
}

void World::destroyImmediate(GameObject& object) {
    if (object.destroyed_) return;
    if (tracing() && !object.dormant_) trace({{"event", "remove"}, {"object", object.name_}});
    removeObject(object);
}

void World::destroyImmediate(Component& component) {
    if (component.destroyed_) return;
    // Other code follows transform_ without a null check, so an object must keep its Transform for
    // as long as it exists.
    if (&component == component.gameObject_->transform_) {
        log_.error("a Transform cannot be removed from its object; remove the object instead");
        return;
    }
    removeComponent(component);
}

void World::removeComponent(Component& c) {
    if (c.destroyed_) return;
    // Read before anything changes, because onDisable is owed only to a component that was live.
    // One that never woke gets neither onDisable nor onDestroy.
    const bool wasLive = live(c);
    stopRoutines(c);
    cancelInvoke(c, nullptr);
    if (c.awoken_) {
        if (wasLive) callHook(c, "onDisable", [&] { c.onDisable(); });
        callHook(c, "onDestroy", [&] { c.onDestroy(); });
    }
    c.destroyed_ = true;
    freeSlot(c.handle_);
    needsCompact_ = true;
}

void World::removeObject(GameObject& o) {
    if (o.destroyed_) return;
    o.destroyed_ = true;  // first, so that finds and messages skip it while its hooks run
    // A copy is walked because each child erases itself from children_ as it goes. Children are
    // removed completely, hooks included, before the hooks of this object run.
    for (Transform* t : std::vector<Transform*>(o.transform_->children_)) removeObject(t->gameObject());
    stopRoutinesOfObject(o);
    for (auto& c : o.components_) {
        if (c->destroyed_) continue;
        cancelInvoke(*c, nullptr);
        if (c->awoken_) {
            if (c->enabled_ && o.activeInHierarchy_) callHook(*c, "onDisable", [&] { c->onDisable(); });
            callHook(*c, "onDestroy", [&] { c->onDestroy(); });
        }
    }
    // A second loop, so that onDestroy of one component can still reach its siblings through their
    // handles.
    for (auto& c : o.components_) {
        c->destroyed_ = true;
        freeSlot(c->handle_);
    }
    if (Transform* p = o.transform_->parent_) std::erase(p->children_, o.transform_);
    o.transform_->parent_ = nullptr;
    freeSlot(o.handle_);
    needsCompact_ = true;
}

// ---- activation ----

void World::onActiveChanged(GameObject& o, bool nowActive) {
    if (o.dormant_ || o.destroyed_) return;
    // Hooks may add components to this object (which wake on their own); walk a copy.
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    if (nowActive) {
        for (Component* c : comps) {
            if (c->destroyed_) continue;
            if (!c->awoken_)
                wakeComponent(*c);
            else if (c->enabled_)
                callHook(*c, "onEnable", [&] { c->onEnable(); });
        }
    } else {
        // Switching off ends routines for good; they do not resume when the object comes back.
        // Invocations, by contrast, are only held by runInvocations.
        stopRoutinesOfObject(o);
        for (Component* c : comps)
            if (!c->destroyed_ && c->awoken_ && c->enabled_)
                callHook(*c, "onDisable", [&] { c->onDisable(); });
    }
}

// ---- frame ----

void World::askAhead(const std::vector<Component*>& list, size_t i) {
    // In a large scene a list's components and their objects leave the cache between passes,
    // and every hook would begin by waiting on memory for its component, then its object, then
    // the object's components (most hooks look one up). So the components a few places ahead
    // are asked for early, each one link further down the nearer it is: what each step reads
    // was asked for one step before.
    static_assert(kListAhead == 4, "one place ahead for each link asked for");
    // The component at place 9, for example, is asked for at i = 5, its object at 6, the object's
    // component array at 7 and the components in it at 8. The caller makes sure that i + 4 is
    // inside the list.
    __builtin_prefetch(list[i + 4]);
    __builtin_prefetch(list[i + 3]->gameObject_);
    __builtin_prefetch(list[i + 2]->gameObject_->components_.data());
    for (const auto& c : list[i + 1]->gameObject_->components_) __builtin_prefetch(c.get());
}

void World::runList(std::vector<Component*>& list, const char* hook, void (Component::*fn)()) {
    // Components added during the pass are appended; they run from the next pass. Objects on their
    // way out (asked for earlier, even earlier in this pass) get no more ticks and no late start.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kListAhead < n) askAhead(list, i);
        Component* c = list[i];
        if (!live(*c)) continue;
        if (!pendingDestroy_.empty() && removalPending(*c->gameObject_)) continue;
        if (!c->started_) ensureStarted(*c);
        if (!live(*c)) continue;
        callHook(*c, hook, [&] { (c->*fn)(); });
    }
}

void World::step(float dt) {
    dt = std::max(0.0f, dt);
    time_.unscaledDeltaTime = dt;
    time_.unscaledTime += dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    for (auto& m : modules_) m->beginFrame(*this);
    // Starts come before the first tick, so that objects made in the last frame are set up before
    // fixedUpdate or update reaches them.
    runStarts();

    // Time left over is carried between frames. If a tick were 0.02 s, a frame of 0.05 s would run
    // two and keep 0.01 s, and the next equal frame would run three.
    fixedAccumulator_ += time_.deltaTime;
    int ticks = 0;
    const float frameDelta = time_.deltaTime;
    // timeScale is tested on each round because a hook may set it to 0, which stops further ticks
    // in this frame.
    while (fixedAccumulator_ + 1e-6 >= Time::kFixedDeltaTime && time_.timeScale > 0) {
        if (ticks == kMaxPhysicsTicks) {
            fixedAccumulator_ = 0;  // a very long frame: drop the backlog rather than spiral
            break;
        }
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        ++ticks;
        ++fixedTicks_;
        time_.inFixedStep = true;
        time_.fixedTime += Time::kFixedDeltaTime;
        // During a tick deltaTime is the tick length; the frame's own value is put back afterwards
        // for update and the later stages.
        time_.deltaTime = Time::kFixedDeltaTime;
        runList(fixedList_, "fixedUpdate", &Component::fixedUpdate);
        for (auto& m : modules_) m->physicsStep(*this);
        resumeRoutines(true);
        time_.deltaTime = frameDelta;
        time_.inFixedStep = false;
    }

    runList(updateList_, "update", &Component::update);
    resumeRoutines(false);
    runInvocations();
    for (auto& m : modules_) m->afterUpdate(*this);
    runList(lateList_, "lateUpdate", &Component::lateUpdate);
    for (auto& m : modules_) m->afterLateUpdate(*this);
    for (auto& m : modules_) m->gui(*this);
    for (auto& m : modules_) m->render(*this);
    endOfFrame();
    for (auto& m : modules_) m->endFrame(*this);
}

void World::runGuiPass() {
    runList(guiList_, "onGUI", &Component::onGUI);
}

void World::endOfFrame() {
    // Removals asked for during the frame (or now due), in the order asked.
    std::vector<PendingDestroy> due;
    // Due entries are taken out of the queue first. Hooks run by the removals may call destroy
    // again, and those requests wait for the next endOfFrame.
    std::erase_if(pendingDestroy_, [&](const PendingDestroy& p) {
        if (p.due <= time_.time + kDueSlack) {
            due.push_back(p);
            return true;
        }
        return false;
    });
    for (const PendingDestroy& p : due) {
        if (p.isComponent) {
            // An earlier entry may already have removed this target, for instance along with its
            // parent; the handle then gives null.
            if (Component* c = componentAt(p.handle)) destroyImmediate(*c);
        } else if (GameObject* o = objectAt(p.handle)) {
            destroyImmediate(*o);
        }
    }
    if (pendingScene_) {
        const int index = *pendingScene_;
        // Cleared before loading, so that a loadScene made from a hook of the new scene is kept
        // for the next frame and not wiped.
        pendingScene_.reset();
        applySceneLoad(index);
    }
    compact();
}

void World::compact() {
    if (!needsCompact_ && !releaseAssets_) return;
    needsCompact_ = false;
    auto dead = [](Component* c) { return c->destroyed_; };
    // The test reads through raw pointers, so the lists must be pruned before the components are
    // freed further down.
    std::erase_if(updateList_, dead);
    std::erase_if(lateList_, dead);
    std::erase_if(fixedList_, dead);
    std::erase_if(guiList_, dead);
    std::erase_if(pendingStart_, dead);
    // Routine frames go before the components they belong to.
    std::erase_if(routines_, [](const auto& r) { return r->finished; });
    std::erase_if(invocations_, [](const Invocation& i) { return i.cancelled; });
    for (auto& o : objects_)
        if (!o->destroyed_) {
            // Keep the Transform in front; drop removed components.
            std::erase_if(o->components_, [](const auto& c) { return c->destroyed_; });
        }
    std::erase_if(objects_, [](const auto& o) { return o->destroyed_; });
    // Only now are the replaced scene's components (and their assets) gone; without this every
    // level played keeps its decoded sounds and images for the rest of the run.
    if (releaseAssets_) {
        releaseAssets_ = false;
        // A template let go takes its tree with it, which may hold the last use of other assets.
        if (assets_.releaseUnused() > 0 && needsCompact_) {
            // Set again because the objects now waiting to be freed may use assets themselves. The
            // recursion ends when a round releases nothing or leaves nothing to compact.
            releaseAssets_ = true;
            compact();
        }
    }
}

// ---- scenes ----

void World::loadScene(int buildIndex) {
    // Only notes the request, as the caller may be a hook of the very scene to be replaced. A
    // second call in the same frame overrides the first.
    pendingScene_ = buildIndex;
}

void World::applySceneLoad(int index) {
    // loadSceneNow parses and stages the whole level before it removes anything, so bad level data
    // leaves the running scene in place.
    try {
        loadSceneNow(index);
    } catch (const LevelDataError& e) {
        log_.error("scene " + std::to_string(index) + " was not loaded; the running scene stays:\n" +
                   e.what());
    }
}

void World::unloadScene() {
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->dormant_ && !o->persistent_ && !o->transform_->parent_)
            roots.push_back(o.get());
    for (GameObject* o : roots) removeObject(*o);
    // Kept objects keep their pending starts and delayed removals; the
    // entries of removed ones read empty and fall out on their own.
}

void World::loadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount())
        throw LevelDataError({"no scene at build index " + std::to_string(buildIndex) +
                              " (the build list has " + std::to_string(sceneCount()) + ")"});
    const std::string& path = game_->scenes[static_cast<size_t>(buildIndex)];
    std::string file;
    try {
        file = assets_.resolve(path);
    } catch (const std::exception& e) {
        throw LevelDataError({path + ": " + e.what()});
    }
    const Json doc = LevelLoader::parseFile(file, path);
    replaceScene(LevelLoader::stage(*this, doc, path), buildIndex, path, true);
}

void World::loadSceneJson(const std::string& json, const std::string& fileName, int buildIndex) {
    const Json doc = LevelLoader::parse(json, fileName);
    replaceScene(LevelLoader::stage(*this, doc, fileName), buildIndex, fileName, false);
}

void World::replaceScene(const std::vector<GameObject*>& staged, int buildIndex, const std::string& file,
                         bool fromBuildList) {
    // Must run while the staged objects are still dormant, or it would remove them along with the
    // old scene.
    unloadScene();
    releaseAssets_ = true;
    sceneIndex_ = buildIndex;
    // Dormancy ends for the whole scene before the first wake, so an awake hook can find active
    // objects from any part of it.
    for (GameObject* o : staged) clearDormant(*o);
    if (fromBuildList && tracing()) trace({{"event", "scene"}, {"index", buildIndex}, {"file", file}});
    for (GameObject* o : staged) wake(*o);
    // Modules hear of the scene after awake and onEnable but before the starts, which wait for the
    // next step.
    for (auto& m : modules_) m->sceneLoaded(*this);
}

void World::clearDormant(GameObject& root) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->dormant_ = false;
        for (Transform* t : g->transform_->children_) stack.push_back(&t->gameObject());
    }
}

// ---- hooks ----

void World::reportFailure(Component& c, const char* hook, const std::exception& e, const void* where) {
    const std::string& type = c.typeName();
    const std::string object = c.gameObject_ ? c.gameObject_->name_ : "?";
    if (dynamic_cast<const NullReferenceError*>(&e)) {
        std::string field;
        // where is the address of the reference that was null. Each field is asked to locate it,
        // which lets the log name the field; if none does, the exception's own text is used.
        if (where && c.type_) {
            for (const FieldInfo* f : c.type_->fields()) {
                std::string sub;
                if (f->type().locate(f->access(&c), where, sub)) {
                    field = f->name + sub;
                    break;
                }
            }
        }
        std::string line = "NullReferenceException in " + type + "." + hook + " on '" + object + "': ";
        line += field.empty() ? std::string(e.what())
                              : "field '" + field + "' is not set or its target was removed";
        log_.error(line);
    } else {
        log_.error(std::string("Exception in ") + type + "." + hook + " on '" + object + "': " + e.what());
    }
}

void World::trace(Json event) {
    if (!trace_) return;
    Json line;
    line["frame"] = time_.frameCount;
    // Rounded to microseconds to keep summing noise out of the trace: 0.30000001 is written as
    // 0.3.
    line["time"] = std::round(time_.time * 1e6) / 1e6;
    for (auto& [k, v] : event.items()) line[k] = v;
    trace_(line);
}

// ---- routines ----

namespace detail {
void startRoutineOn(Component& c, Routine r, const std::string& name) {
    c.world().startRoutine(c, std::move(r), name);
}
}  // namespace detail

// Runs the routine up to its first wait before returning, so it may already be finished when the
// caller gets the id. Returns 0 if nothing was started.
RoutineId World::startRoutine(Component& owner, Routine routine, const std::string& name) {
    if (!routine.valid()) return 0;
    if (owner.destroyed_ || !owner.gameObject_->activeInHierarchy_) {
        // Like the engines it copies: a routine cannot start on an object that is switched off.
        log_.error("routine '" + name + "' could not start: '" + owner.gameObject_->name_ + "' is inactive");
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutine_++;
    e->owner = &owner;
    e->ownerHandle = owner.handle_;
    e->name = name.empty() ? "routine" : name;
    e->top = std::move(routine);
    // The promise keeps this address, which stays good because the entry sits on the heap and only
    // its unique_ptr moves when routines_ grows.
    e->top.handle().promise().task = &e->task;
    e->task.leaf = e->top.handle();
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    resumeEntry(ref);
    return ref.id;
}

void World::resumeEntry(RoutineEntry& e) {
    if (e.finished) return;
    // Saved and restored because resuming can nest: a routine may start another, which comes
    // through here before the first has suspended.
    const HookContext saved = current_;
    current_ = {e.owner, e.name.c_str()};
    // Cleared so that the wait found afterwards is the one just asked for. A routine that suspends
    // without naming a wait keeps None, and resumeRoutines does not pick it up again.
    e.task.wait = WaitKind::None;
    e.task.leaf.resume();
    current_ = saved;
    if (e.finished) return;  // stopped from inside itself
    if (e.task.error) {
        try {
            std::rethrow_exception(e.task.error);
        } catch (const NullReferenceError& err) {
            reportFailure(*e.owner, e.name.c_str(), err, err.where());
        } catch (const std::exception& err) {
            reportFailure(*e.owner, e.name.c_str(), err, nullptr);
        } catch (...) {
            log_.error("unknown exception in routine " + e.name);
        }
        e.finished = true;
    } else if (e.task.done) {
        e.finished = true;
    } else {
        switch (e.task.wait) {
            case WaitKind::Seconds:
                // A routine that asks for 0.1 s at time 1.0 gets until = 1.1 and goes on in the
                // first later frame whose time reaches that, within kDueSlack.
                e.until = time_.time + e.task.seconds;
                break;
            case WaitKind::RealSeconds:
                e.until = time_.unscaledTime + e.task.seconds;
                break;
            default:
                break;
        }
        // Recorded for timed waits as well, so that a wait of zero seconds still lasts until the
        // next frame.
        e.waitFrame = time_.frameCount;
        e.waitTick = fixedTicks_;
    }
    if (e.finished) needsCompact_ = true;
}

void World::resumeRoutines(bool physicsTick) {
    // Routines started during this pass wait for the next one: loop to the size at entry.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.finished) continue;
        bool ready = false;
        switch (e.task.wait) {
            case WaitKind::PhysicsTick:
                // A routine that begins to wait inside tick 7 has waitTick 7, so it sits out the
                // rest of that tick and goes on in tick 8.
                ready = physicsTick && e.waitTick < fixedTicks_;
                break;
            case WaitKind::NextFrame:
                ready = !physicsTick && e.waitFrame < time_.frameCount;
                break;
            case WaitKind::Seconds:
                ready = !physicsTick && e.waitFrame < time_.frameCount && time_.time + kDueSlack >= e.until;
                break;
            case WaitKind::RealSeconds:
                ready = !physicsTick && e.waitFrame < time_.frameCount &&
                        time_.unscaledTime + kDueSlack >= e.until;
                break;
            case WaitKind::None:
                ready = false;
                break;
        }
        if (ready) resumeEntry(e);
    }
}

// Marks the entry and leaves erasing to compact, as the routine may be stopping itself and its
// frame must outlive the call. An unknown id does nothing.
void World::stopRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id && !e->finished) {
            e->finished = true;
            needsCompact_ = true;
        }
}

void World::stopRoutines(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner && !e->finished) {
            e->finished = true;
            needsCompact_ = true;
        }
}

void World::stopRoutinesOfObject(const GameObject& o) {
    for (auto& c : o.components_) stopRoutines(*c);
    for (Transform* t : o.transform_->children_) stopRoutinesOfObject(t->gameObject());
}

int World::activeRoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->finished; }));
}

// ---- invocations ----

void World::invoke(Component& owner, const std::string& name, float delay, float repeat, bool repeating) {
    // An invocation made during update with no delay runs in the same frame, as runInvocations
    // comes later in step. One made from inside runInvocations waits for the next frame.
    Invocation inv;
    inv.seq = nextInvocation_++;
    inv.owner = owner.handle_;
    inv.name = name;
    inv.due = time_.time + std::max(0.0f, delay);
    inv.repeat = repeat;
    inv.repeating = repeating;
    invocations_.push_back(std::move(inv));
}

// A null name cancels every invocation of the owner. Entries are only marked, since the call may
// come from an operation that runInvocations is running, and erasing would shift its indices.
void World::cancelInvoke(const Component& owner, const std::string* name) {
    for (auto& inv : invocations_)
        if (inv.owner == owner.handle_ && (!name || inv.name == *name)) {
            inv.cancelled = true;
            needsCompact_ = true;
        }
}

bool World::isInvoking(const Component& owner, const std::string* name) const {
    // A one-shot is marked cancelled before it is called, so from inside its own operation this
    // gives false unless it has been scheduled again.
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& inv) {
        return !inv.cancelled && inv.owner == owner.handle_ && (!name || inv.name == *name);
    });
}

void World::runInvocations() {
    const size_t n = invocations_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invocations_[i].cancelled || invocations_[i].due > time_.time + kDueSlack) continue;
        Component* c = componentAt(invocations_[i].owner);
        if (!c) {
            invocations_[i].cancelled = true;
            needsCompact_ = true;
            continue;
        }
        if (!c->gameObject_->activeInHierarchy_) continue;  // held while its object is switched off
        // Copy what we need: the call may add invocations and move the vector.
        const std::string name = invocations_[i].name;
        if (invocations_[i].repeating) {
            // The next call counts from the due time and not from now, so lateness does not add
            // up: due 1.0 with rate 0.5, called at 1.02, is next due at 1.5. An entry that has
            // fallen behind makes one call per frame until it has caught up.
            const float rate = invocations_[i].repeat > 0 ? invocations_[i].repeat : 0;
            // A zero rate repeats each frame in which game time moves on.
            invocations_[i].due = rate > 0 ? invocations_[i].due + rate : time_.time + 2 * kDueSlack;
        } else {
            invocations_[i].cancelled = true;
            needsCompact_ = true;
        }
        // A missing operation drops the entry, even a repeating one, or the same error would be
        // logged on each turn.
        if (!callOperation(*c, name, {}, "Invoke")) {
            invocations_[i].cancelled = true;
            needsCompact_ = true;
        }
    }
}

bool World::callOperation(Component& c, const std::string& name, const Value& arg, const char* why) {
    const OperationInfo* op = c.type_ ? c.type_->op(name) : nullptr;
    if (!op) {
        log_.error(std::string(why) + ": " + c.typeName() + " on '" + c.gameObject_->name_ +
                   "' has no operation '" + name + "'");
        return false;
    }
    callHook(c, op->name.c_str(), [&] { op->call(c, arg); });
    return true;
}

// The end is set in unscaled time, so a notice also expires while game time stands still. A new
// notice replaces the one showing.
void World::showNotice(std::string text, double seconds) {
    notice_ = std::move(text);
    noticeUntil_ = time_.unscaledTime + seconds;
    trace({{"event", "notice"}, {"text", notice_}});
}

// The pointer leads into notice_, whose text changes with the next showNotice, so callers should
// copy what they want to keep.
const std::string* World::notice() const {
    return time_.unscaledTime < noticeUntil_ ? &notice_ : nullptr;
}

}  // namespace wf
