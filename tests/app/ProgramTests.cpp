/*
 * Runs the program in-process through runProgram, with its output and error streams captured, and
 * judges it by exit code, messages and the trace it writes. Most tests first write a small game
 * into the fixture's temporary folder and pass its path as an option. What happens inside a
 * running scene is seen through MouseProbe, a component that scenes name in their JSON and that
 * reports through static members. Those outlive a run, so a test has to reset the counters before
 * each one.
 */
#include "app/Program.h"
#include "engine/core/Core.h"
#include "engine/input/InputModule.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out, err;
};

Result runWith(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runProgram(args, out, err);
    return {code, out.str(), err.str()};
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string instead of an error, so a caller must check for that itself.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Records what the left mouse button did in the running scene.
class MouseProbe final : public Component {
public:
    // Static because the scene creates the probe from JSON and the test holds no pointer to it.
    static inline int fire1Releases = 0;
    static inline int touches = 0;
    static inline bool mouseAsTouch = false;

    void update() override {
        const Input& in = inputOf(world());
        fire1Releases += in.getButtonUp("Fire1");
        // Keeps the peak over all frames, since a touch that has ended by the last frame would
        // otherwise leave no mark.
        touches = std::max(touches, in.touchCount());
        mouseAsTouch = in.mouseAsTouch();
    }
};
// Constructed during static initialisation, so the type name is known before a test loads a scene
// that uses it. The empty function registers no fields.
const Registration<MouseProbe> kMouseProbe("MouseProbe", [](auto&) {});

class ProgramTest : public ::testing::Test {
protected:
    // Must stay above dir_: members are initialised in declaration order, and dir_ takes its path
    // from this one.
    test::TempFolder folder_{"program"};
    fs::path dir_ = folder_.path();
};

TEST_F(ProgramTest, BadOptionPrintsUsageAndFails) {
    const Result r = runWith({"--frames", "x"});
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("usage: wayfarer"), std::string::npos);
}

TEST_F(ProgramTest, ComponentsListIsJson) {
    const Result r = runWith({"--components"});
    ASSERT_EQ(r.code, 0);
    // Parsing throws on malformed text, so a stray log line on the output stream would fail the
    // test too.
    const auto types = nlohmann::json::parse(r.out);
    EXPECT_TRUE(types.is_array());
}

