#pragma once
// Sprites rasterised from the SVG files of a content folder and packed into atlas pages.
//
// A sprite's name is its path under the folder without ".svg", with '/' separators
// ("ui/panel"). The root <svg> element may carry sprite settings as attributes:
//     data-pivot="0.5 0"       pivot, normalised from the bottom-left (default centre)
//     data-ppu="100"           pixels per unit (default 100)
//     data-border="8 8 8 8"    nine-slice borders left bottom right top, in authored pixels
// Settings files anywhere under a loaded folder, keyed by sprite name, take precedence:
//     slices.json   {"ui/panel": [left, top, right, bottom]}      nine-slice borders in file pixels
//     anchors.json  {"ui/hand": {"pivot": [x, y], ...}}           pivot in file pixels from the
//                                                                 top-left (other keys are ignored)
// Each file is rasterised at rasterScale times its authored size (crisper when drawn scaled) and
// drawn back at authored size.

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Sprite.h"

namespace engine {

struct AtlasOptions {
    float rasterScale = 2.0f;
    int pageSize = 2048;
    int padding = 2;
    int threads = 4;
    int maxRasterSize = 2048;  // the raster scale drops for pictures that would be larger
    // Rasterised files are kept here (one folder per loaded folder) and reused while the SVG's
    // size and time stamp are unchanged; empty = no cache.
    std::filesystem::path cacheDir;
};

// Outcome of loading: ok, or one line per failed file ("path: reason").
struct AtlasLoadResult {
    bool ok = true;
    std::vector<std::string> errors;
    int loaded = 0;
    double seconds = 0;
    explicit operator bool() const { return ok; }
};

class SpriteAtlas {
public:
    explicit SpriteAtlas(AtlasOptions options = {});

    // Rasterises every .svg under root (recursively) and packs the sprites into new pages. Files
    // that fail are named in the result; the others are still added.
    AtlasLoadResult LoadFolder(const std::filesystem::path& root);
    // Rasterises and adds the given SVG documents ({name, svg text}); names in errors.
    AtlasLoadResult LoadSvgs(const std::vector<std::pair<std::string, std::string>>& namedSvgs);

    // Adds (or replaces) a sprite made elsewhere, e.g. from raw pixels.
    void Add(SpritePtr sprite);

    // The sprite, or nullptr after one log line naming it (once per missing name).
    SpritePtr Find(std::string_view name) const;
    // The sprite or nullptr, silently.
    SpritePtr TryFind(std::string_view name) const;
    bool Contains(std::string_view name) const { return TryFind(name) != nullptr; }
    std::vector<std::string> Names() const;
    const std::vector<std::shared_ptr<Image>>& pages() const { return pages_; }
    const AtlasOptions& options() const { return options_; }

private:
    struct Raster;
    struct Settings;
    struct Source {
        std::string name;
        std::string text;                 // the SVG, or read from file
        std::filesystem::path file;       // on disk, when loaded from a folder
        std::filesystem::path cacheFile;  // set when a cache is used
    };
    AtlasLoadResult Load(std::vector<Source>& sources,
                         const std::map<std::string, Settings, std::less<>>& settings);
    std::filesystem::path CachePath(const Source& source) const;
    static bool ReadCache(const std::filesystem::path& file, Raster& r);
    static void WriteCache(const std::filesystem::path& file, const Raster& r);
    void RemoveStaleCache(const std::vector<Source>& sources) const;
    void Pack(std::vector<Raster>& rasters);

    AtlasOptions options_;
    std::vector<std::shared_ptr<Image>> pages_;
    std::map<std::string, SpritePtr, std::less<>> sprites_;
    mutable std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace engine
