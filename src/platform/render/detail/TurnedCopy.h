#pragma once
// The software path's copy of a sprite level under any affine placement (rotation, scale, mirror,
// skew): nearest texel where the level is opaque, bilinear from four neighbours where its alpha
// is partial, then tint and source-over blend onto an ARGB8888 buffer. The fast path works four
// pixels at a time (SSE2) and draws exactly the picture of the scalar one, which stays as the
// fallback and the reference.

#include <cstdint>

#include "platform/Math.h"
#include "platform/render/Image.h"

namespace engine::detail {

// Premultiplied ARGB texels, w x h with a clear one-pixel ring (counted in w and h), so reads next
// to the drawn rectangle need no bounds checks.
struct TexelLevel {
    const uint32_t* px = nullptr;
    int w = 0, h = 0;
};

// An ARGB8888 buffer (pitch in bytes) and the box [x, x + w) x [y, y + h) that may be drawn.
struct PixelTarget {
    void* pixels = nullptr;
    int w = 0, h = 0, pitch = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

enum class SpanPath { Scalar, Fast };

// Whether this build has the fast path (without it Fast draws with the scalar one).
bool HasFastSpans();

// Draws src (level pixels, ring included, may be fractional) so that its top-left corner lands on
// tl (device pixels) and its top and left edges run along e1 and e2. A pixel is drawn when its
// centre maps inside src.
void DrawTurned(const TexelLevel& level, const Rect& src, Vec2 tl, Vec2 e1, Vec2 e2, Rgba8 tint,
                const PixelTarget& target, SpanPath path = SpanPath::Fast);

}  // namespace engine::detail
