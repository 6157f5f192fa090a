#pragma once
// GPU copies of CPU assets (meshes, images), made on first use. An asset with a path is kept
// under its path for the cache's lifetime; one without is kept while the object lives, and the
// weak reference tells a new object at a recycled address from the old one.

#include <memory>
#include <string>
#include <unordered_map>

namespace wf {

template <class Asset, class Gpu>
class AssetCache {
public:
    /// The GPU copy of `asset`, made by `upload(const Asset&)` when there is none yet.
    /// If `upload` throws, nothing is cached and the exception passes through.
    template <class Upload>
    const Gpu& get(const std::shared_ptr<const Asset>& asset, Upload&& upload) {
        if (!asset->path.empty()) {
            auto it = byPath_.find(asset->path);
            if (it == byPath_.end()) it = byPath_.emplace(asset->path, upload(*asset)).first;
            return it->second;
        }
        auto it = byObject_.find(asset.get());
        if (it != byObject_.end() && it->second.owner.lock() != asset) {
            byObject_.erase(it);
            it = byObject_.end();
        }
        if (it == byObject_.end()) it = byObject_.emplace(asset.get(), Owned{asset, upload(*asset)}).first;
        return it->second.gpu;
    }

    /// Frees the copies of objects that no longer exist.
    void collect() {
        std::erase_if(byObject_, [](const auto& entry) { return entry.second.owner.expired(); });
    }
    void clear() {
        byPath_.clear();
        byObject_.clear();
    }
    size_t size() const { return byPath_.size() + byObject_.size(); }

private:
    struct Owned {
        std::weak_ptr<const Asset> owner;
        Gpu gpu;
    };
    std::unordered_map<std::string, Gpu> byPath_;
    std::unordered_map<const Asset*, Owned> byObject_;
};

}  // namespace wf
