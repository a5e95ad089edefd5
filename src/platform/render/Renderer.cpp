#include "platform/render/Renderer.h"

#include "platform/render/FontFile.h"

#include <SDL.h>

#include <cmath>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/render/detail/DisplayImpl.h"
#include "platform/render/detail/TextCache.h"

namespace engine {

namespace {

constexpr uint64_t kTextureKeepFrames = 600;
constexpr uint64_t kLabelKeepFrames = 120;

SDL_Color ToSdl(Color c) {
    Rgba8 b = Rgba8::From(c);
    return {b.r, b.g, b.b, b.a};
}

SDL_FPoint ToSdl(Vec2 p) {
    return {p.x, p.y};
}

float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Em sizes are rounded to steps that grow with the size, so a label being scaled by an animation
// reuses a few rasterisations instead of making one per frame.
int QuantisePixelSize(float px) {
    int p = std::max(1, static_cast<int>(std::lround(px)));
    int step = p <= 24 ? 1 : p <= 48 ? 2 : 4;
    return (p + step / 2) / step * step;
}

// Where a point of an image (u right, v down, in local units from its top-left) lies in local
// space: world rectangles are y up, screen rectangles y down.
struct ImageFrame {
    Rect local;
    bool worldUp;
    bool flipX, flipY;
    Vec2 At(float u, float v) const {
        if (flipX) u = local.w - u;
        if (flipY) v = local.h - v;
        return worldUp ? Vec2{local.x + u, local.y + local.h - v} : Vec2{local.x + u, local.y + v};
    }
};

}  // namespace

struct Renderer::Impl {
    Display& display;
    SDL_Renderer* r;
    detail::TextCache text;
    // A device texture per Image. The software renderer draws rotated copies fastest with
    // nearest sampling, so it also gets smaller copies in steps of 1/sqrt(2) (made on first
    // need) and draws each copy from the level nearest its size: nearest sampling then never
    // skips or repeats more than a fifth of the pixels, and edges stay smooth.
    static constexpr int kLevels = 5;
    static float LevelScale(int level) { return std::pow(0.5f, level * 0.5f); }
    struct Texture {
        SDL_Texture* levels[kLevels] = {};
        std::vector<uint32_t> pixels[kLevels];  // headless only: premultiplied ARGB, for Turn()
        int w = 0, h = 0;                       // level 0
        int maxLevel = 0;
        int levelW(int level) const { return static_cast<int>(std::lround(w * LevelScale(level))); }
        const Image* image = nullptr;  // source of the smaller levels, valid during Draw
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        void Destroy() {
            for (int i = 0; i < kLevels; ++i) {
                if (levels[i]) SDL_DestroyTexture(levels[i]);
                levels[i] = nullptr;
                pixels[i].clear();
            }
        }
    };
    std::unordered_map<uint64_t, Texture> textures;
    RenderStats stats;
    uint64_t statsFrame = ~0ull;
    uint64_t lastTrim = 0;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipSet = false;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    bool software;
    SDL_Surface* surface;  // the headless target, drawn into directly by Turn()

