// Removing objects and components, and cloning objects and templates.

#include "tests/engine/core/CoreTestSupport.h"

#include <gtest/gtest.h>

namespace wf::test {
namespace {

using Seq = std::vector<std::string>;

// Holds references to an object, to components and in a list, because cloning has to redirect each
// kind to the copy. outside is for a target that is not part of what is cloned.
class Holder : public Component {
public:
    Ref<GameObject> self;
    Ref<Transform> hand;
    Ref<Recorder> recorder;
    std::vector<Ref<GameObject>> list;
    Ref<GameObject> outside;
    float speed = 1;
    int hits = 0;  // runtime state
};

const Registration<Holder> kHolder("TestHolder", [](auto& t) {
    WF_FIELDS(t, self, hand, recorder, list, outside, speed);
    // Kept apart from the fields because it is not set from scene data, but a clone of a live
    // object still takes it over.
    WF_STATE(t, hits);
});

// Compares each axis by itself, so a failure shows which one is off; the tolerance absorbs
// rounding in rotations.
void expectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Lookups answer by class id and cache base-class answers: both paths, and a second pass that
// reads the cache, must find the same components as a dynamic_cast walk would.
struct LookupPingable {
    virtual ~LookupPingable() = default;
    virtual int ping() const = 0;
};
class LookupBase : public Component {};
// The interface is a second base class unrelated to Component, so a lookup by it cannot use a
// plain downcast and has to adjust the pointer.
class LookupMiddle : public LookupBase, public LookupPingable {
public:
    int ping() const override { return 7; }
};
class LookupLeaf final : public LookupMiddle {};

TEST(Lookup, ByClassByBaseClassAndByInterfaceInAttachOrder) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    // The leaf is attached before the base, so a lookup by LookupBase must return the derived
    // object first and not prefer the exact class.
    LookupLeaf& leaf = o.addComponent<LookupLeaf>();
    LookupBase& base = o.addComponent<LookupBase>();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(o.getComponent<LookupBase>().get(), &leaf);
        EXPECT_EQ(o.getComponents<LookupBase>(), (std::vector<LookupBase*>{&leaf, &base}));
        EXPECT_EQ(o.getComponent<LookupMiddle>().get(), &leaf);
        EXPECT_EQ(o.getComponent<LookupLeaf>().get(), &leaf);
        const std::vector<LookupPingable*> pingable = o.getComponents<LookupPingable>();
        ASSERT_EQ(pingable.size(), 1u);
        // Calls through the returned pointer, which would go wrong if the component's address had
        // been handed back without adjustment to the interface.
        EXPECT_EQ(pingable[0]->ping(), 7);
        EXPECT_FALSE(o.getComponent<Holder>());
        // Each object has a Transform, which is itself a component and comes before those added
        // later.
        EXPECT_EQ(o.getComponent<Component>().get(), &o.transform());
    }
    // The cache was filled by the passes above, so this checks that remembered answers do not
    // bring back a removed component.
    w->destroyImmediate(leaf);
    EXPECT_EQ(o.getComponent<LookupBase>().get(), &base);
    EXPECT_FALSE(o.getComponent<LookupMiddle>());
}

// ---- removal ----

TEST(Removal, AtTheEndOfTheFrameWithItsChildren) {
    TestWorld w;
    GameObject& parent = w->createObject("Parent");
    parent.addComponent<Recorder>("P");
    GameObject& child = w->createObject("Child", &parent.transform());
    child.addComponent<Recorder>("C");
    // Taken before the removal because the plain C++ references dangle once the objects are gone,
    // while a Ref then reads as empty.
    const Ref<GameObject> pr(parent), cr(child);
    w.step(1);
    Events& ev = events(w.world());
    // Drops the events of the first frame, so the list compared at the end holds the removal
    // alone.
    ev.list.clear();

    w->destroy(parent);
    EXPECT_TRUE(pr) << "still there until the end of the frame";
    EXPECT_TRUE(w->find("Parent"));
    w.step(1);
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_FALSE(w->find("Child"));
    EXPECT_TRUE(w->objects().empty());
    // No ticks once the removal is asked for; at the end of the frame the removal, children first.
    EXPECT_EQ(ev.list, (Seq{"C.onDisable", "C.onDestroy", "P.onDisable", "P.onDestroy"}));
}

