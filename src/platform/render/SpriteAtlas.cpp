/*
 * Turns SVG files or SVG text into sprites whose pixels share atlas page images. LoadFolder lists
 * the files and settings, then either passes them to Load, which rasterises on several threads and
 * lays the results out with Pack, or in lazy mode only files the names in groups. The first lookup
 * of a pending name runs Realise, which reads sizes and settings for its whole group; LazyPixels
 * makes the pixels later, when a sprite is first drawn or read, and puts them into the shared
 * PixelStore. mutex_ guards the lookup tables and the store has its own mutex, taken second where
 * both are held. With a cache folder set, finished rasters are kept on disk between runs.
 */
#include "platform/render/SpriteAtlas.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>
#include <optional>

#include "platform/Log.h"

namespace engine {

// Working record for one picture on its way to becoming a sprite. OpenDocument fills the sizes and
// settings, RasteriseInto or ReadCache the image, and Pack the placement; ReadCache leaves rasterW
// and rasterH at 0.
struct SpriteAtlas::Raster {
    std::string name;
    std::string error;  // empty when rasterised
    Image image;
    Vec2 pixelSize;
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    SpriteBorder border;
    int rasterW = 0, rasterH = 0;  // the raster's size, known before it is made
    // Placement after packing.
    int page = -1, x = 0, y = 0, w = 0, h = 0;
};

// Both values are optional, so a name listed in only one of the two settings files overrides only
// that value.
struct SpriteAtlas::Settings {
    std::optional<Vec2> pivotPixels;  // from the top-left, y down
    std::optional<SpriteBorder> border;
};

namespace {

// The value of attribute `name` on the root <svg> element, or "".
std::string RootAttribute(std::string_view svg, std::string_view name) {
    size_t start = svg.find("<svg");
    if (start == std::string_view::npos) return {};
    size_t end = svg.find('>', start);
    // Without a closing '>' the rest of the text counts as the tag, so the first bytes of a file
    // are enough to search in.
    std::string_view tag =
        svg.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    size_t at = 0;
    // Each hit is checked on both sides: a search for "width" skips the one inside
    // stroke-width="2", because '-' comes before it, and goes on to the next.
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // Must be a whole attribute name followed by '='.
        bool boundary = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' ||
                                   tag[at - 1] == '\r');
        size_t eq = at + name.size();
        while (eq < tag.size() && tag[eq] == ' ') ++eq;
        if (boundary && eq < tag.size() && tag[eq] == '=') {
            size_t q = eq + 1;
            while (q < tag.size() && tag[q] == ' ') ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                // The value ends at the same kind of quote that opened it, so the other kind may
                // appear inside.
                size_t close = tag.find(tag[q], q + 1);
                if (close != std::string_view::npos) return std::string(tag.substr(q + 1, close - q - 1));
            }
        }
        at += name.size();
    }
    return {};
}

std::vector<float> ParseNumbers(const std::string& text) {
    std::vector<float> out;
    std::string normalised = text;
    // Commas become spaces, so "0.5,0.5" and "0.5 0.5" both give two numbers. Reading stops at the
    // first text that is not a number, and callers check the count before they use the values.
    std::replace(normalised.begin(), normalised.end(), ',', ' ');
    std::istringstream in(normalised);
    float v;
    while (in >> v) out.push_back(v);
    return out;
}

// Parses an SVG document and reads its size and root settings into r (pixelSize, rasterW/H,
// pivot, ppu, border); nullptr with r.error set on failure.
RsvgHandle* OpenDocument(const AtlasOptions& options, const std::string& svg, auto& r) {
    // On success the caller owns the handle and must release it with g_object_unref; on failure
    // nothing is left to release.
    GError* err = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
    if (!handle) {
        r.error = err ? err->message : "not a readable SVG document";
        if (err) g_error_free(err);
        return nullptr;
    }
    // Set before the size is asked for, since physical units are converted with it: a width of 1in
    // becomes 96 pixels.
    rsvg_handle_set_dpi(handle, 96.0);
    double w = 0, h = 0;
    // Fails when width and height do not give a size in pixels, for example when they are
    // percentages. The viewBox then supplies the size.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
        gboolean hasW, hasH, hasBox;
        RsvgLength lw, lh;
        RsvgRectangle box;
        rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
        if (hasBox) {
            w = box.width;
            h = box.height;
        }
    }
    // Written as a negated test so that NaN is refused along with zero and negative sizes.
    if (!(w > 0 && h > 0) || w > 8192 || h > 8192) {
        r.error = "the document has no usable size (give the root <svg> a width and height or a viewBox)";
        g_object_unref(handle);
        return nullptr;
    }
    // One scale for both axes, lowered when the longer side would pass the limit. A 200 x 100
    // document with rasterScale 3 and maxRasterSize 512 gets min(3, 2.56) and becomes 512 x 256.
    double scale = std::min<double>(options.rasterScale, options.maxRasterSize / std::max(w, h));
    // The small subtraction keeps floating-point noise from adding a pixel: 300.0000001 gives 300,
    // while 300.5 still gives 301. A very thin picture keeps at least one pixel.
    r.rasterW = std::max(1, static_cast<int>(std::ceil(w * scale - 1e-3)));
    r.rasterH = std::max(1, static_cast<int>(std::ceil(h * scale - 1e-3)));
    r.pixelSize = {static_cast<float>(w), static_cast<float>(h)};

    // The pivot is given as fractions from the bottom-left, as in Sprite. Missing or malformed
    // attributes leave the defaults in r.
    std::vector<float> pivot = ParseNumbers(RootAttribute(svg, "data-pivot"));
    if (pivot.size() == 2) r.pivot = {pivot[0], pivot[1]};
    std::vector<float> ppu = ParseNumbers(RootAttribute(svg, "data-ppu"));
    if (ppu.size() == 1 && ppu[0] > 0) r.pixelsPerUnit = ppu[0];
    std::vector<float> border = ParseNumbers(RootAttribute(svg, "data-border"));
    // Four numbers are left, bottom, right, top, which differs from the order in slices.json; a
    // single number applies to all sides.
    if (border.size() == 4)
        r.border = {border[0], border[1], border[2], border[3]};
    else if (border.size() == 1)
        r.border = {border[0], border[0], border[0], border[0]};
    return handle;
}

