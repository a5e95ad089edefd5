#include "platform/render/detail/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "platform/Log.h"

namespace engine::detail {

namespace {

constexpr const char* kFallback = "DejaVuSans";
constexpr const char* kFallbackBold = "DejaVuSans-Bold";

uint32_t Pack(Color c) {
    Rgba8 b = Rgba8::From(c);
    return (uint32_t{b.r} << 24) | (uint32_t{b.g} << 16) | (uint32_t{b.b} << 8) | b.a;
}

// Straight-alpha "over" of a white coverage surface tinted with `color` onto an RGBA canvas.
void Composite(std::vector<uint8_t>& canvas, int cw, int ch, SDL_Surface* glyphs, int dx, int dy,
               Color color) {
    if (!glyphs) return;
    SDL_Surface* s = glyphs;
    SDL_Surface* converted = nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!converted) return;
        s = converted;
    }
    Rgba8 c = Rgba8::From(color);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= ch) continue;
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= cw) continue;
            uint32_t coverage = row[x] >> 24;
            uint32_t sa = (coverage * c.a + 127) / 255;
            if (sa == 0) continue;
            uint8_t* d = &canvas[(static_cast<size_t>(ty) * cw + tx) * 4];
            uint32_t da = d[3];
            uint32_t keep = da * (255 - sa) / 255;  // destination weight
            uint32_t outA = sa + keep;
            d[0] = static_cast<uint8_t>((c.r * sa + d[0] * keep) / outA);
            d[1] = static_cast<uint8_t>((c.g * sa + d[1] * keep) / outA);
            d[2] = static_cast<uint8_t>((c.b * sa + d[2] * keep) / outA);
            d[3] = static_cast<uint8_t>(outA);
        }
    }
    SDL_UnlockSurface(s);
    if (converted) SDL_FreeSurface(converted);
}

int TextWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

int TextCache::Layout::height() const {
    if (lines.empty()) return 0;
    return static_cast<int>(lines.size() - 1) * lineSkip + fontHeight;
}

TextCache::TextCache(SDL_Renderer* renderer, bool linear) : renderer_(renderer), linear_(linear) {
    if (TTF_Init() != 0) Log::Error("Text: SDL_ttf did not start: ", TTF_GetError());
}

TextCache::~TextCache() {
    for (auto& [key, label] : labels_) SDL_DestroyTexture(label.texture);
    // A fallback font is listed under every name that fell back to it: close each once.
    std::set<TTF_Font*> open;
    for (auto& [key, font] : fonts_) {
        if (font) open.insert(font);
    }
    for (TTF_Font* font : open) TTF_CloseFont(font);
    TTF_Quit();
}

bool TextCache::RegisterFont(std::string name, const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        Log::Error("Font \"", name, "\": ", file.string(), " does not exist");
        return false;
    }
    files_[std::move(name)] = file;
    return true;
}

TTF_Font* TextCache::Font(const std::string& requested, int pixelSize, int outline) {
    auto key = std::make_tuple(requested, pixelSize, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* font = nullptr;
    auto it = files_.find(requested);
    if (it == files_.end()) {
        if (reported_.insert(requested).second)
            Log::Error("Font \"", requested, "\" is not registered; using DejaVu");
    } else {
        font = TTF_OpenFont(it->second.c_str(), pixelSize);
        if (!font && reported_.insert(requested).second) {
            Log::Error("Font \"", requested, "\" (", it->second.string(),
                       ") cannot be opened: ", TTF_GetError(), "; using DejaVu");
        }
    }
    if (!font) {
        std::string fallback = requested.find("Bold") != std::string::npos ? kFallbackBold : kFallback;
        if (fallback != requested && files_.count(fallback)) {
            font = Font(fallback, pixelSize, outline);
            fonts_[key] = font;
            return font;
        }
        fonts_[key] = nullptr;
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    fonts_[key] = font;
    return font;
}

TextCache::Layout TextCache::LayOut(std::string_view text, const TextStyle& style, TTF_Font* font,
                                    float wrapWidth) {
    std::vector<TextRun> runs = style.richText ? ParseRichText(text, style.color)
                                               : std::vector<TextRun>{{std::string(text), style.color}};
    Layout layout;
    layout.fontHeight = TTF_FontHeight(font);
    layout.lineSkip = static_cast<int>(std::lround(TTF_FontLineSkip(font) * style.lineSpacing));
    layout.lines.emplace_back();
    // Tokens: words, runs of spaces, and line breaks, each in one colour.
    struct Token {
        std::string text;
        Color color;
        enum { Word, Space, Break } kind;
    };
    std::vector<Token> tokens;
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            char c = run.text[i];
            if (c == '\n') {
                tokens.push_back({"", run.color, Token::Break});
                ++i;
                continue;
            }
            bool space = c == ' ' || c == '\t';
            size_t j = i;
            while (j < run.text.size() && run.text[j] != '\n' &&
                   ((run.text[j] == ' ' || run.text[j] == '\t') == space))
                ++j;
            tokens.push_back({run.text.substr(i, j - i), run.color, space ? Token::Space : Token::Word});
            i = j;
        }
    }
    int x = 0;
    bool afterSpace = false;  // a break is allowed before this word
    auto place = [&](const Token& t, int w) {
        Line& line = layout.lines.back();
        if (!line.segments.empty() && line.segments.back().color == t.color) {
            line.segments.back().text += t.text;
        } else {
            line.segments.push_back({t.text, t.color, x});
        }
        x += w;
        if (t.kind == Token::Word) line.width = x;
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Break) {
            layout.lines.emplace_back();
            x = 0;
            afterSpace = false;
            continue;
        }
        int w = TextWidth(font, t.text);
        if (t.kind == Token::Word && wrapWidth > 0 && afterSpace && x + w > wrapWidth &&
            layout.lines.back().width > 0) {
            // Drop the trailing spaces of the full line and start the next one with this word.
            Line& full = layout.lines.back();
            while (!full.segments.empty()) {
                std::string& s = full.segments.back().text;
                while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
                if (!s.empty()) break;
                full.segments.pop_back();
            }
            layout.lines.emplace_back();
            x = 0;
        }
        if (t.kind == Token::Space && x == 0 && layout.lines.size() > 1 && wrapWidth > 0) continue;
        place(t, w);
        afterSpace = t.kind == Token::Space;
    }
    for (const Line& line : layout.lines) layout.width = std::max(layout.width, line.width);
    return layout;
}

