#include "engine/store/SettingsStore.h"

#include "engine/platform/Platform.h"

#include <sqlite3.h>

#include <pwd.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

namespace wf {

namespace fs = std::filesystem;

namespace {

// The game calls the store from its only thread, and a frame must never wait on a lock: a busy
// database fails the call at once, and StoredSettings writes the value again later.
constexpr int kBusyTimeoutMs = 0;

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// The two results that mean the file itself is bad, as opposed to locked, missing or unwritable.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

enum class OpenResult { Ok, Damaged, Failed };

struct Opened {
    OpenResult result = OpenResult::Failed;
    std::string reason;
};

Opened classify(sqlite3* db, int rc) {
    std::string reason = sqlite3_errmsg(db);
    if (reason != sqlite3_errstr(rc)) reason += std::string(" (") + sqlite3_errstr(rc) + ")";
    return {isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed, reason};
}

Opened tryOpen(const fs::path& file, sqlite3*& db) {
    db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Opened o{OpenResult::Failed, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
        sqlite3_close_v2(db);
        db = nullptr;
        return o;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // WAL with synchronous=FULL syncs the log at every commit: a returned write survives a killed
    // process and a power cut, at the price of one fsync per write (settings are written rarely).
    // Where WAL is unavailable the rollback journal stays, which synchronous=FULL makes as durable.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;";
    rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return classify(db, rc);

    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
    Stmt check(raw);
    if (rc != SQLITE_OK) return classify(db, rc);
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return classify(db, rc);
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::string verdict = first ? first : "";
    if (verdict != "ok") {
        // The report can run to many lines; its first finding is enough for a one-line warning.
        if (verdict.starts_with("*** ") && verdict.find('\n') != std::string::npos)
            verdict.erase(0, verdict.find('\n') + 1);
        verdict = verdict.substr(0, verdict.find('\n'));
        return {OpenResult::Damaged, "integrity check failed: " + verdict};
    }
    check.reset();

    rc = sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value)",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return classify(db, rc);
    // A table of that name from something else would fail every later statement.
    rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings LIMIT 0", -1, &raw, nullptr);
    Stmt probe(raw);
    if (rc != SQLITE_OK)
        return {OpenResult::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(db)};
    return {OpenResult::Ok, {}};
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) {
    return fs::path(p.string() + suffix);
}

bool taken(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) ||
           fs::exists(fs::symlink_status(withSuffix(p, "-wal"), ec)) ||
           fs::exists(fs::symlink_status(withSuffix(p, "-shm"), ec));
}

// Moves the damaged file and its SQLite side files out of the way together: a log left behind
// would be replayed into the fresh database.
fs::path setAside(const fs::path& file) {
    fs::path target = withSuffix(file, ".damaged");
    for (int n = 1; taken(target); ++n) target = withSuffix(file, ".damaged." + std::to_string(n));
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec)
        throw StoreError(file.string() + ": damaged, and it cannot be set aside as " + target.string() +
                         ": " + ec.message());
    for (const char* side : {"-wal", "-shm"}) {
        const fs::path from = withSuffix(file, side);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, withSuffix(target, side), ec);
        if (ec)
            throw StoreError(from.string() +
                             ": cannot be set aside with the damaged database: " + ec.message());
    }
    return target;
}

}  // namespace

fs::path SettingsStore::defaultFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the XDG rules and are ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "wayfarer";
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home) throw StoreError("no home folder known (HOME is unset); pass a data folder instead");
    return fs::path(home) / ".local" / "share" / "wayfarer";
}

SettingsStore::SettingsStore(const fs::path& folder, WarningSink warn) : warn_(std::move(warn)) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder))
        throw StoreError("cannot create the data folder " + folder.string() + ": " +
                         (ec ? ec.message() : "a file of that name is in the way"));
    file_ = folder / kFileName;
    open();
}

SettingsStore::~SettingsStore() {
    sqlite3_close_v2(db_);
}

void SettingsStore::warn(const std::string& line) const {
    if (warn_)
        warn_(line);
    else
        std::fprintf(stderr, "warning: %s\n", line.c_str());
}

void SettingsStore::open() {
    Opened o = tryOpen(file_, db_);
    if (o.result == OpenResult::Damaged) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        const fs::path aside = setAside(file_);
        warn("stored settings: " + file_.string() + " is damaged (" + o.reason + "); kept as " +
             aside.string() + ", starting with empty settings");
        o = tryOpen(file_, db_);
    }
    if (o.result != OpenResult::Ok) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(file_.string() + ": cannot open the stored settings: " + o.reason);
    }
}

