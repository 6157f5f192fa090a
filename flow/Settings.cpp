#include "flow/Settings.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/store/StoreModule.h"

namespace wf {

void Settings::StartGame() {
    StoredSettings& settings = settingsOf(world());
    settings.setInt(kNewGameKey, 0);
    // Continue starts over from the first level whatever index the new game opens.
    settings.setInt(kCurrentLevelKey, 1);
    world().loadScene(NewGameLevelNumber);
}

void Settings::ContinueGame() {
    StoredSettings& settings = settingsOf(world());
    int level = settings.getInt(kCurrentLevelKey);
    // An unreadable store hides where the player got to: start at the first level rather than
    // leave the player in the menu.
    if (level == 0 && !settings.readable()) level = 1;
    world().loadScene(level);
    // The load happens at the end of the frame, so this write is never skipped.
    settings.setInt(kNewGameKey, 1);
}

void Settings::QuitGame() {
    world().requestQuit();
}

void Settings::NextWindow() {
    ASSound->play();
}

void Settings::PlaySound() {
    ASSound->play();
}

namespace {
const Registration<Settings> kSettings("Settings", [](auto& t) {
    WF_FIELDS(t, ASSound, NewGameLevelNumber);
    WF_OPS(t, StartGame, ContinueGame, QuitGame, NextWindow, PlaySound);
});
}  // namespace

}  // namespace wf
