// Level data: every field type read from JSON, refused files, and the registry's description.

#include "tests/engine/core/CoreTestSupport.h"

#include "engine/core/Image.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace wf {
namespace test {
// Tests that scene text becomes live objects and that bad text is refused with exact error lines.
// Constants at namespace scope run before the tests and fill the shared Registry with an enum,
// records, an asset kind and components, of which AllFields carries the widest range of members.
// The loading tests write the assets they need to a TempFolder, load text through a TestWorld, and
// compare either the component's members or the lines held by LevelDataError. The registry tests
// query the same Registry directly, so registrations made here are visible to all of them.
struct Fussy {
    int v = 0;
};
}  // namespace test

// A field type whose reader throws rather than reporting, as a careless new type might.
template <>
struct FieldTraits<test::Fussy> {
    // This specialisation has to be seen before AllFields is registered, because that registration
    // uses FieldTraits for the type of each member.
    struct Type final : ValueFieldType<test::Fussy> {
        std::string name() const override { return "Fussy"; }
        // Throws only for a string; other kinds leave the member as it was. The exception carries
        // no path, so the refused case with "fussy": "x" expects its line at the root, as "/:
        // reader gave up", and not under the field.
        void read(const Json& j, void*, ReadContext&, const std::string&) const override {
            if (j.is_string()) throw std::runtime_error("reader gave up");
        }
        Json write(const void* src) const override { return static_cast<const test::Fussy*>(src)->v; }
    };
};
}  // namespace wf

namespace wf::test {
namespace {

// The gap between 1 and 5 keeps position and number apart: Scared is third in the list but its
// number is 5, so 5 in level data must give Scared.
enum class TestMood { Calm = 0, Angry = 1, Scared = 5 };
// The numbers are written out again here, so a change to the enum's values must be made in both
// places.
const EnumRegistration<TestMood> kMood("TestMood", {{"Calm", 0}, {"Angry", 1}, {"Scared", 5}});

struct TestPart {
    std::string name;
    int amount = 1;
    TestMood mood = TestMood::Calm;
};
const RecordRegistration<TestPart> kPart("TestPart", [](auto& t) { WF_FIELDS(t, name, amount, mood); });

struct TestNote {
    std::string text;
};
// Takes the whole content of the file as the note's text. It reports no failure of its own, so the
// "not found" line expected for a missing note comes from the code around it. The store is unused
// because a note refers to no other asset.
const AssetRegistration<TestNote> kNote("TestNote", [](const std::string& file, AssetStore&) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return std::make_shared<TestNote>(TestNote{ss.str()});
});

// The fields that kEverything sets start with other values than it gives them, so a member that
// was not read fails its comparison. The test of left-out fields and the registry's description
// expect these initial values as well, so change them together.
class AllFields : public Component {
public:
    bool flag = false;
    int count = 3;
    float speed = 1.5f;
    std::string title = "none";
    Vec2 size{1, 2};
    Vec3 offset{0, 1, 0};
    Vec4 rect{0, 0, 1, 1};
    Quat turn = kIdentity;
    // Three colours for three spellings: a list without alpha, "#rrggbb" and "#rrggbbaa". All
    // start as opaque white.
    Color tint;
    Color tint2;
    Color tint3;
    Gradient fade;
    AnimationCurve curve;
    std::vector<int> counts;
    std::vector<TestPart> parts;
    TestPart main;
    TestMood mood = TestMood::Calm;
    TestMood mood2 = TestMood::Calm;
    Fussy fussy;
    Ref<GameObject> target;
    Ref<Transform> pivot;
    Ref<Recorder> recorder;
    Asset<TestNote> note;
    Asset<Template> prefab;
    // Registered as state and not as a field: the registry describes it, but level data that sets
    // it is refused as an unknown field.
    int hits = 0;

    void Hit(float) {}
    void Reset() {}
    // co_return makes this a coroutine that ends without waiting; an empty body would return no
    // Routine at all.
    Routine Flash() { co_return; }
};

// The order here is part of the test: the description must give the fields in this order, then the
// state hits, and the operations as Hit, Reset, Flash.
const Registration<AllFields> kAll("TestAllFields", [](auto& t) {
    WF_FIELDS(t, flag, count, speed, title, size, offset, rect, turn, tint, tint2, tint3, fade, curve, counts,
              parts, main, mood, mood2, fussy, target, pivot, recorder, note, prefab);
    WF_STATE(t, hits);
    WF_OPS(t, Hit, Reset, Flash);
});

// One object without the scene wrapper, which scene() adds. The id is "hero" and the name "Hero",
// so a lookup by id can be told from one by path. pivot and recorder point to a child that comes
// later in the text, so they can be resolved only once that child is known.
const char* const kEverything = R"(
        {"name": "Hero", "id": "hero", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
         "scale": [2, 2, 2], "components": [{"type": "TestAllFields", "fields": {
            "flag": true, "count": -7, "speed": 2, "title": "Wayfarer",
            "size": [3, 4], "offset": [1.5, -2, 0.25], "rect": [0.1, 0.2, 0.3, 0.4], "turn": [30, 60, 0],
            "tint": [1, 0.5, 0], "tint2": "#ff8000", "tint3": "#00000080",
            "fade": {"colors": [[0, [1, 0, 0]], [1, "#0000ff"]], "alphas": [[0, 1], [1, 0]]},
            "curve": {"keys": [[0, 0, 0, 2], {"time": 1, "value": 2, "inTangent": 2}], "postWrap": "loop"},
            "counts": [1, 2, 3],
            "parts": [{"name": "gem", "amount": 2, "mood": "Scared"}, {"name": "rock"}],
            "main": {"name": "core", "mood": 1},
            "mood": "Angry", "mood2": 5,
            "target": "hero", "pivot": "Hero/Pivot", "recorder": "Hero/Pivot",
            "note": "notes/hello.txt", "prefab": "templates/spark.json"}}],
         "children": [{"name": "Pivot", "position": [0, 1, 0],
                       "components": [{"type": "TestRecorder", "fields": {"label": "Pivot"}}]}]})";

