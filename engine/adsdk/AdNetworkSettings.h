#pragma once
// How the simulated ad network behaves, so a designer can try every path of the game's ad code:
// a slow load, a failure with a message, no ad to fill the slot, a long or short countdown.
//
// Each setting comes, the later winning, from its default; the game file's "adNetwork" section
// ({"adNetwork": {"loadTime": 2, "fail": "Network error"}}); the stored settings (keys
// "adNetwork.loadTime" and so on, numbers, strings and 0/1 for noFill); and the command line
// (--ad-network KEY=VALUE, repeatable).

#include "engine/core/Field.h"

#include <string>
#include <utility>
#include <vector>

namespace wf {

struct AdNetworkSettings {
    /// The game file section that holds these settings.
    static constexpr const char* kSection = "adNetwork";
    /// Prefix of their keys in the stored settings ("adNetwork.loadTime").
    static constexpr const char* kStorePrefix = "adNetwork.";

    float loadTime = 1.5f;  ///< seconds (real time) from a load to its loaded or failed event
    std::string fail;       ///< when set, every load fails with this message
    bool noFill = false;    ///< every load fails with "No fill": the network has no ad for the slot
    float countdown = 5;    ///< seconds a shown ad stays up before its close control appears
    std::string clickUrl = "https://example.org/";  ///< where a tap on the ad takes the player

    /// Setting names, in the order above.
    static const std::vector<std::string>& names();

    /// Sets `key` from a JSON value; returns why it cannot ("" when done).
    std::string set(const std::string& key, const Json& value);
    /// Sets one "KEY=VALUE" of the command line (VALUE read as the key's type); returns why it cannot.
    std::string assign(const std::string& assignment);
    /// Errors of a game file section as (JSON pointer inside it, reason).
    static std::vector<std::pair<std::string, std::string>> check(const Json& section);
};

}  // namespace wf
