/*
 * Checks and stores the simulated network's settings, whichever layer they come from. Command line
 * text is first turned into a typed JSON value by assign and then takes the same path as JSON from
 * the game file: set picks the field by its key and tests the value. Errors travel back as
 * strings, an empty one meaning success, and a refused value leaves its field as it was. A game
 * file section can be checked on a scratch object, without touching settings in use.
 */
#include "engine/adsdk/AdNetworkSettings.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/Registry.h"
#include "engine/platform/WebLinks.h"

#include <cmath>

namespace wf {

namespace {

// A load or countdown longer than this is a typo, not a test.
constexpr float kMaxSeconds = 600;

// `out` is written last, so a refused value leaves an earlier layer's number standing. Both 0 and
// 600 are accepted. NaN needs the isfinite test, as it would slip through both range comparisons.
std::string seconds(const Json& value, float& out) {
    if (!value.is_number()) return "expected a number of seconds, got " + value.dump();
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < 0 || v > kMaxSeconds)
        return "expected 0 to " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds, got " +
               value.dump();
    out = static_cast<float>(v);
    return "";
}

const GameSectionRegistration kSection(AdNetworkSettings::kSection, AdNetworkSettings::check);

}  // namespace

const std::vector<std::string>& AdNetworkSettings::names() {
    static const std::vector<std::string> n{"loadTime", "fail", "noFill", "countdown", "clickUrl"};
    return n;
}

std::string AdNetworkSettings::set(const std::string& key, const Json& value) {
    if (key == "loadTime") return seconds(value, loadTime);
    if (key == "countdown") return seconds(value, countdown);
    if (key == "fail") {
        if (!value.is_string()) return "expected the failure message as a string, got " + value.dump();
        fail = value.get<std::string>();
        return "";
    }
    if (key == "noFill") {
        if (!value.is_boolean()) return "expected true or false, got " + value.dump();
        noFill = value.get<bool>();
        return "";
    }
    if (key == "clickUrl") {
        if (!value.is_string() || !isWebAddress(value.get<std::string>()))
            return "expected an http:// or https:// address, got " + value.dump();
        clickUrl = value.get<std::string>();
        return "";
    }
    // This message has to start with "unknown", because assign looks for that word.
    std::string known;
    for (const std::string& n : names()) known += (known.empty() ? "" : ", ") + n;
    const std::string near = nearestName(key, names());
    return "unknown ad network setting '" + key + "'" +
           (near.empty() ? "" : " (did you mean '" + near + "'?)") + "; the settings are " + known;
}

std::string AdNetworkSettings::assign(const std::string& assignment) {
    const size_t eq = assignment.find('=');
    // The split is at the first '=', so "fail=a=b" sets fail to "a=b". An empty value is let
    // through: "fail=" clears the failure message.
    if (eq == std::string::npos || eq == 0) return "expected KEY=VALUE, got '" + assignment + "'";
    const std::string key = assignment.substr(0, eq), text = assignment.substr(eq + 1);
    Json value = text;
    if (key == "loadTime" || key == "countdown") {
        try {
            size_t used = 0;
            value = std::stod(text, &used);
            // stod stops at the first character it cannot use: "2s" gives 2 with `used` at 1,
            // short of the text's length of 2, and so is refused. Its own exceptions end in the
            // same handler.
            if (used != text.size()) throw std::invalid_argument(text);
        } catch (const std::exception&) {
            return key + ": expected a number of seconds, got '" + text + "'";
        }
    } else if (key == "noFill") {
        if (text != "true" && text != "false") return "noFill: expected true or false, got '" + text + "'";
        value = text == "true";
    }
    const std::string why = set(key, value);
    // The unknown-key message already names the key; other reasons get it as a prefix.
    return why.empty() || why.starts_with("unknown") ? why : key + ": " + why;
}

std::vector<std::pair<std::string, std::string>> AdNetworkSettings::check(const Json& section) {
    if (!section.is_object())
        return {{"", "expected an object of ad network settings, got " + section.dump()}};
    std::vector<std::pair<std::string, std::string>> errors;
    AdNetworkSettings scratch;
    // The loop goes on after a bad entry, so one check reports all the wrong settings of a
    // section.
    for (auto& [key, value] : section.items())
        if (std::string why = scratch.set(key, value); !why.empty())
            errors.emplace_back("/" + jsonPointerToken(key), why);
    return errors;
}

}  // namespace wf