// Rasterises one SVG document into r; fills r.error on failure.
void RasteriseInto(const AtlasOptions& options, const std::string& svg, auto& r) {
    RsvgHandle* handle = OpenDocument(options, svg, r);
    if (!handle) return;
    GError* err = nullptr;
    const int rw = r.rasterW, rh = r.rasterH;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rw, rh);
    cairo_t* cr = cairo_create(surface);
    // The viewport is the raster's size, not the document's, which is what makes librsvg scale the
    // drawing up.
    RsvgRectangle viewport{0, 0, static_cast<double>(rw), static_cast<double>(rh)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn) {
        r.error = err ? err->message : "the document could not be drawn";
        if (err) g_error_free(err);
        cairo_surface_destroy(surface);
        return;
    }
    // cairo requires a flush before its pixel memory is read directly, as pending drawing might
    // not have reached it.
    cairo_surface_flush(surface);
    // cairo's ARGB32 is premultiplied, native-endian words; the engine wants straight RGBA bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(rw) * rh * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < rh; ++y) {
        // Rows are stepped by cairo's stride, which is not assumed to equal rw * 4.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* out = &rgba[static_cast<size_t>(y) * rw * 4];
        for (int x = 0; x < rw; ++x) {
            uint32_t p = row[x];
            uint32_t a = p >> 24;
            uint32_t cr8 = (p >> 16) & 0xff, cg = (p >> 8) & 0xff, cb = p & 0xff;
            // Undoes the premultiplication with rounding: a stored 64 at alpha 128 gives (64 * 255
            // + 64) / 128 = 128. Alpha 255 needs no change, and alpha 0 is skipped because it
            // would divide by zero.
            if (a != 0 && a != 255) {
                cr8 = std::min<uint32_t>(255, (cr8 * 255 + a / 2) / a);
                cg = std::min<uint32_t>(255, (cg * 255 + a / 2) / a);
                cb = std::min<uint32_t>(255, (cb * 255 + a / 2) / a);
            }
            out[x * 4 + 0] = static_cast<uint8_t>(cr8);
            out[x * 4 + 1] = static_cast<uint8_t>(cg);
            out[x * 4 + 2] = static_cast<uint8_t>(cb);
            out[x * 4 + 3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    r.image = Image(rw, rh, std::move(rgba));
}

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that did not open has failed without reaching its end, so it gives nullopt; an empty
    // file gives an empty string.
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

}  // namespace

namespace {

// The raster area of a file from its root tag's width and height (or viewBox), read from the
// file's first bytes; 0 when they do not say.
double HeaderRasterArea(const std::filesystem::path& file, const AtlasOptions& options) {
    char head[2048];
    std::ifstream in(file, std::ios::binary);
    in.read(head, sizeof head);
    // gcount limits the view to the bytes really read, so a file shorter than the buffer works and
    // one that did not open gives empty text.
    std::string_view text(head, static_cast<size_t>(in.gcount()));
    std::vector<float> w = ParseNumbers(RootAttribute(text, "width"));
    std::vector<float> h = ParseNumbers(RootAttribute(text, "height"));
    // Both sizes are needed to find the area; otherwise the third and fourth numbers of the
    // viewBox, its width and height, are used.
    if (w.size() != 1 || h.size() != 1) {
        std::vector<float> box = ParseNumbers(RootAttribute(text, "viewBox"));
        if (box.size() != 4) return 0;
        w = {box[2]};
        h = {box[3]};
    }
    double side = std::max(w[0], h[0]);
    // LoadFolder sees 0 as a small picture, so a file of unknown size simply stays in its folder's
    // group.
    if (!(side > 0)) return 0;
    // The same scale rule as in OpenDocument, without the rounding to whole pixels, since only a
    // rough area is wanted.
    double scale = std::min<double>(options.rasterScale, options.maxRasterSize / side);
    return w[0] * scale * h[0] * scale;
}

}  // namespace

// ---- Disk cache ---------------------------------------------------------------------------

