#include "engine/store/StoreModule.h"

#include "engine/core/World.h"

namespace wf {

namespace {
const ModuleRegistration<StoreModule> kStoreModule(5);

Json toJson(const StoredValue& v) {
    if (auto i = std::get_if<int>(&v)) return *i;
    if (auto f = std::get_if<float>(&v)) return *f;
    if (auto s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}
}  // namespace

SettingsStore& StoreModule::store() {
    if (!store_) {
        const std::string& dir = world_.options().dataDir;
        World& w = world_;
        store_ = std::make_unique<SettingsStore>(
            dir.empty() ? SettingsStore::defaultFolder() : std::filesystem::path(dir),
            [&w](const std::string& line) { w.log().warning(line); });
        store_->setWriteListener([&w](const std::string& key, const StoredValue& value) {
            w.trace({{"event", "store"}, {"key", key}, {"value", toJson(value)}});
        });
    }
    return *store_;
}

SettingsStore& settingsOf(World& world) {
    return world.module<StoreModule>().store();
}

}  // namespace wf
