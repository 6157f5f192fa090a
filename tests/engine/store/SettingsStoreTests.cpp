/*
 * Checks the settings store against real files: typed values written through one store object must
 * be read back through another, and trouble with the file must end in a fresh store or an error.
 * The fixture gives its tests a folder under a temporary one and gathers the store's warning lines
 * in one list, so an empty list shows that nothing was reported. Several tests let the first store
 * go out of scope, or kill the process holding it, before opening a second on the same folder,
 * which proves that the values came from disk. The last test opens no store: it changes
 * environment variables and checks the default folder worked out from them.
 */
#include "engine/store/SettingsStore.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wf {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    // The store is built straight into the caller's variable, so it needs no move or copy. Its
    // warning callback holds this fixture's address, so the store must not outlive the test.
    SettingsStore open() {
        return SettingsStore(dir_, [this](const std::string& line) { warnings_.push_back(line); });
    }
    fs::path db() const { return dir_ / "settings.db"; }
    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // out before the caller opens a store on the file. An existing file is truncated, not appended
    // to.
    void writeFile(const fs::path& p, const std::string& bytes) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened reads as an empty string, so comparing the result with
    // non-empty bytes also checks that the file exists.
    static std::string readFile(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Must stay above dir_, whose initialiser calls tmp_.path(): members are initialised in the
    // order they are declared.
    test::TempFolder tmp_{"store"};
    fs::path dir_ = tmp_.path() / "store";  // not made yet: the store makes its folder
    // Collects lines from all stores opened in one test. A test that counts the lines of one
    // opening clears it first.
    std::vector<std::string> warnings_;
};

