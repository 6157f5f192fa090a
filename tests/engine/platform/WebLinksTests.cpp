// Web links: only http:// and https:// addresses reach the browser, anything else is refused with
// one log line, and a headless run writes the address to the trace instead of opening it.

#include "engine/platform/WebLinks.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// The browser test compares what the browser received with this list by ==, so each address has to
// arrive unchanged and in order. The upper-case scheme of the third entry is accepted but must not
// come out lower-cased.
const std::vector<std::string> kAccepted = {
    "https://example.org/wayfarer",
    "http://example.org",
    "HTTPS://Example.org/a?b=c#d",
    "https://xn--bcher-kva.example/",
};
const std::vector<std::string> kRefused = {
    "",
    "example.org",
    "javascript:alert(1)",
    "file:///etc/passwd",
    "ftp://example.org/",
    "mailto:someone@example.org",
    "https://",
    "https:///path-without-host",
    "https://example.org/a b",
    "https://example.org/\nrm -rf ~",
    " https://example.org/",
    "https://example.org/;$(reboot)\t",
    "httpx://example.org/",
};

TEST(WebLinks, OnlyHttpAndHttpsAddressesWithAHostAreWebAddresses) {
    for (const std::string& url : kAccepted) EXPECT_TRUE(isWebAddress(url)) << url;
    for (const std::string& url : kRefused) EXPECT_FALSE(isWebAddress(url)) << url;
}

TEST(WebLinks, TheBrowserGetsAcceptedAddressesOnlyAndEachRefusalIsOneLogLine) {
    WorldOptions o = TestWorld::defaultOptions();
    // In a headless world the browser callback is not called, so the default has to be switched
    // off here.
    o.headless = false;
    TestWorld w(o);
    std::vector<std::string> browsed;
    webLinksOf(w.world()).setBrowser([&](const std::string& url, std::string&) {
        browsed.push_back(url);
        return true;
    });
    for (const std::string& url : kRefused) {
        // Counted afresh before each call, so that one refusal logging two lines cannot be hidden
        // by another logging none.
        const size_t lines = w.log().lines().size();
        EXPECT_FALSE(openWebAddress(w.world(), url)) << url;
        ASSERT_EQ(w.log().lines().size(), lines + 1) << url;
        const LogLine& line = w.log().lines().back();
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find("only http:// and https:// web addresses are opened"), std::string::npos);
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << "the refusal stays one line";
    }
    for (const std::string& url : kAccepted) EXPECT_TRUE(openWebAddress(w.world(), url)) << url;
    // The callback was already recording during the refusal loop, so equality also proves that
    // none of those addresses got through.
    EXPECT_EQ(browsed, kAccepted);
    EXPECT_EQ(webLinksOf(w.world()).accepted(), kAccepted);
}

TEST(WebLinks, ABrowserThatCannotOpenIsReported) {
    WorldOptions o = TestWorld::defaultOptions();
    o.headless = false;
    TestWorld w(o);
    webLinksOf(w.world()).setBrowser([](const std::string&, std::string& whyNot) {
        whyNot = "no browser installed";
        return false;
    });
    EXPECT_FALSE(openWebAddress(w.world(), "https://example.org/"));
    EXPECT_TRUE(w.logged("Could not open https://example.org/ in the browser: no browser installed"));
    // An address is listed as accepted only if the browser reported success.
    EXPECT_TRUE(webLinksOf(w.world()).accepted().empty());
}

TEST(WebLinks, HeadlessRunsOpenNothingAndTraceTheAddress) {
    TestWorld w;  // headless
    std::vector<Json> trace;
    w->setTraceSink([&](const Json& e) { trace.push_back(e); });
    bool browsed = false;
    webLinksOf(w.world()).setBrowser([&](const std::string&, std::string&) { return browsed = true; });
    // One step runs first, which is why the traced event carries frame 1.
    w.step();
    EXPECT_TRUE(openWebAddress(w.world(), "https://example.org/wayfarer"));
    EXPECT_FALSE(openWebAddress(w.world(), "file:///etc/passwd"));
    EXPECT_FALSE(browsed);
    // Two addresses were tried, but the refused one leaves no event.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_EQ(trace[0]["event"], "url");
    EXPECT_EQ(trace[0]["url"], "https://example.org/wayfarer");
    EXPECT_EQ(trace[0]["frame"], 1);
}

}  // namespace
}  // namespace wf
