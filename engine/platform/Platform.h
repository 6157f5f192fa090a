#pragma once
// What differs between the desktop and the browser, in one place. Each function has one form per
// platform, in PlatformDesktop.cpp and PlatformWeb.cpp; the build compiles the one it targets.
// Engine code calls these instead of testing the platform itself.

#include <filesystem>
#include <string>

namespace wf::platform {

/// Whether the program may start threads of its own (the browser build has none).
bool hasThreads();

/// Hands an http(s) address to the system's browser (in the browser build: a new tab). False,
/// with the reason in `whyNot`, when the system refused. The caller has checked the address.
bool openInBrowser(const std::string& url, std::string& whyNot);

/// Makes the files just written in `folder` durable before the game goes on. On desktops they
/// already are (the writer syncs them). The browser keeps its files in memory: there they are
/// copied to the page's IndexedDB, and no further frame runs until that has finished.
void persistWrites(const std::filesystem::path& folder);

}  // namespace wf::platform