Vec2 TextCache::Measure(std::string_view text, const TextStyle& style, const TextPixels& px) {
    TTF_Font* font = Font(style.font, std::max(1, px.pixelSize), 0);
    if (!font) return {};
    Layout layout = LayOut(text, style, font, style.wrap ? px.wrapWidth : 0);
    return {static_cast<float>(layout.width), static_cast<float>(layout.height())};
}

const TextTexture* TextCache::Get(std::string_view text, const TextStyle& style, const TextPixels& px,
                                  uint64_t frame, bool* hit) {
    int size = std::max(1, px.pixelSize);
    int outline = style.outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(px.outline))) : 0;
    int shadowX = static_cast<int>(std::lround(px.shadow.x)),
        shadowY = static_cast<int>(std::lround(px.shadow.y));
    bool shadow = (shadowX != 0 || shadowY != 0) && style.shadowColor.a > 0;
    if (!shadow) shadowX = shadowY = 0;
    int wrap = style.wrap ? static_cast<int>(std::floor(px.wrapWidth)) : 0;

    std::ostringstream k;
    k << text << '\x1f' << style.font << '\x1f' << size << ',' << wrap << ',' << outline << ',' << shadowX
      << ',' << shadowY << ',' << static_cast<int>(style.alignH) << ',' << style.lineSpacing << ','
      << style.richText << ',' << Pack(style.color) << ',' << Pack(style.outlineColor) << ','
      << Pack(style.shadowColor);
    std::string key = k.str();
    if (auto it = labels_.find(key); it != labels_.end()) {
        it->second.lastUsed = frame;
        if (hit) *hit = true;
        return &it->second;
    }
    if (hit) *hit = false;

    TTF_Font* font = Font(style.font, size, 0);
    if (!font) return nullptr;
    TTF_Font* outlineFont = outline > 0 ? Font(style.font, size, outline) : nullptr;
    Layout layout = LayOut(text, style, font, static_cast<float>(wrap));
    if (layout.width <= 0) return nullptr;

    int w = layout.width + outline * 2 + std::abs(shadowX);
    int h = layout.height() + outline * 2 + std::abs(shadowY);
    int baseX = outline + std::max(0, -shadowX), baseY = outline + std::max(0, -shadowY);
    std::vector<uint8_t> canvas(static_cast<size_t>(w) * h * 4, 0);
    SDL_Color white{255, 255, 255, 255};
    // Three passes so every line's shadow and outline stay below all of the fill.
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 0 && !shadow) continue;
        if (pass == 1 && !outlineFont) continue;
        for (size_t li = 0; li < layout.lines.size(); ++li) {
            const Line& line = layout.lines[li];
            float alignShift = style.alignH == TextAlignH::Left ? 0.0f
                               : style.alignH == TextAlignH::Center
                                   ? (layout.width - line.width) * 0.5f
                                   : static_cast<float>(layout.width - line.width);
            int lineX = baseX + static_cast<int>(std::lround(alignShift));
            int lineY = baseY + static_cast<int>(li) * layout.lineSkip;
            for (const Segment& seg : line.segments) {
                if (seg.text.find_first_not_of(" \t") == std::string::npos) continue;
                TTF_Font* f = pass == 1 || (pass == 0 && outlineFont) ? outlineFont : font;
                SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, seg.text.c_str(), white);
                if (!glyphs) continue;
                // Outline glyphs are drawn from outline pixels up and left of the fill's origin.
                int off = f == outlineFont ? -outline : 0;
                int x = lineX + seg.x + off, y = lineY + off;
                if (pass == 0) Composite(canvas, w, h, glyphs, x + shadowX, y + shadowY, style.shadowColor);
                if (pass == 1) Composite(canvas, w, h, glyphs, x, y, style.outlineColor);
                if (pass == 2) Composite(canvas, w, h, glyphs, x, y, seg.color);
                SDL_FreeSurface(glyphs);
            }
        }
    }
    // RGBA bytes -> ARGB8888 words (the software renderer's own format).
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &canvas[i * 4];
        argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!texture) {
        Log::Error("Text: cannot make a ", w, "x", h, " texture: ", SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture, nullptr, argb.data(), w * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, linear_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    TextTexture& label = labels_[key];
    label = {texture, w, h, frame};
    return &label;
}

void TextCache::Trim(uint64_t frame, uint64_t keepFrames) {
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (it->second.lastUsed + keepFrames < frame) {
            SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::detail
