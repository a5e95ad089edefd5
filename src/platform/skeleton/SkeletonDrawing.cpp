/*
 * Draws skeleton items by finding each sprite through a remembered atlas lookup and adding one
 * image per sprite found.
 */
#include "platform/skeleton/SkeletonDrawing.h"

namespace engine {

void SkeletonSprites::SetAtlas(const SpriteAtlas* atlas) {
    if (atlas == atlas_) return;
    atlas_ = atlas;
    found_.clear();
}

const Sprite* SkeletonSprites::Find(std::string_view name) {
    if (!atlas_) return nullptr;
    auto it = found_.find(name.data());
    // A null result is stored as well, so a missing sprite is not looked up again for that key
    // until the atlas changes.
    if (it == found_.end()) it = found_.emplace(name.data(), atlas_->Find(name)).first;
    return it->second.get();
}

void SkeletonSprites::Submit(DrawList& list, std::span<const SkeletonDrawItem> items,
                             const DrawParams& base) {
    DrawParams params = base;
    ImageOptions options;
    // Item matrices map y-up sprite pixels; on screen the renderer reads local rects y-down.
    options.flipY = base.space == DrawSpace::Screen;
    for (const SkeletonDrawItem& item : items) {
        const Sprite* sprite = Find(item.sprite);
        if (!sprite) continue;
        Vec2 size = sprite->pixelSize;
        // Puts the pivot at the local origin: a 40 by 60 sprite with pivot (0.5, 0.5) starts at
        // (-20, -30).
        Rect local{-item.pivot.x * size.x, -item.pivot.y * size.y, size.x, size.y};
        params.transform = item.world;
        params.color = base.color * item.color;
        list.AddImage(sprite, local, params, options);
    }
}

}  // namespace engine