TEST(LevelData, EveryFieldTypeReads) {
    TempFolder content;
    content.write("notes/hello.txt", "hello");
    content.write("templates/spark.json", R"({"name": "Spark", "children": [{"name": "Glow"}]})");
    TestWorld w(content.options());
    w.load(scene(kEverything));
    GameObject& hero = w.object("Hero");
    EXPECT_EQ(hero.tag(), "Player");
    EXPECT_EQ(hero.layer(), 8);
    EXPECT_FLOAT_EQ(hero.transform().localEulerAngles().y, 90);
    EXPECT_EQ(hero.transform().localScale(), (Vec3{2, 2, 2}));

    const AllFields& f = w.component<AllFields>("Hero");
    EXPECT_TRUE(f.flag);
    EXPECT_EQ(f.count, -7);
    EXPECT_FLOAT_EQ(f.speed, 2);
    EXPECT_EQ(f.title, "Wayfarer");
    EXPECT_EQ(f.size, (Vec2{3, 4}));
    EXPECT_EQ(f.offset, (Vec3{1.5f, -2, 0.25f}));
    EXPECT_EQ(f.rect, (Vec4{0.1f, 0.2f, 0.3f, 0.4f}));
    // The degrees became a quaternion and are turned back here, so rounding rules out an exact
    // comparison.
    EXPECT_NEAR(toEuler(f.turn).x, 30, 1e-3);
    EXPECT_NEAR(toEuler(f.turn).y, 60, 1e-3);
    EXPECT_EQ(f.tint, (Color{1, 0.5f, 0, 1}));
    // Hex 80 is 128, so green is 128 / 255, about 0.502. Six digits leave alpha at 1; in tint3 the
    // fourth pair of digits is the alpha.
    EXPECT_NEAR(f.tint2.g, 128 / 255.0f, 1e-6);
    EXPECT_EQ(f.tint2.a, 1);
    EXPECT_NEAR(f.tint3.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(f.tint3.r, 0);
    // Halfway from red to blue is (0.5, 0, 0.5), and alpha, which has keys of its own, is halfway
    // from 1 to 0.
    EXPECT_EQ(f.fade.evaluate(0.5f), (Color{0.5f, 0, 0.5f, 0.5f}));
    // The curve climbs from 0 to 2 between times 0 and 1, with slope 2 at both ends, so it is a
    // straight line and gives 1 at 0.5. Time 1.5 wraps to 0.5 and gives 1 again, where holding the
    // last key would give 2.
    EXPECT_FLOAT_EQ(f.curve.evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(f.curve.evaluate(1.5f), 1) << "wraps after the last key";
    EXPECT_EQ(f.counts, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(f.parts.size(), 2u);
    EXPECT_EQ(f.parts[0].name, "gem");
    EXPECT_EQ(f.parts[0].amount, 2);
    EXPECT_EQ(f.parts[0].mood, TestMood::Scared);
    EXPECT_EQ(f.parts[1].amount, 1) << "a record's unset fields keep their defaults";
    EXPECT_EQ(f.main.name, "core");
    EXPECT_EQ(f.main.mood, TestMood::Angry);
    EXPECT_EQ(f.mood, TestMood::Angry);
    EXPECT_EQ(f.mood2, TestMood::Scared);
    EXPECT_EQ(f.target.get(), &hero);
    EXPECT_EQ(f.pivot.get(), hero.transform().find("Pivot"));
    // ASSERT, not EXPECT, because the next line dereferences: a missing reference must end the
    // test here. note and prefab are guarded the same way.
    ASSERT_TRUE(f.recorder);
    EXPECT_EQ(f.recorder->label, "Pivot");
    ASSERT_TRUE(f.note);
    EXPECT_EQ(f.note->text, "hello");
    EXPECT_EQ(f.note.path(), "notes/hello.txt");
    ASSERT_TRUE(f.prefab);
    EXPECT_EQ(f.prefab->root->name(), "Spark");
    // Hero and Pivot make 2; Spark and its child Glow would bring it to 4.
    EXPECT_EQ(w->objects().size(), 2u) << "the template is not part of the scene";

    // Fields written back as level data read the same.
    const TypeInfo* info = Registry::instance().find("TestAllFields");
    ASSERT_NE(info, nullptr);
    // write takes an untyped pointer, so the member passed must be the one the field was looked up
    // for; the compiler cannot catch a mismatch.
    const Json curve = info->field("curve")->type().write(&f.curve);
    EXPECT_EQ(curve["postWrap"], "loop");
    EXPECT_EQ(info->field("mood")->type().write(&f.mood), "Angry");
    // Read by the id "hero", but written back as the path "Hero".
    EXPECT_EQ(info->field("target")->type().write(&f.target), "Hero");
    EXPECT_EQ(info->field("note")->type().write(&f.note), "notes/hello.txt");
}

// Every node of a valid scene in turn replaced by values of other kinds: each
// load succeeds or is refused with errors, and nothing else escapes.
TEST(LevelData, DamagedFilesNeverGetPastTheLoader) {
    TempFolder content;
    content.write("notes/hello.txt", "hello");
    content.write("templates/spark.json", R"({"name": "Spark", "children": [{"name": "Glow"}]})");
    const Json good = Json::parse(scene(kEverything));
    std::vector<Json::json_pointer> nodes;
    // Walks the tree depth first and notes a pointer for each node, from the root (the empty
    // pointer) down, lists and objects included. A lambda cannot name itself in its own body, so
    // it is passed in as self; the return type is spelled out because the recursive call comes
    // before one could be deduced.
    const auto collect = [&](auto&& self, const Json& j, const Json::json_pointer& at) -> void {
        nodes.push_back(at);
        if (j.is_object())
            for (auto& [k, v] : j.items()) self(self, v, at / k);
        if (j.is_array())
            for (size_t i = 0; i < j.size(); ++i) self(self, j[i], at / i);
    };
    collect(collect, good, Json::json_pointer());
    // Besides plain values of each JSON kind, some come close to being valid: 5000000000 does not
    // fit a 32-bit int, "#zz" starts like a colour, [[0, "x"]] looks like a list of keys, and
    // {"keys": 1} like a curve whose keys are no list.
    const Json replacements[] = {nullptr,
                                 true,
                                 0,
                                 -1,
                                 5000000000LL,
                                 2.5,
                                 "",
                                 "x",
                                 "#zz",
                                 Json::array(),
                                 Json::object(),
                                 Json::array({1, 2}),
                                 Json::array({Json::array({0, "x"})}),
                                 Json{{"a", 1}},
                                 Json{{"keys", 1}}};
    // One world takes all the loads, so each damaged file also meets whatever the load before it
    // left.
    TestWorld w(content.options());
    int refused = 0;
    for (const auto& at : nodes)
        for (const Json& r : replacements) {
            Json doc = good;
            doc[at] = r;
            try {
                w.load(doc.dump());
            } catch (const LevelDataError& e) {
                ++refused;
                EXPECT_FALSE(e.errors().empty());
            } catch (const std::exception& e) {
                // An exception of another type got past the loader. The failure names the node and
                // the value, and the loop goes on, so one run shows every such pair.
                ADD_FAILURE() << at.to_string() << " = " << r.dump() << ": " << e.what();
            }
        }
    // Without this the test would also pass if every damaged file were accepted.
    EXPECT_GT(refused, 0);
}

TEST(LevelData, DefaultsStayWhenFieldsAreLeftOut) {
    TestWorld w;
    w.load(scene(R"({"name": "Plain", "components": [{"type": "TestAllFields"}]})"));
    const AllFields& f = w.component<AllFields>("Plain");
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.title, "none");
    EXPECT_TRUE(f.target.empty());
    EXPECT_FALSE(f.note);
    const GameObject& o = w.object("Plain");
    EXPECT_EQ(o.tag(), "Untagged");
    EXPECT_EQ(o.layer(), 0);
    EXPECT_TRUE(o.activeSelf());
}

// ---- refused files ----

struct BadCase {
    const char* name;
    std::string json;
    std::vector<std::string> errors;  ///< expected error lines, in order
};

// Puts raw member text such as "speed": 2 between the braces of "fields". The closing }}]} ends
// the fields, the component, the component list and the object. The object must stay first and be
// called A: kF points at /objects/0/components/0, and the recorder case refers to it by that name.
std::string withFields(const std::string& fields) {
    return scene(R"({"name": "A", "components": [{"type": "TestAllFields", "fields": {)" + fields + "}}]}");
}

// Start of the error lines for a field made by withFields: the name that stands in for a file when
// a scene comes from text, then the path down to the field.
const std::string kF = "<test scene>: /objects/0/components/0/fields/";

// Locations are JSON pointers, in which / inside a key becomes ~1 and ~ becomes ~0: the key a/b~c
// is reported at a~1b~0c. Lines follow the order of the text, not of registration: the last case
// expects speed before count, though count is registered first. An expected line only has to match
// the start of the real one.
std::vector<BadCase> badCases() {
    return {
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         {"<test scene>: malformed JSON at line 2, column 16: syntax error while parsing object key - "
          "unexpected "
          "'}'; expected string literal"}},
        // Thousands of levels once overflowed the stack, in the parser and in the loader's children.
        {"lists nested past the limit",
         "{\"objects\": [{\"name\": \"A\", \"fields\": " + std::string(50000, '[') + std::string(50000, ']') +
             "}]}",
         {"<test scene>: malformed JSON at line 1, column 233: nested too deeply: more than 128 levels of "
          "lists and "
          "objects"}},
        {"children nested past the limit",
         [] {
             // The scene opens two levels and each round two more, an object and its children
             // list, so 63 rounds reach 2 + 126 = 128 and the 64th object is one too deep. Its
             // column is 13 characters of scene text, 63 × 27 for the full rounds and 1 for the
             // brace: 1715.
             std::string s = "{\"objects\": [";
             for (int i = 0; i < 8000; ++i) s += "{\"name\": \"N\", \"children\": [";
             for (int i = 0; i < 8000; ++i) s += "]}";
             return s + "]}";
         }(),
         {"<test scene>: malformed JSON at line 1, column 1715: nested too deeply: more than 128 levels of "
          "lists and "
          "objects"}},
        {"not a scene", R"({"things": []})", {"<test scene>: /: expected a scene {\"objects\": [...]}"}},
        {"unknown scene key",
         R"({"objects": [], "lights": 1})",
         {"<test scene>: /lights: unknown scene key 'lights'"}},
        {"unknown component",
         scene(R"({"name": "A", "components": [{"type": "TestRecordr"}]})"),
         {"<test scene>: /objects/0/components/0/type: unknown component 'TestRecordr' (did you mean "
          "'TestRecorder'?)"}},
        {"unknown component, nothing near",
         scene(R"({"name": "A", "components": [{"type": "Zzzzzzzzzzzzzzz"}]})"),
         {"<test scene>: /objects/0/components/0/type: unknown component 'Zzzzzzzzzzzzzzz'"}},
        {"Transform as a component",
         scene(R"({"name": "A", "components": [{"type": "Transform"}]})"),
         {"<test scene>: /objects/0/components/0/type: every object has a Transform; set \"position\", "
          "\"rotation\", \"scale\" instead"}},
        {"component without a type",
         scene(R"({"name": "A", "components": [{"fields": {}}]})"),
         {"<test scene>: /objects/0/components/0: expected {\"type\": \"ComponentName\", \"fields\": "
          "{...}}"}},
        {"unknown field",
         withFields(R"("sped": 2)"),
         {kF + "sped: unknown field 'sped' of TestAllFields (did you mean 'speed'?)"}},
        {"runtime state is not level data",
         withFields(R"("hits": 2)"),
         {kF + "hits: unknown field 'hits' of TestAllFields"}},
        {"field name needing escapes",
         withFields(R"("a/b~c": 2)"),
         {kF + "a~1b~0c: unknown field 'a/b~c' of TestAllFields"}},
        {"unknown record field",
         withFields(R"("parts": [{"amout": 2}])"),
         {kF + "parts/0/amout: unknown field 'amout' of TestPart (did you mean 'amount'?)"}},
        {"record field name needing escapes",
         withFields(R"("main": {"x/y": 2})"),
         {kF + "main/x~1y: unknown field 'x/y' of TestPart"}},
        {"wrong type: number",
         withFields(R"("speed": "fast")"),
         {kF + "speed: expected a number, got a string"}},
        {"wrong type: whole number",
         withFields(R"("count": 1.5)"),
         {kF + "count: expected a whole number, got a number"}},
        {"wrong type: whole number too large",
         withFields(R"("count": 5000000000)"),
         {kF + "count: expected a whole number from -2147483648 to 2147483647, got 5000000000"}},
        {"wrong type: bool",
         withFields(R"("flag": 1)"),
         {kF + "flag: expected true or false, got a whole number"}},
        {"wrong type: string", withFields(R"("title": null)"), {kF + "title: expected a string, got null"}},
        {"wrong type: vector",
         withFields(R"("offset": [1, 2])"),
         {kF + "offset: expected [x, y, z], got a list"}},
        {"wrong type: rotation",
         withFields(R"("turn": {"y": 90})"),
         {kF + "turn: expected Euler angles [x, y, z] in degrees, got an object"}},
        {"wrong type: colour",
         withFields(R"("tint": "#12345")"),
         {kF + "tint: expected a colour [r, g, b, a] (0…1) or \"#rrggbb\", got a string"}},
        {"wrong type: enum",
         withFields(R"("mood": "Furious")"),
         {kF + "mood: expected one of Calm, Angry, Scared (or its number), got \"Furious\""}},
        {"enum number that names no value",
         withFields(R"("mood": 99)"),
         {kF + "mood: expected one of Calm, Angry, Scared (or its number), got 99"}},
        {"negative enum number",
         withFields(R"("mood": -7)"),
         {kF + "mood: expected one of Calm, Angry, Scared (or its number), got -7"}},
        {"wrong type: list",
         withFields(R"("counts": 3)"),
         {kF + "counts: expected a list, got a whole number"}},
        {"wrong type: list element",
         withFields(R"("counts": [1, "two"])"),
         {kF + "counts/1: expected a whole number, got a string"}},
        {"wrong type: record",
         withFields(R"("main": 4)"),
         {kF + "main: expected a TestPart record (an object), got a whole number"}},
        {"curve keys out of order",
         withFields(R"("curve": [[1, 0], [0, 1]])"),
         {kF + "curve/keys/1: keys must be in order of time"}},
        {"gradient key",
         withFields(R"("fade": {"colors": [[0, "red"]]})"),
         {kF + "fade/colors/0: expected [time, colour]"}},
        {"gradient keys out of order",
         withFields(R"("fade": {"alphas": [[1, 0], [0.5, 1]]})"),
         {kF + "fade/alphas/1: keys must be in order of time"}},
        {"gradient keys not a list",
         withFields(R"("fade": {"colors": {"0": "#ffffff"}})"),
         {kF + "fade/colors: expected a list of keys, got an object"}},
        {"reference to nothing",
         withFields(R"("target": "Nobody")"),
         {kF + "target: no object with id or path 'Nobody' in this file"}},
        {"reference to an object without the component",
         withFields(R"("recorder": "A")"),
         {kF + "recorder: object 'A' has no TestRecorder"}},
        {"reference of the wrong type",
         withFields(R"("target": 3)"),
         {kF + "target: expected the id or path of an object, or null, got a whole number"}},
        {"asset leaving the content folder",
         withFields(R"("note": "../secret.txt")"),
         {kF + "note: asset path '../secret.txt' leaves the content folder"}},
        {"absolute asset path",
         withFields(R"("note": "/etc/hostname")"),
         {kF + "note: asset path '/etc/hostname' must be relative to the content folder"}},
        {"missing asset",
         withFields(R"("note": "notes/none.txt")"),
         {kF + "note: TestNote 'notes/none.txt' not found"}},
        {"unknown object key",
         scene(R"({"name": "A", "postion": [0, 0, 0]})"),
         {"<test scene>: /objects/0/postion: unknown object key 'postion' (did you mean 'position'?)"}},
        {"unknown component key",
         scene(R"({"name": "A", "components": [{"type": "TestRecorder", "field": {}}]})"),
         {"<test scene>: /objects/0/components/0/field: unknown component key 'field' (fields go inside "
          "\"fields\")"}},
        {"object without a name",
         scene(R"({"tag": "Player"})"),
         {"<test scene>: /objects/0: object has no \"name\""}},
        {"id used twice",
         scene(R"({"name": "A", "id": "x"}, {"name": "B", "id": "x"})"),
         {"<test scene>: /objects/1/id: id 'x' is used twice in this file"}},
        {"layer out of range",
         scene(R"({"name": "A", "layer": 32})"),
         {"<test scene>: /objects/0/layer: layer must be 0…31, got 32"}},
        {"error deep in the children",
         scene(R"({"name": "A", "children": [{"name": "B", "children": [{"name": "C", "active": "yes"}]}]})"),
         {"<test scene>: /objects/0/children/0/children/0/active: expected true or false, got a string"}},
        {"a reader that throws", withFields(R"("fussy": "x")"), {"<test scene>: /: reader gave up"}},
        {"every error is reported",
         withFields(R"("speed": "x", "count": "y")"),
         {kF + "speed: expected a number, got a string",
          kF + "count: expected a whole number, got a string"}},
    };
}

// Each case gets a world of its own that already runs an object, Keep. After the refusal it must
// still be there alone and take exactly one update in the next step, which shows that the old
// scene was neither dropped nor added to.
TEST(LevelData, BrokenFilesAreRefusedWholeAndTheRunningSceneStays) {
    TempFolder content;
    content.write("notes/hello.txt", "hello");
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        TestWorld w(content.options());
        w.load(scene(
            R"({"name": "Keep", "components": [{"type": "TestRecorder", "fields": {"label": "Keep"}}]})"));
        // Drops what loading Keep recorded, so only the broken load and the step below count.
        events(w.world()).list.clear();
        // A recorder in the broken file shows whether any hook of it ran.
        std::string json = c.json;
        // Text that does not parse is left alone, since an insertion would shift its expected
        // column. The case of nested lists does parse here, so its column counts the 70 inserted
        // characters: 37 before the first list, 126 lists to get from level 3 to 129, and 70 give
        // 233. A change to the inserted text changes that number.
        if (const auto p = json.find("{\"name\": \"A\""); p != std::string::npos && Json::accept(json))
            json.insert(p + 1, R"("components": [{"type": "TestRecorder", "fields": {"label": "Bad"}}], )");
        try {
            w.load(json);
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            // Exact lines, but a reason may go on with details (such as the file looked for).
            ASSERT_EQ(e.errors().size(), c.errors.size()) << e.what();
            for (size_t i = 0; i < c.errors.size(); ++i)
                EXPECT_EQ(e.errors()[i].substr(0, c.errors[i].size()), c.errors[i]);
        }
        EXPECT_TRUE(w->find("Keep"));
        EXPECT_EQ(w->objects().size(), 1u);
        w.step(1);
        EXPECT_EQ(events(w.world()).with("Bad."), std::vector<std::string>{});
        EXPECT_EQ(events(w.world()).count("Keep.update"), 1);
    }
}

class Painted : public Component {
public:
    Asset<Image> texture;
};
const Registration<Painted> kPainted("TestPainted", [](auto& t) { t.field("texture", &Painted::texture); });

TEST(LevelData, TextureAssetsArePngFiles) {
    TempFolder content;
    Image img;
    img.width = 2;
    img.height = 1;
    // Two pixels of four bytes, 2 × 1 × 4 = 8 values: opaque red, and blue with alpha 128, which
    // shows that partial transparency comes through the file unchanged.
    img.rgba = {255, 0, 0, 255, 0, 0, 255, 128};
    img.savePng((content.path() / "red-blue.png").string());
    // The file exists, so the load gets as far as decoding it; a missing file would be refused for
    // another reason.
    content.write("broken.png", "not a picture");
    TestWorld w(content.options());
    w.load(scene(
        R"({"name": "A", "components": [{"type": "TestPainted", "fields": {"texture": "red-blue.png"}}]})"));
    const Asset<Image>& t = w.component<Painted>("A").texture;
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->rgba, img.rgba);
    EXPECT_EQ(Registry::instance().find("TestPainted")->field("texture")->type().name(), "asset<Texture>");
    try {
        w.load(scene(
            R"({"name": "B", "components": [{"type": "TestPainted", "fields": {"texture": "broken.png"}}]})"));
        ADD_FAILURE() << "loaded";
    } catch (const LevelDataError& e) {
        ASSERT_EQ(e.errors().size(), 1u);
        // Location and reason are looked for separately, which leaves the wording around them free
        // to change.
        EXPECT_NE(e.errors()[0].find("/objects/0/components/0/fields/texture: "), std::string::npos)
            << e.errors()[0];
        EXPECT_NE(e.errors()[0].find("cannot read image"), std::string::npos) << e.errors()[0];
    }
}

// loop names itself, while ping comes back to itself through pong. To refuse the second, the
// loader has to know every template still being loaded, not just the one that made the request.
TEST(LevelData, TemplatesThatReferToThemselvesAreRefused) {
    TempFolder content;
    content.write(
        "templates/loop.json",
        R"({"name": "Loop", "components": [{"type": "TestAllFields", "fields": {"prefab": "templates/loop.json"}}]})");
    content.write(
        "templates/ping.json",
        R"({"name": "Ping", "components": [{"type": "TestAllFields", "fields": {"prefab": "templates/pong.json"}}]})");
    content.write(
        "templates/pong.json",
        R"({"name": "Pong", "components": [{"type": "TestAllFields", "fields": {"prefab": "templates/ping.json"}}]})");
    for (const char* path : {"templates/loop.json", "templates/ping.json"}) {
        SCOPED_TRACE(path);
        TestWorld w(content.options());
        try {
            w.load(withFields(std::string(R"("prefab": ")") + path + "\""));
            ADD_FAILURE() << "loaded";
        } catch (const LevelDataError& e) {
            ASSERT_EQ(e.errors().size(), 1u);
            // rfind at position 0 with result 0 means "starts with". The line nests as the loading
            // does: the field in the scene, the template's file, then the place inside it. A
            // template file holds a bare object, so that place begins at /components and not at
            // /objects/0.
            EXPECT_EQ(e.errors()[0].rfind(kF + "prefab: " + path + ": /components/0/fields/prefab: ", 0), 0u)
                << e.errors()[0];
            // For ping the message must name ping, where the chain closes, and not pong, which
            // held the last reference.
            EXPECT_NE(e.errors()[0].find(std::string("Template '") + path + "' refers back to itself"),
                      std::string::npos)
                << e.errors()[0];
        }
        EXPECT_TRUE(w->objects().empty());
    }
}

// loadGame reads only the game file: a.json is never written, yet the first case is valid.
TEST(LevelData, GameFile) {
    TempFolder content;
    struct Case {
        const char* json;
        const char* error;  // nullptr: valid
    };
    // Each faulty text has a single fault, because exactly one line is expected. Some leave out
    // "title" and get no line about it, so a title is optional.
    const Case cases[] = {
        {R"({"title": "W", "scenes": ["a.json"]})", nullptr},
        {R"({"title": "W"})", "/scenes: the game file has no build list \"scenes\""},
        {R"({"scenes": []})", "/scenes: the build list is empty"},
        {R"({"scenes": ["a.json"], "start": 1})", "/start: unknown key 'start'"},
        {R"({"scenes": "a.json"})", "/scenes: expected a list, got a string"},
        {R"({"scenes": [)", "malformed JSON at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        content.write("game.json", c.json);
        const std::string file = (content.path() / "game.json").string();
        if (!c.error) {
            EXPECT_EQ(LevelLoader::loadGame(file).scenes, std::vector<std::string>{"a.json"});
            continue;
        }
        try {
            LevelLoader::loadGame(file);
            ADD_FAILURE() << "accepted";
        } catch (const LevelDataError& e) {
            ASSERT_EQ(e.errors().size(), 1u);
            EXPECT_EQ(e.errors()[0].rfind(file, 0), 0u) << e.errors()[0];
            EXPECT_NE(e.errors()[0].find(c.error), std::string::npos) << e.errors()[0];
        }
    }
}

// check returns the errors instead of throwing, and goes on past a broken scene: gone.json, which
// is never written, is still reported after bad.json. Lines start with the name from the build
// list and keep its order; good.json adds none.
TEST(LevelData, CheckReportsEveryBrokenSceneOfAGame) {
    TempFolder content;
    content.write("game.json", R"({"scenes": ["good.json", "bad.json", "gone.json"]})");
    content.write("good.json", scene(R"({"name": "A"})"));
    content.write("bad.json", scene(R"({"name": "A", "layer": -1})"));
    const std::vector<std::string> errors = LevelLoader::check((content.path() / "game.json").string());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "bad.json: /objects/0/layer: layer must be 0…31, got -1");
    EXPECT_NE(errors[1].find("gone.json: cannot open file"), std::string::npos) << errors[1];
}

// ---- registry ----

TEST(Registry, DescribeListsFieldsWithDefaultsInOrderAndOperations) {
    // Must stay alive to the end of the test: t and the references returned by field point into
    // it.
    const Json all = Registry::instance().describe();
    const Json* t = nullptr;
    for (const Json& e : all)
        if (e["name"] == "TestAllFields") t = &e;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ((*t)["kind"], "component");

    std::vector<std::string> names;
    for (const Json& f : (*t)["fields"]) names.push_back(f["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "flag",  "count",  "speed", "title",    "size",   "offset", "rect", "turn", "tint",
                         "tint2", "tint3",  "fade",  "curve",    "counts", "parts",  "main", "mood", "mood2",
                         "fussy", "target", "pivot", "recorder", "note",   "prefab", "hits"}));
    // Throws for a missing name, which fails the test and says which one, since there would be no
    // entry to refer to.
    auto field = [&](const std::string& n) -> const Json& {
        for (const Json& f : (*t)["fields"])
            if (f["name"] == n) return f;
        throw std::runtime_error("no field " + n);
    };
    EXPECT_EQ(field("count")["type"], "int");
    EXPECT_EQ(field("count")["default"], 3);
    EXPECT_EQ(field("speed")["default"], 1.5);
    EXPECT_EQ(field("title")["default"], "none");
    EXPECT_EQ(field("offset")["type"], "Vec3");
    EXPECT_EQ(field("offset")["default"], Json::array({0.0, 1.0, 0.0}));
    EXPECT_EQ(field("turn")["type"], "rotation");
    // Compared as text because -0.0 equals 0.0 as a number; only the text would show a stray minus
    // sign from turning the rotation into angles.
    EXPECT_EQ(field("turn")["default"].dump(), "[0.0,0.0,0.0]");
    EXPECT_EQ(field("tint")["default"], Json::array({1.0, 1.0, 1.0, 1.0}));
    EXPECT_EQ(field("parts")["type"], "list<TestPart>");
    EXPECT_EQ(field("main")["default"], (Json{{"name", ""}, {"amount", 1}, {"mood", "Calm"}}));
    EXPECT_EQ(field("mood")["type"], "TestMood");
    EXPECT_EQ(field("mood")["default"], "Calm");
    EXPECT_EQ(field("target")["type"], "ref<GameObject>");
    EXPECT_EQ(field("target")["default"], nullptr);
    EXPECT_EQ(field("pivot")["type"], "ref<Transform>");
    EXPECT_EQ(field("recorder")["type"], "ref<TestRecorder>");
    EXPECT_EQ(field("note")["type"], "asset<TestNote>");
    EXPECT_EQ(field("prefab")["type"], "asset<Template>");
    // The "runtime" key marks state; on an ordinary field such as count it is absent, not false.
    EXPECT_EQ(field("hits")["runtime"], true);
    EXPECT_FALSE(field("count").contains("runtime"));

    EXPECT_EQ((*t)["operations"], (Json::array({{{"name", "Hit"}, {"argument", "float"}},
                                                {{"name", "Reset"}},
                                                {{"name", "Flash"}, {"routine", true}}})));

    for (const Json& e : all) {
        if (e["name"] == "TestMood") {
            EXPECT_EQ(e["kind"], "enum");
            EXPECT_EQ(e["values"][2], (Json{{"name", "Scared"}, {"value", 5}}));
        }
        if (e["name"] == "TestPart") {
            EXPECT_EQ(e["kind"], "record");
            EXPECT_FALSE(e.contains("operations"));
        }
    }
}

