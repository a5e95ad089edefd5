#pragma once
// Draws a sprite at the object's transform: sprite size around its pivot in world units, tinted,
// optionally mirrored, in a sorting layer and order.

#include <string>
#include <string_view>

#include "platform/render/Drawable.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Component.h"

namespace engine {

class SpriteRenderer : public ComponentT<SpriteRenderer>, public Drawable {
public:
    // Nothing is drawn without one. After SetSprite of art not rasterised yet it is filled at the
    // first draw or bounds() (read it through currentSprite()).
    mutable SpritePtr sprite;
    Color color = Color::White();
    bool flipX = false, flipY = false;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Sets the sprite by name (Sprites::Find: a missing name logs once and clears the sprite).
    // Art still waiting for its first use is looked up when first drawn, so templates made at
    // start (every map background, say) rasterise only what is shown.
    void SetSprite(std::string_view name);
    // The sprite, looking up a name SetSprite left pending first.
    const SpritePtr& currentSprite() const;
    // The world rectangle the sprite covers (axis-aligned around a rotated sprite); empty without one.
    Rect bounds() const;

    void Draw(DrawList& list, const DrawContext& context) const override;

private:
    mutable std::string pendingName_;
};

}  // namespace engine
