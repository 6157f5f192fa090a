#pragma once
// Assets referenced by level data: paths relative to the content folder,
// loaded once and shared while anything uses them.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <utility>

namespace wf {

class World;

/// Throws (naming `what`) unless `file`, with every link followed, lies inside `root`.
void requireInside(const std::filesystem::path& root, const std::filesystem::path& file,
                   const std::string& what);

class AssetStore;

/// A loaded asset of type T and the path it came from; empty when unset.
template <class T>
class Asset {
public:
    Asset() = default;
    Asset(std::shared_ptr<const T> p, std::string path) : p_(std::move(p)), path_(std::move(path)) {}
    const T* get() const { return p_.get(); }
    const T& operator*() const { return *checked(); }
    const T* operator->() const { return checked(); }
    explicit operator bool() const { return static_cast<bool>(p_); }
    const std::string& path() const { return path_; }
    const std::shared_ptr<const T>& shared() const { return p_; }
    bool operator==(const Asset& o) const { return p_ == o.p_; }

private:
    const T* checked() const;
    std::shared_ptr<const T> p_;
    std::string path_;
};

/// How to load one asset type. `load` gets the resolved file path and throws
/// std::runtime_error with a reason when the file is unusable.
struct AssetTypeInfo {
    std::string name;  ///< as shown to designers: "AudioClip", "Template", "Texture"…
    std::function<std::shared_ptr<const void>(const std::string& file, AssetStore& store)> load;
    /// Run when the store lets go of an asset of this type, for what it keeps outside itself (a
    /// template's tree lives in the world); may be empty.
    std::function<void(const void* asset, AssetStore& store)> release;
};

/// Process-wide table of asset types, filled by static registration.
class AssetTypes {
public:
    static AssetTypes& instance();
    void add(std::type_index type, AssetTypeInfo info) { types_[type] = std::move(info); }
    const AssetTypeInfo* find(std::type_index type) const {
        auto it = types_.find(type);
        return it == types_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::type_index, AssetTypeInfo> types_;
};

/// Registers asset type T under `name` with a loader returning std::shared_ptr<T>, and
/// optionally what to do when the store lets go of one (see AssetTypeInfo::release).
template <class T>
struct AssetRegistration {
    AssetRegistration(const char* name,
                      std::function<std::shared_ptr<T>(const std::string&, AssetStore&)> load,
                      std::function<void(const T&, AssetStore&)> release = {}) {
        AssetTypeInfo info{name, [load](const std::string& f, AssetStore& s) {
                               return std::shared_ptr<const void>(load(f, s));
                           }};
        if (release)
            info.release = [release](const void* asset, AssetStore& s) {
                release(*static_cast<const T*>(asset), s);
            };
        AssetTypes::instance().add(typeid(T), std::move(info));
    }
};

template <class T>
std::string assetTypeName() {
    const AssetTypeInfo* info = AssetTypes::instance().find(typeid(T));
    return info ? info->name : typeid(T).name();
}

/// Loaded assets of one world, by type and path.
class AssetStore {
public:
    explicit AssetStore(World& world) : world_(world) {}
    World& world() const { return world_; }

    /// Folder that asset paths are relative to.
    const std::string& root() const { return root_; }
    void setRoot(std::string root) { root_ = std::move(root); }
    /// Full file path for an asset path; throws std::runtime_error for an absolute
    /// path or one that leaves the content folder.
    std::string resolve(const std::string& path) const;

    /// Loads (or returns the cached) asset; throws std::runtime_error naming the path and reason
    /// (also for an asset that needs itself, as a template holding its own path).
    template <class T>
    Asset<T> load(const std::string& path) {
        auto p = std::static_pointer_cast<const T>(loadRaw(typeid(T), path));
        return Asset<T>(std::move(p), path);
    }
    /// Puts an asset made in code under a path (tests, generated content); it is never released,
    /// having no file to be loaded from again.
    template <class T>
    Asset<T> put(const std::string& path, std::shared_ptr<const T> asset) {
        const Key key{std::type_index(typeid(T)), path};
        cache_[key] = asset;
        made_.insert(key);
        return Asset<T>(std::move(asset), path);
    }
    void clear() {
        cache_.clear();
        made_.clear();
    }
    /// Drops every loaded asset that nothing outside the store holds any more, running its type's
    /// release (the world does this once the objects of a replaced scene are gone); returns how
    /// many went.
    int releaseUnused();
    /// Number of assets held now.
    std::size_t size() const { return cache_.size(); }
    /// Whether the asset of type T under `path` is held now.
    template <class T>
    bool holds(const std::string& path) const {
        return cache_.count({std::type_index(typeid(T)), path}) > 0;
    }

private:
    using Key = std::pair<std::type_index, std::string>;
    std::shared_ptr<const void> loadRaw(std::type_index type, const std::string& path);
    World& world_;
    std::string root_ = "content";
    std::map<Key, std::shared_ptr<const void>> cache_;
    std::set<Key> made_;     // put in code
    std::set<Key> loading_;  // being loaded now, to catch cycles
};

}  // namespace wf

#include "engine/core/Ref.h"

namespace wf {
template <class T>
const T* Asset<T>::checked() const {
    if (!p_) throw NullReferenceError(this, "asset is not set");
    return p_.get();
}
}  // namespace wf
