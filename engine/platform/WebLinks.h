#pragma once
// Opening web addresses in the system browser.
//
// Only http:// and https:// addresses are opened, handed to the system through SDL's URL opening
// (never through a shell, so an address cannot turn into a command); any other address is refused
// with one log line. A headless world opens nothing and writes {"event": "url", "url": …} to the
// trace instead, so scripted runs can check their links without a browser.

#include "engine/core/Module.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wf {

class World;

/// True for an http:// or https:// address (scheme in any letter case) with a host, and with no
/// spaces or control characters anywhere in it.
bool isWebAddress(std::string_view url);

class WebLinks final : public Module {
public:
    /// Hands an address to a browser; false (with a reason) when the system could not.
    using Browser = std::function<bool(const std::string& url, std::string& whyNot)>;

    explicit WebLinks(World& world);

    /// Opens `url` (see above). True when it went to the browser, or to the trace when headless.
    bool open(const std::string& url);
    /// Replaces the system browser, e.g. in tests of windowed worlds.
    void setBrowser(Browser browser) { browser_ = std::move(browser); }
    /// Addresses accepted so far (opened or, headless, traced), in order.
    const std::vector<std::string>& accepted() const { return accepted_; }

private:
    World& world_;
    Browser browser_;
    std::vector<std::string> accepted_;
};

/// The web-link service of a world.
WebLinks& webLinksOf(World& world);
/// Opens `url` through the world's web-link service (see WebLinks::open).
bool openWebAddress(World& world, const std::string& url);

}  // namespace wf
