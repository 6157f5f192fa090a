#pragma once
// Command line of the `wayfarer` program.

#include "app/WatchPath.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace wf {

/// One `--store KEY=VALUE`: a stored setting written before the game starts.
struct StoreSeed {
    std::string key;
    std::variant<int, float, std::string> value;
};

struct Options {
    std::string game = "content/game.json";
    bool headless = false;
    std::optional<int> scene;    ///< build index to start with; default 0
    std::optional<long> frames;  ///< frames to run; default: headless 600, windowed until closed
    float dt = 1.0f / 60.0f;     ///< fixed frame time of headless runs, seconds
    std::string input;           ///< scripted input timeline (JSON)
    std::string trace;           ///< trace output (JSON lines)
    std::vector<Watch> watches;
    bool watchTicks = false;  ///< sample the watches after every physics tick too
    std::vector<StoreSeed> store;
    std::uint64_t seed = 1;
    std::string dataDir;              ///< stored settings folder; empty: the user's data folder
    bool components = false;          ///< print the component registry and exit
    std::string check;                ///< validate this game file and exit
    std::vector<double> screenshots;  ///< times (seconds of game time) to write screenshots at
    std::string out = "screenshots";  ///< folder for screenshots
    std::string font;                 ///< TrueType font for UI text; empty: DejaVu Sans of the system
    int width = 1280;
    int height = 720;
    bool mouseAsTouch = true;
    std::vector<std::string> adNetwork;  ///< --ad-network KEY=VALUE settings, in order
    bool help = false;
};

/// Parses argv; on a bad option returns the error text in `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
void printUsage(std::ostream& out);

}  // namespace wf
