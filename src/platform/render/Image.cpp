/*
 * Holds pixels in one packed byte vector, where pixel (x, y) starts at byte (y * width + x) * 4.
 * An id and a version let a device cache tell which picture it holds and whether that is current:
 * copying makes a new id, while Blit and GrowHeight keep the id and raise the version. SetPixel
 * leaves the version alone, so its caller finishes a batch of edits with MarkChanged.
 */
#include "platform/render/Image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/Log.h"

namespace engine {

// Rounds to the nearest step instead of cutting off: 0.5 becomes 127.5 and then 128.
Rgba8 Rgba8::From(Color c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// The counter is atomic, so images made on several threads still get different ids; 0 is not
// handed out at the start.
uint64_t Image::NextId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

Image::Image() : id_(NextId()) {}

Image::Image(int width, int height, Rgba8 fill) : id_(NextId()) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    rgba_.resize(static_cast<size_t>(width) * height * 4);  // zeros: the clear fill
    if (fill.r == 0 && fill.g == 0 && fill.b == 0 && fill.a == 0) return;
    // One pixel, then copies of what is filled so far: a byte loop over an atlas page costs a
    // good part of a second in the sanitizer build.
    const uint8_t first[4] = {fill.r, fill.g, fill.b, fill.a};
    std::memcpy(rgba_.data(), first, 4);
    // The filled part doubles each pass: for 12 bytes, done goes 4, 8, 12. Since n never exceeds
    // done, source and target do not overlap, as memcpy requires.
    for (size_t done = 4; done < rgba_.size();) {
        size_t n = std::min(done, rgba_.size() - done);
        std::memcpy(rgba_.data() + done, rgba_.data(), n);
        done += n;
    }
}

Image::Image(int width, int height, std::vector<uint8_t> rgba) : id_(NextId()) {
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::Error("Image: ", rgba.size(), " bytes do not make a ", width, "x", height, " RGBA image");
        return;
    }
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
}

Image::Image(const Image& other)
    : width_(other.width_), height_(other.height_), rgba_(other.rgba_), id_(NextId()) {}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        rgba_ = other.rgba_;
        id_ = NextId();
        // Going back to version 0 works because the id is new; under the old id a cache could take
        // the new pixels for ones it has.
        version_ = 0;
    }
    return *this;
}

Rgba8 Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::SetPixel(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Pixels are replaced, not blended. When src is this same image, the two blocks must not overlap.
void Image::Blit(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    // Clip against the source, then the destination.
    if (sx < 0) {
        // A negative sx is subtracted from both sides: sx -2, w 10, dx 5 becomes sx 0, w 8, dx 7.
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min({w, src.width_ - sx, width_ - dx});
    h = std::min({h, src.height_ - sy, height_ - dy});
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row) {
        const uint8_t* from = &src.rgba_[(static_cast<size_t>(sy + row) * src.width_ + sx) * 4];
        uint8_t* to = &rgba_[(static_cast<size_t>(dy + row) * width_ + dx) * 4];
        std::copy(from, from + static_cast<size_t>(w) * 4, to);
    }
    MarkChanged();
}

// Clamping both corners trims the block: x 8 and w 5 on a 10 wide image leave 2 columns. A block
// wholly outside gives an empty image.
Image Image::Crop(int x, int y, int w, int h) const {
    int x0 = std::clamp(x, 0, width_), y0 = std::clamp(y, 0, height_);
    int x1 = std::clamp(x + w, 0, width_), y1 = std::clamp(y + h, 0, height_);
    Image out(x1 - x0, y1 - y0);
    out.Blit(*this, x0, y0, x1 - x0, y1 - y0, 0, 0);
    return out;
}

bool Image::SavePng(const std::filesystem::path& path, std::string* error) const {
    if (empty()) {
        if (error) *error = path.string() + ": the image is empty";
        return false;
    }
    // Cleared first so that an older failure is not reported as the reason.
    errno = 0;
    if (stbi_write_png(path.c_str(), width_, height_, 4, rgba_.data(), width_ * 4) == 0) {
        // The writer opens the file itself; errno still holds why that failed.
        int why = errno;
        if (error)
            *error = path.string() + ": the PNG file could not be written" +
                     (why ? std::string(" (") + std::strerror(why) + ")" : std::string());
        return false;
    }
    return true;
}

void Image::GrowHeight(int height) {
    if (height <= height_ || width_ <= 0) return;
    // Allocated to the exact size: a page's slack would be most of its memory.
    std::vector<uint8_t> grown(static_cast<size_t>(width_) * height * 4, 0);
    // The width stays the same, so old rows keep their offsets and one straight copy is enough.
    std::copy(rgba_.begin(), rgba_.end(), grown.begin());
    rgba_ = std::move(grown);
    height_ = height;
    ++version_;
}

}  // namespace engine
