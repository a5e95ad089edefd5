/*
 * Turns a sprite into an image, substituting a blank one when the sprite is null or EnsurePixels
 * fails.
 */
#include "core/SpriteExtensions.h"

#include "platform/Log.h"

namespace game {

std::shared_ptr<const engine::Image> SpriteExtensions::ToTexture2D(const engine::Sprite* sprite) {
    if (!sprite || !sprite->EnsurePixels()) {
        engine::Log::Info("Thiếu ảnh kiếm tra lại item");
        return std::make_shared<const engine::Image>(100, 100);
    }
    return engine::SpriteToImage(*sprite);
}

}  // namespace game