namespace {

constexpr char kCacheMagic[8] = {'G', 'L', 'S', 'P', 'R', 'I', 'T', 'E'};
// Part of both the header and the key in CachePath, so raising it retires existing cache files.
// Raise it when the header's layout or the form of the stored pixels changes.
constexpr uint32_t kCacheVersion = 1;

// Written and read as raw memory, followed by width * height * 4 bytes of straight RGBA. It must
// stay trivially copyable, and the files suit only builds with the same byte order and layout.
struct CacheHeader {
    char magic[8];
    uint32_t version;
    int32_t width, height;
    float pixelW, pixelH, pivotX, pivotY, ppu, left, bottom, right, top;
};

}  // namespace

std::filesystem::path SpriteAtlas::CachePath(const Source& source) const {
    // Errors go into ec instead of being thrown, so a file that cannot be examined still gets a
    // path and its failure shows when it is read.
    std::error_code ec;
    auto size = std::filesystem::file_size(source.file, ec);
    auto stamp = std::filesystem::last_write_time(source.file, ec).time_since_epoch().count();
    std::ostringstream key;
    // Everything that shapes the raster goes into the key, so an edited file or another scale
    // gives another file name. Borders and pivots from the folder's JSON files are left out
    // because ApplySettings adds them after the cache is read.
    key << source.name << '\n'
        << size << '\n'
        << stamp << '\n'
        << options_.rasterScale << '\n'
        << options_.maxRasterSize << '\n'
        << kCacheVersion;
    // FNV-1a: stable across runs and builds, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    // Without the cast, bytes above 127 would be sign-extended where char is signed, and the hash
    // would differ between platforms.
    for (char c : key.str()) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return options_.cacheDir / (std::string(hex) + ".sprite");
}

bool SpriteAtlas::ReadCache(const std::filesystem::path& file, Raster& r) {
    std::ifstream in(file, std::ios::binary);
    // r is not touched until the pixels have been read in full, so after a false result the caller
    // can rasterise into the same record.
    CacheHeader h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    // The sizes are checked before they are used for the allocation, so a damaged header cannot
    // ask for more than 16384 x 16384 pixels.
    if (std::memcmp(h.magic, kCacheMagic, 8) != 0 || h.version != kCacheVersion || h.width <= 0 ||
        h.height <= 0 || h.width > 16384 || h.height > 16384) {
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(h.width) * h.height * 4);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(rgba.size())))
        return false;
    r.image = Image(h.width, h.height, std::move(rgba));
    r.pixelSize = {h.pixelW, h.pixelH};
    r.pivot = {h.pivotX, h.pivotY};
    r.pixelsPerUnit = h.ppu;
    r.border = {h.left, h.bottom, h.right, h.top};
    return true;
}

// Failures are silent here: without a cache file the picture is just rasterised again next time.
void SpriteAtlas::WriteCache(const std::filesystem::path& file, const Raster& r) {
    CacheHeader h{};
    std::memcpy(h.magic, kCacheMagic, 8);
    h.version = kCacheVersion;
    h.width = r.image.width();
    h.height = r.image.height();
    h.pixelW = r.pixelSize.x;
    h.pixelH = r.pixelSize.y;
    h.pivotX = r.pivot.x;
    h.pivotY = r.pivot.y;
    h.ppu = r.pixelsPerUnit;
    h.left = r.border.left;
    h.bottom = r.border.bottom;
    h.right = r.border.right;
    h.top = r.border.top;
    // Written aside and renamed, so a reader never sees half a file; a cache needs no fsync.
    std::filesystem::path temp = file;
    // The thread id keeps threads that write at the same time from sharing one temporary file.
    temp += ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(r.image.bytes().data()),
                  static_cast<std::streamsize>(r.image.bytes().size()));
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

void SpriteAtlas::RemoveStaleCache(const std::vector<Source>& sources) const {
    std::set<std::filesystem::path> used;
    // Each source must have its cacheFile set by now, or its file would count as stale. The paths
    // compare equal because both sides start from options_.cacheDir.
    for (const Source& s : sources) used.insert(s.cacheFile);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(options_.cacheDir, ec), end; it != end && !ec;
         it.increment(ec)) {
        // Files still being written aside have an extension that starts with ".tmp", so they are
        // left alone.
        if (it->path().extension() == ".sprite" && !used.count(it->path()))
            std::filesystem::remove(it->path(), ec);
    }
}

// ---- Lazy pixels ---------------------------------------------------------------------------

struct SpriteAtlas::PixelStore {
    // Guards the members below once the atlas is constructed. Each LazyPixels shares ownership of
    // the store, so a sprite can make its pixels even after the atlas is gone.
    std::mutex mutex;
    AtlasOptions options;
    struct Shelf {
        // cursorX is the first free column; y and h are fixed when the shelf is opened.
        int y = 0, h = 0, cursorX = 0;
    };
    struct Page {
        std::shared_ptr<Image> image;
        std::vector<Shelf> shelves;
        int bottom = 0;  // below the last shelf
    };
    std::vector<Page> shared;                  // pages that take more sprites
    // Only pages() reads this list. It also holds the pages made for a single large picture, which
    // never enter shared.
    std::vector<std::shared_ptr<Image>> all;   // every page, in the order made

