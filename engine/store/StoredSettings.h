#pragma once
// The game's face of the stored settings: the same calls as SettingsStore, but a store that
// cannot be opened, is locked or fails a write never stops the game. A failed write is kept in
// memory (reads see it for the rest of the session) and written again later; the first failure
// of a spell is reported once, in the log and as an on-screen notice. Nothing here waits for a
// lock: a busy store counts as a failed attempt. Main thread only.

#include "engine/store/SettingsStore.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wf {

class World;

class StoredSettings {
public:
    /// Opens `folder` (empty: the user's data folder) on first use, not now.
    StoredSettings(World& world, std::string folder);
    ~StoredSettings();

    /// Stored integer (or this session's unsaved one), `fallback` when absent or of another type.
    int getInt(const std::string& key, int fallback = 0);
    float getFloat(const std::string& key, float fallback = 0.0f);
    std::string getString(const std::string& key, const std::string& fallback = {});
    bool hasKey(const std::string& key);

    /// Writes now when the store works; otherwise keeps the value for a later attempt. Never throws.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    /// Whether the store is open and every write so far is saved.
    bool healthy() const { return store_ && unsaved_.empty() && !failing_; }
    /// Whether values can be read from the store (it opened at least once in this session).
    bool readable() const { return store_ != nullptr; }
    /// Writes the unsaved values again; called by the engine every so often.
    void retry();
    /// The SQLite store underneath, or nullptr while it cannot be opened.
    SettingsStore* store() { return store_.get(); }

    static constexpr int kRetryFrames = 60;  ///< frames between automatic retries

private:
    bool ensureOpen();
    void set(const std::string& key, StoredValue value);
    bool flush();
    void fail(const std::string& why);
    void recovered();
    const StoredValue* unsaved(const std::string& key) const;

    World& world_;
    std::string folder_;
    std::unique_ptr<SettingsStore> store_;
    std::vector<std::pair<std::string, StoredValue>> unsaved_;  ///< in write order, one entry a key
    bool failing_ = false;                                      ///< the current failure has been reported
};

}  // namespace wf