    static bool IsSoftware(SDL_Renderer* renderer) {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    Impl(Display& d)
        : display(d),
          r(d.impl().renderer),
          text(d.impl().renderer, !IsSoftware(d.impl().renderer)),
          software(IsSoftware(d.impl().renderer)),
          surface(d.impl().surface) {}
    ~Impl() {
        for (auto& [id, t] : textures) t.Destroy();
    }

    uint64_t frame() const { return display.frame(); }

    // keep: receives the pixels as premultiplied ARGB (headless displays keep them for Turn()).
    SDL_Texture* MakeTexture(const Image& image, std::vector<uint32_t>* keep = nullptr) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                           image.width(), image.height());
        if (!t) {
            Log::Error("Renderer: cannot make a ", image.width(), "x", image.height(),
                       " texture: ", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        // The software renderer blits ARGB8888 onto its ARGB8888 target without a format change.
        const std::vector<uint8_t>& src = image.bytes();
        std::vector<uint32_t> argb(static_cast<size_t>(image.width()) * image.height());
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &src[i * 4];
            argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        SDL_UpdateTexture(t, nullptr, argb.data(), image.width() * 4);
        if (keep) {
            // Premultiplied for Turn(): bilinear sums and blending then need no division.
            for (uint32_t& p : argb) {
                uint32_t a = p >> 24;
                auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
                p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
            }
            *keep = std::move(argb);
        }
        return t;
    }

    // Area-averaged downscale with alpha weighting (no dark fringes), one axis at a time.
    static Image Shrink(const Image& in, int w, int h) {
        int iw = in.width(), ih = in.height();
        w = std::clamp(w, 1, iw);
        h = std::clamp(h, 1, ih);
        // Premultiplied floats.
        std::vector<float> src(static_cast<size_t>(iw) * ih * 4);
        const std::vector<uint8_t>& px = in.bytes();
        for (size_t i = 0; i < src.size(); i += 4) {
            float a = px[i + 3] / 255.0f;
            src[i] = px[i] * a;
            src[i + 1] = px[i + 1] * a;
            src[i + 2] = px[i + 2] * a;
            src[i + 3] = px[i + 3];
        }
        // Weights of source cells [0, n) covering each of m target cells.
        auto pass = [](const std::vector<float>& from, int n, int m, int lines, size_t stride, size_t step) {
            std::vector<float> to(static_cast<size_t>(m) * lines * 4, 0.0f);
            float f = static_cast<float>(n) / m;
            for (int o = 0; o < m; ++o) {
                float a = o * f, b = a + f;
                for (int i = static_cast<int>(a); i < n && i < b; ++i) {
                    float wgt = (std::min<float>(b, i + 1) - std::max<float>(a, i)) / f;
                    for (int line = 0; line < lines; ++line) {
                        const float* sp = &from[line * stride + i * step];
                        float* dp = &to[(static_cast<size_t>(line) * m + o) * 4];
                        for (int c = 0; c < 4; ++c) dp[c] += sp[c] * wgt;
                    }
                }
            }
            return to;
        };
        // Rows first (iw -> w for ih lines), then columns (ih -> h for w lines, transposed).
        std::vector<float> rows = pass(src, iw, w, ih, static_cast<size_t>(iw) * 4, 4);
        std::vector<float> cols = pass(rows, ih, h, w, 4, static_cast<size_t>(w) * 4);
        std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float* c = &cols[(static_cast<size_t>(x) * h + y) * 4];
                uint8_t* o = &out[(static_cast<size_t>(y) * w + x) * 4];
                float a = c[3];
                if (a > 0.5f) {
                    for (int k = 0; k < 3; ++k)
                        o[k] = static_cast<uint8_t>(std::clamp(c[k] * 255.0f / a + 0.5f, 0.0f, 255.0f));
                }
                o[3] = static_cast<uint8_t>(std::clamp(a + 0.5f, 0.0f, 255.0f));
            }
        }
        return Image(w, h, std::move(out));
    }

    Texture* Upload(const Image& image) {
        Texture& t = textures[image.id()];
        t.lastUsed = frame();
        t.image = &image;
        if (t.levels[0] && t.version == image.version()) return &t;
        t.Destroy();
        t.levels[0] = MakeTexture(image, surface ? &t.pixels[0] : nullptr);
        if (!t.levels[0]) {
            textures.erase(image.id());
            return nullptr;
        }
        t.w = image.width();
        t.h = image.height();
        t.maxLevel = software ? kLevels - 1 : 0;
        t.version = image.version();
        return &t;
    }

    // The texture of a level (made on first use); falls back to level 0, setting level to 0.
    SDL_Texture* Level(Texture& t, int& level) {
        if (level <= 0 || level > t.maxLevel) {
            level = 0;
            return t.levels[0];
        }
        if (!t.levels[level] && t.image) {
            float k = LevelScale(level);
            t.levels[level] = MakeTexture(Shrink(*t.image, static_cast<int>(std::lround(t.w * k)),
                                                 static_cast<int>(std::lround(t.h * k))),
                                          surface ? &t.pixels[level] : nullptr);
        }
        if (!t.levels[level]) level = 0;
        return t.levels[level];
    }

    void Trim() {
        uint64_t now = frame();
        if (now < lastTrim + 60) return;
        lastTrim = now;
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.lastUsed + kTextureKeepFrames < now) {
                it->second.Destroy();
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
        text.Trim(now, kLabelKeepFrames);
    }