TEST(Removal, NowReadsEmptyAtOnce) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    GameObject& child = w->createObject("Child", &o.transform());
    Recorder& r = child.addComponent<Recorder>("C");
    const Ref<Recorder> rr(r);
    const Ref<GameObject> cr(child);
    w->destroyImmediate(o);
    EXPECT_FALSE(rr);
    EXPECT_FALSE(cr);
    EXPECT_EQ(events(w.world()).list.back(), "C.onDestroy");
    // Runs two frames after the removal, so anything that still held on to the removed objects
    // would be used here.
    w.step(2);
}

TEST(Removal, AfterADelayInGameTime) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    const Ref<GameObject> r(o);
    w->destroy(o, 0.1f);
    w.step(4);
    EXPECT_TRUE(r);
    // Just five of the fifteen frames advance game time: four before the pause and one after it.
    // The ten frames at scale 0 add nothing to the delay.
    w->setTimeScale(0);
    w.step(10);
    EXPECT_TRUE(r) << "the delay runs on game time";
    w->setTimeScale(1);
    w.step(1);  // frame 15: 0.1 s of game time have passed
    EXPECT_FALSE(r);
}

TEST(Removal, OfOneComponent) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    Recorder& a = o.addComponent<Recorder>("A");
    o.addComponent<Recorder>("B");
    const Ref<Recorder> ar(a);
    w->destroy(a);
    w.step(1);
    EXPECT_FALSE(ar);
    EXPECT_TRUE(w->find("Obj"));
    ASSERT_EQ(o.getComponents<Recorder>().size(), 1u);
    EXPECT_EQ(o.getComponents<Recorder>()[0]->label, "B");
    // A component waiting for removal still gets its update in that frame, unlike an object, which
    // stops ticking as soon as its removal is asked for.
    EXPECT_EQ(events(w.world()).count("A.update"), 1);
    EXPECT_EQ(events(w.world()).count("A.onDestroy"), 1);

    // A Transform is refused with a log line, and the object stays alive.
    w->destroyImmediate(o.transform());
    EXPECT_TRUE(w.logged("a Transform cannot be removed"));
    EXPECT_TRUE(o.alive());
}

TEST(Finding, SkipsSwitchedOffRemovedAndTemplateObjects) {
    TempFolder content;
    // The template shares its name and tag with the scene's coins, so it would show up in the
    // results if lookups did not leave templates out.
    content.write("templates/coin.json", R"({"name": "Coin", "tag": "Loot"})");
    TestWorld w(content.options());
    w.load(scene(R"({"name": "Coin", "tag": "Loot", "active": false},
                    {"name": "Coin", "tag": "Loot", "components": [{"type": "TestRecorder"}]},
                    {"name": "Gem", "tag": "Loot"})"));
    (void)w->assets().load<Template>("templates/coin.json");
    // The switched-off Coin is listed first in the scene, so finding an active one shows that it
    // was passed over.
    const Ref<GameObject> coin = w->find("Coin");
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->activeSelf());
    // The active Coin and the Gem; the switched-off Coin carries the tag too but does not count.
    EXPECT_EQ(w->findAllWithTag("Loot").size(), 2u);
    EXPECT_EQ(w->findWithTag("Loot").get(), coin.get());
    EXPECT_EQ(w->findObjectOfType<Recorder>().get(), coin->getComponent<Recorder>().get());
    EXPECT_EQ(w->objects().size(), 3u) << "switched-off objects are listed, templates are not";

    w->destroyImmediate(*coin);
    // The switched-off Coin still exists but must not step in for the removed one.
    EXPECT_FALSE(w->find("Coin"));
    EXPECT_FALSE(w->findObjectOfType<Recorder>());
    EXPECT_EQ(w->findObjectsOfType<Recorder>().size(), 0u);
    EXPECT_EQ(w->findAllWithTag("Loot").size(), 1u);
    EXPECT_FALSE(w->findWithTag("Nothing"));
}

