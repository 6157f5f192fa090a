#pragma once
// The stored-settings store: integers, floats and strings by key in an SQLite file that outlives
// the process. Every write is its own durable commit. Main thread only.
//
// Types: a key holds the type of its last write. Reading it as another type gives the fallback,
// except that an integer read as a float converts (3 reads as 3.0). A float never reads as an
// integer, and numbers and strings never read as each other.
//
// Any call throws StoreError when the file fails underneath it (I/O error, damage found later);
// damage found at opening is repaired instead.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <variant>

struct sqlite3;

namespace wf {

/// The store cannot be opened, read or written (not damage, which is repaired); what() says where and why.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A stored value; monostate stands for a deleted key in write notifications.
using StoredValue = std::variant<std::monostate, int, float, std::string>;

class SettingsStore {
public:
    using WarningSink = std::function<void(const std::string& line)>;
    using WriteListener = std::function<void(const std::string& key, const StoredValue& value)>;

    static constexpr const char* kFileName = "settings.db";

    /// The user's data folder: $XDG_DATA_HOME/wayfarer when that is an absolute path, otherwise
    /// ~/.local/share/wayfarer. Throws StoreError when no home folder is known.
    static std::filesystem::path defaultFolder();

    /// Opens `folder`/settings.db, creating the folder and the file as needed. A damaged file is
    /// renamed to settings.db.damaged (then .damaged.1, .2, …) with one warning line and a fresh store
    /// is made. Throws StoreError when the file cannot be opened for another reason (nothing is moved).
    /// `warn` receives warning lines; empty prints them to stderr.
    explicit SettingsStore(const std::filesystem::path& folder, WarningSink warn = {});
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Stored integer, or `fallback` when the key is absent or holds another type.
    int getInt(const std::string& key, int fallback = 0) const;
    /// Stored float (an integer converts), or `fallback` when absent or a string.
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    /// Stored string, or `fallback` when absent or a number.
    std::string getString(const std::string& key, const std::string& fallback = {}) const;

    /// Write and commit; durable once the call returns. Throws StoreError when the write fails.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    /// Removes one key (nothing happens when it is absent).
    void deleteKey(const std::string& key);
    /// Removes every key; the listener hears each removed key.
    void deleteAll();

    /// Called after each committed change with the key and new value (monostate: deleted).
    void setWriteListener(WriteListener listener) { listener_ = std::move(listener); }
    /// The database file in use.
    const std::filesystem::path& file() const { return file_; }

private:
    void open();
    void write(const std::string& key, const StoredValue& value);
    void warn(const std::string& line) const;

    std::filesystem::path file_;
    WarningSink warn_;
    WriteListener listener_;
    sqlite3* db_ = nullptr;
};

}  // namespace wf
