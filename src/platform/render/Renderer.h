#pragma once
// Draws DrawLists on a Display: rigid sprite quads with rotated copies, everything else
// (skewed quads, fills, lines, rounded rectangles) with triangle geometry, and text through a
// cache of rendered labels (an unchanged label costs one copy). Device textures are made from
// Images on first use and refreshed when the image's version changes. Main thread only; the
// renderer must not outlive its display.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/render/CameraView.h"
#include "platform/render/Display.h"
#include "platform/render/DrawList.h"

namespace engine {

struct RenderStats {
    int items = 0;         // items drawn
    int copies = 0;        // rectangle copies (sprites, text)
    int geometry = 0;      // triangle batches
    int textRendered = 0;  // labels rasterised (cache misses)
    int textCached = 0;    // labels found in the cache
    // Bytes held by the software path's per-sprite copies (all frames, not just this one).
    size_t spriteCopyBytes = 0;
};

class Renderer {
public:
    explicit Renderer(Display& display);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Registers a font file (TTF, OTF, WOFF, WOFF2) under a name; false if the file is missing.
    bool RegisterFont(std::string name, const std::filesystem::path& file);
    // Registers the game fonts under contentDir/fonts ("Fredoka-SemiBold", "Fredoka-Bold") and
    // the DejaVu fallbacks ("DejaVuSans", "DejaVuSans-Bold").
    void RegisterDefaultFonts(const std::filesystem::path& contentDir);

    // Draws the list's items in sorted order; world items through the camera (skipped when
    // camera is nullptr).
    void Draw(const DrawList& list, const CameraView* camera);
    void Draw(const DrawList& list, const CameraView& camera) { Draw(list, &camera); }
    // The size a label takes in local units (wrapped at wrapWidth when the style wraps).
    Vec2 MeasureText(std::string_view text, const TextStyle& style, float wrapWidth = 0);

    // Counts of the draws since the display's current frame began.
    RenderStats stats() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
