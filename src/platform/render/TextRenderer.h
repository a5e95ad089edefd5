#pragma once
// A label in the world: text laid out in a box of `size` world units centred on the object, with
// the style's size, colour tags, alignment and outline in world units.

#include <string>

#include "platform/render/Drawable.h"
#include "platform/render/TextStyle.h"
#include "platform/scene/Component.h"

namespace engine {

class TextRenderer : public ComponentT<TextRenderer>, public Drawable {
public:
    TextRenderer() { style.size = 0.3f; }
    std::string text;
    TextStyle style;
    Vec2 size{2, 0.5f};            // box in world units, centred on the object
    Color color = Color::White();  // multiplies the label (fades)
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    void Draw(DrawList& list, const DrawContext& context) const override;
};

}  // namespace engine