    // Copies the picture into a page and returns the page; (x, y) is where it went. Pages grow a
    // shelf at a time, so they hold only the rows in use.
    std::shared_ptr<Image> Place(const Image& picture, int& x, int& y) {
        std::lock_guard lock(mutex);
        // Places and sizes are multiples of 4 (see Pack).
        auto align4 = [](int v) { return (v + 3) / 4 * 4; };
        // The page size rounds down and the rest rounds up: with padding 2, pad is 4, and a
        // picture 30 wide takes 32 + 8 = 40 columns.
        const int size = options.pageSize / 4 * 4, pad = align4(options.padding);
        const int w = align4(picture.width()) + pad * 2, h = align4(picture.height()) + pad * 2;
        std::shared_ptr<Image> page;
        // Too large for a shared page, so it gets one that fits it and is not offered to later
        // pictures.
        if (w > size || h > size) {
            page = std::make_shared<Image>(w, picture.height() + pad * 2);
            all.push_back(page);
            x = pad;
            y = pad;
        } else {
            for (Page& p : shared) {
                // A shelf no more than a third taller than the picture, with room left on it.
                for (Shelf& shelf : p.shelves) {
                    // The height test limits waste: a picture needing 60 rows may use a shelf of
                    // up to 80, but not one of 100, which would lose 40 rows along its width.
                    if (shelf.h >= h && shelf.h * 3 <= h * 4 && shelf.cursorX + w <= size) {
                        x = shelf.cursorX + pad;
                        y = shelf.y + pad;
                        shelf.cursorX += w;
                        page = p.image;
                        break;
                    }
                }
                if (page) break;
                // No shelf fits, so a new one is opened below the last. The page has to grow
                // before the Blit below, and sprites already placed keep their regions because
                // those are in pixels from the top.
                if (p.bottom + h <= size) {
                    p.shelves.push_back({p.bottom, h, w});
                    x = pad;
                    y = p.bottom + pad;
                    p.bottom += h;
                    p.image->GrowHeight(p.bottom);
                    page = p.image;
                    break;
                }
            }
            if (!page) {
                Page p;
                // A new page is full width but only as tall as its first shelf.
                p.image = std::make_shared<Image>(size, h);
                p.shelves.push_back({0, h, w});
                p.bottom = h;
                x = pad;
                y = pad;
                page = p.image;
                shared.push_back(std::move(p));
                all.push_back(page);
            }
        }
        page->Blit(picture, 0, 0, picture.width(), picture.height(), x, y);
        // The page may already have a device texture from sprites placed earlier, so the change
        // has to be announced.
        page->MarkChanged();
        return page;
    }
};

// Rasterises one listed file when its sprite is first drawn or read.
class SpriteAtlas::LazyPixels : public SpritePixelSource {
public:
    LazyPixels(std::shared_ptr<PixelStore> store, std::filesystem::path file, std::filesystem::path cacheFile)
        : store_(std::move(store)), file_(std::move(file)), cacheFile_(std::move(cacheFile)) {}

    // Tries the cache file first, then reads and rasterises the SVG and stores the result for the
    // next run. On failure the sprite is left unchanged.
    bool Make(const Sprite& sprite) const override {
        auto start = std::chrono::steady_clock::now();
        Raster r;
        r.name = sprite.name;
        if (cacheFile_.empty() || !ReadCache(cacheFile_, r)) {
            if (std::optional<std::string> text = ReadText(file_)) {
                AtlasOptions options;
                {
                    std::lock_guard lock(store_->mutex);
                    // Options are copied under the lock so that the slow rasterising runs without
                    // it while SetRasterScale may change them.
                    options = store_->options;
                }
                RasteriseInto(options, *text, r);
            } else {
                r.error = "cannot be read";
            }
            if (r.error.empty() && !cacheFile_.empty()) WriteCache(cacheFile_, r);
        }
        if (!r.error.empty()) {
            Log::Error("Sprite load failed: ", file_.string(), ": ", r.error);
            return false;
        }
        int x = 0, y = 0;
        std::shared_ptr<Image> page = store_->Place(r.image, x, y);
        // Replaces the provisional region, which started at {0, 0}, with the picture's real place
        // on the page, padding excluded.
        sprite.region = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(r.image.width()),
                         static_cast<float>(r.image.height())};
        sprite.texture = std::move(page);
        // The raster is freed here: the page holds the pixels now.
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (ms >= 20) Log::Info("Sprites: ", sprite.name, " drawn in ", static_cast<int>(ms), " ms");
        return true;
    }

private:
    std::shared_ptr<PixelStore> store_;
    std::filesystem::path file_, cacheFile_;
};

// ---- Loading ------------------------------------------------------------------------------

SpriteAtlas::SpriteAtlas(AtlasOptions options) : options_(options), store_(std::make_shared<PixelStore>()) {
    // The layout code relies on these limits, so they are applied before the options are copied to
    // the store. One thread means that the calling thread does the work alone.
    if (options_.rasterScale <= 0) options_.rasterScale = 1;
    options_.pageSize = std::max(options_.pageSize, 64);
    options_.padding = std::max(options_.padding, 0);
    options_.threads = std::max(options_.threads, 1);
    options_.maxRasterSize = std::max(options_.maxRasterSize, 16);
    store_->options = options_;
}

