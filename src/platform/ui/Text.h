#pragma once
// Text: a label laid out in the element's rectangle. The graphic's colour is the colour of
// untagged text; colour tags ("<color=#FFD700>500</color>") colour parts of it when richText is
// on. Sizes are canvas units; the label is rasterised at its size on screen.

#include <string>

#include "platform/render/TextStyle.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

class Text : public ComponentT<Text, Graphic> {
public:
    Text() = default;
    Text(const Text&) = default;

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    std::string font = "Fredoka-SemiBold";
    float fontSize = 28;
    TextAlignH alignH = TextAlignH::Center;
    TextAlignV alignV = TextAlignV::Middle;
    bool wrap = false;  // break lines at the rectangle's width
    float lineSpacing = 1;
    float outlineWidth = 0;  // canvas units; 0 = none
    Color outlineColor = Color::Black();
    Vec2 shadowOffset{0, 0};  // canvas units, x right, y down; zero = none
    Color shadowColor{0, 0, 0, 0.5f};
    bool richText = true;

    // The style this label draws with.
    TextStyle style() const;
    void Draw(const GraphicDraw& draw) const override;

private:
    std::string text_;
};

}  // namespace engine::ui
