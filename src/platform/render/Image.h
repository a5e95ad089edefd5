#pragma once
// CPU-side RGBA8 picture (straight alpha, rows top to bottom). Atlas pages, generated textures and
// screenshots are Images; the renderer uploads them to the device on first use and again whenever
// their version changes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba8&) const = default;
    static Rgba8 From(Color c);
};

class Image {
public:
    Image();
    // A w x h image filled with one colour.
    Image(int width, int height, Rgba8 fill = {});
    // Takes w * h * 4 bytes of RGBA; a wrong size gives an empty image and an error line.
    Image(int width, int height, std::vector<uint8_t> rgba);
    // Copies get their own id, so a device texture is never shared between two images.
    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const std::vector<uint8_t>& bytes() const { return rgba_; }
    // Mutable access; call MarkChanged() after editing so the device copy is refreshed.
    std::vector<uint8_t>& mutableBytes() { return rgba_; }

    Rgba8 Pixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba8 c);
    // Copies the w x h block at (sx, sy) of src to (dx, dy) here, clipped to both images.
    void Blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy);
    // Adds clear rows at the bottom up to `height` (same id, new version): atlas pages grow as
    // sprites are packed in.
    void GrowHeight(int height);
    // The w x h block at (x, y) as a new image (clipped).
    Image Crop(int x, int y, int w, int h) const;

    // Unique per image for the whole run (never reused), for device texture caches.
    uint64_t id() const { return id_; }
    uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }

    // Writes a PNG file; false with the reason in *error.
    bool SavePng(const std::filesystem::path& path, std::string* error = nullptr) const;

private:
    static uint64_t NextId();
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
    uint64_t id_ = 0;
    uint64_t version_ = 0;
};

}  // namespace engine