void SpriteAtlas::SetRasterScale(float scale, bool remakeDrawn) {
    // Refuses zero, negative, infinite and NaN scales and keeps the current one.
    if (!(scale > 0) || !std::isfinite(scale)) return;
    std::lock_guard lock(mutex_);
    options_.rasterScale = scale;
    {
        std::lock_guard storeLock(store_->mutex);
        store_->options.rasterScale = scale;
        // New pages for the new rasters; the old ones live on in the sprites not drawn again.
        if (remakeDrawn) {
            store_->shared.clear();
            store_->all.clear();
        }
    }
    // Without remakeDrawn, sprites that have been drawn keep the pixels they have.
    if (!remakeDrawn) return;
    // lazy_ holds only weak pointers, so entries of sprites that no longer exist are cleared out
    // here.
    std::erase_if(lazy_, [](const auto& entry) { return entry.first.expired(); });
    for (auto& [weak, source] : lazy_) {
        SpritePtr sprite = weak.lock();
        // A sprite without a texture is passed over: either its source is still in place, or its
        // one attempt failed and is not repeated.
        if (!sprite || !sprite->texture) continue;
        sprite->texture.reset();
        // A provisional region again, so rasterScale() is right before the pixels exist: 64 x 32
        // at scale 2 gives 128 x 64, and 128 / 64 = 2.
        sprite->region = {0, 0, sprite->pixelSize.x * scale, sprite->pixelSize.y * scale};
        // EnsurePixels took the source out of the sprite, so it is put back here. It is consulted
        // only while texture is null, hence the reset above.
        sprite->pixelSource = source;
    }
}

namespace {

// The folder's slices.json and anchors.json win over the file's own settings.
template <class Map>
void ApplySettings(Sprite& s, const Map& settings) {
    auto it = settings.find(s.name);
    if (it == settings.end()) return;
    if (it->second.border) s.border = *it->second.border;
    // Converts pixels from the top-left into fractions from the bottom-left: on a 100 x 200
    // sprite, (50, 150) becomes (0.5, 1 - 0.75) = (0.5, 0.25). The size test avoids a division by
    // zero.
    if (it->second.pivotPixels && s.pixelSize.x > 0 && s.pixelSize.y > 0) {
        s.pivot = {it->second.pivotPixels->x / s.pixelSize.x, 1 - it->second.pivotPixels->y / s.pixelSize.y};
    }
}

}  // namespace

