#include "platform/render/TextStyle.h"

#include <cctype>

namespace engine {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v[0] == '#') {
        std::string_view hex = v.substr(1);
        for (char c : hex) {
            if (HexDigit(c) < 0) return std::nullopt;
        }
        auto byteAt = [&](size_t i) {
            return static_cast<uint8_t>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
        };
        auto nibbleAt = [&](size_t i) { return static_cast<uint8_t>(HexDigit(hex[i]) * 17); };
        switch (hex.size()) {
            case 3:
                return Color::FromBytes(nibbleAt(0), nibbleAt(1), nibbleAt(2));
            case 4:
                return Color::FromBytes(nibbleAt(0), nibbleAt(1), nibbleAt(2), nibbleAt(3));
            case 6:
                return Color::FromBytes(byteAt(0), byteAt(2), byteAt(4));
            case 8:
                return Color::FromBytes(byteAt(0), byteAt(2), byteAt(4), byteAt(6));
            default:
                return std::nullopt;
        }
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"white", Color::FromBytes(255, 255, 255)}, {"black", Color::FromBytes(0, 0, 0)},
        {"red", Color::FromBytes(255, 0, 0)},       {"green", Color::FromBytes(0, 128, 0)},
        {"lime", Color::FromBytes(0, 255, 0)},      {"blue", Color::FromBytes(0, 0, 255)},
        {"yellow", Color::FromBytes(255, 255, 0)},  {"orange", Color::FromBytes(255, 165, 0)},
        {"purple", Color::FromBytes(160, 32, 240)}, {"grey", Color::FromBytes(128, 128, 128)},
        {"gray", Color::FromBytes(128, 128, 128)},  {"cyan", Color::FromBytes(0, 255, 255)},
        {"magenta", Color::FromBytes(255, 0, 255)},
    };
    std::string lower(v);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Named& n : kNames) {
        if (n.name == lower) return n.color;
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    auto append = [&](std::string_view piece) {
        if (piece.empty()) return;
        if (!runs.empty() && runs.back().color == stack.back()) {
            runs.back().text.append(piece);
        } else {
            runs.push_back({std::string(piece), stack.back()});
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            append(text.substr(i));
            break;
        }
        append(text.substr(i, open - i));
        size_t close = text.find('>', open);
        if (close == std::string_view::npos) {
            append(text.substr(open));
            break;
        }
        std::string_view tag = text.substr(open + 1, close - open - 1);
        bool handled = false;
        if (tag.rfind("color=", 0) == 0) {
            if (auto c = ParseColor(tag.substr(6))) {
                stack.push_back(*c);
                handled = true;
            }
        } else if (tag == "/color" && stack.size() > 1) {
            stack.pop_back();
            handled = true;
        }
        if (handled) {
            i = close + 1;
        } else {
            append("<");
            i = open + 1;
        }
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text, Color::White())) out += r.text;
    return out;
}

}  // namespace engine
