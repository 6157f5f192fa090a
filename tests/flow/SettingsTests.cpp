/*
 * Checks the menu operations that start, continue and quit a game and play the click sound. Tests
 * usually open the menu, call an operation by name, step a frame and compare scene loads and
 * stored settings. Two settings carry the state: CurrentLevel, the level that Continue opens, and
 * NewGame, which StartGame sets to 0 and ContinueGame to 1.
 */
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/store/StoreModule.h"
#include "flow/Settings.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace wf {
namespace {

using test::FlowWorld;

// The menu of build index 0, from its file, with the given first level.
Settings& openMenu(FlowWorld& f, int newGameLevel) {
    f.world().loadSceneNow(0);
    // Opening the menu counts as a load too; dropping it leaves the loads that the test itself
    // causes.
    f.loads.clear();
    Settings& menu = f.w().component<Settings>("Menu");
    // Set after the load, because the value belongs to the menu object of the scene just opened.
    menu.NewGameLevelNumber = newGameLevel;
    return menu;
}

void press(FlowWorld& f, const char* operation) {
    // The menu is looked up on each press, because a scene load in between brings a new one.
    ASSERT_TRUE(f.world().callOperation(f.w().component<Settings>("Menu"), operation));
    // The frame lets a requested scene load take place.
    f.w().step();
}

TEST(Settings, StartGameStoresLevelOneAndOpensTheFirstLevel) {
    FlowWorld f;
    openMenu(f, 3);
    // Drops earlier writes, so the comparison below covers just those of StartGame, in order.
    f.writes.clear();
    press(f, "StartGame");
    EXPECT_TRUE(f.inScene(3));
    EXPECT_EQ(f.loads, std::vector<int>{3});
    // Level 1 is stored although level 3 was opened: the stored number does not follow
    // NewGameLevelNumber.
    const std::vector<std::pair<std::string, Json>> expected{{"NewGame", 0}, {"CurrentLevel", 1}};
    EXPECT_EQ(f.writes, expected);
}

TEST(Settings, ContinueLoadsTheStoredLevelAndMarksTheGameContinued) {
    struct Case {
        const char* name;
        std::optional<int> stored;  // "CurrentLevel" before Continue; none: a fresh install
        int expectedScene;
    };
    // With nothing stored Continue goes to index 0, the menu's own, so the menu is loaded again.
    const Case cases[] = {
        {"fresh install reopens the menu", std::nullopt, 0},
        {"level stored by an exit", 5, 5},
        {"first level", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        if (c.stored) settingsOf(f.world()).setInt("CurrentLevel", *c.stored);
        openMenu(f, 2);
        press(f, "ContinueGame");
        EXPECT_TRUE(f.inScene(c.expectedScene));
        EXPECT_EQ(f.loads, std::vector<int>{c.expectedScene});
        EXPECT_EQ(settingsOf(f.world()).getInt("NewGame"), 1);
    }
}

TEST(Settings, NewGameThenBackToTheMenuAndContinueResumesAtLevelOne) {
    FlowWorld f;
    openMenu(f, 3);
    press(f, "StartGame");
    ASSERT_TRUE(f.inScene(3));
    f.world().loadScene(0);
    f.w().step();
    press(f, "ContinueGame");
    EXPECT_TRUE(f.inScene(1));
    // 3 is the new game, 0 the return to the menu, and 1 is Continue, which uses the stored level
    // and not the one last played.
    EXPECT_EQ(f.loads, (std::vector<int>{3, 0, 1}));
}

TEST(Settings, ContinueToALevelMissingFromTheBuildListKeepsTheMenuAndStillWrites) {
    // Three scenes give indices 0 to 2, so the stored 7 has no scene.
    FlowWorld f(3);
    settingsOf(f.world()).setInt("CurrentLevel", 7);
    openMenu(f, 1);
    press(f, "ContinueGame");
    EXPECT_TRUE(f.inScene(0));
    EXPECT_TRUE(f.w().logged("no scene at build index 7"));
    EXPECT_EQ(settingsOf(f.world()).getInt("NewGame"), 1);
}

TEST(Settings, NewGameAndContinueStillPlayWhenTheStoreCannotBeUsed) {
    for (const char* operation : {"StartGame", "ContinueGame"}) {
        SCOPED_TRACE(operation);
        FlowWorld f;
        const std::filesystem::path data = f.world().options().dataDir;
        // The folder has to go first, so that a plain file can take its path and leave the store
        // nowhere to write.
        std::filesystem::remove_all(data);
        std::ofstream(data) << "a file where the data folder should be";
        openMenu(f, 2);
        press(f, operation);
        // New game opens its first level; Continue, not knowing the stored level, the first one.
        EXPECT_TRUE(f.inScene(operation == std::string("StartGame") ? 2 : 1));
        // StartGame writes two settings, yet the message appears once.
        EXPECT_EQ(f.w().logCount("progress is kept for this session"), 1);
        EXPECT_NE(f.world().notice(), nullptr);
        std::filesystem::remove(data);
    }
}

TEST(Settings, QuitGameAsksTheProgramToQuit) {
    FlowWorld f;
    openMenu(f, 1);
    EXPECT_FALSE(f.world().quitRequested());
    press(f, "QuitGame");
    EXPECT_TRUE(f.world().quitRequested());
    // Quitting only raises a request that the program can read; no scene changes.
    EXPECT_TRUE(f.loads.empty());
}

TEST(Settings, NextWindowAndPlaySoundRestartTheClickSound) {
    for (const char* operation : {"NextWindow", "PlaySound"}) {
        SCOPED_TRACE(operation);
        FlowWorld f;
        // The 1 s clip is long enough to be still playing at the second press.
        f.world().assets().put<AudioClip>("sounds/click.wav", AudioClip::tone(440, 1.0f));
        f.play(R"({"objects": [
            {"name": "Click", "components": [
                {"type": "AudioSource", "fields": {"clip": "sounds/click.wav", "playOnAwake": false}}]},
            {"name": "Menu", "components": [{"type": "Settings", "fields": {"ASSound": "Click"}}]}]})",
               0);
        AudioSource& click = f.w().component<AudioSource>("Click");
        f.w().step();
        EXPECT_FALSE(click.isPlaying());

        press(f, operation);
        EXPECT_TRUE(click.isPlaying());
        // Moves playback well past the start, so that a restart can be told from normal progress.
        f.w().step(20);
        const float later = click.time();
        ASSERT_GT(later, 0.3f);
        press(f, operation);
        EXPECT_TRUE(click.isPlaying());
        // press() steps a frame itself, so without a restart the position would not fall below
        // `later`.
        EXPECT_LT(click.time(), later);
        EXPECT_TRUE(f.loads.empty());
    }
}

}  // namespace
}  // namespace wf
