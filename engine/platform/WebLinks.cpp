/*
 * Decides whether a link may be opened and where it goes. WebLinks::open first runs isWebAddress;
 * what passes is traced in a headless world or handed to browser_ in a windowed one. Both
 * successes append to accepted_, while a refused address or a failing browser leaves the list
 * alone, logs a warning and returns false.
 */
#include "engine/platform/WebLinks.h"

#include "engine/core/World.h"
#include "engine/platform/Platform.h"

#include <algorithm>
#include <cctype>

namespace wf {

namespace {

const ModuleRegistration<WebLinks> kWebLinks(900);  // no frame work; the order does not matter

// `prefix` must be given in lower case, since only the characters of `s` are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

bool controlOrSpace(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as controls
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
}

// An address as a log line may show it: one line, not endless.
std::string shown(std::string_view url) {
    constexpr size_t kMax = 200;
    std::string s(url.substr(0, kMax));
    std::replace_if(
        s.begin(), s.end(), [](char c) { return controlOrSpace(c) && c != ' '; }, '?');
    if (url.size() > kMax) s += "...";
    return s;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    size_t schemeLength = 0;
    if (startsWithNoCase(url, "https://"))
        schemeLength = 8;
    else if (startsWithNoCase(url, "http://"))
        schemeLength = 7;
    else
        return false;
    if (url.size() == schemeLength || url[schemeLength] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), controlOrSpace);
}

WebLinks::WebLinks(World& world) : world_(world), browser_(platform::openInBrowser) {}

bool WebLinks::open(const std::string& url) {
    if (!isWebAddress(url)) {
        world_.log().warning("Refused to open \"" + shown(url) +
                             "\": only http:// and https:// web addresses are opened");
        return false;
    }
    if (world_.options().headless) {
        world_.trace({{"event", "url"}, {"url", url}});
        accepted_.push_back(url);
        return true;
    }
    // Filled by browser_ when it returns false.
    std::string whyNot;
    if (!browser_(url, whyNot)) {
        world_.log().warning("Could not open " + url + " in the browser: " + whyNot);
        return false;
    }
    accepted_.push_back(url);
    return true;
}

WebLinks& webLinksOf(World& world) {
    return world.module<WebLinks>();
}

bool openWebAddress(World& world, const std::string& url) {
    return webLinksOf(world).open(url);
}

}  // namespace wf
