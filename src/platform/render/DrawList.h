#pragma once
// One frame's drawing: sprites, images (sliced, filled), lines, rectangles and text, each with a
// sort key. The renderer draws items by sorting layer, then order in layer, then depth (world
// items, farther first), then submission order. Items in a sorting group sort by the group's
// layer, order and depth first, stay together, and sort by their own keys inside the group.
//
// Spaces: World items are in world units, y up, and go through the camera. Screen items are in
// logical screen pixels, y down from the top-left, and bypass the camera (the UI).
// Sprite pointers must stay valid until the list has been drawn.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Math.h"
#include "platform/render/SortingLayers.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextStyle.h"

namespace engine {

enum class DrawSpace : uint8_t { World, Screen };

// A sorting group's own key; id 0 means "not in a group".
struct SortGroup {
    uint32_t id = 0;
    int layer = SortingLayers::kDefault;
    int order = 0;
    float z = 0;
};

struct DrawParams {
    DrawSpace space = DrawSpace::World;
    Mat3 transform;                       // local -> world (y up) or local -> screen pixels (y down)
    float z = 0;                          // world depth: larger is farther, drawn first
    Color color = Color::White();         // multiplies the pixels, alpha included
    int layer = SortingLayers::kDefault;  // SortingLayers rank
    int order = 0;                        // order in layer
    SortGroup group;
    std::optional<Rect> clip;  // logical screen pixels; nothing outside is drawn
};

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };
// Horizontal fills from Left or Right, Vertical from Bottom or Top; Radial360 starts at the
// Bottom, Right, Top or Left edge's middle.
enum class FillOrigin : uint8_t { Left, Right, Bottom, Top };

struct ImageOptions {
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Left;
    float fillAmount = 1;
    bool fillClockwise = true;
    float borderScale = 0;  // local units per authored border pixel; 0 = 1 on screen, 1/ppu in the world
    bool flipX = false, flipY = false;
    // Only the sprite's shape counts: every pixel takes the draw colour, keeping the sprite's
    // alpha (a unit shown as a shadow before it is owned).
    bool silhouette = false;
};

struct DrawItem {
    struct SpriteData {
        const Sprite* sprite;
        Rect local;
        ImageOptions image;
    };
    struct LineData {
        std::vector<Vec2> points;
        float width;
        bool loop;
    };
    struct RectData {
        Rect local;
        float radius;
    };
    struct TextData {
        std::string text;
        TextStyle style;
        Rect box;
    };
    DrawParams params;
    uint32_t sequence = 0;
    std::variant<SpriteData, LineData, RectData, TextData> data;
};

class DrawList {
public:
    void Clear();

    // A sprite at its own size around its pivot (world units in the world, authored pixels on
    // screen). A null sprite draws nothing.
    void AddSprite(const Sprite* sprite, const DrawParams& params, bool flipX = false, bool flipY = false);
    // A sprite stretched over a local rectangle, as UI images are: simple, nine-sliced or filled.
    void AddImage(const Sprite* sprite, Rect local, const DrawParams& params,
                  const ImageOptions& options = {});
    // A polyline of the given width (local units) with round-ish joins; loop closes it.
    void AddLine(std::span<const Vec2> points, float width, const DrawParams& params, bool loop = false);
    // A filled rectangle, with rounded corners when radius > 0 (local units).
    void AddRect(Rect local, const DrawParams& params, float radius = 0);
    // A label laid out in a local box (see TextStyle for alignment, wrapping and colour tags).
    void AddText(std::string_view text, const TextStyle& style, Rect box, const DrawParams& params);

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::vector<DrawItem>& items() const { return items_; }
    // Item indices in drawing order.
    std::vector<uint32_t> SortedOrder() const;

private:
    void Push(const DrawParams& params, decltype(DrawItem::data) data);
    std::vector<DrawItem> items_;
};

// The local rectangle a sprite covers around its pivot in the given space.
Rect SpriteLocalRect(const Sprite& sprite, DrawSpace space);

}  // namespace engine