TEST_F(ProgramTest, CheckReportsEveryBrokenSceneWithFileAndPointer) {
    std::ofstream(dir_ / "game.json") << R"({"title": "t", "scenes": ["a.json", "b.json"]})";
    std::ofstream(dir_ / "a.json")
        << R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
    std::ofstream(dir_ / "b.json") << R"({"objects": [{"name": "Y", "position": "up"}]})";
    // Both scenes are broken in different ways, which shows that the check goes on after the first
    // bad file. The numbers in the pointers count from 0.
    const Result r = runWith({"--check", (dir_ / "game.json").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("a.json: /objects/0/components/0/type: unknown component 'NoSuchThing'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("b.json: /objects/0/position: expected [x, y, z]"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, CheckNamesLineAndColumnOfNumbersTooLargeAndTellsFoldersFromFiles) {
    std::ofstream(dir_ / "game.json") << R"({"scenes": ["a.json", "b.json", "dir"]})";
    // 1e400 is beyond the largest double, about 1.8e308. Lines and columns count from 1 and point
    // at the number's first character: two spaces, then 30 characters up to the space after the
    // comma, put it at column 33.
    std::ofstream(dir_ / "a.json") << "{\"objects\": [\n  {\"name\": \"X\", \"position\": [0, 1e400, 0]}]}";
    // Nothing lists t.json as a scene; the check reaches it by following this JumpAudio field.
    std::ofstream(dir_ / "b.json")
        << R"({"objects": [{"name": "Y", "components": [{"type": "Buttons", "fields": {"JumpAudio": "t.json"}}]}]})";
    std::ofstream(dir_ / "t.json") << "{\"name\": \"T\",\n\"position\": [8e888, 0, 0]}";
    fs::create_directories(dir_ / "dir");
    const Result r = runWith({"--check", (dir_ / "game.json").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("a.json: malformed JSON at line 2, column 33: number overflow parsing '1e400'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("t.json: malformed JSON at line 2, column 14: number overflow parsing '8e888'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("dir: is a folder, not a file"), std::string::npos) << r.err;
    // One each for a.json, t.json and the folder; b.json itself is sound.
    EXPECT_NE(r.err.find("3 errors in"), std::string::npos) << r.err;

    // The game file itself, as a folder and with a number too large.
    const Result folder = runWith({"--check", dir_.string()});
    EXPECT_EQ(folder.code, 1);
    // rfind with start position 0 can match only at the beginning, so this asks whether the
    // message starts with the path.
    EXPECT_EQ(folder.err.rfind(dir_.string() + ": is a folder, not a file", 0), 0u) << folder.err;
    std::ofstream(dir_ / "big.json") << R"({"title": "t", "scenes": [1e400]})";
    const Result big = runWith({"--game", (dir_ / "big.json").string(), "--headless", "--frames", "1"});
    EXPECT_EQ(big.code, 1);
    // Compares the whole error text, so a second message about the same failure would not go
    // unnoticed.
    EXPECT_EQ(big.err, (dir_ / "big.json").string() +
                           ": malformed JSON at line 1, column 27: number overflow parsing '1e400'\n");
}

TEST_F(ProgramTest, CheckWarnsAboutAGroundProbeThatStopsShortOfTheGround) {
    // Rewrites both files on every call. The temporary streams close at the end of their
    // statements, so the files are complete before the program reads them.
    auto scene = [&](float probe) {
        std::ofstream(dir_ / "game.json") << R"({"scenes": ["a.json"]})";
        std::ofstream(dir_ / "a.json") << R"({"objects": [{"name": "Player", "components": [
            {"type": "CharacterController", "fields": {"height": 2}},
            {"type": "CameraRelativeControlMy", "fields": {"distToGround": )"
                                       << probe << "}}]}]}";
        return runWith({"--check", (dir_ / "game.json").string()});
    };
    const Result half = scene(1);
    EXPECT_EQ(half.code, 0) << "a warning, not an error";
    EXPECT_NE(half.out.find("no errors (1 warning)"), std::string::npos) << half.out;
    // The sums behind the message: a height of 2 gives 2 / 2 + 0.08 = 1.08 above the ground, while
    // a distToGround of 1 reaches 1.03, which is 0.03 more than the field. The least value that
    // works is therefore 1.08 - 0.03 = 1.05.
    EXPECT_EQ(
        half.err,
        "warning: a.json: /objects/0/components/1/fields/distToGround: the ground probe reaches 1.03 below "
        "the origin, but the character controller rests it 1.08 above the ground (half its height plus its "
        "skin "
        "width 0.08), so the probe never finds the ground; make distToGround at least 1.05\n");
    // Exactly the value the warning recommends, so following the advice has to silence it.
    const Result enough = scene(1.05f);
    EXPECT_EQ(enough.code, 0);
    EXPECT_EQ(enough.err, "");
    EXPECT_NE(enough.out.find("no errors\n"), std::string::npos) << enough.out;
}

TEST_F(ProgramTest, SameInputsGiveTheSameTraceByteForByte) {
    // The content is looked up under WF_SOURCE_DIR when that is set, and otherwise under the
    // current folder.
    const std::string game =
        std::string(std::getenv("WF_SOURCE_DIR") ? std::getenv("WF_SOURCE_DIR") : ".") + "/content/game.json";
    auto traceOf = [&](const std::string& name) {
        const fs::path trace = dir_ / name;
        // Each run gets a data folder of its own, so nothing the first one stores can change the
        // second. Seed, scene and frame count are fixed for the same reason.
        const Result r = runWith({"--game", game, "--headless", "--frames", "240", "--scene", "1", "--trace",
                                  trace.string(), "--data-dir", (dir_ / (name + "-data")).string(), "--seed",
                                  "3", "--watch", "Main Camera/Transform/position"});
        EXPECT_EQ(r.code, 0) << r.err;
        return readFile(trace);
    };
    const std::string a = traceOf("a.jsonl");
    const std::string b = traceOf("b.jsonl");
    // Two missing traces would both read as empty and compare equal, so this check gives the next
    // one its meaning.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

TEST_F(ProgramTest, TheMouseActsAsAFingerOnlyInScenesWithTouchControlsUnlessTurnedOff) {
    std::ofstream(dir_ / "game.json") << R"({"title": "t", "scenes": ["keys.json", "touch.json"]})";
    std::ofstream(dir_ / "keys.json")
        << R"({"objects": [{"name": "Probe", "components": [{"type": "MouseProbe"}]}]})";
    std::ofstream(dir_ / "touch.json")
        << R"({"objects": [{"name": "Probe", "components": [{"type": "MouseProbe"}]},
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Stick", "components": [
            {"type": "RectTransform"}, {"type": "Image"}, {"type": "DragJoystick"}]}]}]})";
    // The press at frame 3 and the release at frame 5 both fall inside the 10 frames of the run,
    // so the probe can see the whole click.
    std::ofstream(dir_ / "click.json") << R"({"events": [
        {"frame": 2, "type": "mouseMove", "pos": [900, 300]},
        {"frame": 3, "type": "mouseDown", "button": 0}, {"frame": 5, "type": "mouseUp", "button": 0}]})";
    // Scene 0 has no touch controls and scene 1 has a DragJoystick. The mouse becomes a finger in
    // just one of the four combinations: scene 1 without the option.
    const struct {
        int scene;
        std::vector<std::string> extra;
        bool finger;
    } cases[] = {
        {0, {}, false}, {1, {}, true}, {1, {"--no-mouse-touch"}, false}, {0, {"--no-mouse-touch"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.scene) + (c.extra.empty() ? "" : " " + c.extra[0]));
        // Left over from the previous case otherwise. mouseAsTouch needs no reset, as each update
        // overwrites it.
        MouseProbe::fire1Releases = MouseProbe::touches = 0;
        std::vector<std::string> args = {"--game",
                                         (dir_ / "game.json").string(),
                                         "--headless",
                                         "--frames",
                                         "10",
                                         "--scene",
                                         std::to_string(c.scene),
                                         "--input",
                                         (dir_ / "click.json").string(),
                                         "--data-dir",
                                         (dir_ / "data").string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const Result r = runWith(args);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(MouseProbe::mouseAsTouch, c.finger);
        EXPECT_EQ(MouseProbe::touches, c.finger ? 1 : 0);
        // One click counts either as a touch or as Fire1, not as both; otherwise dragging the
        // stick would also fire.
        EXPECT_EQ(MouseProbe::fire1Releases, c.finger ? 0 : 1)
            << "the left button fires where it is no finger";
    }
}

}  // namespace
}  // namespace wf