// sped is one edit from speed and two from spread, so speed wins; when no name is close enough the
// answer is empty, not the least bad one. kitten to sitting takes 3 edits: two letters replaced
// and one added.
TEST(Registry, NearestNames) {
    EXPECT_EQ(nearestName("sped", {"speed", "spread", "count"}), "speed");
    EXPECT_EQ(nearestName("SPEED", {"speed"}), "speed") << "case does not count";
    EXPECT_EQ(nearestName("qqqqqq", {"speed", "count"}), "");
    EXPECT_EQ(editDistance("kitten", "sitting"), 3);
    EXPECT_EQ(nearestName("TestAllField", Registry::instance().componentNames()), "TestAllFields");
    // The hint begins with a space and is empty when nothing is near, so it can be appended to a
    // message as it is. The optional last argument sets the quote mark.
    EXPECT_EQ(didYouMean("sped", {"speed"}), " (did you mean 'speed'?)");
    EXPECT_EQ(didYouMean("sped", {"speed"}, '"'), " (did you mean \"speed\"?)");
    EXPECT_EQ(didYouMean("qqqqqq", {"speed"}), "");
}

// The refusal must leave the registry as it was: the name still leads to AllFields, and TestPart
// keeps its own name. The other tests share this registry, so a half-made entry would reach them
// too.
TEST(Registry, ANameTakenByAnotherTypeIsRefused) {
    TypeInfo clash;
    clash.name = "TestAllFields";
    clash.type = typeid(TestPart);
    EXPECT_THROW(Registry::instance().add(clash), std::logic_error);
    EXPECT_EQ(Registry::instance().find("TestAllFields")->type, std::type_index(typeid(AllFields)));
    EXPECT_EQ(Registry::instance().find(typeid(TestPart))->name, "TestPart");
}

