#include "app/Program.h"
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

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ProgramTest : public ::testing::Test {
protected:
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
    const auto types = nlohmann::json::parse(r.out);
    EXPECT_TRUE(types.is_array());
}

TEST_F(ProgramTest, CheckReportsEveryBrokenSceneWithFileAndPointer) {
    std::ofstream(dir_ / "game.json") << R"({"title": "t", "scenes": ["a.json", "b.json"]})";
    std::ofstream(dir_ / "a.json")
        << R"({"objects": [{"name": "X", "components": [{"type": "NoSuchThing"}]}]})";
    std::ofstream(dir_ / "b.json") << R"({"objects": [{"name": "Y", "position": "up"}]})";
    const Result r = runWith({"--check", (dir_ / "game.json").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("a.json: /objects/0/components/0/type: unknown component 'NoSuchThing'"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("b.json: /objects/0/position: expected [x, y, z]"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, SameInputsGiveTheSameTraceByteForByte) {
    const std::string game =
        std::string(std::getenv("WF_SOURCE_DIR") ? std::getenv("WF_SOURCE_DIR") : ".") + "/content/game.json";
    auto traceOf = [&](const std::string& name) {
        const fs::path trace = dir_ / name;
        const Result r = runWith({"--game", game, "--headless", "--frames", "240", "--scene", "1", "--trace",
                                  trace.string(), "--data-dir", (dir_ / (name + "-data")).string(), "--seed",
                                  "3", "--watch", "Main Camera/Transform/position"});
        EXPECT_EQ(r.code, 0) << r.err;
        return readFile(trace);
    };
    const std::string a = traceOf("a.jsonl");
    const std::string b = traceOf("b.jsonl");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace wf
