#pragma once
// How a label looks: font, size, colour, alignment in its box, wrapping, outline and shadow.
// Labels may carry colour tags: "Win <color=#FFD700>500</color> gold" (nested tags are fine;
// values #RGB, #RRGGBB, #RRGGBBAA or a colour name such as red, yellow, white).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

struct TextStyle {
    std::string font = "Fredoka-SemiBold";  // registered font name; unknown names fall back to DejaVu
    float size = 32;                        // em size in local units (pixels for screen items)
    Color color = Color::White();           // colour of untagged text
    TextAlignH alignH = TextAlignH::Center;
    TextAlignV alignV = TextAlignV::Middle;
    bool wrap = false;         // break lines at the box width
    float lineSpacing = 1.0f;  // multiple of the font's line height
    float outlineWidth = 0;    // in local units; 0 = none
    Color outlineColor = Color::Black();
    Vec2 shadowOffset{0, 0};  // in local units, x right, y down; zero = none
    Color shadowColor{0, 0, 0, 0.5f};
    bool richText = true;  // read colour tags (else shown as typed)
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

// Splits a label into runs of one colour. Unknown or malformed tags stay as typed text.
std::vector<TextRun> ParseRichText(std::string_view text, Color base);
// The colour of a tag value ("#FF8800", "#F80", "#FF880080", "red"), or nullopt.
std::optional<Color> ParseColor(std::string_view value);
// The text without its colour tags.
std::string StripRichText(std::string_view text);

}  // namespace engine