// Two components, each with a record of its own called "Leaf" of a different shape.
struct HedgeLeaf {
    int size = 1;
};
// Shares no field with HedgeLeaf, so data read by the wrong one of the two shapes is refused as an
// unknown field and cannot pass unnoticed.
struct VineLeaf {
    std::string colour = "green";
    float length = 2;
};
class Hedge : public Component {
public:
    std::vector<HedgeLeaf> leaves;
};
class Vine : public Component {
public:
    std::vector<VineLeaf> leaves;
};
// The owner comes first, spelled as its component is registered below; owner and name together
// give the scoped name TestHedge.Leaf.
const RecordRegistration<HedgeLeaf> kHedgeLeaf("TestHedge", "Leaf", [](auto& t) { WF_FIELDS(t, size); });
const RecordRegistration<VineLeaf> kVineLeaf("TestVine", "Leaf",
                                             [](auto& t) { WF_FIELDS(t, colour, length); });
const Registration<Hedge> kHedge("TestHedge", [](auto& t) { WF_FIELDS(t, leaves); });
const Registration<Vine> kVine("TestVine", [](auto& t) { WF_FIELDS(t, leaves); });

TEST(Registry, RecordNamesAreScopedByTheirOwner) {
    EXPECT_EQ(Registry::instance().find(typeid(HedgeLeaf))->scopedName(), "TestHedge.Leaf");
    EXPECT_EQ(Registry::instance().find("TestVine.Leaf")->type, std::type_index(typeid(VineLeaf)));
    // Level data names neither: each list reads the shape of its own record.
    TestWorld w;
    w.load(scene(R"({"name": "H", "components": [{"type": "TestHedge", "fields": {"leaves": [{"size": 4}]}}]},
                    {"name": "V", "components": [{"type": "TestVine",
                                                  "fields": {"leaves": [{"colour": "red"}]}}]})"));
    EXPECT_EQ(w.component<Hedge>("H").leaves.at(0).size, 4);
    EXPECT_EQ(w.component<Vine>("V").leaves.at(0).colour, "red");
    EXPECT_EQ(w.component<Vine>("V").leaves.at(0).length, 2);
    try {
        w.load(scene(
            R"({"name": "H", "components": [{"type": "TestHedge", "fields": {"leaves": [{"colour": "red"}]}}]})"));
        ADD_FAILURE() << "a field of the other shape was taken";
    } catch (const LevelDataError& e) {
        EXPECT_NE(e.errors().at(0).find("unknown field 'colour' of Leaf"), std::string::npos)
            << e.errors()[0];
    }
    // Both are listed under the name level data knows, with their owners.
    int listed = 0;
    for (const Json& e : Registry::instance().describe())
        if (e["name"] == "Leaf") {
            ++listed;
            EXPECT_TRUE(e["owner"] == "TestHedge" || e["owner"] == "TestVine") << e.dump();
        }
    EXPECT_EQ(listed, 2);
    // One owner still cannot have two records of one name.
    TypeInfo clash;
    // TestVine already has a Leaf, of type VineLeaf. This entry repeats owner and name with the
    // type HedgeLeaf, so it must be refused, whereas the same name under two owners was accepted.
    clash.name = "Leaf";
    clash.owner = "TestVine";
    clash.isRecord = true;
    clash.type = typeid(HedgeLeaf);
    EXPECT_THROW(Registry::instance().add(clash), std::logic_error);
}

// One class registered under two names, as the numbered families of the game are.
class Twin : public Component {
public:
    Ref<GameObject> target;
    // The result is discarded because the access is the point: the scenes below leave target
    // empty, and going through it raises the NullReferenceException that the log is searched for.
    void update() override { (void)target->name(); }
};
// With two names for one C++ type, the type alone cannot tell what a component is called; each
// component has to carry the name it was made by.
const Registration<Twin> kTwinA("TestTwinA", [](auto& t) { t.field("target", &Twin::target); });
const Registration<Twin> kTwinB("TestTwinB", [](auto& t) { t.field("target", &Twin::target); });

TEST(Registry, OneClassUnderSeveralNamesKeepsTheNameItWasMadeBy) {
    TestWorld w;
    w.load(scene(R"({"name": "A", "components": [{"type": "TestTwinA"}]},
                    {"name": "B", "components": [{"type": "TestTwinB"}]})"));
    EXPECT_EQ(w.component<Twin>("A").typeName(), "TestTwinA");
    EXPECT_EQ(w.component<Twin>("B").typeName(), "TestTwinB");
    // The copy has to take its name from the component it copies, as the type would fit both
    // names.
    GameObject& copy = w->instantiate(w.object("A"));
    EXPECT_EQ(copy.getComponent<Twin>()->typeName(), "TestTwinA");
    EXPECT_EQ(w.object("B").addComponent("TestTwinA").typeName(), "TestTwinA");
    w.step(1);
    // Two on 'A': the original and its copy, which keeps the object's name. The TestTwinA added to
    // B reports on 'B', so it is in neither count.
    EXPECT_EQ(w.logCount("NullReferenceException in TestTwinA.update on 'A'"), 2);
    EXPECT_EQ(w.logCount("NullReferenceException in TestTwinB.update on 'B'"), 1);
}

TEST(Registry, AddComponentByName) {
    TestWorld w;
    GameObject& o = w->createObject("Obj");
    Component& c = o.addComponent("TestAllFields");
    EXPECT_EQ(c.typeName(), "TestAllFields");
    EXPECT_TRUE(o.getComponent<AllFields>());
    // In code an unknown name throws std::invalid_argument, whereas in level data it becomes a
    // line of a LevelDataError.
    EXPECT_THROW(o.addComponent("NoSuchThing"), std::invalid_argument);
}

}  // namespace
}  // namespace wf::test