TEST(Finding, EveryObjectOneByOneWithThoseMadeOnTheWay) {
    TempFolder content;
    content.write("templates/coin.json", R"({"name": "Coin"})");
    TestWorld w(content.options());
    w.load(scene(R"({"name": "A"}, {"name": "Off", "active": false}, {"name": "Gone"})"));
    (void)w->assets().load<Template>("templates/coin.json");
    w->destroyImmediate(*w->find("Gone"));
    std::vector<std::string> seen;
    w->forEachObject([&](GameObject& o) {
        seen.push_back(o.name());
        // Adds to the collection while it is being walked, which the walk has to survive and also
        // pick up. The new object is not called "A", so this happens once.
        if (o.name() == "A") w->createObject("Late");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "Off", "Late"}))
        << "switched-off objects and those made during the walk, not templates or removed ones";
}

TEST(Finding, ComponentsAboveAndBelow) {
    TestWorld w;
    w.load(scene(R"({"name": "Root", "components": [{"type": "TestHolder"}], "children": [
        {"name": "Off", "active": false, "components": [{"type": "TestRecorder", "fields": {"label": "off"}}]},
        {"name": "On", "children": [{"name": "Leaf", "components": [{"type": "TestRecorder", "fields": {"label": "leaf"}}]}]}]})"));
    GameObject& root = w.object("Root");
    GameObject& leaf = w.object("Leaf");
    // Off comes before On among the children, so the answer "leaf" shows that inactive branches
    // are skipped by default; passing true lets them in and "off" is met first.
    EXPECT_EQ(root.getComponentInChildren<Recorder>()->label, "leaf");
    EXPECT_EQ(root.getComponentInChildren<Recorder>(true)->label, "off");
    EXPECT_EQ(root.getComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(root.getComponentsInChildren<Recorder>(true).size(), 2u);
    // The search climbs from Leaf through On, which has no Holder, up to Root.
    EXPECT_EQ(leaf.getComponentInParent<Holder>().get(), root.getComponent<Holder>().get());
    EXPECT_FALSE(root.getComponentInParent<Recorder>());
    EXPECT_TRUE(leaf.getComponent<Recorder>()->isActiveAndEnabled());
    // The component itself is enabled, but its object is switched off, and both are required.
    EXPECT_FALSE(w.object("Off").getComponent<Recorder>()->isActiveAndEnabled());
}

// ---- cloning ----

const char* const kTemplate = R"({
    "name": "Enemy", "tag": "Enemy", "layer": 3, "scale": [2, 2, 2],
    "components": [{"type": "TestHolder", "fields": {
        "self": "Enemy", "hand": "Enemy/Arm/Hand", "recorder": "hand", "list": ["Enemy/Arm", null], "speed": 4}}],
    "children": [{"name": "Arm", "position": [0, 0, 1], "children": [
        {"name": "Hand", "id": "hand", "position": [0, 1, 0], "active": false,
         "components": [{"type": "TestRecorder", "fields": {"label": "H"}}]}]}]
})";

