/*
 * Turns the command line into an Options value that starts from the defaults. parseOptions takes
 * the arguments from left to right and stops at the first bad one, with the message in `error` and
 * an empty result. A repeated single option keeps its last value, while watches, stored settings,
 * ad network settings and screenshot times add up. What depends on the game itself, such as
 * whether a scene index exists, is left to runProgram.
 */
#include "app/Options.h"

#include "engine/adsdk/AdNetworkSettings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>

namespace wf {

namespace {

// The whole text must be the number: "12x" fails although `out` is then already 12, and so do an
// empty text, a leading space and a plus sign.
bool toInt(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

// std::stod throws when there is no number or it is out of range, hence the catch; "1.5s" fails
// because only 3 of 4 characters are used. It also reads "inf" and "nan", so callers check the
// range themselves.
bool toDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// The --dt error message and its comment repeat this number as text; change them together.
constexpr double kMinFrameTime = 0.0001;

/// Stored settings the game reads, by type, so that "SliderSound=1" is still a float.
const std::map<std::string, int> kKnownKeys = {{"CurrentLevel", 0}, {"NewGame", 0}, {"SliderSound", 1}};

// The type comes from a suffix on the key, else from kKnownKeys, else from the look of the value:
// "Lives=3" becomes an int, "Lives:float=3" a float and "Name=Bob" a string.
bool parseStoreSeed(const std::string& text, StoreSeed& seed, std::string& error) {
    const auto eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "option --store needs KEY=VALUE, got '" + text + "'";
        return false;
    }
    std::string key = text.substr(0, eq), type;
    // Only the first '=' splits, so a value may contain more of them: "A=b=c" stores "b=c" under
    // A.
    const std::string value = text.substr(eq + 1);
    if (const auto colon = key.find(':'); colon != std::string::npos) {
        type = key.substr(colon + 1);
        key.resize(colon);
    } else if (auto known = kKnownKeys.find(key); known != kKnownKeys.end()) {
        type = known->second == 0 ? "int" : "float";
    } else {
        long n = 0;
        double d = 0;
        // The whole-number test goes first, because "3" would also read as a float.
        type = toInt(value, n) ? "int" : toDouble(value, d) ? "float" : "string";
    }
    // Needed besides the test at the top: ":int=5" has text before '=', but its key is empty once
    // the suffix is cut off.
    if (key.empty()) {
        error = "option --store needs a key before '=', got '" + text + "'";
        return false;
    }
    seed.key = key;
    long n = 0;
    double d = 0;
    if (type == "int") {
        // Where long is wider than int, a value may parse and still not fit, so the range is
        // tested before the cast.
        if (!toInt(value, n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            error = "option --store " + key + " is a whole number, got '" + value + "'";
            return false;
        }
        seed.value = static_cast<int>(n);
    } else if (type == "float") {
        // Tested after narrowing: 1e300 is finite as a double but not as a float.
        if (!toDouble(value, d) || !std::isfinite(static_cast<float>(d))) {
            error = "option --store " + key + " is a number, got '" + value + "'";
            return false;
        }
        seed.value = static_cast<float>(d);
    } else if (type == "string") {
        seed.value = value;
    } else {
        error = "option --store: the type after ':' is int, float or string, got '" + type + "'";
        return false;
    }
    return true;
}

}  // namespace

// The caller picks the stream: standard output text for --help, the error stream after a bad
// option. The defaults are written out by hand here, so a changed default in Options needs a
// change here too.
void printUsage(std::ostream& out) {
    out << "usage: wayfarer [options]\n"
           "  --game FILE            play this game file (default content/game.json)\n"
           "  --headless             run without a window, at a fixed frame time\n"
           "  --scene N              start at build index N (default 0)\n"
           "  --frames N             run N frames, then quit (headless default 600)\n"
           "  --dt SECONDS           frame time of headless runs (default 0.016667)\n"
           "  --input FILE           scripted input timeline (JSON)\n"
           "  --trace FILE           write a trace: one JSON object per line\n"
           "  --watch OBJ/COMP/FIELD add a value to the trace when it changes (repeatable; see README)\n"
           "  --watch-ticks          sample the watches after every physics tick too, with its number\n"
           "  --store KEY=VALUE      write a stored setting before the game starts (repeatable;\n"
           "                         KEY:int=, KEY:float=, KEY:string= give the type)\n"
           "  --seed N               random seed (default 1)\n"
           "  --data-dir DIR         folder of the stored settings (default: the user's data folder)\n"
           "  --screenshot T1,T2,... write screenshots at these game times (seconds), offscreen\n"
           "  --out DIR              folder for screenshots, named DIR/shot-0001.50.png (default "
           "screenshots)\n"
           "  --font FILE            TrueType font for UI text (default: DejaVu Sans of the system)\n"
           "  --size WxH             screen size in pixels (default 1280x720)\n"
           "  --no-mouse-touch       do not treat the left mouse button as a touch\n"
           "  --ad-network KEY=VALUE a setting of the simulated ad network (loadTime, fail, noFill,\n"
           "                         countdown, clickUrl), over the game file's; repeatable\n"
           "  --components           print every component type with fields and operations (JSON)\n"
           "  --check FILE           validate a game file with its scenes and templates\n"
           "  --help                 show this text\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // A following "--" word counts as a missing value, so "--trace --headless" is an error
            // and not a trace file named "--headless". A single dash passes, which leaves "-5" to
            // the number checks.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "option " + a + " needs a value";
                return false;
            }
            // Moves the outer loop's index, so that the value is not read again as an option.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--components") {
            o.components = true;
        } else if (a == "--no-mouse-touch") {
            o.mouseAsTouch = false;
        } else if (a == "--game") {
            if (!value(o.game)) return {};
        } else if (a == "--input") {
            if (!value(o.input)) return {};
        } else if (a == "--trace") {
            if (!value(o.trace)) return {};
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return {};
        } else if (a == "--check") {
            if (!value(o.check)) return {};
        } else if (a == "--out") {
            if (!value(o.out)) return {};
        } else if (a == "--font") {
            if (!value(o.font)) return {};
        } else if (a == "--scene" || a == "--frames" || a == "--seed") {
            if (!value(v)) return {};
            long n = 0;
            if (!toInt(v, n) || n < 0) {
                error = "option " + a + " needs a whole number of 0 or more, got '" + v + "'";
                return {};
            }
            // A build index is an int: a larger one must not wrap round to a small one.
            if (a == "--scene" && n > std::numeric_limits<int>::max()) {
                error = "option --scene needs a build index of the game, got '" + v + "'";
                return {};
            }
            if (a == "--scene")
                o.scene = static_cast<int>(n);
            else if (a == "--frames")
                o.frames = n;
            else
                o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--dt") {
            if (!value(v)) return {};
            double d = 0;
            // Below a ten-thousandth of a second the clocks (floats) would stop moving.
            if (!toDouble(v, d) || !(d >= kMinFrameTime) || d > 1) {
                error = "option --dt needs a frame time in seconds from 0.0001 to 1, got '" + v + "'";
                return {};
            }
            o.dt = static_cast<float>(d);
        } else if (a == "--size") {
            if (!value(v)) return {};
            const auto x = v.find('x');
            long w = 0, h = 0;
            // For "1280x720" the x is at 4 and the halves are "1280" and "720". The npos test must
            // come first, as the substr calls rely on a found x; "1280x720x2" fails on its second
            // half.
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "option --size needs WIDTHxHEIGHT in pixels (16…8192), got '" + v + "'";
                return {};
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--ad-network") {
            if (!value(v)) return {};
            // The scratch object only tests the setting, so that a mistake is reported before
            // anything starts; the text itself is kept and handed to the ads module later.
            AdNetworkSettings scratch;
            if (const std::string why = scratch.assign(v); !why.empty()) {
                error = "option --ad-network: " + why;
                return {};
            }
            o.adNetwork.push_back(v);
        } else if (a == "--watch") {
            if (!value(v)) return {};
            Watch w;
            std::string why;
            // Checks the form alone; whether the watch names something is known only after the
            // scene has loaded, when runProgram calls checkWatches.
            if (!parseWatch(v, w, why)) {
                error = "option --watch " + why;
                return {};
            }
            o.watches.push_back(w);
        } else if (a == "--watch-ticks") {
            o.watchTicks = true;
        } else if (a == "--store") {
            if (!value(v)) return {};
            StoreSeed seed;
            // parseStoreSeed words the complete message itself, so no prefix is added here.
            if (!parseStoreSeed(v, seed, error)) return {};
            o.store.push_back(seed);
        } else if (a == "--screenshot") {
            if (!value(v)) return {};
            std::stringstream ss(v);
            std::string part;
            // "1,2.5" gives two times; "1,,2" fails, because the empty part between the commas is
            // not a number.
            while (std::getline(ss, part, ',')) {
                double t = 0;
                if (!toDouble(part, t) || t < 0) {
                    error =
                        "option --screenshot needs times in seconds (0 or more) separated by commas, got '" +
                        v + "'";
                    return {};
                }
                o.screenshots.push_back(t);
            }
            // Reached with nothing collected when the argument is an empty string, for which the
            // loop never runs.
            if (o.screenshots.empty()) {
                error = "option --screenshot needs at least one time";
                return {};
            }
        } else {
            error = "unknown option '" + a + "'";
            return {};
        }
    }
    // Options are not checked against each other here; runProgram looks at help first, then
    // components, then check, and starts a game only when none of them is given.
    return o;
}

}  // namespace wf
