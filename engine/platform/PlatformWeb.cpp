// The browser's forms of the platform functions.
#include "engine/platform/Platform.h"

#include <emscripten.h>

namespace wf::platform {

namespace {

// One copy to IndexedDB at a time; writes made meanwhile are copied by one more round after it.
bool saving = false;
bool saveAgain = false;
bool pausedFrames = false;

void startSave() {
    saving = true;
    // FS.syncfs(false) copies the in-memory files of every IndexedDB mount (the data folder the
    // page mounted) into the database; the callback says when it has committed.
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err) console.error("Wayfarer: could not save to the browser's storage: " + err);
                Module["_wf_platform_saved"]();
            });
    });
}

}  // namespace

bool hasThreads() {
    return false;
}

bool openInBrowser(const std::string& url, std::string& whyNot) {
    // A new tab that cannot reach back into the game's page.
    const int opened = EM_ASM_INT(
        {
            var tab = window.open(UTF8ToString($0), "_blank");
            if (!tab) return 0;
            tab.opener = null;
            return 1;
        },
        url.c_str());
    if (opened) return true;
    whyNot = "the browser blocked the new tab";
    return false;
}

void persistWrites(const std::filesystem::path&) {
    if (saving) {
        saveAgain = true;
        return;
    }
    // The frame under way finishes; the next waits for the save (when frames run yet).
    if (!pausedFrames && EM_ASM_INT({ return Browser.mainLoop.func ? 1 : 0; })) {
        emscripten_pause_main_loop();
        pausedFrames = true;
    }
    startSave();
}

}  // namespace wf::platform

extern "C" EMSCRIPTEN_KEEPALIVE void wf_platform_saved() {
    using namespace wf::platform;
    if (saveAgain) {
        saveAgain = false;
        startSave();
        return;
    }
    saving = false;
    if (pausedFrames) {
        pausedFrames = false;
        emscripten_resume_main_loop();
    }
}
