/*
 * Creates sprites over whole images and fetches deferred pixels on demand. FromPixels checks the
 * byte count and passes on to FromImage, while SpriteToImage first goes through EnsurePixels,
 * because a sprite may not have a texture yet.
 */
#include "platform/render/Sprite.h"

#include "platform/Log.h"

namespace engine {

bool Sprite::coversTexture() const {
    return texture && region.x == 0 && region.y == 0 && region.w == static_cast<float>(texture->width()) &&
           region.h == static_cast<float>(texture->height());
}

bool Sprite::EnsurePixels() const {
    if (texture) return true;
    if (!pixelSource) return false;
    // Tried once: a file that cannot be drawn is logged once, not every frame.
    std::shared_ptr<const SpritePixelSource> source = std::move(pixelSource);
    // With the member cleared before Make runs, a failure leaves neither texture nor source, and
    // later calls return false at once.
    pixelSource.reset();
    return source->Make(*this) && texture;
}

std::shared_ptr<Sprite> Sprite::FromImage(std::shared_ptr<const Image> image, std::string name,
                                          float pixelsPerUnit, Vec2 pivot) {
    if (!image || image->empty()) {
        Log::Error("Sprite \"", name, "\": the image is empty");
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->region = {0, 0, static_cast<float>(image->width()), static_cast<float>(image->height())};
    s->pixelSize = {s->region.w, s->region.h};
    s->pivot = pivot;
    // size() divides by this value, so zero or a negative scale becomes 100.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->texture = std::move(image);
    return s;
}

std::shared_ptr<Sprite> Sprite::FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name,
                                           float pixelsPerUnit, Vec2 pivot) {
    // The cast widens the product before it can overflow an int. A 2 x 3 image needs exactly 24
    // bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
        Log::Error("Sprite \"", name, "\": ", rgba.size(), " bytes do not make a ", width, "x", height,
                   " RGBA image");
        return nullptr;
    }
    return FromImage(std::make_shared<Image>(width, height, std::move(rgba)), std::move(name), pixelsPerUnit,
                     pivot);
}

std::shared_ptr<const Image> SpriteToImage(const Sprite& sprite) {
    if (!sprite.EnsurePixels()) return nullptr;
    // Sharing the texture saves a copy; a sprite on an atlas page needs the crop to leave its
    // neighbours out.
    if (sprite.coversTexture()) return sprite.texture;
    const Rect& r = sprite.region;
    return std::make_shared<Image>(sprite.texture->Crop(static_cast<int>(r.x), static_cast<int>(r.y),
                                                        static_cast<int>(r.w), static_cast<int>(r.h)));
}

}  // namespace engine
