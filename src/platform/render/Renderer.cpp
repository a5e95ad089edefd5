#include "platform/render/Renderer.h"

#include "platform/render/FontFile.h"

#include <SDL.h>

#include <cmath>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/render/detail/DisplayImpl.h"
#include "platform/render/detail/TextCache.h"
#include "platform/render/detail/TurnedCopy.h"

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
    // A device texture per Image on accelerated renderers. Software renderers draw rotated copies
    // fastest with nearest sampling, so there each sprite gets its own copies in steps of
    // 1/sqrt(2) of its size (made on first need from the sprite's part of the image) and a copy is
    // drawn from the size nearest its own: nearest sampling then never skips or repeats more than
    // a fifth of the pixels, and edges stay smooth. No copy of a whole atlas page is made.
    static constexpr int kLevels = 5;
    static float LevelScale(int level) { return std::pow(0.5f, level * 0.5f); }
    struct Level {
        // Premultiplied ARGB with a clear ring of one pixel around it, so bilinear reads at the
        // edge need no bounds checks (drawn from by Turn()).
        std::vector<uint32_t> px;
        int w = 0, h = 0;              // without the ring
        SDL_Texture* tex = nullptr;    // straight ARGB with the ring, made for SDL's blitter
        bool made = false;
    };
    // One sprite's part of an image (its region and a few pixels around it, inside the image).
    struct Patch {
        int x = 0, y = 0, w = 0, h = 0;
        bool silhouette = false;  // levels made white (premultiplied: each channel = alpha)
        Level levels[kLevels];
        uint64_t lastUsed = 0;
        void Destroy() {
            for (Level& l : levels) {
                if (l.tex) SDL_DestroyTexture(l.tex);
                l = Level{};
            }
        }
    };
    struct Texture {
        SDL_Texture* device = nullptr;  // the whole image (accelerated renderers, labels)
        int w = 0, h = 0;
        const Image* image = nullptr;  // source of the patches, valid during Draw
        uint64_t version = 0;
        uint64_t lastUsed = 0;
        bool ready = false;
        std::unordered_map<uint64_t, Patch> patches;  // software renderers
        void Destroy() {
            if (device) SDL_DestroyTexture(device);
            device = nullptr;
            for (auto& [key, p] : patches) p.Destroy();
            patches.clear();
            ready = false;
        }
    };
    std::unordered_map<uint64_t, Texture> textures;
    // Silhouettes on accelerated renderers: a white device copy of just the sprite's region
    // (alpha kept), so the draw colour alone gives every pixel's colour.
    struct FlatKey {
        uint64_t image;
        int x, y, w, h;
        bool operator==(const FlatKey&) const = default;
    };
    struct FlatHash {
        size_t operator()(const FlatKey& k) const {
            uint64_t h = k.image * 0x9E3779B97F4A7C15ull;
            for (int v : {k.x, k.y, k.w, k.h}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
            return static_cast<size_t>(h);
        }
    };
    std::unordered_map<FlatKey, Texture, FlatHash> flats;
    RenderStats stats;
    uint64_t statsFrame = ~0ull;
    uint64_t lastTrim = 0;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipSet = false;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    bool software;
    // The software target drawn into directly by Turn() (headless or a software window), or null.
    SDL_Surface* surface() const { return display.impl().surface; }

    static bool IsSoftware(SDL_Renderer* renderer) {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    Impl(Display& d)
        : display(d),
          r(d.impl().renderer),
          text(d.impl().renderer, !IsSoftware(d.impl().renderer)),
          software(IsSoftware(d.impl().renderer)) {}
    ~Impl() {
        for (auto& [id, t] : textures) t.Destroy();
        for (auto& [key, t] : flats) t.Destroy();
    }

    uint64_t frame() const { return display.frame(); }

    // ARGB8888 is the targets' own format: blits need no format change.
    SDL_Texture* NewTexture(int w, int h, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
        SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            Log::Error("Renderer: cannot make a ", w, "x", h, " texture: ", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return t;
    }

    // A device copy of a whole image (accelerated renderers only). The image's own byte order
    // (RGBA32) goes up as it is: converting a grown atlas page first held a second copy of it.
    SDL_Texture* MakeTexture(const Image& image) {
        SDL_Texture* t = NewTexture(image.width(), image.height(), SDL_PIXELFORMAT_RGBA32);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, image.bytes().data(), image.width() * 4);
        return t;
    }

    // The w x h block at (x, y) of an image (inside it) as a white texture with its alpha.
    SDL_Texture* MakeWhiteTexture(const Image& image, int x, int y, int w, int h) {
        SDL_Texture* t = NewTexture(w, h);
        if (!t) return nullptr;
        const uint8_t* px = image.bytes().data();
        std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
        for (int row = 0; row < h; ++row) {
            const uint8_t* sp = px + (static_cast<size_t>(y + row) * image.width() + x) * 4;
            uint32_t* dp = &argb[static_cast<size_t>(row) * w];
            for (int col = 0; col < w; ++col) dp[col] = (uint32_t{sp[col * 4 + 3]} << 24) | 0xffffff;
        }
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
        return t;
    }

    // The w x h block at (x, y) of an image (straight RGBA), premultiplied and shrunk to lw x lh
    // by area averaging, into out with a clear one-pixel ring. Integer arithmetic: each source
    // pixel i covers [i * lw, (i + 1) * lw) and each target pixel o [o * w, (o + 1) * w) of the
    // same line, so the weights are whole numbers that sum to w.
    // white: every channel takes the alpha (a silhouette's white, premultiplied).
    static void ShrinkRegion(const Image& img, int x, int y, int w, int h, int lw, int lh,
                             bool white, std::vector<uint32_t>& out) {
        const int iw = img.width();
        const uint8_t* px = img.bytes().data();
        const int ow = lw + 2;
        out.assign(static_cast<size_t>(ow) * (lh + 2), 0);
        auto premul = [white](const uint8_t* p, uint32_t c[4]) {
            uint32_t a = p[3];
            if (white) {
                c[0] = c[1] = c[2] = c[3] = a;
                return;
            }
            c[0] = (p[0] * a + 127) / 255;
            c[1] = (p[1] * a + 127) / 255;
            c[2] = (p[2] * a + 127) / 255;
            c[3] = a;
        };
        if (lw == w && lh == h) {
            for (int row = 0; row < h; ++row) {
                const uint8_t* sp = px + (static_cast<size_t>(y + row) * iw + x) * 4;
                uint32_t* dp = &out[static_cast<size_t>(row + 1) * ow + 1];
                for (int col = 0; col < w; ++col, sp += 4) {
                    uint32_t c[4];
                    premul(sp, c);
                    dp[col] = (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
                }
            }
            return;
        }
        // Rows: w -> lw, kept in 8.8 fixed point (at most 255 * 256).
        std::vector<uint16_t> rows(static_cast<size_t>(lw) * h * 4);
        for (int row = 0; row < h; ++row) {
            const uint8_t* sp = px + (static_cast<size_t>(y + row) * iw + x) * 4;
            uint16_t* dp = &rows[static_cast<size_t>(row) * lw * 4];
            for (int o = 0; o < lw; ++o) {
                const int64_t a = int64_t{o} * w, b = a + w;
                uint32_t sum[4] = {0, 0, 0, 0};
                for (int i = static_cast<int>(a / lw); i < w && int64_t{i} * lw < b; ++i) {
                    uint32_t wgt = static_cast<uint32_t>(std::min<int64_t>(b, int64_t{i + 1} * lw) -
                                                         std::max<int64_t>(a, int64_t{i} * lw));
                    uint32_t c[4];
                    premul(sp + i * 4, c);
                    for (int k = 0; k < 4; ++k) sum[k] += c[k] * wgt;
                }
                for (int k = 0; k < 4; ++k)
                    dp[o * 4 + k] = static_cast<uint16_t>((uint64_t{sum[k]} * 256 + w / 2) / w);
            }
        }
        // Columns: h -> lh, back to 8 bits.
        std::vector<uint64_t> sums(static_cast<size_t>(lw) * 4);
        for (int o = 0; o < lh; ++o) {
            const int64_t a = int64_t{o} * h, b = a + h;
            std::fill(sums.begin(), sums.end(), 0);
            for (int i = static_cast<int>(a / lh); i < h && int64_t{i} * lh < b; ++i) {
                uint64_t wgt = static_cast<uint64_t>(std::min<int64_t>(b, int64_t{i + 1} * lh) -
                                                     std::max<int64_t>(a, int64_t{i} * lh));
                const uint16_t* sp = &rows[static_cast<size_t>(i) * lw * 4];
                for (size_t k = 0; k < sums.size(); ++k) sums[k] += sp[k] * wgt;
            }
            uint32_t* dp = &out[static_cast<size_t>(o + 1) * ow + 1];
            const uint64_t div = uint64_t{static_cast<uint32_t>(h)} * 256;
            for (int col = 0; col < lw; ++col) {
                uint32_t c[4];
                for (int k = 0; k < 4; ++k)
                    c[k] = static_cast<uint32_t>(std::min<uint64_t>(255, (sums[col * 4 + k] + div / 2) / div));
                // Averages of premultiplied pixels stay premultiplied (colour <= alpha).
                dp[col] = (c[3] << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
            }
        }
    }

    Texture* Upload(const Image& image) {
        Texture& t = textures[image.id()];
        t.lastUsed = frame();
        t.image = &image;
        if (t.ready && t.version == image.version()) return &t;
        t.Destroy();
        if (!software) {
            t.device = MakeTexture(image);
            if (!t.device) {
                textures.erase(image.id());
                return nullptr;
            }
        }
        t.w = image.width();
        t.h = image.height();
        t.version = image.version();
        t.ready = true;
        return &t;
    }

    // The white copy of a sprite's region (accelerated renderers); *origin gets the region's
    // top-left in the image, where the copy starts.
    Texture* UploadFlat(const Sprite& sprite, Vec2* origin) {
        const Image& image = *sprite.texture;
        const Rect& reg = sprite.region;
        int x0 = std::clamp(static_cast<int>(std::floor(reg.x)), 0, image.width());
        int y0 = std::clamp(static_cast<int>(std::floor(reg.y)), 0, image.height());
        int x1 = std::clamp(static_cast<int>(std::ceil(reg.x + reg.w)), x0, image.width());
        int y1 = std::clamp(static_cast<int>(std::ceil(reg.y + reg.h)), y0, image.height());
        *origin = {static_cast<float>(x0), static_cast<float>(y0)};
        if (x1 <= x0 || y1 <= y0) return nullptr;
        FlatKey key{image.id(), x0, y0, x1 - x0, y1 - y0};
        Texture& t = flats[key];
        t.lastUsed = frame();
        if (t.ready && t.version == image.version()) return &t;
        t.Destroy();
        t.device = MakeWhiteTexture(image, x0, y0, x1 - x0, y1 - y0);
        if (!t.device) {
            flats.erase(key);
            return nullptr;
        }
        t.w = x1 - x0;
        t.h = y1 - y0;
        t.version = image.version();
        t.ready = true;
        return &t;
    }

    // The patch of a sprite's region (software renderers): the region with a margin that covers
    // what bilinear reads at its edges, inside the image. A silhouette's patch is the region
    // alone (its clear ring gives the soft edge): a neighbour's pixels would fill with colour.
    Patch* PatchFor(Texture& t, const Rect& region, bool silhouette) {
        const int kMargin = silhouette ? 0 : 4;  // a pixel at the smallest level
        int x0 = std::clamp(static_cast<int>(std::floor(region.x)) - kMargin, 0, t.w);
        int y0 = std::clamp(static_cast<int>(std::floor(region.y)) - kMargin, 0, t.h);
        int x1 = std::clamp(static_cast<int>(std::ceil(region.x + region.w)) + kMargin, 0, t.w);
        int y1 = std::clamp(static_cast<int>(std::ceil(region.y + region.h)) + kMargin, 0, t.h);
        if (x1 <= x0 || y1 <= y0) return nullptr;
        // The top bit tells a silhouette's patch from the plain one of the same place.
        uint64_t key = (uint64_t(silhouette) << 63) | (uint64_t(x0 & 0x7fff) << 48) |
                       (uint64_t(y0 & 0xffff) << 32) | (uint64_t(x1 & 0xffff) << 16) | uint64_t(y1 & 0xffff);
        Patch& p = t.patches[key];
        p.silhouette = silhouette;
        p.x = x0;
        p.y = y0;
        p.w = x1 - x0;
        p.h = y1 - y0;
        p.lastUsed = frame();
        return &p;
    }

    // A level of a patch, made on first use; smaller levels than a pixel fall back to larger ones.
    Level& LevelOf(Texture& t, Patch& p, int& level) {
        for (;; --level) {
            float k = LevelScale(level);
            int lw = static_cast<int>(std::lround(p.w * k)), lh = static_cast<int>(std::lround(p.h * k));
            if (level > 0 && (lw < 1 || lh < 1)) continue;
            Level& l = p.levels[level];
            if (!l.made && t.image) {
                l.made = true;
                l.w = std::max(1, lw);
                l.h = std::max(1, lh);
                ShrinkRegion(*t.image, p.x, p.y, p.w, p.h, l.w, l.h, p.silhouette, l.px);
            }
            return l;
        }
    }

    // The level as a device texture (straight alpha, ring included), for SDL's own copies.
    SDL_Texture* LevelTexture(Level& l) {
        if (l.tex || l.px.empty()) return l.tex;
        int w = l.w + 2, h = l.h + 2;
        l.tex = NewTexture(w, h);
        if (!l.tex) return nullptr;
        std::vector<uint32_t> straight(l.px);
        for (uint32_t& c : straight) {
            uint32_t a = c >> 24;
            if (a == 0 || a == 255) continue;
            auto un = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + a / 2) / a); };
            c = (a << 24) | (un((c >> 16) & 0xff) << 16) | (un((c >> 8) & 0xff) << 8) | un(c & 0xff);
        }
        SDL_UpdateTexture(l.tex, nullptr, straight.data(), w * 4);
        return l.tex;
    }

    void Trim() {
        uint64_t now = frame();
        if (now < lastTrim + 60) return;
        lastTrim = now;
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.lastUsed + kTextureKeepFrames < now) {
                it->second.Destroy();
                it = textures.erase(it);
                continue;
            }
            // Sprites of a page not drawn for a while give their copies back.
            auto& patches = it->second.patches;
            for (auto p = patches.begin(); p != patches.end();) {
                if (p->second.lastUsed + kTextureKeepFrames < now) {
                    p->second.Destroy();
                    p = patches.erase(p);
                } else {
                    ++p;
                }
            }
            ++it;
        }
        for (auto it = flats.begin(); it != flats.end();) {
            if (it->second.lastUsed + kTextureKeepFrames < now) {
                it->second.Destroy();
                it = flats.erase(it);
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
    // patch: the sprite's patch on software renderers (src is then still in image pixels).
    void Quad(Texture& t, Patch* patch, SDL_FRect src, Vec2 tl, Vec2 tr, Vec2 bl, SDL_Color color) {
        Vec2 e1 = tr - tl, e2 = bl - tl;
        float l1 = e1.Length(), l2 = e2.Length();
        if (l1 < 1e-3f || l2 < 1e-3f || src.w <= 0 || src.h <= 0) return;
        bool rigid = std::fabs(e1.Dot(e2)) <= 1e-3f * l1 * l2;
        // What is drawn from: the whole image's device texture, or the patch level nearest the
        // copy's size on screen (src moved into the level's pixels, ring included).
        SDL_Texture* tex = t.device;
        int texW = t.w, texH = t.h;
        Level* lv = nullptr;
        if (patch) {
            float ratio = std::max(l1 / src.w, l2 / src.h);
            int level = std::clamp(static_cast<int>(std::lround(-2.0f * std::log2(ratio))), 0, kLevels - 1);
            lv = &LevelOf(t, *patch, level);
            float kx = static_cast<float>(lv->w) / patch->w, ky = static_cast<float>(lv->h) / patch->h;
            src = {1 + (src.x - patch->x) * kx, 1 + (src.y - patch->y) * ky, src.w * kx, src.h * ky};
            texW = lv->w + 2;
            texH = lv->h + 2;
        }
        SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                   std::max(1, static_cast<int>(std::lround(src.w))),
                   std::max(1, static_cast<int>(std::lround(src.h)))};
        // A copy within a pixel of its source size is drawn unscaled (sharp and fast).
        bool sameSize = std::fabs(l1 - s.w) < 1.0f && std::fabs(l2 - s.h) < 1.0f;
        double angle = std::atan2(e1.y, e1.x) * kRad2Deg;
        bool mirrored = Cross(e1, e2) < 0;
        bool turned = mirrored || std::fabs(angle) >= 0.01;
        if (surface() && lv && !lv->px.empty() && (!rigid || turned || !sameSize)) {
            // SDL's software renderer samples nearest when it turns or scales (and tints turned
            // copies through a one-bit mask), losing soft edges; Turn() keeps them and is
            // faster. Unscaled upright copies stay with SDL's blitter.
            ++stats.copies;
            Turn(lv->px, texW, src, tl, e1, e2, color);
            return;
        }
        if (lv) tex = LevelTexture(*lv);
        if (!tex) return;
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
        float iw = 1.0f / texW, ih = 1.0f / texH;
        float u0 = src.x * iw, v0 = src.y * ih, u1 = (src.x + src.w) * iw, v1 = (src.y + src.h) * ih;
        SDL_Vertex v[4] = {{ToSdl(tl), color, {u0, v0}},
                           {ToSdl(tr), color, {u1, v0}},
                           {ToSdl(br), color, {u1, v1}},
                           {ToSdl(bl), color, {u0, v1}}};
        int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, tex, v, 4, idx, 6);
    }

    // Draws the src rect (level pixels, may be fractional) of a premultiplied ARGB level of
    // width pw onto the software target so that its top-left corner lands on tl and its edges
    // run along e1 (top) and e2 (left): any rotation, scale, mirror or skew, with a tint and
    // alpha blending, inside the clip rectangle.
    void Turn(const std::vector<uint32_t>& px, int pw, SDL_FRect src, Vec2 tl, Vec2 e1, Vec2 e2,
              SDL_Color tint) {
        SDL_RenderFlush(r);  // queued draws land first
        const detail::TexelLevel level{px.data(), pw, static_cast<int>(px.size() / std::max(pw, 1))};
        SDL_Surface* dst = surface();
        const detail::PixelTarget target{dst->pixels, dst->w, dst->h, dst->pitch, clip.x, clip.y, clip.w, clip.h};
        detail::DrawTurned(level, {src.x, src.y, src.w, src.h}, tl, e1, e2, {tint.r, tint.g, tint.b, tint.a},
                           target);
    }

    void DrawSprite(const DrawItem& item, const DrawItem::SpriteData& d, const Mat3& m) {
        const Sprite& s = *d.sprite;
        const bool flat = d.image.silhouette && !software;
        Vec2 origin{0, 0};  // where the texture starts in the image
        Texture* t = flat ? UploadFlat(s, &origin) : Upload(*s.texture);
        if (!t) return;
        Patch* patch = nullptr;
        if (software) {
            patch = PatchFor(*t, s.region, d.image.silhouette);
            if (!patch) return;
        }
        SDL_Color color = ToSdl(item.params.color);
        ImageFrame f{d.local, item.params.space == DrawSpace::World, d.image.flipX, d.image.flipY};
        const Rect reg{s.region.x - origin.x, s.region.y - origin.y, s.region.w, s.region.h};
        // Draws the image cell [u0,u1] x [v0,v1] (local units) from texture cell [s...] (pixels).
        auto cell = [&](float u0, float v0, float u1, float v1, SDL_FRect src) {
            if (u1 - u0 <= 0 || v1 - v0 <= 0) return;
            Quad(*t, patch, src, m.Apply(f.At(u0, v0)), m.Apply(f.At(u1, v0)), m.Apply(f.At(u0, v1)), color);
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
                Radial(*t, patch, d, reg, f, m, color, a);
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
    // reg: the sprite's region in the texture's pixels.
    void Radial(Texture& t, Patch* patch, const DrawItem::SpriteData& d, const Rect& reg,
                const ImageFrame& f, const Mat3& m, SDL_Color color, float amount) {
        const ImageOptions& o = d.image;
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
        // Drawn from the whole image, or from the patch at full size (ring included).
        SDL_Texture* tex = t.device;
        float iw = 1.0f / t.w, ih = 1.0f / t.h, ox = 0, oy = 0;
        if (patch) {
            int level = 0;
            Level& l = LevelOf(t, *patch, level);
            tex = LevelTexture(l);
            iw = 1.0f / (l.w + 2);
            ih = 1.0f / (l.h + 2);
            ox = 1.0f - patch->x;
            oy = 1.0f - patch->y;
        }
        if (!tex) return;
        auto vertex = [&](float su, float sv) {  // su, sv in -1..1 of the rectangle
            float u = (su + 1) * 0.5f * W, v = (sv + 1) * 0.5f * H;
            Vec2 p = m.Apply(f.At(u, v));
            return SDL_Vertex{ToSdl(p), color,
                              {(ox + reg.x + reg.w * u / W) * iw, (oy + reg.y + reg.h * v / H) * ih}};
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
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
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
        t.device = label->texture;
        t.w = label->width;
        t.h = label->height;
        Quad(t, nullptr, {0, 0, static_cast<float>(label->width), static_cast<float>(label->height)},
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
    RenderStats out = impl_->stats;
    for (const auto& [id, t] : impl_->textures)
        for (const auto& [key, p] : t.patches)
            for (const Impl::Level& l : p.levels) out.spriteCopyBytes += l.px.size() * sizeof(uint32_t);
    return out;
}

}  // namespace engine
