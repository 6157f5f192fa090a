/*
 * Maps asset paths to files under a content folder, loads them through per-type loaders and drops
 * those no longer used. loadRaw() tries the cache, then finds the loader, has resolve() check the
 * path and runs the loader, which receives the store and so can load further assets.
 * releaseUnused() goes by the reference counts of the cached pointers.
 */
#include "engine/core/Assets.h"

#include "engine/core/Image.h"

#include <filesystem>

namespace wf {

AssetTypes& AssetTypes::instance() {
    // Built on first use, so static registrations in other source files can run in any order.
    static AssetTypes types;
    return types;
}

void requireInside(const std::filesystem::path& root, const std::filesystem::path& file,
                   const std::string& what) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Links are followed: a link inside the folder to a file outside it leaves the folder too.
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec) throw std::runtime_error(what + ": cannot resolve " + file.string() + ": " + ec.message());
    const fs::path realRoot = fs::weakly_canonical(root, ec);
    if (ec) throw std::runtime_error(what + ": cannot resolve the content folder " + root.string());
    const fs::path rel = real.lexically_relative(realRoot);
    // Compared by path component: from /a/content, /a/content/x.png gives x.png, while /a/content2
    // gives ../content2 and is refused. An empty result means no relative path exists.
    if (rel.empty() || *rel.begin() == "..")
        throw std::runtime_error(what + " leads outside the content folder (to " + real.string() + ")");
}

std::string AssetStore::resolve(const std::string& path) const {
    namespace fs = std::filesystem;
    if (path.empty()) throw std::runtime_error("empty asset path");
    // A NUL would silently cut the path short in every call below.
    if (path.find('\0') != std::string::npos)
        throw std::runtime_error("asset path '" + path.substr(0, path.find('\0')) +
                                 "…' contains a NUL character");
    const fs::path p(path);
    if (p.is_absolute())
        throw std::runtime_error("asset path '" + path + "' must be relative to the content folder");
    // Any ".." is refused, even in a path like a/../b that would stay inside.
    for (const auto& part : p)
        if (part == "..") throw std::runtime_error("asset path '" + path + "' leaves the content folder");
    const fs::path file = fs::path(root_) / p;
    requireInside(root_, file, "asset path '" + path + "'");
    return file.string();
}

std::shared_ptr<const void> AssetStore::loadRaw(std::type_index type, const std::string& path) {
    auto key = std::make_pair(type, path);
    // A hit returns before any loader or file check, so assets put in code need neither.
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const AssetTypeInfo* info = AssetTypes::instance().find(type);
    if (!info) throw std::runtime_error(std::string("no loader for asset type ") + type.name());
    const std::string file = resolve(path);
    if (!std::filesystem::exists(file))
        throw std::runtime_error(info->name + " '" + path + "' not found (looked for " + file + ")");
    // A template naming its own path (or a ring of them) would recurse until the stack runs out.
    if (!loading_.insert(key).second)
        throw std::runtime_error(info->name + " '" + path + "' refers back to itself");
    // Its destructor removes the mark whether the loader returns or throws, so a failed load can
    // be tried again.
    struct Done {
        std::set<std::pair<std::type_index, std::string>>& set;
        std::pair<std::type_index, std::string> key;
        ~Done() { set.erase(key); }
    } done{loading_, key};
    auto asset = info->load(file, *this);
    cache_[key] = asset;
    return asset;
}

int AssetStore::releaseUnused() {
    int released = 0;
    // An asset may hold others (a material its texture): repeat until a pass drops nothing.
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = cache_.begin(); it != cache_.end();) {
            // A count of 1 means only the cache holds the asset. If a texture comes before the
            // material using it, pass one keeps the texture and drops the material, pass two drops
            // the texture, and pass three drops nothing and ends the loop.
            if (it->second.use_count() == 1 && !made_.count(it->first)) {
                const AssetTypeInfo* info = AssetTypes::instance().find(it->first.first);
                // Must come before the erase, which gives up the last reference to the asset.
                if (info && info->release) info->release(it->second.get(), *this);
                it = cache_.erase(it);
                ++released;
                dropped = true;
            } else {
                ++it;
            }
        }
    }
    return released;
}

namespace {
const AssetRegistration<Image> kTexture("Texture", [](const std::string& file, AssetStore&) {
    return std::make_shared<Image>(Image::load(file));
});
}  // namespace

}  // namespace wf
