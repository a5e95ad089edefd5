#include "platform/render/Renderer.h"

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
    struct Texture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    std::unordered_map<uint64_t, Texture> textures;
    RenderStats stats;
    uint64_t statsFrame = ~0ull;
    uint64_t lastTrim = 0;
    SDL_Rect clip{0, 0, 0, 0};
    bool clipSet = false;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;

    Impl(Display& d) : display(d), r(d.impl().renderer), text(d.impl().renderer) {}
    ~Impl() {
        for (auto& [id, t] : textures) SDL_DestroyTexture(t.texture);
    }

    uint64_t frame() const { return display.frame(); }

    Texture* Upload(const Image& image) {
        Texture& t = textures[image.id()];
        t.lastUsed = frame();
        if (t.texture && t.version == image.version()) return &t;
        if (t.texture && (t.w != image.width() || t.h != image.height())) {
            SDL_DestroyTexture(t.texture);
            t.texture = nullptr;
        }
        if (!t.texture) {
            t.texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          image.width(), image.height());
            if (!t.texture) {
                Log::Error("Renderer: cannot make a ", image.width(), "x", image.height(),
                           " texture: ", SDL_GetError());
                textures.erase(image.id());
                return nullptr;
            }
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
            t.w = image.width();
            t.h = image.height();
        }
        // The software renderer blits ARGB8888 onto its ARGB8888 target without a format change.
        const std::vector<uint8_t>& src = image.bytes();
        std::vector<uint32_t> argb(static_cast<size_t>(t.w) * t.h);
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &src[i * 4];
            argb[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        SDL_UpdateTexture(t.texture, nullptr, argb.data(), t.w * 4);
        t.version = image.version();
        return &t;
    }

    void Trim() {
        uint64_t now = frame();
        if (now < lastTrim + 60) return;
        lastTrim = now;
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.lastUsed + kTextureKeepFrames < now) {
                SDL_DestroyTexture(it->second.texture);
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
    void Quad(const Texture& t, SDL_FRect src, Vec2 tl, Vec2 tr, Vec2 bl, SDL_Color color) {
        Vec2 e1 = tr - tl, e2 = bl - tl;
        float l1 = e1.Length(), l2 = e2.Length();
        if (l1 < 1e-3f || l2 < 1e-3f || src.w <= 0 || src.h <= 0) return;
        if (std::fabs(e1.Dot(e2)) <= 1e-3f * l1 * l2) {
            SDL_SetTextureColorMod(t.texture, color.r, color.g, color.b);
            SDL_SetTextureAlphaMod(t.texture, color.a);
            Vec2 c = tl + (e1 + e2) * 0.5f;
            // Whole-pixel edges: the software renderer truncates, which would leave one-pixel
            // seams between the cells of a sliced image.
            float x0 = std::round(c.x - l1 * 0.5f), y0 = std::round(c.y - l2 * 0.5f);
            SDL_FRect dst{x0, y0, std::round(c.x + l1 * 0.5f) - x0, std::round(c.y + l2 * 0.5f) - y0};
            if (dst.w <= 0 || dst.h <= 0) return;
            SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                       static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
            double angle = std::atan2(e1.y, e1.x) * kRad2Deg;
            bool mirrored = Cross(e1, e2) < 0;
            ++stats.copies;
            if (!mirrored && std::fabs(angle) < 0.01) {
                SDL_RenderCopyF(r, t.texture, &s, &dst);
            } else {
                SDL_RenderCopyExF(r, t.texture, &s, &dst, angle, nullptr,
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
        SDL_SetTextureColorMod(t.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.texture, 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, t.texture, v, 4, idx, 6);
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
    void Radial(const Texture& t, const DrawItem::SpriteData& d, const ImageFrame& f, const Mat3& m,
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
        SDL_SetTextureColorMod(t.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.texture, 255);
        ++stats.geometry;
        SDL_RenderGeometry(r, t.texture, verts.data(), static_cast<int>(verts.size()), indices.data(),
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
        float w = label->width * k, h = label->height * k;
        float outline = st.outlineWidth > 0 ? std::max(1.0f, std::round(st.outlineWidth / k)) * k : 0;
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
        Texture t{label->texture, 0, label->width, label->height, 0};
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
    RegisterFont("Fredoka-SemiBold", contentDir / "fonts" / "Fredoka-SemiBold.woff");
    RegisterFont("Fredoka-Bold", contentDir / "fonts" / "Fredoka-Bold.woff");
    RegisterFont("DejaVuSans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    RegisterFont("DejaVuSans-Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}

void Renderer::Draw(const DrawList& list, const CameraView& camera) {
    Impl& s = *impl_;
    if (s.statsFrame != s.frame()) {
        s.stats = {};
        s.statsFrame = s.frame();
        s.Trim();
    }
    s.clipSet = false;
    Mat3 l2o = s.display.LogicalToOutput();
    Mat3 world = l2o * camera.WorldToScreenMatrix();
    const auto& items = list.items();
    for (uint32_t index : list.SortedOrder()) {
        const DrawItem& item = items[index];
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