AtlasLoadResult SpriteAtlas::LoadFolder(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    AtlasLoadResult result;
    std::error_code ec;
    // This is the only error that ends the load early. A bad settings entry clears ok and is
    // reported, but the sprites still load.
    if (!fs::is_directory(root, ec)) {
        result.ok = false;
        result.errors.push_back(root.string() + ": not a folder");
        return result;
    }
    std::vector<fs::path> files, settingsFiles;
    for (fs::recursive_directory_iterator it(root, ec), end; it != end && !ec; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        if (it->path().extension() == ".svg") files.push_back(it->path());
        std::string leaf = it->path().filename().string();
        if (leaf == "slices.json" || leaf == "anchors.json") settingsFiles.push_back(it->path());
    }
    // Directory order is not specified, so sorting makes runs repeatable. For settings it also
    // decides the winner: when two files set the same value for a name, the later path counts.
    std::sort(files.begin(), files.end());
    std::sort(settingsFiles.begin(), settingsFiles.end());
    // Shared ownership, because in lazy mode the groups still need the settings after this call
    // has returned.
    auto settingsShared = std::make_shared<SettingsMap>();
    SettingsMap& settings = *settingsShared;
    for (const fs::path& file : settingsFiles) {
        std::ifstream in(file);
        // The false argument turns parse exceptions into a discarded value, which is tested next.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            result.ok = false;
            result.errors.push_back(file.string() + ": not a JSON object");
            continue;
        }
        bool slices = file.filename() == "slices.json";
        for (const auto& [name, value] : doc.items()) {
            // Accepts only an array of exactly n numbers, so the indexing below stays in range.
            auto numbers = [](const nlohmann::json& v, size_t n) -> std::optional<std::vector<float>> {
                if (!v.is_array() || v.size() != n) return std::nullopt;
                std::vector<float> out;
                for (const auto& x : v) {
                    if (!x.is_number()) return std::nullopt;
                    out.push_back(x.get<float>());
                }
                return out;
            };
            if (slices) {
                if (auto b = numbers(value, 4)) {
                    // The file's order is left, top, right, bottom, but SpriteBorder takes left,
                    // bottom, right, top: [1, 2, 3, 4] becomes {1, 4, 3, 2}.
                    settings[name].border = SpriteBorder{(*b)[0], (*b)[3], (*b)[2], (*b)[1]};
                } else {
                    result.ok = false;
                    result.errors.push_back(file.string() + ": \"" + name +
                                            "\" needs [left, top, right, bottom]");
                }
            } else if (value.is_object() && value.contains("pivot")) {
                // Entries in anchors.json without a pivot are passed over without an error.
                if (auto p = numbers(value["pivot"], 2)) {
                    settings[name].pivotPixels = Vec2{(*p)[0], (*p)[1]};
                } else {
                    result.ok = false;
                    result.errors.push_back(file.string() + ": \"" + name + "\" pivot needs [x, y]");
                }
            }
        }
    }
    std::vector<Source> sources;
    for (const fs::path& file : files) {
        Source src;
        // Names are relative to the root, without extension and with forward slashes on every
        // platform: units/tank.svg becomes "units/tank".
        src.name = fs::relative(file, root).replace_extension().generic_string();
        src.file = file;
        sources.push_back(std::move(src));
    }
    if (!options_.cacheDir.empty()) fs::create_directories(options_.cacheDir, ec);
    for (const std::string& e : result.errors) Log::Error("Sprite load failed: ", e);
    if (options_.lazy) {
        auto start = std::chrono::steady_clock::now();
        std::lock_guard lock(mutex_);
        // One group per folder: a screen that draws one unit rasterises that unit's parts only.
        // A large picture (a background) is a group of its own, so using one map does not pay
        // for the others.
        constexpr double kOwnGroupArea = 512.0 * 512.0;
        // Local to this call, so loading a folder again makes new groups instead of adding to ones
        // that may already be done.
        std::map<std::string, size_t> groupOf;
        for (Source& src : sources) {
            if (!options_.cacheDir.empty()) src.cacheFile = CachePath(src);
            std::string folder = fs::path(src.name).parent_path().generic_string();
            // The suffix keeps the key apart from a folder of the same name: the picture
            // "maps/forest" must not join the group of the files inside maps/forest.
            if (HeaderRasterArea(src.file, options_) > kOwnGroupArea) folder = src.name + ".svg";
            auto [it, added] = groupOf.try_emplace(folder, groups_.size());
            if (added) groups_.push_back({{}, settingsShared, root, options_.cacheDir});
            // A sprite from an earlier load is dropped so that the next lookup reads the new file.
            // Code that already holds the old sprite keeps it.
            sprites_.erase(src.name);
            pending_[src.name] = it->second;
            // Counts names listed, not files read; a file that proves unreadable is logged by
            // Realise.
            ++result.loaded;
            groups_[it->second].sources.push_back(src);
        }
        if (!options_.cacheDir.empty()) RemoveStaleCache(sources);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    AtlasLoadResult loaded = Load(sources, settings);
    // Name the files on disk in the errors.
    for (std::string& e : loaded.errors) e = (root / e).string();
    // Has to follow Load, which fills in the cacheFile of each source through its reference
    // parameter.
    if (!options_.cacheDir.empty()) RemoveStaleCache(sources);
    result.ok = result.ok && loaded.ok;
    result.loaded = loaded.loaded;
    result.errors.insert(result.errors.end(), loaded.errors.begin(), loaded.errors.end());
    result.seconds = loaded.seconds;
    return result;
}

AtlasLoadResult SpriteAtlas::LoadSvgs(const std::vector<std::pair<std::string, std::string>>& namedSvgs) {
    std::vector<Source> sources;
    for (const auto& [name, text] : namedSvgs) {
        Source src;
        src.name = name;
        src.text = text;
        sources.push_back(std::move(src));
    }
    // These sources have no file, so Load skips the cache and uses the text directly.
    return Load(sources, {});
}

AtlasLoadResult SpriteAtlas::Load(std::vector<Source>& sources, const SettingsMap& settings) const {
    auto start = std::chrono::steady_clock::now();
    AtlasLoadResult result;
    std::vector<Raster> rasters(sources.size());
    // Each thread takes the next index from this counter. No index is given out twice, so
    // sources[i] and rasters[i] need no lock.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < rasters.size(); i = next++) {
            Source& src = sources[i];
            Raster& r = rasters[i];
            r.name = src.name;
            std::filesystem::path cached;
            // Uses the cache path already set, or works one out when a cache folder is configured.
            // Otherwise cached stays empty and nothing is written below.
            if (!src.file.empty() && !src.cacheFile.empty()) {
                cached = src.cacheFile;
                if (ReadCache(cached, r)) continue;
            } else if (!src.file.empty() && !options_.cacheDir.empty()) {
                cached = CachePath(src);
                src.cacheFile = cached;
                if (ReadCache(cached, r)) continue;
            }
            if (!src.file.empty()) {
                std::ifstream in(src.file, std::ios::binary);
                std::ostringstream text;
                text << in.rdbuf();
                if (!in && !in.eof()) {
                    r.error = "cannot be read";
                    continue;
                }
                src.text = text.str();
            }
            RasteriseInto(options_, src.text, r);
            src.text.clear();
            if (r.error.empty() && !cached.empty()) WriteCache(cached, r);
        }
    };
    // The calling thread counts as one, so a limit of 4 starts three more. With no sources none
    // are started and work() returns at once.
    size_t threadCount = std::min<size_t>(options_.threads, rasters.size());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    std::vector<Raster> good;
    for (size_t i = 0; i < rasters.size(); ++i) {
        Raster& r = rasters[i];
        if (r.error.empty()) {
            // Moving good rasters out keeps their order, and failed ones never reach Pack, which
            // needs an image for each entry.
            good.push_back(std::move(r));
        } else {
            result.ok = false;
            const auto& file = sources[i].file;
            result.errors.push_back((file.empty() ? r.name + ".svg" : file.string()) + ": " + r.error);
        }
    }
    // The lock is taken only now, so lookups are not held up while the pictures are rasterised.
    std::lock_guard lock(mutex_);
    Pack(good);
    for (Raster& r : good) {
        auto s = std::make_shared<Sprite>();
        s->name = r.name;
        s->texture = pages_[r.page];
        // The region is the picture without its padding.
        s->region = {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                     static_cast<float>(r.h)};
        s->pixelSize = r.pixelSize;
        s->pivot = r.pivot;
        s->pixelsPerUnit = r.pixelsPerUnit;
        s->border = r.border;
        ApplySettings(*s, settings);
        // The name must leave pending_, or the next lookup would realise an older group over this
        // sprite.
        pending_.erase(s->name);
        sprites_[s->name] = std::move(s);
    }
    result.loaded = static_cast<int>(good.size());
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const std::string& e : result.errors) Log::Error("Sprite load failed: ", e);
    return result;
}

