#include "platform/render/Sprites.h"
#include "platform/ContentFolder.h"

#include <map>

#include "platform/Log.h"

namespace engine {

namespace {

// Leaked on purpose: sprites may be released by objects destroyed during static teardown.
AtlasOptions LazyOptions() {
    AtlasOptions options;
    options.lazy = true;
    return options;
}

struct State {
    // Lazy: start-up only lists the art; each folder is rasterised when first drawn.
    SpriteAtlas atlas{LazyOptions()};
    std::map<std::filesystem::path, AtlasLoadResult> loaded;
};

State& Shared() {
    static State* state = new State();
    return *state;
}

}  // namespace

SpriteAtlas& Sprites::atlas() {
    return Shared().atlas;
}

const AtlasLoadResult& Sprites::LoadFolder(const std::filesystem::path& folder,
                                           const std::filesystem::path& cacheDir) {
    State& s = Shared();
    std::filesystem::path key = folder.lexically_normal();
    if (auto it = s.loaded.find(key); it != s.loaded.end()) return it->second;
    s.atlas.SetCacheDir(cacheDir);
    AtlasLoadResult result = s.atlas.LoadFolder(folder);
    Log::Info("Sprites: ", result.loaded, " listed in ", folder.string(), " in ",
              static_cast<int>(result.seconds * 1000), " ms");
    return s.loaded.emplace(key, std::move(result)).first->second;
}

const AtlasLoadResult& Sprites::LoadContent(const std::filesystem::path& cacheDir) {
    return LoadFolder(ContentFolder::Path() / "art", cacheDir);
}

SpritePtr Sprites::Find(std::string_view name) {
    return Shared().atlas.Find(name);
}
SpritePtr Sprites::TryFind(std::string_view name) {
    return Shared().atlas.TryFind(name);
}
void Sprites::Add(SpritePtr sprite) {
    Shared().atlas.Add(std::move(sprite));
}
void Sprites::SetRasterScale(float scale, bool remakeDrawn) {
    Shared().atlas.SetRasterScale(scale, remakeDrawn);
}

}  // namespace engine
