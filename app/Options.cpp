#include "app/Options.h"

#include "engine/adsdk/AdNetworkSettings.h"

#include <charconv>
#include <sstream>

namespace wf {

namespace {

bool toInt(const std::string& s, long& out) {
    const char* end = s.data() + s.size();
    auto r = std::from_chars(s.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool toDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

}  // namespace

void printUsage(std::ostream& out) {
    out << "usage: wayfarer [options]\n"
           "  --game FILE            play this game file (default content/game.json)\n"
           "  --headless             run without a window, at a fixed frame time\n"
           "  --scene N              start at build index N (default 0)\n"
           "  --frames N             run N frames, then quit (headless default 600)\n"
           "  --dt SECONDS           frame time of headless runs (default 0.016667)\n"
           "  --input FILE           scripted input timeline (JSON)\n"
           "  --trace FILE           write a trace: one JSON object per line\n"
           "  --watch OBJ/COMP/FIELD add a field's value to the trace when it changes (repeatable)\n"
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
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = "option " + a + " needs a value";
                return false;
            }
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
            if (a == "--scene")
                o.scene = static_cast<int>(n);
            else if (a == "--frames")
                o.frames = n;
            else
                o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--dt") {
            if (!value(v)) return {};
            double d = 0;
            if (!toDouble(v, d) || !(d > 0) || d > 1) {
                error = "option --dt needs a frame time in seconds above 0 and at most 1, got '" + v + "'";
                return {};
            }
            o.dt = static_cast<float>(d);
        } else if (a == "--size") {
            if (!value(v)) return {};
            const auto x = v.find('x');
            long w = 0, h = 0;
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 8192 || h > 8192) {
                error = "option --size needs WIDTHxHEIGHT in pixels (16…8192), got '" + v + "'";
                return {};
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--ad-network") {
            if (!value(v)) return {};
            AdNetworkSettings scratch;
            if (const std::string why = scratch.assign(v); !why.empty()) {
                error = "option --ad-network: " + why;
                return {};
            }
            o.adNetwork.push_back(v);
        } else if (a == "--watch") {
            if (!value(v)) return {};
            Watch w;
            w.text = v;
            const auto a1 = v.find('/');
            const auto a2 = a1 == std::string::npos ? a1 : v.find('/', a1 + 1);
            if (a1 == std::string::npos || a2 == std::string::npos || a1 == 0 || a2 == a1 + 1 ||
                a2 + 1 >= v.size()) {
                error = "option --watch needs Object/Component/field, got '" + v + "'";
                return {};
            }
            // The object part may itself be a path; the last two parts are component and field.
            const auto f = v.rfind('/');
            const auto c = v.rfind('/', f - 1);
            w.object = v.substr(0, c);
            w.component = v.substr(c + 1, f - c - 1);
            w.field = v.substr(f + 1);
            o.watches.push_back(w);
        } else if (a == "--screenshot") {
            if (!value(v)) return {};
            std::stringstream ss(v);
            std::string part;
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
            if (o.screenshots.empty()) {
                error = "option --screenshot needs at least one time";
                return {};
            }
        } else {
            error = "unknown option '" + a + "'";
            return {};
        }
    }
    return o;
}

}  // namespace wf