    void SetClip(const DrawParams& p) {
        Rect vp = display.viewport();
        float x0 = vp.x, y0 = vp.y, x1 = vp.x + vp.w, y1 = vp.y + vp.h;
        if (p.clip) {
            Mat3 l2o = display.LogicalToOutput();
            Vec2 a = l2o.Apply(p.clip->Min()), b = l2o.Apply(p.clip->Max());
            x0 = std::max(x0, std::min(a.x, b.x));
            y0 = std::max(y0, std::min(a.y, b.y));
            x1 = std::min(x1, std::max(a.x, b.x));
            y1 = std::min(y1, std::max(a.y, b.y));
        }
        SDL_Rect want{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
                      std::max(0, static_cast<int>(std::ceil(x1)) - static_cast<int>(std::floor(x0))),
                      std::max(0, static_cast<int>(std::ceil(y1)) - static_cast<int>(std::floor(y0)))};
        if (clipSet && want.x == clip.x && want.y == clip.y && want.w == clip.w && want.h == clip.h) return;
        clip = want;
        clipSet = true;
        SDL_RenderSetClipRect(r, &clip);
    }

    // Draws the src part of a texture so that the image's top-left, top-right and bottom-left
    // corners land on tl, tr and bl (device pixels). Rigid placements (any rotation, scale and
    // mirror) are rotated copies; skewed ones become two triangles.
    void Quad(Texture& t, SDL_FRect src, Vec2 tl, Vec2 tr, Vec2 bl, SDL_Color color) {
        Vec2 e1 = tr - tl, e2 = bl - tl;
        float l1 = e1.Length(), l2 = e2.Length();
        if (l1 < 1e-3f || l2 < 1e-3f || src.w <= 0 || src.h <= 0) return;
        bool rigid = std::fabs(e1.Dot(e2)) <= 1e-3f * l1 * l2;
        // The level nearest the copy's size on screen.
        int level = 0;
        if (t.maxLevel > 0) {
            float ratio = std::max(l1 / src.w, l2 / src.h);
            level = std::clamp(static_cast<int>(std::lround(-2.0f * std::log2(ratio))), 0, t.maxLevel);
        }
        SDL_Texture* tex = Level(t, level);
        float k = static_cast<float>(t.levelW(level)) / t.w;
        SDL_Rect s{static_cast<int>(std::lround(src.x * k)), static_cast<int>(std::lround(src.y * k)),
                   std::max(1, static_cast<int>(std::lround(src.w * k))),
                   std::max(1, static_cast<int>(std::lround(src.h * k)))};
        // A copy within a pixel of its source size is drawn unscaled (sharp and fast).
        bool sameSize = std::fabs(l1 - s.w) < 1.0f && std::fabs(l2 - s.h) < 1.0f;
        double angle = std::atan2(e1.y, e1.x) * kRad2Deg;
        bool mirrored = Cross(e1, e2) < 0;
        bool turned = mirrored || std::fabs(angle) >= 0.01;
        if (surface && !t.pixels[level].empty() && (!rigid || turned || !sameSize)) {
            // SDL's software renderer samples nearest when it turns or scales (and tints turned
            // copies through a one-bit mask), losing soft edges; Turn() keeps them and is
            // faster. Unscaled upright copies stay with SDL's blitter.
            ++stats.copies;
            Turn(t.pixels[level], t.levelW(level), {src.x * k, src.y * k, src.w * k, src.h * k}, tl, e1, e2,
                 color);
            return;
        }
        if (rigid) {
            if (sameSize) {
                l1 = static_cast<float>(s.w);
                l2 = static_cast<float>(s.h);
            }
            SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(tex, color.a);
            Vec2 c = tl + (e1 + e2) * 0.5f;
            // Whole-pixel edges by the pixel-centre rule Turn() follows (a pixel belongs to the
            // copy whose edge its centre passed: first = ceil(edge - 0.5)), so the cells of a sliced
            // image meet without a gap whichever path draws each of them.
            auto edge = [](float v) { return std::ceil(v - 0.5f); };
            float x0 = edge(c.x - l1 * 0.5f), y0 = edge(c.y - l2 * 0.5f);
            SDL_FRect dst{x0, y0, edge(c.x + l1 * 0.5f) - x0, edge(c.y + l2 * 0.5f) - y0};
            if (dst.w <= 0 || dst.h <= 0) return;
            ++stats.copies;
            if (!mirrored && std::fabs(angle) < 0.01) {
                // Edges from the corners themselves: cells of a sliced image share them exactly.
                dst.x = edge(tl.x);
                dst.y = edge(tl.y);
                dst.w = sameSize ? l1 : edge(tr.x) - dst.x;
                dst.h = sameSize ? l2 : edge(bl.y) - dst.y;
                if (dst.w <= 0 || dst.h <= 0) return;
                SDL_RenderCopyF(r, tex, &s, &dst);
            } else {
                SDL_RenderCopyExF(r, tex, &s, &dst, angle, nullptr,
                                  mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
            }
            return;
        }
        Vec2 br = tr + e2;
        float iw = 1.0f / t.w, ih = 1.0f / t.h;
        float u0 = src.x * iw, v0 = src.y * ih, u1 = (src.x + src.w) * iw, v1 = (src.y + src.h) * ih;
        SDL_Vertex v[4] = {{ToSdl(tl), color, {u0, v0}},
                           {ToSdl(tr), color, {u1, v0}},
                           {ToSdl(br), color, {u1, v1}},
                           {ToSdl(bl), color, {u0, v1}}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureColorMod(t.levels[0], 255, 255, 255);
        SDL_SetTextureAlphaMod(t.levels[0], 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, t.levels[0], v, 4, idx, 6);
    }

    // Draws the src rect (level pixels, may be fractional) of a premultiplied ARGB level of
    // width pw onto the headless surface so that its top-left corner lands on tl and its edges
    // run along e1 (top) and e2 (left): any rotation, scale, mirror or skew, with a tint and
    // alpha blending, inside the clip rectangle.
    void Turn(const std::vector<uint32_t>& px, int pw, SDL_FRect src, Vec2 tl, Vec2 e1, Vec2 e2,
              SDL_Color tint) {
        SDL_RenderFlush(r);  // queued draws land first
        float ax = e1.x / src.w, ay = e1.y / src.w, bx = e2.x / src.h, by = e2.y / src.h;  // device per texel
        float det = ax * by - bx * ay;
        if (std::fabs(det) < 1e-9f) return;
        float dudx = by / det, dudy = -bx / det, dvdx = -ay / det, dvdy = ax / det;
        Vec2 corners[4] = {tl, tl + e1, tl + e2, tl + e1 + e2};
        float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
        for (Vec2 c : corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        SDL_Surface* dst = surface;
        int x0 = std::max(clip.x, static_cast<int>(std::floor(minX)) - 1);
        int x1 = std::min({clip.x + clip.w, static_cast<int>(std::ceil(maxX)) + 1, dst->w});
        int y0 = std::max(clip.y, static_cast<int>(std::floor(minY)) - 1);
        int y1 = std::min({clip.y + clip.h, static_cast<int>(std::ceil(maxY)) + 1, dst->h});
        if (x0 >= x1 || y0 >= y1) return;
        const int ph = static_cast<int>(px.size() / std::max(pw, 1));
        // The rect in 16.16 texel coordinates; a pixel is drawn when its centre maps inside.
        // Kept inside the level, so the nearest texel can be read without further checks.
        auto fixed = [](float v, int limit) {
            return static_cast<int32_t>(std::clamp(v, 0.0f, static_cast<float>(limit)) * 65536.0f);
        };
        const int32_t uLo = fixed(src.x, pw), uHi = fixed(src.x + src.w, pw);
        const int32_t vLo = fixed(src.y, ph), vHi = fixed(src.y + src.h, ph);
        // Neighbours outside the rect are read too (atlas padding is clear, and the cells of a
        // sliced image continue into each other), so only the level's own border is clear.
        auto texel = [&](int x, int y) -> uint32_t {
            return x < 0 || y < 0 || x >= pw || y >= ph ? 0 : px[static_cast<size_t>(y) * pw + x];
        };
        // Two channels at a time (0x00RR00BB and 0x00AA00GG lanes), f in 0..256.
        auto lerp = [](uint32_t a, uint32_t b, uint32_t f) {
            uint32_t rb = (((a & 0xff00ff) * (256 - f) + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
            uint32_t ag = (((a >> 8) & 0xff00ff) * (256 - f) + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
            return rb | ag;
        };
        auto scale = [](uint32_t p, uint32_t f) {  // each channel * f / 256
            return ((((p & 0xff00ff) * f) >> 8) & 0xff00ff) | ((((p >> 8) & 0xff00ff) * f) & 0xff00ff00);
        };
        const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
        // Premultiplied tint: colour channels by colour * alpha, alpha by alpha.
        const uint32_t ka = tint.a + (tint.a >> 7), kr = tint.r * ka / 255, kg = tint.g * ka / 255,
                       kb = tint.b * ka / 255;
        for (int y = y0; y < y1; ++y) {
            float py = y + 0.5f - tl.y;
            float uRow = src.x + dudx * (x0 + 0.5f - tl.x) + dudy * py;  // at x = x0
            float vRow = src.y + dvdx * (x0 + 0.5f - tl.x) + dvdy * py;
            // The x range where the sample falls on the rect (a pixel to spare each side).
            float from = 0, to = static_cast<float>(x1 - x0 - 1);
            auto limit = [&](float start, float step, float lo, float hi) {
                if (std::fabs(step) < 1e-9f) {
                    if (start < lo || start > hi) to = -1;
                    return;
                }
                float a = (lo - start) / step, b = (hi - start) / step;
                from = std::max(from, std::min(a, b) - 1);
                to = std::min(to, std::max(a, b) + 1);
            };
            limit(uRow, dudx, src.x, src.x + src.w);
            limit(vRow, dvdx, src.y, src.y + src.h);
            int xs = std::max(0, static_cast<int>(std::ceil(from)));
            int xe = std::min(x1 - x0 - 1, static_cast<int>(std::floor(to)));
            if (xs > xe) continue;
            uint32_t* row =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + y * dst->pitch) + x0;
            int32_t u = static_cast<int32_t>((uRow + dudx * xs) * 65536.0f);
            int32_t v = static_cast<int32_t>((vRow + dvdx * xs) * 65536.0f);
            int32_t du = static_cast<int32_t>(dudx * 65536.0f), dv = static_cast<int32_t>(dvdx * 65536.0f);
            for (int x = xs; x <= xe; ++x, u += du, v += dv) {
                // Nearest texel first: opaque ones are taken as they are (copies are drawn from
                // the level nearest their size, so that loses little); only soft edges, where
                // alpha is partial, are blended from four neighbours.
                if (u < uLo || u >= uHi || v < vLo || v >= vHi) continue;
                uint32_t c = px[static_cast<size_t>(v >> 16) * pw + (u >> 16)];
                uint32_t na = c >> 24;
                if (na == 0) continue;
                if (na != 255) {
                    int32_t uc = u - 32768, vc = v - 32768;  // from texel centres
                    int i = uc >> 16, j = vc >> 16;
                    uint32_t fu = (static_cast<uint32_t>(uc) >> 8) & 0xff,
                             fv = (static_cast<uint32_t>(vc) >> 8) & 0xff;
                    c = lerp(lerp(texel(i, j), texel(i + 1, j), fu),
                             lerp(texel(i, j + 1), texel(i + 1, j + 1), fu), fv);
                }
                if (tinted) {
                    // Lanes 0x00RR00BB by (kr, kb) and 0x00AA00GG by (ka, kg).
                    uint32_t rb = c & 0xff00ff, ag = (c >> 8) & 0xff00ff;
                    rb = ((((rb >> 16) * kr) >> 8) << 16) | (((rb & 0xff) * kb) >> 8);
                    ag = ((((ag >> 16) * ka) >> 8) << 16) | (((ag & 0xff) * kg) >> 8);
                    c = rb | (ag << 8);
                }
                uint32_t sa = c >> 24;
                if (sa == 0) continue;
                row[x] = sa == 255 ? c : c + scale(row[x], 256 - sa - (sa >> 7));
            }
        }
    }

    void DrawSprite(const DrawItem& item, const DrawItem::SpriteData& d, const Mat3& m) {
        const Sprite& s = *d.sprite;
        Texture* t = Upload(*s.texture);
        if (!t) return;
        SDL_Color color = ToSdl(item.params.color);
        ImageFrame f{d.local, item.params.space == DrawSpace::World, d.image.flipX, d.image.flipY};
        const Rect& reg = s.region;
        // Draws the image cell [u0,u1] x [v0,v1] (local units) from texture cell [s...] (pixels).
        auto cell = [&](float u0, float v0, float u1, float v1, SDL_FRect src) {
            if (u1 - u0 <= 0 || v1 - v0 <= 0) return;
            Quad(*t, src, m.Apply(f.At(u0, v0)), m.Apply(f.At(u1, v0)), m.Apply(f.At(u0, v1)), color);
        };
        const ImageOptions& o = d.image;
        float W = d.local.w, H = d.local.h;
        if (W < 0 || H < 0) return;
        if (o.type == ImageType::Sliced && !s.border.empty()) {
            float scale = o.borderScale > 0
                              ? o.borderScale
                              : (item.params.space == DrawSpace::World ? 1.0f / s.pixelsPerUnit : 1.0f);
            float bl = s.border.left * scale, br = s.border.right * scale;
            float bt = s.border.top * scale, bb = s.border.bottom * scale;
            // Borders larger than the rectangle shrink together.
            if (bl + br > W) {
                float k = W / (bl + br);
                bl *= k;
                br *= k;
            }
            if (bt + bb > H) {
                float k = H / (bt + bb);
                bt *= k;
                bb *= k;
            }
            float rs = s.rasterScale();
            float sx[4] = {reg.x, reg.x + s.border.left * rs, reg.x + reg.w - s.border.right * rs,
                           reg.x + reg.w};
            float sy[4] = {reg.y, reg.y + s.border.top * rs, reg.y + reg.h - s.border.bottom * rs,
                           reg.y + reg.h};
            float lu[4] = {0, bl, W - br, W};
            float lv[4] = {0, bt, H - bb, H};
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    cell(lu[col], lv[row], lu[col + 1], lv[row + 1],
                         {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]});
                }
            }
            return;
        }
        if (o.type == ImageType::Filled && o.fillAmount < 1) {
            float a = Clamp01(o.fillAmount);
            if (o.fillMethod == FillMethod::Radial360) {
                Radial(*t, d, f, m, color, a);
                return;
            }
            float u0 = 0, u1 = W, v0 = 0, v1 = H;
            if (o.fillMethod == FillMethod::Horizontal) {
                if (o.fillOrigin == FillOrigin::Right)
                    u0 = W * (1 - a);
                else
                    u1 = W * a;
            } else {
                if (o.fillOrigin == FillOrigin::Top)
                    v1 = H * a;
                else
                    v0 = H * (1 - a);
            }
            cell(u0, v0, u1, v1,
                 {reg.x + reg.w * u0 / W, reg.y + reg.h * v0 / H, reg.w * (u1 - u0) / W,
                  reg.h * (v1 - v0) / H});
            return;
        }
        cell(0, 0, W, H, {reg.x, reg.y, reg.w, reg.h});
    }

    // A pie of the image from the centre, starting at the origin edge's middle.
    void Radial(Texture& t, const DrawItem::SpriteData& d, const ImageFrame& f, const Mat3& m,
                SDL_Color color, float amount) {
        const ImageOptions& o = d.image;
        const Rect& reg = d.sprite->region;
        float W = d.local.w, H = d.local.h;
        // Angles in image space (v down): 0 = right, 90 = down (clockwise on screen).
        float start = o.fillOrigin == FillOrigin::Right    ? 0
                      : o.fillOrigin == FillOrigin::Bottom ? 90
                      : o.fillOrigin == FillOrigin::Left   ? 180
                                                           : 270;
        float sweep = 360 * amount * (o.fillClockwise ? 1 : -1);
        std::vector<float> angles{start};
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
            // Corner directions in a square; mapped to the rectangle below.
            for (int wrap = -1; wrap <= 1; ++wrap) {
                float c = corner + wrap * 360.0f;
                if ((sweep > 0 && c > start && c < start + sweep) ||
                    (sweep < 0 && c < start && c > start + sweep)) {
                    angles.push_back(c);
                }
            }
        }
        std::sort(angles.begin() + 1, angles.end(),
                  [&](float a, float b) { return sweep > 0 ? a < b : a > b; });
        angles.push_back(start + sweep);
        float iw = 1.0f / t.w, ih = 1.0f / t.h;
        auto vertex = [&](float su, float sv) {  // su, sv in -1..1 of the rectangle
            float u = (su + 1) * 0.5f * W, v = (sv + 1) * 0.5f * H;
            Vec2 p = m.Apply(f.At(u, v));
            return SDL_Vertex{ToSdl(p), color, {(reg.x + reg.w * u / W) * iw, (reg.y + reg.h * v / H) * ih}};
        };
        verts.clear();
        indices.clear();
        verts.push_back(vertex(0, 0));
        for (float a : angles) {
            float rad = a * kDeg2Rad, cx = std::cos(rad), cy = std::sin(rad);
            float k = 1.0f / std::max(std::fabs(cx), std::fabs(cy));  // onto the square's edge
            verts.push_back(vertex(std::clamp(cx * k, -1.0f, 1.0f), std::clamp(cy * k, -1.0f, 1.0f)));
        }
        for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) {
            indices.insert(indices.end(), {0, i, i + 1});
        }
        SDL_SetTextureColorMod(t.levels[0], 255, 255, 255);
        SDL_SetTextureAlphaMod(t.levels[0], 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, t.levels[0], verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }

    void DrawRect(const DrawItem& item, const DrawItem::RectData& d, const Mat3& m) {
        SDL_Color color = ToSdl(item.params.color);
        if (color.a == 0) return;
        bool axisAligned = std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
        if (d.radius <= 0 && axisAligned) {
            Vec2 a = m.Apply(d.local.Min()), b = m.Apply(d.local.Max());
            SDL_FRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                           std::fabs(b.y - a.y)};
            SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
            ++stats.geometry;
            SDL_RenderFillRectF(r, &rect);
            return;
        }
        float radius = std::min({d.radius, d.local.w * 0.5f, d.local.h * 0.5f});
        float devRadius = radius * std::sqrt(std::fabs(m.Determinant()));
        int steps = std::clamp(static_cast<int>(devRadius / 2), 2, 12);
        verts.clear();
        indices.clear();
        verts.push_back({ToSdl(m.Apply(d.local.Center())), color, {0, 0}});
        const Rect& R = d.local;
        Vec2 centres[4] = {{R.x + R.w - radius, R.y + R.h - radius},
                           {R.x + radius, R.y + R.h - radius},
                           {R.x + radius, R.y + radius},
                           {R.x + R.w - radius, R.y + radius}};
        for (int corner = 0; corner < 4; ++corner) {
            for (int i = 0; i <= steps; ++i) {
                float a = (corner * 90.0f + 90.0f * i / steps) * kDeg2Rad;
                Vec2 p = centres[corner] + Vec2{std::cos(a), std::sin(a)} * radius;
                verts.push_back({ToSdl(m.Apply(p)), color, {0, 0}});
            }
        }
        int n = static_cast<int>(verts.size()) - 1;
        for (int i = 0; i < n; ++i) indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % n});
        ++stats.geometry;
        SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }

    void DrawLine(const DrawItem& item, const DrawItem::LineData& d, const Mat3& m) {
        SDL_Color color = ToSdl(item.params.color);
        if (color.a == 0) return;
        float half = d.width * 0.5f * std::sqrt(std::fabs(m.Determinant()));
        if (half < 0.25f) half = 0.25f;
        std::vector<Vec2> pts;
        pts.reserve(d.points.size() + 1);
        for (Vec2 p : d.points) {
            Vec2 q = m.Apply(p);
            if (pts.empty() || (q - pts.back()).SqrLength() > 1e-6f) pts.push_back(q);
        }
        if (d.loop && pts.size() > 2) pts.push_back(pts.front());
        if (pts.size() < 2) return;
        verts.clear();
        indices.clear();
        auto quad = [&](Vec2 a, Vec2 b) {
            Vec2 dir = (b - a).Normalized();
            Vec2 n{-dir.y * half, dir.x * half};
            int base = static_cast<int>(verts.size());
            for (Vec2 p : {a + n, b + n, b - n, a - n}) verts.push_back({ToSdl(p), color, {0, 0}});
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        };
        // Round joins: a small disc where two segments meet.
        int steps = std::clamp(static_cast<int>(half), 6, 16);
        auto disc = [&](Vec2 c) {
            int base = static_cast<int>(verts.size());
            verts.push_back({ToSdl(c), color, {0, 0}});
            for (int i = 0; i < steps; ++i) {
                float a = 2 * kPi * i / steps;
                verts.push_back({ToSdl(c + Vec2{std::cos(a), std::sin(a)} * half), color, {0, 0}});
            }
            for (int i = 0; i < steps; ++i)
                indices.insert(indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % steps});
        };
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            quad(pts[i], pts[i + 1]);
            if (i > 0) disc(pts[i]);
        }
        if (d.loop && pts.size() > 2) disc(pts.front());
        ++stats.geometry;
        SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()), indices.data(),
                           static_cast<int>(indices.size()));
    }

    void DrawText(const DrawItem& item, const DrawItem::TextData& d, const Mat3& m) {
        const TextStyle& st = d.style;
        float scale = std::sqrt(std::fabs(m.Determinant()));
        if (scale < 1e-6f) return;
        int px = QuantisePixelSize(st.size * scale);
        float k = st.size / px;  // local units per texture pixel
        detail::TextPixels tp{px, d.box.w / k, st.outlineWidth / k, st.shadowOffset / k};
        bool hit = false;
        const detail::TextTexture* label = text.Get(d.text, st, tp, frame(), &hit);
        if (!label) return;
        ++(hit ? stats.textCached : stats.textRendered);
        // Drawn one texture pixel per device pixel: sharp, and the cheapest copy. The label is then
        // at most a few percent off the asked size (the rounding of the em size).
        float kd = 1.0f / scale;
        float w = label->width * kd, h = label->height * kd;
        float outline = st.outlineWidth > 0 ? std::max(1.0f, std::round(st.outlineWidth / k)) * kd : 0;
        // Align the glyph block (outline included) inside the box.
        float x = st.alignH == TextAlignH::Left     ? d.box.x - outline
                  : st.alignH == TextAlignH::Center ? d.box.x + (d.box.w - w) * 0.5f
                                                    : d.box.x + d.box.w - w + outline;
        float fromTop = st.alignV == TextAlignV::Top      ? -outline
                        : st.alignV == TextAlignV::Middle ? (d.box.h - h) * 0.5f
                                                          : d.box.h - h + outline;
        bool up = item.params.space == DrawSpace::World;
        Rect local{x, up ? d.box.y + d.box.h - fromTop - h : d.box.y + fromTop, w, h};
        ImageFrame f{local, up, false, false};
        Texture t;
        t.levels[0] = label->texture;
        t.w = label->width;
        t.h = label->height;
        Quad(t, {0, 0, static_cast<float>(label->width), static_cast<float>(label->height)},
             m.Apply(f.At(0, 0)), m.Apply(f.At(w, 0)), m.Apply(f.At(0, h)), ToSdl(item.params.color));
    }
};

