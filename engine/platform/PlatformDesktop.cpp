// The desktop's forms of the platform functions.
#include "engine/platform/Platform.h"

#include <SDL.h>

namespace wf::platform {

bool hasThreads() {
    return true;
}

bool openInBrowser(const std::string& url, std::string& whyNot) {
    // SDL starts the desktop's URL handler with the address as one argument; no shell sees it.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    whyNot = SDL_GetError();
    return false;
}

void persistWrites(const std::filesystem::path&) {}

}  // namespace wf::platform
