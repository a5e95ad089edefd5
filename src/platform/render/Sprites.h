#pragma once
// The game's sprites for the whole process: the atlas of content/art (see SpriteAtlas for names
// and settings), loaded once and kept across engines and scenes, plus sprites added at run time.
// Main thread only.

#include <filesystem>
#include <string_view>

#include "platform/render/SpriteAtlas.h"

namespace engine {

class Sprites {
public:
    // Loads a folder of SVG files into the shared atlas once; loading the same folder again
    // returns the first result without work. cacheDir: where rasterised files are kept ("" = none).
    // The files are listed now and rasterised a folder at a time on first look-up.
    static const AtlasLoadResult& LoadFolder(const std::filesystem::path& folder,
                                             const std::filesystem::path& cacheDir = {});
    // The content folder's art (GL_CONTENT_DIR/art).
    static const AtlasLoadResult& LoadContent(const std::filesystem::path& cacheDir = {});
    // The sprite, or nullptr after one log line naming it.
    static SpritePtr Find(std::string_view name);
    // The sprite or nullptr, silently.
    static SpritePtr TryFind(std::string_view name);
    // Adds or replaces a sprite (generated textures, pictures made from pixels).
    static void Add(SpritePtr sprite);
    // The raster scale of sprites rasterised from now on (see SpriteAtlas::SetRasterScale).
    static void SetRasterScale(float scale, bool remakeDrawn = false);
    static SpriteAtlas& atlas();
};

}  // namespace engine