Renderer::Renderer(Display& display) : impl_(std::make_unique<Impl>(display)) {}
Renderer::~Renderer() = default;

bool Renderer::RegisterFont(std::string name, const std::filesystem::path& file) {
    return impl_->text.RegisterFont(std::move(name), file);
}

void Renderer::RegisterDefaultFonts(const std::filesystem::path& contentDir) {
    for (const ContentFont& font : ContentFonts()) RegisterFont(font.name, contentDir / font.file);
    RegisterFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    RegisterFont("DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

void Renderer::Draw(const DrawList& list, const CameraView* camera) {
    Impl& s = *impl_;
    if (s.statsFrame != s.frame()) {
        s.stats = {};
        s.statsFrame = s.frame();
        s.Trim();
    }
    s.clipSet = false;
    Mat3 l2o = s.display.LogicalToOutput();
    Mat3 world = camera ? l2o * camera->WorldToScreenMatrix() : Mat3::Identity();
    const auto& items = list.items();
    for (uint32_t index : list.SortedOrder()) {
        const DrawItem& item = items[index];
        if (!camera && item.params.space == DrawSpace::World) continue;
        Mat3 m = (item.params.space == DrawSpace::World ? world : l2o) * item.params.transform;
        s.SetClip(item.params);
        if (s.clip.w <= 0 || s.clip.h <= 0) continue;
        ++s.stats.items;
        std::visit(
            [&](const auto& d) {
                using T = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<T, DrawItem::SpriteData>)
                    s.DrawSprite(item, d, m);
                else if constexpr (std::is_same_v<T, DrawItem::LineData>)
                    s.DrawLine(item, d, m);
                else if constexpr (std::is_same_v<T, DrawItem::RectData>)
                    s.DrawRect(item, d, m);
                else
                    s.DrawText(item, d, m);
            },
            item.data);
    }
    SDL_RenderSetClipRect(s.r, nullptr);
    s.clipSet = false;
}

Vec2 Renderer::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    int px = QuantisePixelSize(style.size);
    float k = style.size / px;
    Vec2 size = impl_->text.Measure(text, style, {px, wrapWidth / k, 0, {}});
    return size * k;
}

RenderStats Renderer::stats() const {
    return impl_->stats;
}

}  // namespace engine
