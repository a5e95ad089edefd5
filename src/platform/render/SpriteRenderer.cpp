/*
 * Feeds a scene object's sprite to the draw list and measures its world rectangle. SetSprite
 * resolves a name at once or parks it; Draw and bounds both go through currentSprite, which
 * settles a parked name first.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"

namespace engine {

namespace {

DrawParams WorldParams(const Transform& t, const std::string& layer, int order, Color color,
                       const DrawContext& context) {
    DrawParams p;
    p.space = DrawSpace::World;
    p.transform = t.worldMatrix();
    p.z = t.worldZ();
    p.color = color;
    p.layer = SortingLayers::Resolve(layer);
    p.order = order;
    p.group = context.group;
    return p;
}

}  // namespace

void SpriteRenderer::SetSprite(std::string_view name) {
    // Otherwise an older parked name would be looked up later if this one is missing.
    pendingName_.clear();
    if (Sprites::atlas().IsPending(name)) {
        // Must be null, or currentSprite would keep the old sprite and drop the parked name.
        sprite = nullptr;
        pendingName_ = name;
        return;
    }
    sprite = Sprites::Find(name);
}

const SpritePtr& SpriteRenderer::currentSprite() const {
    if (!pendingName_.empty()) {
        // A sprite assigned since SetSprite wins over the pending name.
        if (!sprite) sprite = Sprites::Find(pendingName_);
        // Cleared even after a failed look-up, so later draws don't search again.
        pendingName_.clear();
    }
    return sprite;
}

Rect SpriteRenderer::bounds() const {
    const SpritePtr& shown = currentSprite();
    if (!shown) return {};
    Rect local = SpriteLocalRect(*shown, DrawSpace::World);
    const Mat3& m = transform().worldMatrix();
    // Rotation can make any corner the extreme: a centred 2 by 1 rectangle turned 90 degrees
    // yields {-0.5, -1, 1, 2}.
    Vec2 corners[4] = {m.Apply(local.Min()), m.Apply(local.Max()), m.Apply({local.x, local.y + local.h}),
                       m.Apply({local.x + local.w, local.y})};
    Vec2 lo = corners[0], hi = corners[0];
    for (Vec2 c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void SpriteRenderer::Draw(DrawList& list, const DrawContext& context) const {
    const SpritePtr& shown = currentSprite();
    if (!shown) return;
    list.AddSprite(shown.get(), WorldParams(transform(), sortingLayerName, sortingOrder, color, context),
                   flipX, flipY);
}

}  // namespace engine