void SpriteAtlas::Pack(std::vector<Raster>& rasters) const {
    // Shelf packing, tallest first, into new pages; a picture larger than a page gets its own.
    std::vector<Raster*> order;
    // Sorting pointers leaves the caller's vector in its own order, and placements are written
    // straight into its entries.
    for (Raster& r : rasters) order.push_back(&r);
    // Pictures of similar height end up side by side, which wastes few rows on a shelf. The stable
    // sort keeps equal heights in input order, so the layout repeats from run to run.
    std::stable_sort(order.begin(), order.end(),
                     [](const Raster* a, const Raster* b) { return a->image.height() > b->image.height(); });
    // Places and sizes are multiples of 4, so the renderer's half and quarter size copies of a
    // page keep every sprite on whole pixels.
    auto align4 = [](int v) { return (v + 3) / 4 * 4; };
    const int size = options_.pageSize / 4 * 4, pad = align4(options_.padding);
    struct Page {
        int index, w, h;
        int shelfY = 0, shelfH = 0, cursorX = 0;
    };
    std::vector<Page> open;
    std::vector<std::pair<int, int>> pageSizes;  // for pages created in this call
    // New pages are numbered on from the existing ones, so sprites of earlier loads are
    // unaffected. Only sizes are recorded until the heights in use are known.
    int firstNew = static_cast<int>(pages_.size());
    auto newPage = [&](int w, int h) {
        int index = firstNew + static_cast<int>(pageSizes.size());
        pageSizes.emplace_back(w, h);
        return index;
    };
    for (Raster* r : order) {
        int w = align4(r->image.width()) + pad * 2, h = align4(r->image.height()) + pad * 2;
        // This page is not added to open, so nothing else is placed on it.
        if (w > size || h > size) {
            r->page = newPage(w, h);
            r->x = pad;
            r->y = pad;
            continue;
        }
        bool placed = false;
        for (Page& p : open) {
            // On a page 256 wide, slots of 100 go to x = 0 and 100; the third would end at 300, so
            // it starts a new shelf. A shelf that has been left is not used again.
            if (p.cursorX + w > p.w) {  // next shelf
                p.shelfY += p.shelfH;
                p.shelfH = 0;
                p.cursorX = 0;
            }
            if (p.shelfY + h <= p.h) {
                r->page = p.index;
                r->x = p.cursorX + pad;
                r->y = p.shelfY + pad;
                p.cursorX += w;
                // As pictures come tallest first, the first one on a shelf sets its height.
                p.shelfH = std::max(p.shelfH, h);
                placed = true;
                break;
            }
        }
        if (!placed) {
            Page p{newPage(size, size), size, size};
            r->page = p.index;
            r->x = pad;
            r->y = pad;
            p.cursorX = w;
            p.shelfH = h;
            open.push_back(p);
        }
    }
    // Trim each shared page to the rows in use, then copy the pictures in.
    std::vector<int> usedH(pageSizes.size(), 0);
    for (Raster* r : order) {
        int local = r->page - firstNew;
        // The bottom edge of the lowest picture plus padding: y = 4, height 61 and pad 4 give 69
        // rows.
        usedH[local] = std::max(usedH[local], r->y + r->image.height() + pad);
    }
    for (size_t i = 0; i < pageSizes.size(); ++i) {
        // Appended in the order in which newPage numbered them, so each r->page is now a valid
        // index into pages_.
        pages_.push_back(std::make_shared<Image>(pageSizes[i].first, std::max(1, usedH[i])));
    }
    for (Raster* r : order) {
        r->w = r->image.width();
        r->h = r->image.height();
        // Done after all pages exist, as the pictures are spread over them in any order.
        pages_[r->page]->Blit(r->image, 0, 0, r->w, r->h, r->x, r->y);
        r->image = Image();  // the page holds the pixels now
    }
}

