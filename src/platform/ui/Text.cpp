#include "platform/ui/Text.h"

namespace engine::ui {

TextStyle Text::style() const {
    TextStyle s;
    s.font = font;
    s.size = fontSize;
    // Alpha travels in the draw colour, so fading a label reuses its rendered texture.
    s.color = color_.WithAlpha(1);
    s.alignH = alignH;
    s.alignV = alignV;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    s.outlineWidth = outlineWidth;
    s.outlineColor = outlineColor;
    s.shadowOffset = shadowOffset;
    s.shadowColor = shadowColor;
    s.richText = richText;
    return s;
}

void Text::Draw(const GraphicDraw& draw) const {
    if (text_.empty()) return;
    Rect local;
    DrawParams p = draw.Params(Color::White().WithAlpha(color_.a), &local);
    if (p.color.a <= 0) return;
    draw.list->AddText(text_, style(), local, p);
}

}  // namespace engine::ui
