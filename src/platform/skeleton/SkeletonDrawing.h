#pragma once
// Turns skeleton draw items into sprite quads of a draw list. Each attachment's sprite is looked
// up in the atlas once (a missing one is logged once by the atlas and skipped) and drawn at its
// authored pixel size around the attachment's pivot, so rigid parts stay rotated copies.

#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/render/DrawList.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/skeleton/Skeleton.h"

namespace engine {

class SkeletonSprites {
public:
    // Sprites come from this atlas; changing the atlas forgets what was found.
    void SetAtlas(const SpriteAtlas* atlas);
    const SpriteAtlas* atlas() const { return atlas_; }
    // The sprite for an item, or nullptr.
    const Sprite* Find(std::string_view name);

    // Adds the items (matrices already in the list's space) with the base params' layer, order,
    // colour, depth and space; screen items are drawn upright in the y-down screen.
    void Submit(DrawList& list, std::span<const SkeletonDrawItem> items, const DrawParams& base);

private:
    const SpriteAtlas* atlas_ = nullptr;
    // Keyed by the name's characters, which live in the SkeletonData.
    std::unordered_map<const char*, SpritePtr> found_;
};

}  // namespace engine
