/*
 * Sizes an element to its sprite and turns the image's settings into at most one draw list item
 * per call.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

namespace engine::ui {

void Image::SetNativeSize() {
    if (!sprite_) return;
    RectTransform& rt = rectTransform();
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->pixelSize.x);
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->pixelSize.y);
}

void Image::Draw(const GraphicDraw& draw) const {
    Rect local;
    DrawParams p = draw.Params(color_, &local);
    if (p.color.a <= 0) return;
    if (!sprite_) {
        draw.list->AddRect(local, p);
        return;
    }
    if (preserveAspect && type != ImageType::Sliced && sprite_->pixelSize.x > 0 && sprite_->pixelSize.y > 0) {
        float aspect = sprite_->pixelSize.x / sprite_->pixelSize.y;
        // Shrinks the longer side and centres the result: a square sprite in a 200 x 100 rectangle
        // becomes 100 wide and moves right by 50.
        if (local.w / local.h > aspect) {
            float w = local.h * aspect;
            local.x += (local.w - w) * 0.5f;
            local.w = w;
        } else {
            float h = local.w / aspect;
            local.y += (local.h - h) * 0.5f;
            local.h = h;
        }
    }
    ImageOptions o;
    o.type = type;
    o.fillMethod = fillMethod;
    o.fillOrigin = fillOrigin;
    o.fillAmount = type == ImageType::Filled ? fillAmount_ : 1;
    o.fillClockwise = fillClockwise;
    // A multiplier of 2 halves the borders; zero or a negative value falls back to a scale of 1,
    // which avoids dividing by zero.
    o.borderScale = pixelsPerUnitMultiplier > 0 ? 1.0f / pixelsPerUnitMultiplier : 1.0f;
    o.silhouette = silhouette;
    if (type == ImageType::Filled && fillAmount_ <= 0) return;
    draw.list->AddImage(sprite_.get(), local, p, o);
}

}  // namespace engine::ui
