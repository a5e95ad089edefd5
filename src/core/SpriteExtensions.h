#pragma once
// Pictures from sprites.

#include <memory>

#include "platform/render/Image.h"
#include "platform/render/Sprite.h"

namespace game {

struct SpriteExtensions {
    // The sprite's texture when the sprite covers it whole, otherwise a new picture with the
    // sprite's pixels. A missing sprite logs "Thiếu ảnh kiếm tra lại item" and gives an empty
    // (clear) 100 x 100 picture.
    static std::shared_ptr<const engine::Image> ToTexture2D(const engine::Sprite* sprite);
    static std::shared_ptr<const engine::Image> ToTexture2D(const engine::SpritePtr& sprite) {
        return ToTexture2D(sprite.get());
    }
};

}  // namespace game
