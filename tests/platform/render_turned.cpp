// The software path's turned copies: the four-pixel fast path draws the scalar path's picture for
// any placement, tint and clip.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/render/detail/TurnedCopy.h"

using namespace engine;
using namespace engine::detail;

namespace {

// A 23 x 17 level (and its clear ring) of clear, opaque and partly transparent texels: runs of
// each, as a sprite's inside, outline and soft edge have, with some single texels between.
std::vector<uint32_t> MakeLevel(int w, int h) {
    std::mt19937 rng(11);
    std::vector<uint32_t> px(static_cast<size_t>(w + 2) * (h + 2), 0);
    uint32_t run = 0;
    int left = 0;
    for (int y = 1; y <= h; ++y) {
        for (int x = 1; x <= w; ++x) {
            if (left-- <= 0) {
                left = static_cast<int>(rng() % 5);
                uint32_t kind = rng() % 3, a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + rng() % 254;
                auto ch = [&] { return a == 0 ? 0 : rng() % (a + 1); };  // premultiplied: <= alpha
                run = (a << 24) | (ch() << 16) | (ch() << 8) | ch();
            }
            px[static_cast<size_t>(y) * (w + 2) + x] = run;
        }
    }
    return px;
}

struct Placement {
    const char* name;
    Rect src;
    Vec2 at;          // where the top-left corner lands
    float angle;      // degrees
    Vec2 scale;       // device pixels per texel along the top and left edges
    bool mirror;      // the left edge runs the other way
    float skew = 0;   // the left edge leans by this many pixels per pixel
    bool smallClip = false;
};

struct Tint {
    const char* name;
    Rgba8 c;
};

}  // namespace

TEST(TurnedCopy, FastPathDrawsTheScalarPicture) {
    if (!HasFastSpans()) GTEST_SKIP() << "no fast path in this build";
    constexpr int kW = 23, kH = 17, kTargetW = 64, kTargetH = 48;
    const std::vector<uint32_t> texels = MakeLevel(kW, kH);
    const TexelLevel level{texels.data(), kW + 2, kH + 2};
    const Rect whole{1, 1, kW, kH};
    const Placement placements[] = {
        {"upright, unscaled", whole, {10, 8}, 0, {1, 1}, false},
        {"upright, between texels", {3.5f, 2.25f, 12.5f, 9.75f}, {7.3f, 5.6f}, 0, {1, 1}, false},
        {"turned 30 degrees, scaled up", whole, {20, 2}, 30, {1.6f, 1.6f}, false},
        {"quarter turn", whole, {40, 4}, 90, {1, 1}, false},
        {"half turn, shrunk", whole, {50, 40}, 180, {0.7f, 0.7f}, false},
        {"turned 245 degrees, uneven scale", whole, {30, 30}, 245, {1.3f, 0.8f}, false},
        {"mirrored and turned", whole, {20, 10}, 17, {1.2f, 1.2f}, true},
        {"skewed", whole, {8, 6}, 10, {1.1f, 1.1f}, false, 0.6f},
        {"shrunk to a few pixels", whole, {30, 20}, 40, {0.2f, 0.25f}, false},
        {"scaled up three times", {5, 4, 8, 6}, {2, 3}, 12, {3, 3}, false},
        {"off the left and top edges", whole, {-9, -6}, 20, {1.5f, 1.5f}, false},
        {"off the right and bottom edges", whole, {52, 38}, 5, {1.4f, 1.4f}, false},
        {"cut by a clip box", whole, {12, 6}, 33, {1.8f, 1.8f}, false, 0, true},
    };
    const Tint tints[] = {
        {"untinted", {255, 255, 255, 255}},
        {"faded", {255, 255, 255, 140}},
        {"tinted and faded", {200, 120, 255, 180}},
        {"tinted, opaque", {90, 255, 30, 255}},
        {"nearly clear", {255, 255, 255, 4}},
        {"clear", {255, 0, 255, 0}},
    };
    // A busy background with every channel (alpha included) varying.
    std::vector<uint32_t> background(static_cast<size_t>(kTargetW) * kTargetH);
    std::mt19937 rng(5);
    for (uint32_t& p : background) p = rng();
    for (const Placement& p : placements) {
        float rad = p.angle * kDeg2Rad;
        Vec2 along{std::cos(rad), std::sin(rad)}, down{-along.y, along.x};
        if (p.mirror) down = down * -1.0f;
        Vec2 e1 = along * (p.src.w * p.scale.x);
        Vec2 e2 = (down + along * p.skew) * (p.src.h * p.scale.y);
        for (const Tint& t : tints) {
            std::vector<uint32_t> scalar = background, fast = background;
            auto draw = [&](std::vector<uint32_t>& pixels, SpanPath path) {
                PixelTarget target{pixels.data(), kTargetW, kTargetH, kTargetW * 4, 0, 0, kTargetW, kTargetH};
                if (p.smallClip) target = {pixels.data(), kTargetW, kTargetH, kTargetW * 4, 17, 9, 21, 15};
                DrawTurned(level, p.src, p.at, e1, e2, t.c, target, path);
            };
            draw(scalar, SpanPath::Scalar);
            draw(fast, SpanPath::Fast);
            std::string what = std::string(p.name) + ", " + t.name;
            int changed = 0, worst = 0;
            for (size_t i = 0; i < fast.size(); ++i) {
                changed += scalar[i] != background[i];
                for (int shift = 0; shift < 32; shift += 8) {
                    int a = (scalar[i] >> shift) & 0xff, b = (fast[i] >> shift) & 0xff;
                    worst = std::max(worst, std::abs(a - b));
                }
                if (p.smallClip) {
                    int x = static_cast<int>(i) % kTargetW, y = static_cast<int>(i) / kTargetW;
                    bool inClip = x >= 17 && x < 38 && y >= 9 && y < 24;
                    if (!inClip) {
                        EXPECT_EQ(fast[i], background[i]) << what << ": drawn outside the clip at " << x << "," << y;
                    }
                }
            }
            // Rounding may differ by a level; the placement and the texels chosen may not.
            EXPECT_LE(worst, 1) << what;
            if (t.c.a == 0)
                EXPECT_EQ(changed, 0) << what;
            else
                EXPECT_GT(changed, 0) << what << ": nothing drawn, so nothing compared";
        }
    }
}