TEST_F(SettingsStoreTest, AbsentKeysReadDefaultsInANewFolder) {
    // Two levels below dir_, which does not exist yet either, so the store has to create the whole
    // chain of folders.
    const fs::path folder = dir_ / "nested" / "data";
    SettingsStore store(folder, [this](const std::string& line) { warnings_.push_back(line); });
    EXPECT_TRUE(fs::is_regular_file(folder / "settings.db"));
    EXPECT_EQ(store.file(), folder / "settings.db");
    EXPECT_FALSE(store.hasKey("CurrentLevel"));
    // Without a second argument an absent key reads as 0, 0.0f or an empty string; with one, the
    // caller's value comes back. Neither case counts as a warning.
    EXPECT_EQ(store.getInt("CurrentLevel"), 0);
    EXPECT_EQ(store.getFloat("SliderSound"), 0.0f);
    EXPECT_EQ(store.getString("Name"), "");
    EXPECT_EQ(store.getInt("CurrentLevel", 7), 7);
    EXPECT_EQ(store.getFloat("SliderSound", 0.5f), 0.5f);
    EXPECT_EQ(store.getString("Name", "none"), "none");
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsStoreTest, ValuesSurviveClosingAndReopening) {
    // Has to be bound as data. Were it pasted into SQL text, the quote would end the key after
    // "x", which is why the test finishes by checking that no key "x" exists.
    const std::string hostileKey = "x'); DROP TABLE settings; --";
    // The explicit length is needed because the zero byte would otherwise end the string after
    // "a". Seven bytes also stop after \xc3, the first half of a two-byte UTF-8 character, so the
    // text is not valid UTF-8 and must still come back byte for byte, both as key and as value.
    const std::string binary("a\0b\"'\n\xc3\xa9", 7);
    {
        SettingsStore store = open();
        store.setInt("CurrentLevel", 5);
        store.setInt("NewGame", 1);
        store.setInt("Min", std::numeric_limits<int>::min());
        store.setInt("Max", std::numeric_limits<int>::max());
        store.setFloat("SliderSound", 0.1f);
        store.setFloat("Huge", -3.0e38f);
        store.setFloat("Inf", std::numeric_limits<float>::infinity());
        store.setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        store.setString("Name", "Wayfarer");
        store.setString(hostileKey, "kept");
        store.setString(binary, binary);
        store.setInt("NewGame", 0);  // the last write wins
    }
    // The first store was closed by the end of its block, so all reads below depend on what was
    // saved in the file.
    SettingsStore store = open();
    EXPECT_EQ(store.getInt("CurrentLevel"), 5);
    EXPECT_EQ(store.getInt("NewGame"), 0);
    EXPECT_EQ(store.getInt("Min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInt("Max"), std::numeric_limits<int>::max());
    // Compared with EXPECT_EQ, not with a tolerance: a float must return as exactly the value
    // written.
    EXPECT_EQ(store.getFloat("SliderSound"), 0.1f);
    EXPECT_EQ(store.getFloat("Huge"), -3.0e38f);
    EXPECT_EQ(store.getFloat("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(store.hasKey("NaN"));
    // NaN is unequal to itself, so EXPECT_EQ could not pass here. An absent key would give 0.0f,
    // so this also shows that the NaN was stored.
    EXPECT_TRUE(std::isnan(store.getFloat("NaN")));
    EXPECT_EQ(store.getString("Name"), "Wayfarer");
    EXPECT_EQ(store.getString(hostileKey), "kept");
    EXPECT_EQ(store.getString(binary), binary);
    EXPECT_FALSE(store.hasKey("x"));
}

TEST_F(SettingsStoreTest, ReadingAnotherTypeConvertsIntToFloatOnly) {
    SettingsStore store = open();
    store.setInt("int", 3);
    store.setFloat("float", 2.75f);
    store.setString("string", "12");
    // The fallbacks passed in the loop (-1, -1.0f and "-") differ from the stored values, so a
    // fallback in a column means that the type was refused. The int 3 reads as 3.0f but not as
    // "3"; the float 2.75 reads as -1, not cut down to 2; the string "12" is not parsed as a
    // number.
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        const char* asString;
    };
    const Case cases[] = {
        {"int", 3, 3.0f, "-"},
        {"float", -1, 2.75f, "-"},
        {"string", -1, -1.0f, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.getFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.getString(c.key, "-"), c.asString);
    }
    // A key takes the type of its latest write.
    store.setFloat("int", 0.5f);
    // The key held the int 3 before. Getting the fallback shows that the float replaced it and no
    // older int is left beside it.
    EXPECT_EQ(store.getInt("int", -1), -1);
    EXPECT_EQ(store.getFloat("int"), 0.5f);
}

TEST_F(SettingsStoreTest, DeletesAndTheWriteListener) {
    SettingsStore store = open();
    std::vector<std::pair<std::string, StoredValue>> heard;
    // The listener hears changes in the order they are made. A deletion arrives as std::monostate,
    // which keeps it apart from a stored 0 or empty string.
    store.setWriteListener([&](const std::string& key, const StoredValue& v) { heard.emplace_back(key, v); });
    store.setInt("CurrentLevel", 2);
    store.setFloat("SliderSound", 0.75f);
    store.setString("Name", "a");
    store.deleteKey("Name");
    // Has no entry in the expected list: deleting a key that does not exist changes nothing and is
    // not announced.
    store.deleteKey("Absent");
    EXPECT_FALSE(store.hasKey("Name"));
    EXPECT_TRUE(store.hasKey("CurrentLevel"));
    // Announced as one deletion for each key still present. "Name" is already gone, so it is not
    // reported a second time.
    store.deleteAll();
    EXPECT_FALSE(store.hasKey("CurrentLevel"));
    EXPECT_FALSE(store.hasKey("SliderSound"));

    const std::vector<std::pair<std::string, StoredValue>> expected = {
        {"CurrentLevel", 2},
        {"SliderSound", 0.75f},
        {"Name", std::string("a")},
        {"Name", std::monostate{}},
        {"CurrentLevel", std::monostate{}},
        {"SliderSound", std::monostate{}},
    };
    EXPECT_EQ(heard, expected);

    // The first store is still open here, so this second connection sees the deletions through the
    // file without waiting for a close.
    SettingsStore reopened = open();
    EXPECT_FALSE(reopened.hasKey("CurrentLevel"));
}

// A store with enough rows to span several pages, closed cleanly so everything is in the main file.
void fillStore(const fs::path& dir) {
    SettingsStore store(dir, [](const std::string&) {});
    // 400 values of 100 bytes make 40,000 bytes, which need at least ten pages of 4096 bytes, so
    // there are table pages beyond the first for corruptPages to hit.
    for (int i = 0; i < 400; ++i) store.setString("key" + std::to_string(i), std::string(100, 'v'));
}

// Overwrites 64 bytes in each later page, starting 8 bytes in: offsets 4104, 8200, 12296 and so
// on. The loop condition keeps each run inside the string, so the file keeps its length. With the
// first page intact it still looks like a database when opened, and the damage shows up in the
// integrity check.
std::string corruptPages(const std::string& bytes) {
    std::string damaged = bytes;
    // Past the first page, which holds the header and the schema; the table's pages are hit.
    for (std::size_t at = 4096 + 8; at + 64 < damaged.size(); at += 4096) damaged.replace(at, 64, 64, '\x5a');
    return damaged;
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideAndAFreshStoreMade) {
    // Kept in a folder of its own, because each case below removes "data". The store is closed
    // when fillStore returns, so the bytes can be read from the one file.
    fillStore(dir_ / "template");
    const std::string healthy = readFile(dir_ / "template" / "settings.db");
    // More than three pages are required, otherwise corruptPages might find little or nothing to
    // overwrite and the second case would test a healthy file.
    ASSERT_GT(healthy.size(), 3 * 4096u);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage bytes", std::string(3000, '\x17') + "not a database", "not a database"},
        {"failing integrity check", corruptPages(healthy), "integrity check failed: On tree page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "data");
        const fs::path file = dir_ / "data" / "settings.db";
        writeFile(file, c.bytes);
        warnings_.clear();
        {
            SettingsStore store(dir_ / "data", [this](const std::string& l) { warnings_.push_back(l); });
            // An ASSERT, because the lines below index warnings_[0].
            ASSERT_EQ(warnings_.size(), 1u);
            EXPECT_NE(warnings_[0].find("damaged"), std::string::npos) << warnings_[0];
            EXPECT_NE(warnings_[0].find("settings.db.damaged"), std::string::npos) << warnings_[0];
            EXPECT_NE(warnings_[0].find(c.reason), std::string::npos) << warnings_[0];
            // The warning must stay on one line, whatever text the reason carries.
            EXPECT_EQ(warnings_[0].find('\n'), std::string::npos) << warnings_[0];
            EXPECT_EQ(readFile(dir_ / "data" / "settings.db.damaged"), c.bytes);
            // The healthy template held "key1", so its absence shows that the replacement store
            // starts empty and rows are not rescued from the damaged file.
            EXPECT_FALSE(store.hasKey("key1"));
            store.setInt("CurrentLevel", 4);
        }
        SettingsStore reopened(dir_ / "data", [this](const std::string& l) { warnings_.push_back(l); });
        EXPECT_EQ(reopened.getInt("CurrentLevel"), 4);
        // Still the single warning from the first opening: the replacement file is healthy, and
        // opening it again reports nothing.
        EXPECT_EQ(warnings_.size(), 1u);
    }

    // A second damaged file does not overwrite the first one set aside.
    writeFile(dir_ / "data" / "settings.db", "second garbage, long enough to be read as a header.....");
    warnings_.clear();
    SettingsStore store(dir_ / "data", [this](const std::string& l) { warnings_.push_back(l); });
    EXPECT_EQ(warnings_.size(), 1u);
    // The loop's last case left its damaged bytes under this name. They must be unchanged, while
    // the new garbage goes to the same name with ".1" added.
    EXPECT_EQ(readFile(dir_ / "data" / "settings.db.damaged"), corruptPages(healthy));
    EXPECT_EQ(readFile(dir_ / "data" / "settings.db.damaged.1"),
              "second garbage, long enough to be read as a header.....");
}

TEST_F(SettingsStoreTest, TroubleThatIsNotDamageIsAnErrorAndMovesNothing) {
    fs::create_directories(db());  // a folder where the file belongs
    EXPECT_THROW(open(), StoreError);
    EXPECT_TRUE(fs::is_directory(db()));
    EXPECT_FALSE(fs::exists(dir_ / "settings.db.damaged"));

    // Here the data folder itself is a regular file, so no settings file can be made under it. The
    // error has to name that path, and the file must keep its content.
    const fs::path blocked = dir_ / "file";
    writeFile(blocked, "x");
    try {
        SettingsStore store(blocked);
        ADD_FAILURE() << "opened a store inside a file";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(blocked.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(readFile(blocked), "x");
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SettingsStoreTest, EmptyFileIsAFreshStoreNotDamage) {
    // What a crash while the file was first created leaves behind.
    writeFile(db(), "");
    SettingsStore store = open();
    EXPECT_TRUE(warnings_.empty());
    store.setInt("CurrentLevel", 1);
    EXPECT_EQ(store.getInt("CurrentLevel"), 1);
}

TEST_F(SettingsStoreTest, WriteSurvivesTheProcessBeingKilled) {
    fs::create_directories(dir_);
    // The child must not return from this test body, or a second copy of the test run would carry
    // on. It ends by the signal, or by _exit(2) if the store throws or the signal fails.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Killed right after the calls return: no close, no checkpoint, no destructor.
        try {
            SettingsStore store(dir_, [](const std::string&) {});
            store.setInt("CurrentLevel", 6);
            store.setFloat("SliderSound", 0.25f);
            store.setString("Name", "after kill");
            raise(SIGKILL);
        } catch (...) {
        }
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Tells a real kill from the _exit(2) path. Without it, a store that threw in the child would
    // only show up below as missing values.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

    SettingsStore store = open();
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(store.getInt("CurrentLevel"), 6);
    EXPECT_EQ(store.getFloat("SliderSound"), 0.25f);
    EXPECT_EQ(store.getString("Name"), "after kill");
}

TEST(SettingsStoreFolder, DefaultFolderFollowsTheXdgRules) {
    // Copies the value, since the pointer from getenv may stop being valid once setenv changes the
    // variable. Unset is kept as nullopt, apart from set but empty.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins; unset, empty and relative values all fall back to
    // .local/share under HOME.
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/wayfarer"},
        {nullptr, "/home/ann", "/home/ann/.local/share/wayfarer"},
        {"", "/home/ann", "/home/ann/.local/share/wayfarer"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/wayfarer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // setenv needs a real string, so a null entry has to take the unsetenv branch.
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(SettingsStore::defaultFolder(), fs::path(c.expected));
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    // The environment belongs to the whole process, so later tests would see the last case's
    // values. The loop uses EXPECT, not ASSERT, so a failed case still reaches these lines.
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

}  // namespace
}  // namespace wf
