#pragma once
// Lays out and rasterises labels with SDL2_ttf into device textures, cached by everything that
// changes their pixels (text, font, pixel size, colours, outline, shadow, wrap width, alignment).

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Image.h"
#include "platform/render/TextStyle.h"

namespace engine::detail {

struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // texture pixels
    uint64_t lastUsed = 0;
};

// Text measures in pixels at a given em size.
struct TextPixels {
    int pixelSize;    // em size
    float wrapWidth;  // 0 = no wrapping
    float outline;
    Vec2 shadow;
};

class TextCache {
public:
    // linear: smooth sampling when labels are drawn scaled (nearest suits the software renderer).
    TextCache(SDL_Renderer* renderer, bool linear);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    bool RegisterFont(std::string name, const std::filesystem::path& file);
    // The label's texture (rendered on a miss; *hit says which), or nullptr when no font works.
    const TextTexture* Get(std::string_view text, const TextStyle& style, const TextPixels& px,
                           uint64_t frame, bool* hit);
    // The laid-out glyph block in pixels (no outline or shadow).
    Vec2 Measure(std::string_view text, const TextStyle& style, const TextPixels& px);
    // Frees labels unused since before `frame - keepFrames`.
    void Trim(uint64_t frame, uint64_t keepFrames);

private:
    struct Segment {
        std::string text;
        Color color;
        int x = 0;
    };
    struct Line {
        std::vector<Segment> segments;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int width = 0, lineSkip = 0, fontHeight = 0;
        int height() const;
    };
    TTF_Font* Font(const std::string& name, int pixelSize, int outline);
    Layout LayOut(std::string_view text, const TextStyle& style, TTF_Font* font, float wrapWidth);

    SDL_Renderer* renderer_;
    bool linear_;
    std::map<std::string, std::filesystem::path, std::less<>> files_;
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::set<std::string, std::less<>> reported_;
    std::unordered_map<std::string, TextTexture> labels_;
};

}  // namespace engine::detail
