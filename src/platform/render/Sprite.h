#pragma once
// A sprite is a region of a texture (an Image) with a pivot and a pixels-per-unit scale.
// Atlas sprites are rasterised larger than authored (see SpriteAtlas) and drawn back down, so a
// sprite keeps both its region in texture pixels and its authored size in pixels.

#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine {

// Nine-slice borders in authored pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool empty() const { return left <= 0 && bottom <= 0 && right <= 0 && top <= 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite;

// Makes an atlas sprite's pixels the first time they are drawn or read (see SpriteAtlas).
class SpritePixelSource {
public:
    virtual ~SpritePixelSource() = default;
    // Sets sprite.texture and sprite.region; false (after a log line) when there are no pixels.
    virtual bool Make(const Sprite& sprite) const = 0;
};

struct Sprite {
    std::string name;
    // Until the pixels are made (EnsurePixels) texture is null and region is {0, 0, w, h} of the
    // raster to come, so sizes and the raster scale are known without rasterising.
    mutable std::shared_ptr<const Image> texture;
    mutable Rect region;     // in texture pixels, from the top-left, y down
    Vec2 pixelSize;          // authored size in pixels
    Vec2 pivot{0.5f, 0.5f};  // normalised, from the bottom-left
    float pixelsPerUnit = 100;
    SpriteBorder border;
    // Set while the pixels are still to be made.
    mutable std::shared_ptr<const SpritePixelSource> pixelSource;

    // Makes the pixels when they are still to be made (main thread); false when there are none.
    bool EnsurePixels() const;

    // Size in world units.
    Vec2 size() const { return pixelSize / pixelsPerUnit; }
    // Texture pixels per authored pixel.
    float rasterScale() const { return pixelSize.x > 0 ? region.w / pixelSize.x : 1.0f; }
    // True when the region is the whole texture.
    bool coversTexture() const;

    // A sprite over a whole image (authored size = image size).
    static std::shared_ptr<Sprite> FromImage(std::shared_ptr<const Image> image, std::string name,
                                             float pixelsPerUnit = 100, Vec2 pivot = {0.5f, 0.5f});
    // A sprite over raw RGBA pixels (w * h * 4 bytes); nullptr with an error line on a size mismatch.
    static std::shared_ptr<Sprite> FromPixels(int width, int height, std::vector<uint8_t> rgba,
                                              std::string name, float pixelsPerUnit = 100,
                                              Vec2 pivot = {0.5f, 0.5f});
};

using SpritePtr = std::shared_ptr<const Sprite>;

// The sprite's texture when the sprite covers it whole, otherwise a new image with the sprite's
// pixels (at texture resolution).
std::shared_ptr<const Image> SpriteToImage(const Sprite& sprite);

}  // namespace engine