TEST(Instantiate, TemplateAtAPositionAndRotationWithEverythingInside) {
    TempFolder content;
    // In this template the references are written as paths from its root, apart from recorder,
    // which uses the id "hand".
    content.write("templates/enemy.json", kTemplate);
    TestWorld w(content.options());
    const Asset<Template> t = w->assets().load<Template>("templates/enemy.json");
    ASSERT_TRUE(t);
    EXPECT_TRUE(w->objects().empty()) << "a template is not part of the scene";

    // The position and rotation passed in place the clone's root, while its scale of 2 still comes
    // from the template.
    GameObject& a = w->instantiate(*t, {1, 2, 3}, fromEuler(0, 90, 0));
    GameObject& b = w->instantiate(*t, {-5, 0, 0}, kIdentity);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.name(), "Enemy");
    EXPECT_EQ(a.tag(), "Enemy");
    EXPECT_EQ(a.layer(), 3);
    expectNear(a.transform().position(), {1, 2, 3});
    expectNear(a.transform().eulerAngles(), {0, 90, 0});
    expectNear(a.transform().localScale(), {2, 2, 2});

    Transform* hand = a.transform().find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    // Arm at local (0,0,1)·2, turned by the yaw of +90 into +x.
    expectNear(a.transform().find("Arm")->position(), {3, 2, 3});
    // The hand sits 1 above the arm, doubled by the root's scale, so y goes from 2 to 4.
    expectNear(hand->position(), {3, 4, 3});
    EXPECT_FALSE(hand->gameObject().activeSelf());

    Holder& h = *a.getComponent<Holder>();
    EXPECT_FLOAT_EQ(h.speed, 4);
    // "Enemy" must mean this clone, not the template or the other clone; the same check on b below
    // shows that the two do not share references.
    EXPECT_EQ(h.self.get(), &a);
    EXPECT_EQ(h.hand.get(), hand);
    EXPECT_EQ(h.recorder.get(), hand->gameObject().getComponent<Recorder>().get());
    ASSERT_EQ(h.list.size(), 2u);
    EXPECT_EQ(h.list[0].get(), &a.transform().find("Arm")->gameObject());
    // The null entry is kept as an empty reference, so positions in the list do not shift.
    EXPECT_TRUE(h.list[1].empty());
    EXPECT_EQ(b.getComponent<Holder>()->self.get(), &b);

    // The clones live and tick; the template stays dormant.
    w.step(1);
    const Events& ev = events(w.world());
    EXPECT_EQ(ev.count("H.awake"), 0) << "the hand is switched off in the template";
    hand->gameObject().setActive(true);
    // awake waits for the first time the object becomes active, and then runs at once, without
    // another frame.
    EXPECT_EQ(ev.count("H.awake"), 1);
    // Two clones of three objects each: Enemy, Arm and Hand. The switched-off hands count, the
    // template's own objects do not.
    EXPECT_EQ(w->objects().size(), 6u);
    EXPECT_EQ(w->findAllWithTag("Enemy").size(), 2u);
}

TEST(Instantiate, SceneObjectReferencesOutsideTheCopyAreKept) {
    TestWorld w;
    w.load(scene(R"(
        {"name": "Outside"},
        {"name": "Original", "components": [{"type": "TestHolder", "fields": {
            "self": "Original", "outside": "Outside", "hand": "Original/Child", "recorder": "Original/Child"}}],
         "children": [{"name": "Child", "components": [{"type": "TestRecorder", "fields": {"label": "C"}}]}]})"));
    GameObject& original = w.object("Original");
    // Changed after loading, so the copy can get the 3 only from the live object and not from the
    // scene data.
    original.getComponent<Holder>()->hits = 3;
    // Outside is both the target of the outside field and the parent of the copy, yet it lies
    // outside the cloned tree, so the reference to it must stay as it is.
    GameObject& parent = w.object("Outside");
    GameObject& copy = w->instantiate(original, {0, 5, 0}, kIdentity, &parent.transform());

    Holder& h = *copy.getComponent<Holder>();
    EXPECT_EQ(h.self.get(), &copy);
    EXPECT_EQ(h.outside.get(), &parent);
    EXPECT_EQ(h.hand.get(), copy.transform().find("Child"));
    // The label alone would also match the original's recorder, so the next check compares the
    // addresses.
    EXPECT_EQ(h.recorder->label, "C");
    EXPECT_NE(h.recorder.get(),
              original.transform().find("Child")->gameObject().getComponent<Recorder>().get());
    EXPECT_EQ(h.hits, 3);
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    expectNear(copy.transform().position(), {0, 5, 0});
    // One awake for the original's child when the scene loaded and one for its copy.
    EXPECT_EQ(events(w.world()).count("C.awake"), 2);
    // The original is untouched.
    EXPECT_EQ(original.getComponent<Holder>()->self.get(), &original);
}

}  // namespace
}  // namespace wf::test