// The caller must hold mutex_, since this changes groups_, pending_, sprites_ and lazy_ without
// locking.
void SpriteAtlas::Realise(size_t group) const {
    PendingGroup& g = groups_[group];
    if (g.done) return;
    // Set before any work, so a group runs once even if all its files fail.
    g.done = true;
    std::vector<Source> sources = std::move(g.sources);
    // Names replaced since they were listed (Add, a later load) are not read over.
    std::erase_if(sources, [&](const Source& s) {
        // pending_ names the group that owns a name now. Add removes the entry and a later load
        // points it at another group, so either way this group's copy is dropped.
        auto it = pending_.find(s.name);
        return it == pending_.end() || it->second != group;
    });
    // Removed before reading, so a broken file becomes a missing sprite and is not tried again at
    // each lookup.
    for (const Source& s : sources) pending_.erase(s.name);
    if (sources.empty()) return;
    auto start = std::chrono::steady_clock::now();
    // Sizes and settings only: parsing is cheap, the pixels wait for the first draw.
    std::vector<Raster> metas(sources.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < metas.size(); i = next++) {
            Raster& r = metas[i];
            if (std::optional<std::string> text = ReadText(sources[i].file)) {
                // Only the sizes and settings stored in r are wanted, so the handle is released at
                // once. On failure it is null and r.error is set.
                if (RsvgHandle* handle = OpenDocument(options_, *text, r)) g_object_unref(handle);
            } else {
                r.error = "cannot be read";
            }
        }
    };
    // Threads share the work as in Load, with the calling thread as one of them.
    size_t threadCount = std::min<size_t>(options_.threads, metas.size());
    std::vector<std::thread> threads;
    for (size_t t = 1; t < threadCount; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    int listed = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const Raster& r = metas[i];
        if (!r.error.empty()) {
            Log::Error("Sprite load failed: ", sources[i].file.string(), ": ", r.error);
            continue;
        }
        auto s = std::make_shared<Sprite>();
        s->name = sources[i].name;
        // Provisional: it has the size of the raster to come, and LazyPixels sets the real place
        // later.
        s->region = {0, 0, static_cast<float>(r.rasterW), static_cast<float>(r.rasterH)};
        s->pixelSize = r.pixelSize;
        s->pivot = r.pivot;
        s->pixelsPerUnit = r.pixelsPerUnit;
        s->border = r.border;
        ApplySettings(*s, *g.settings);
        s->pixelSource = std::make_shared<LazyPixels>(store_, sources[i].file, sources[i].cacheFile);
        // EnsurePixels takes the source away from the sprite, so a second reference is kept for
        // SetRasterScale. The weak pointer does not keep an unused sprite alive.
        lazy_.emplace_back(s, s->pixelSource);
        sprites_[s->name] = std::move(s);
        ++listed;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The first source can name the folder because a group's files share one. The list is not
    // empty here, as that case returned above.
    Log::Info("Sprites: ", listed, " read from ", (g.root / sources.front().name).parent_path().string(), " in ",
              static_cast<int>(seconds * 1000), " ms");
}

void SpriteAtlas::LoadPending() {
    std::lock_guard lock(mutex_);
    // Reads sizes and settings only; the pixels still wait for the first draw or read.
    for (size_t i = 0; i < groups_.size(); ++i) Realise(i);
}

int SpriteAtlas::pendingCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(pending_.size());
}

std::vector<std::shared_ptr<Image>> SpriteAtlas::pages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Image>> out = pages_;
    // Taken after mutex_, the same order as in SetRasterScale; the reverse order could deadlock.
    std::lock_guard storeLock(store_->mutex);
    out.insert(out.end(), store_->all.begin(), store_->all.end());
    return out;
}

bool SpriteAtlas::IsPending(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return pending_.find(name) != pending_.end();
}

bool SpriteAtlas::Contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Does not read any file, so a pending name counts even if its file later turns out to be
    // unreadable.
    return sprites_.find(name) != sprites_.end() || pending_.find(name) != pending_.end();
}

void SpriteAtlas::Add(SpritePtr sprite) {
    if (!sprite) return;
    std::lock_guard lock(mutex_);
    // Forgetting the report means the name is logged again if it goes missing later.
    reportedMissing_.erase(sprite->name);
    // Makes Realise skip the name, so the added sprite is not replaced by the file listed under
    // it.
    pending_.erase(sprite->name);
    sprites_[sprite->name] = std::move(sprite);
}

SpritePtr SpriteAtlas::TryFind(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // Must come before the search in sprites_, which Realise fills. It takes the group number by
    // value, because it erases the entry that p points to.
    if (auto p = pending_.find(name); p != pending_.end()) Realise(p->second);
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

SpritePtr SpriteAtlas::Find(std::string_view name) const {
    SpritePtr s = TryFind(name);
    // Locked only after TryFind has released the mutex, so it is not taken twice.
    std::lock_guard lock(mutex_);
    if (!s && reportedMissing_.insert(std::string(name)).second) {
        Log::Error("Missing sprite \"", name, "\": nothing is drawn for it");
    }
    return s;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    // A name is in only one of the two maps, so the joined list has no duplicates; it is sorted
    // because it comes from two sources.
    for (const auto& [name, s] : sprites_) out.push_back(name);
    for (const auto& [name, g] : pending_) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
