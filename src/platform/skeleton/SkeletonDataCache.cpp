/*
 * Keeps the result of each skeleton load, good or bad, in one process-wide table keyed by name.
 * Public calls take the same mutex, directly or through Load, before touching the folder or the
 * entries.
 */
#include "platform/skeleton/SkeletonDataCache.h"
#include "platform/ContentFolder.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/Log.h"

namespace engine {

namespace {

struct Cache {
    std::mutex mutex;
    std::filesystem::path folder = ContentFolder::Path() / "skeletons";
    std::map<std::string, SkeletonLoadResult, std::less<>> entries;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

SkeletonLoadResult SkeletonDataCache::Load(std::string_view name) {
    Cache& c = TheCache();
    // Held during the file read as well, so threads asking for the same new name cause one load
    // and the others wait.
    std::lock_guard lock(c.mutex);
    if (auto it = c.entries.find(name); it != c.entries.end()) return it->second;
    SkeletonLoadResult r;
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        r.error = "skeleton name \"" + std::string(name) + "\": expected a file name without folders";
    } else {
        r = SkeletonData::LoadFile(c.folder / (std::string(name) + ".skel.json"));
    }
    // Reached only when the name has no entry yet, so a repeated request for a failed name logs
    // nothing.
    if (!r) Log::Error(r.error);
    return c.entries.emplace(std::string(name), std::move(r)).first->second;
}

std::shared_ptr<const SkeletonData> SkeletonDataCache::Get(std::string_view name) {
    return Load(name).data;
}

bool SkeletonDataCache::Contains(std::string_view name) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    return c.entries.find(name) != c.entries.end();
}

void SkeletonDataCache::SetFolder(const std::filesystem::path& folder) {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    // Setting the same folder again keeps the loaded entries.
    if (folder == c.folder) return;
    c.folder = folder;
    c.entries.clear();
}

std::filesystem::path SkeletonDataCache::folder() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    return c.folder;
}

// Failed names are forgotten too, so their files are tried again.
void SkeletonDataCache::Clear() {
    Cache& c = TheCache();
    std::lock_guard lock(c.mutex);
    c.entries.clear();
}

}  // namespace engine
