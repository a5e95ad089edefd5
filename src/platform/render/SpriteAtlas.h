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
//
// Lazy folders (AtlasOptions::lazy): LoadFolder only lists the files; the SVGs of one sub-folder
// ("units/Danh_Gan_1", "ui", ...) are read the first time a sprite of that folder is looked up,
// for their sizes and settings only. A sprite's pixels are rasterised when it is first drawn or
// read (Sprite::EnsurePixels) and packed into pages shared by every lazy sprite, so a run that
// draws nothing rasterises nothing. A file that cannot be read is logged ("Sprite load failed:
// <file>: <reason>") at the look-up and its sprite stays missing; one that cannot be drawn is
// logged when first drawn and draws nothing.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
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
    bool lazy = false;  // LoadFolder defers rasterising to the first look-up of each sub-folder
};

// Outcome of loading: ok, or one line per failed file ("path: reason").
struct AtlasLoadResult {
    bool ok = true;
    std::vector<std::string> errors;
    int loaded = 0;  // sprites added (lazy: files listed, rasterised later)
    double seconds = 0;
    explicit operator bool() const { return ok; }
};

class SpriteAtlas {
public:
    explicit SpriteAtlas(AtlasOptions options = {});

    // Rasterises every .svg under root (recursively) and packs the sprites into new pages (lazy:
    // lists them for rasterising on first look-up). Files that fail are named in the result; the
    // others are still added.
    AtlasLoadResult LoadFolder(const std::filesystem::path& root);
    // Rasterises and adds the given SVG documents ({name, svg text}); names in errors.
    AtlasLoadResult LoadSvgs(const std::vector<std::pair<std::string, std::string>>& namedSvgs);

    // Adds (or replaces) a sprite made elsewhere, e.g. from raw pixels.
    void Add(SpritePtr sprite);

    // The sprite, or nullptr after one log line naming it (once per missing name). Reads the
    // sprite's folder first when it is still pending (its pixels wait for the first draw).
    SpritePtr Find(std::string_view name) const;
    // The sprite or nullptr, silently (reading a pending folder too).
    SpritePtr TryFind(std::string_view name) const;
    // Whether the name is a sprite, loaded or pending (rasterises nothing).
    bool Contains(std::string_view name) const;
    // Whether the name is listed but its folder not read yet.
    bool IsPending(std::string_view name) const;
    // Every sprite name, loaded or pending.
    std::vector<std::string> Names() const;
    // Reads every pending folder now (the pixels still wait for their first draw).
    void LoadPending();
    // Files listed but not read yet.
    int pendingCount() const;
    // Pages made so far (sprites not drawn yet have none).
    std::vector<std::shared_ptr<Image>> pages() const;
    const AtlasOptions& options() const { return options_; }
    // Where later loads keep rasterised files ("" = no cache).
    void SetCacheDir(std::filesystem::path dir) { options_.cacheDir = std::move(dir); }
    // The raster scale of sprites rasterised from now on; every sprite is drawn at its authored
    // size whatever its scale. remakeDrawn: lazy sprites drawn already are rasterised again at
    // their next draw (their old pages are freed once no sprite uses them), e.g. when a window
    // grows. Values <= 0 are ignored.
    void SetRasterScale(float scale, bool remakeDrawn = false);

private:
    struct Raster;
    struct Settings;
    struct PixelStore;
    class LazyPixels;
    struct Source {
        std::string name;
        std::string text;                 // the SVG, or read from file
        std::filesystem::path file;       // on disk, when loaded from a folder
        std::filesystem::path cacheFile;  // set when a cache is used
    };
    using SettingsMap = std::map<std::string, Settings, std::less<>>;
    // Files of one folder waiting for their first look-up.
    struct PendingGroup {
        std::vector<Source> sources;
        std::shared_ptr<const SettingsMap> settings;
        std::filesystem::path root;  // to name the files in errors
        std::filesystem::path cacheDir;
        bool done = false;
    };
    AtlasLoadResult Load(std::vector<Source>& sources, const SettingsMap& settings) const;
    // Reads the sizes and settings of one pending group (lock held).
    void Realise(size_t group) const;
    std::filesystem::path CachePath(const Source& source) const;
    static bool ReadCache(const std::filesystem::path& file, Raster& r);
    static void WriteCache(const std::filesystem::path& file, const Raster& r);
    void RemoveStaleCache(const std::vector<Source>& sources) const;
    void Pack(std::vector<Raster>& rasters) const;

    AtlasOptions options_;
    // Pages of lazy sprites; shared with the sprites, which may outlive the atlas.
    std::shared_ptr<PixelStore> store_;
    // Look-ups may rasterise (lazy folders), so the sprite tables change under const calls.
    mutable std::recursive_mutex mutex_;
    mutable std::vector<std::shared_ptr<Image>> pages_;
    mutable std::map<std::string, SpritePtr, std::less<>> sprites_;
    mutable std::vector<PendingGroup> groups_;
    mutable std::map<std::string, size_t, std::less<>> pending_;  // name -> index in groups_
    mutable std::set<std::string, std::less<>> reportedMissing_;
    // Every lazy sprite with what makes its pixels, to make them again at another scale.
    mutable std::vector<std::pair<std::weak_ptr<const Sprite>, std::shared_ptr<const SpritePixelSource>>> lazy_;
};

}  // namespace engine
