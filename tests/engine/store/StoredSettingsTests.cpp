/*
 * Checks how a running world's settings behave while their store cannot be written. The session
 * keeps reading its own latest values, the failure is logged once, and retries made as frames are
 * stepped save the waiting values when the obstacle goes. One test blocks the data folder with a
 * plain file, the other locks the database from a second connection. Both count the "store" trace
 * events to tell writes that reached the store from those still waiting.
 */
#include "engine/store/StoreModule.h"
#include "engine/ui/UiModule.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace wf {
namespace {

namespace fs = std::filesystem;

// A world whose store writes are counted from its trace.
struct StoreWorld {
    // The sink keeps this object's address, so a StoreWorld has to stay where it was built.
    StoreWorld() {
        w->setTraceSink([this](const Json& e) {
            if (e["event"] == "store") ++writes;
        });
    }
    TestWorld w;
    int writes = 0;
    fs::path folder() { return fs::path(w.world().options().dataDir); }
    // Looks at the current draw list, so step the world after a failure before asking.
    bool noticeDrawn() {
        for (const DrawCommand& c : uiOf(w.world()).drawList().commands)
            if (c.source == "notice") return true;
        return false;
    }
};

// Holds the write lock of a settings file from a second connection, as another process would.
struct Lock {
    // The transaction opened here is left open on purpose: the lock lasts until release() commits
    // it.
    explicit Lock(const fs::path& file) {
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~Lock() { release(); }
    // Can be called twice, as happens when a test releases early and the destructor follows: db is
    // null by then.
    void release() {
        if (!db) return;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        db = nullptr;
    }
    sqlite3* db = nullptr;
};

TEST(StoredSettings, AStoreThatCannotOpenKeepsTheSessionGoingAndSaysSoOnce) {
    StoreWorld s;
    // The folder has to go first, because a file cannot be created over a directory.
    fs::remove_all(s.folder());
    std::ofstream(s.folder()) << "a file where the data folder should be";
    StoredSettings& settings = settingsOf(s.w.world());

    settings.setInt("CurrentLevel", 4);
    settings.setInt("NewGame", 0);
    s.w.step();

    EXPECT_EQ(settings.getInt("CurrentLevel"), 4) << "the session reads what it wrote";
    EXPECT_FALSE(settings.readable());
    EXPECT_FALSE(settings.healthy());
    // Two writes failed, yet only one line is logged.
    EXPECT_EQ(s.w.logCount("stored settings: cannot create the data folder"), 1);
    EXPECT_TRUE(s.noticeDrawn());
    EXPECT_EQ(s.writes, 0);

    // The folder comes back: the next retry saves both values, in the order they were written.
    fs::remove(s.folder());
    s.w.step(StoredSettings::kRetryFrames);
    EXPECT_EQ(s.writes, 2);
    EXPECT_TRUE(settings.healthy());
    EXPECT_TRUE(s.w.logged("stored settings: saved again"));
    SettingsStore reopened(s.folder());
    EXPECT_EQ(reopened.getInt("CurrentLevel"), 4);
    EXPECT_EQ(reopened.getInt("NewGame"), 0);
    fs::remove_all(s.folder());
}

TEST(StoredSettings, ALockedStoreFailsAtOnceAndTheWriteLandsOnceTheLockGoes) {
    StoreWorld s;
    StoredSettings& settings = settingsOf(s.w.world());
    settings.setInt("CurrentLevel", 2);
    // Counted without a step: a write to a healthy store goes through during the call itself.
    ASSERT_EQ(s.writes, 1);

    Lock lock(s.folder() / SettingsStore::kFileName);
    settings.setInt("CurrentLevel", 3);
    settings.setFloat("SliderSound", 0.5f);
    EXPECT_EQ(s.writes, 1);
    EXPECT_EQ(settings.getInt("CurrentLevel"), 3);
    EXPECT_FLOAT_EQ(settings.getFloat("SliderSound"), 0.5f);
    EXPECT_EQ(s.w.logCount("stored settings:"), 1);
    // Long enough for retries to meet the lock again; they must neither count as writes nor log
    // another line.
    s.w.step(StoredSettings::kRetryFrames * 2);
    EXPECT_EQ(s.writes, 1) << "still locked";
    EXPECT_EQ(s.w.logCount("stored settings:"), 1) << "reported once per spell of failures";

    lock.release();
    s.w.step(StoredSettings::kRetryFrames);
    // One write from before the lock plus the two that were waiting.
    EXPECT_EQ(s.writes, 3);
    EXPECT_TRUE(settings.healthy());
    // Asks the store underneath, because settings.getInt already gave 3 while the file was locked.
    EXPECT_EQ(settings.store()->getInt("CurrentLevel"), 3);
}

}  // namespace
}  // namespace wf
