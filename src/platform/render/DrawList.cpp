/*
 * Records drawing requests as self-contained items and works out their order without moving them.
 * The Add methods drop input that would show nothing and hand the rest to Push, which numbers each
 * item by its place in the list. SortedOrder uses those numbers to break ties and returns indices
 * into items(), so a result is out of date once the list is cleared or added to.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace engine {

void DrawList::Clear() {
    items_.clear();
}

void DrawList::Push(const DrawParams& params, decltype(DrawItem::data) data) {
    DrawItem item{params, static_cast<uint32_t>(items_.size()), std::move(data)};
    items_.push_back(std::move(item));
}

// With pivot.y 0.25, a world sprite 4 units high starts at y -1, its bottom edge; a screen sprite
// 200 pixels high starts at -150, its top edge.
Rect SpriteLocalRect(const Sprite& s, DrawSpace space) {
    Vec2 size = space == DrawSpace::World ? s.size() : s.pixelSize;
    float x = -s.pivot.x * size.x;
    // The pivot is measured from the bottom; on screen y grows downwards.
    float y = space == DrawSpace::World ? -s.pivot.y * size.y : -(1 - s.pivot.y) * size.y;
    return {x, y, size.x, size.y};
}

void DrawList::AddSprite(const Sprite* sprite, const DrawParams& params, bool flipX, bool flipY) {
    if (!sprite || !sprite->EnsurePixels()) return;
    ImageOptions options;
    options.flipX = flipX;
    options.flipY = flipY;
    Push(params, DrawItem::SpriteData{sprite, SpriteLocalRect(*sprite, params.space), options});
}

void DrawList::AddImage(const Sprite* sprite, Rect local, const DrawParams& params,
                        const ImageOptions& options) {
    // Just a zero side is refused here, so a negative width or height is recorded, unlike in
    // AddRect.
    if (!sprite || local.w == 0 || local.h == 0) return;
    if (options.type == ImageType::Filled && options.fillAmount <= 0) return;
    // Made now, while the list is recorded, so a frame's new sprites reach a page before it is
    // uploaded.
    if (!sprite->EnsurePixels()) return;
    Push(params, DrawItem::SpriteData{sprite, local, options});
}

void DrawList::AddLine(std::span<const Vec2> points, float width, const DrawParams& params, bool loop) {
    if (points.size() < 2 || width <= 0) return;
    // The points are copied, so the caller's span need not outlive this call.
    Push(params, DrawItem::LineData{std::vector<Vec2>(points.begin(), points.end()), width, loop});
}

void DrawList::AddRect(Rect local, const DrawParams& params, float radius) {
    if (local.w <= 0 || local.h <= 0) return;
    Push(params, DrawItem::RectData{local, std::max(0.0f, radius)});
}

void DrawList::AddText(std::string_view text, const TextStyle& style, Rect box, const DrawParams& params) {
    if (text.empty() || style.size <= 0) return;
    Push(params, DrawItem::TextData{std::string(text), style, box});
}

std::vector<uint32_t> DrawList::SortedOrder() const {
    // A group takes the place of its first submitted item, so its members stay together.
    std::unordered_map<uint32_t, uint32_t> groupFirst;
    for (const DrawItem& item : items_) {
        // try_emplace keeps the first entry, so later members do not move the group's place.
        if (item.params.group.id != 0) groupFirst.try_emplace(item.params.group.id, item.sequence);
    }
    struct Key {
        int layer, order;
        float farness;
        uint32_t slot;  // group's first item, or the item itself
        int ownLayer, ownOrder;
        float ownFarness;
        uint32_t sequence;
    };
    std::vector<Key> keys;
    keys.reserve(items_.size());
    for (const DrawItem& item : items_) {
        const DrawParams& p = item.params;
        float z = p.space == DrawSpace::World ? p.z : 0;
        if (p.group.id != 0) {
            // The group's key leads and the item's own key follows. Members stay together only
            // while they all carry the same group layer, order and z.
            keys.push_back({p.group.layer, p.group.order, p.group.z, groupFirst[p.group.id], p.layer, p.order,
                            z, item.sequence});
        } else {
            // An ungrouped item is its own slot, which no other key shares, so its zero own-fields
            // never decide a comparison.
            keys.push_back({p.layer, p.order, z, item.sequence, 0, 0, 0, item.sequence});
        }
    }
    std::vector<uint32_t> order(items_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        if (x.layer != y.layer) return x.layer < y.layer;
        if (x.order != y.order) return x.order < y.order;
        if (x.farness != y.farness) return x.farness > y.farness;
        if (x.slot != y.slot) return x.slot < y.slot;
        if (x.ownLayer != y.ownLayer) return x.ownLayer < y.ownLayer;
        if (x.ownOrder != y.ownOrder) return x.ownOrder < y.ownOrder;
        if (x.ownFarness != y.ownFarness) return x.ownFarness > y.ownFarness;
        // Sequence numbers are unique, so equal keys still have a fixed order although std::sort
        // is not stable.
        return x.sequence < y.sequence;
    });
    return order;
}

}  // namespace engine