namespace {

Stmt prepare(sqlite3* db, const char* sql, const std::string& key, const fs::path& file) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt s(raw);
    if (rc != SQLITE_OK) throw StoreError(file.string() + ": key \"" + key + "\": " + sqlite3_errmsg(db));
    sqlite3_bind_text(s.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return s;
}

// Steps a statement that yields at most one row; true when it did.
bool stepOnce(sqlite3* db, sqlite3_stmt* s, const std::string& key, const fs::path& file) {
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(file.string() + ": key \"" + key + "\": " + sqlite3_errmsg(db));
}

constexpr const char* kSelect = "SELECT value FROM settings WHERE key = ?1";

}  // namespace

int SettingsStore::getInt(const std::string& key, int fallback) const {
    Stmt s = prepare(db_, kSelect, key, file_);
    if (!stepOnce(db_, s.get(), key, file_) || sqlite3_column_type(s.get(), 0) != SQLITE_INTEGER)
        return fallback;
    const sqlite3_int64 v = sqlite3_column_int64(s.get(), 0);
    // Only this store writes the file, but a value outside int range must not wrap silently.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(v);
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
    Stmt s = prepare(db_, kSelect, key, file_);
    if (!stepOnce(db_, s.get(), key, file_)) return fallback;
    switch (sqlite3_column_type(s.get(), 0)) {
        case SQLITE_FLOAT:
            return static_cast<float>(sqlite3_column_double(s.get(), 0));
        case SQLITE_INTEGER:
            return static_cast<float>(sqlite3_column_int64(s.get(), 0));
        // SQLite keeps a NaN as NULL; nothing else writes NULL.
        case SQLITE_NULL:
            return std::numeric_limits<float>::quiet_NaN();
        default:
            return fallback;
    }
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
    Stmt s = prepare(db_, kSelect, key, file_);
    if (!stepOnce(db_, s.get(), key, file_) || sqlite3_column_type(s.get(), 0) != SQLITE_TEXT)
        return fallback;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
}

bool SettingsStore::hasKey(const std::string& key) const {
    Stmt s = prepare(db_, kSelect, key, file_);
    return stepOnce(db_, s.get(), key, file_);
}

void SettingsStore::setInt(const std::string& key, int value) {
    write(key, value);
}
void SettingsStore::setFloat(const std::string& key, float value) {
    write(key, value);
}
void SettingsStore::setString(const std::string& key, const std::string& value) {
    write(key, value);
}

void SettingsStore::write(const std::string& key, const StoredValue& value) {
    Stmt s = prepare(db_,
                     "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     key, file_);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(s.get(), 2, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(s.get(), 2, static_cast<double>(*f));
    } else if (const std::string* t = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(s.get(), 2, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    }
    // Autocommit: the statement is its own transaction, committed when the step returns.
    stepOnce(db_, s.get(), key, file_);
    platform::persistWrites(file_.parent_path());
    if (listener_) listener_(key, value);
}

void SettingsStore::deleteKey(const std::string& key) {
    Stmt s = prepare(db_, "DELETE FROM settings WHERE key = ?1", key, file_);
    stepOnce(db_, s.get(), key, file_);
    if (sqlite3_changes(db_) == 0) return;
    platform::persistWrites(file_.parent_path());
    if (listener_) listener_(key, std::monostate{});
}

void SettingsStore::deleteAll() {
    std::vector<std::string> keys;
    {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_, "SELECT key FROM settings ORDER BY key", -1, &raw, nullptr);
        Stmt s(raw);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
                keys.emplace_back(text, static_cast<std::size_t>(sqlite3_column_bytes(s.get(), 0)));
            }
        }
        if (rc != SQLITE_DONE)
            throw StoreError(file_.string() + ": cannot list the keys: " + sqlite3_errmsg(db_));
    }
    const int rc = sqlite3_exec(db_, "DELETE FROM settings", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw StoreError(file_.string() + ": cannot delete the keys: " + sqlite3_errmsg(db_));
    platform::persistWrites(file_.parent_path());
    if (listener_)
        for (const std::string& key : keys) listener_(key, std::monostate{});
}

}  // namespace wf
