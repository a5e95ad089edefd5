#pragma once
// Image: a sprite stretched over the element's rectangle, or a plain colour when it has no
// sprite. Types: Simple; Sliced (nine-slice borders of the sprite, from slices.json, keep their
// size while the middle stretches); Filled (fillAmount 0..1, horizontal, vertical or radial from
// fillOrigin). preserveAspect fits Simple and Filled pictures inside the rectangle, centred.
// With silhouette set only the sprite's shape is drawn, filled with the image's colour (a
// multiplying tint can only darken; a silhouette can be any colour, light ones included).

#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

class Image : public ComponentT<Image, Graphic> {
public:
    Image() = default;
    Image(const Image&) = default;

    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr sprite) { sprite_ = std::move(sprite); }

    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool silhouette = false;
    // Sliced borders are drawn at 1 / this canvas units per authored pixel.
    float pixelsPerUnitMultiplier = 1;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }
    // Sizes the rectangle to the sprite's authored size.
    void SetNativeSize();

    void Draw(const GraphicDraw& draw) const override;

private:
    SpritePtr sprite_;
    float fillAmount_ = 1;
};

}  // namespace engine::ui
