/*
 * Puts an in-memory queue of unsaved writes in front of the SQLite store. A setter queues its
 * value and flushes at once; a value leaves the queue only after the store has accepted it, so
 * getters look in the queue first and in the store second. Reads and flushes open the store on
 * demand through ensureOpen. A StoreError goes to fail, which reports once and then stays quiet
 * until a flush empties the queue.
 */
#include "engine/store/StoredSettings.h"

#include "engine/core/World.h"

#include <algorithm>

namespace wf {

namespace {

Json toJson(const StoredValue& v) {
    if (auto i = std::get_if<int>(&v)) return *i;
    if (auto f = std::get_if<float>(&v)) return *f;
    if (auto s = std::get_if<std::string>(&v)) return *s;
    // Only monostate is left here, so a deleted key is traced as null.
    return nullptr;
}

constexpr const char* kNotice = "Progress cannot be saved right now";

}  // namespace

StoredSettings::StoredSettings(World& world, std::string folder)
    : world_(world), folder_(std::move(folder)) {}

StoredSettings::~StoredSettings() = default;

bool StoredSettings::ensureOpen() {
    if (store_) return true;
    try {
        World& w = world_;
        const std::filesystem::path dir =
            folder_.empty() ? SettingsStore::defaultFolder() : std::filesystem::path(folder_);
        auto store =
            std::make_unique<SettingsStore>(dir, [&w](const std::string& line) { w.log().warning(line); });
        store->setWriteListener([&w](const std::string& key, const StoredValue& value) {
            w.trace({{"event", "store"}, {"key", key}, {"value", toJson(value)}});
        });
        // Assigned last, so a throw while opening leaves store_ null and the next call tries
        // again.
        store_ = std::move(store);
        return true;
    } catch (const StoreError& e) {
        fail(e.what());
        return false;
    }
}

void StoredSettings::fail(const std::string& why) {
    if (failing_) return;
    failing_ = true;
    world_.log().error("stored settings: " + why +
                       "; progress is kept for this session and saved when the store works again");
    world_.showNotice(kNotice);
}

void StoredSettings::recovered() {
    if (!failing_) return;
    failing_ = false;
    world_.log().info("stored settings: saved again");
}

const StoredValue* StoredSettings::unsaved(const std::string& key) const {
    for (const auto& [k, v] : unsaved_)
        if (k == key) return &v;
    return nullptr;
}

int StoredSettings::getInt(const std::string& key, int fallback) {
    if (const StoredValue* v = unsaved(key)) {
        // An unsaved value hides the stored one even when the types differ: if 5 is on file and a
        // string is queued, this gives the fallback, not 5.
        const int* i = std::get_if<int>(v);
        return i ? *i : fallback;
    }
    if (!ensureOpen()) return fallback;
    try {
        return store_->getInt(key, fallback);
    } catch (const StoreError& e) {
        fail(e.what());
        return fallback;
    }
}

float StoredSettings::getFloat(const std::string& key, float fallback) {
    if (const StoredValue* v = unsaved(key)) {
        if (const float* f = std::get_if<float>(v)) return *f;
        // Mirrors the store's own conversion, so an unsaved 3 reads as 3.0 just as a saved one
        // does.
        if (const int* i = std::get_if<int>(v)) return static_cast<float>(*i);
        return fallback;
    }
    if (!ensureOpen()) return fallback;
    try {
        return store_->getFloat(key, fallback);
    } catch (const StoreError& e) {
        fail(e.what());
        return fallback;
    }
}

std::string StoredSettings::getString(const std::string& key, const std::string& fallback) {
    if (const StoredValue* v = unsaved(key)) {
        const std::string* s = std::get_if<std::string>(v);
        return s ? *s : fallback;
    }
    if (!ensureOpen()) return fallback;
    try {
        return store_->getString(key, fallback);
    } catch (const StoreError& e) {
        fail(e.what());
        return fallback;
    }
}

bool StoredSettings::hasKey(const std::string& key) {
    // The queue holds written values and no deletions, so finding the key there is enough.
    if (unsaved(key)) return true;
    if (!ensureOpen()) return false;
    try {
        return store_->hasKey(key);
    } catch (const StoreError& e) {
        fail(e.what());
        return false;
    }
}

void StoredSettings::setInt(const std::string& key, int value) {
    set(key, value);
}

void StoredSettings::setFloat(const std::string& key, float value) {
    set(key, value);
}

void StoredSettings::setString(const std::string& key, const std::string& value) {
    set(key, value);
}

void StoredSettings::set(const std::string& key, StoredValue value) {
    // Queued first, so a failed write is still what this session reads; older unsaved
    // values of the key are superseded.
    std::erase_if(unsaved_, [&](const auto& e) { return e.first == key; });
    // Appending moves a rewritten key to the back: with a and b queued, setting a again leaves b,
    // a, the order of their last writes.
    unsaved_.emplace_back(key, std::move(value));
    flush();
}

bool StoredSettings::flush() {
    if (unsaved_.empty()) return true;
    if (!ensureOpen()) return false;
    while (!unsaved_.empty()) {
        // These are references into the front entry, so it must not be erased before their last
        // use.
        const auto& [key, value] = unsaved_.front();
        try {
            if (auto i = std::get_if<int>(&value))
                store_->setInt(key, *i);
            else if (auto f = std::get_if<float>(&value))
                store_->setFloat(key, *f);
            else if (auto s = std::get_if<std::string>(&value))
                store_->setString(key, *s);
        } catch (const StoreError& e) {
            fail(e.what());
            // Stops at the first failure to keep the write order: with a, b, c queued and b
            // failing, a is saved and the next flush starts again at b.
            return false;
        }
        unsaved_.erase(unsaved_.begin());
    }
    recovered();
    return true;
}

void StoredSettings::retry() {
    if (!unsaved_.empty()) flush();
}

}  // namespace wf
