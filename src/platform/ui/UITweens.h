#pragma once
// Fades of interface elements through the tween system, named like the Transform helpers of
// Tweens. Each fade dies with its component (no setter runs after it is gone) and is tagged with
// the component's object, so Tweens::Kill(object) stops it with the object's moves and scales.
//
//     UITweens::Fade(*canvasGroup, 0, 0.25f).SetUpdate(true).OnComplete([] { ... });

#include "platform/Math.h"
#include "platform/tween/Tweens.h"

namespace engine::ui {

class Graphic;
class CanvasGroup;
class Image;

class UITweens {
public:
    // Alpha of an image's or a label's colour.
    static Tween Fade(Graphic& graphic, float to, float duration);
    // Alpha of a canvas group (multiplies everything below it).
    static Tween Fade(CanvasGroup& group, float to, float duration);
    // The whole colour of an image or a label.
    static Tween Color(Graphic& graphic, engine::Color to, float duration);
    // An image's fill amount.
    static Tween FillAmount(Image& image, float to, float duration);
};

}  // namespace engine::ui
