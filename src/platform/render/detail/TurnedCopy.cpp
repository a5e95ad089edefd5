#include "platform/render/detail/TurnedCopy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::detail {

namespace {

// What every pixel of a copy shares.
struct SpanSource {
    const uint32_t* px;
    int pw;
    bool tinted;
    uint32_t ka, kr, kg, kb;  // premultiplied tint, 0..256
};

// Two channels at a time (0x00RR00BB and 0x00AA00GG lanes), f in 0..256.
inline uint32_t LerpTexel(uint32_t a, uint32_t b, uint32_t f) {
    uint32_t rb = (((a & 0xff00ff) * (256 - f) + (b & 0xff00ff) * f) >> 8) & 0xff00ff;
    uint32_t ag = (((a >> 8) & 0xff00ff) * (256 - f) + ((b >> 8) & 0xff00ff) * f) & 0xff00ff00;
    return rb | ag;
}

inline uint32_t ScaleTexel(uint32_t p, uint32_t f) {  // each channel * f / 256
    return ((((p & 0xff00ff) * f) >> 8) & 0xff00ff) | ((((p >> 8) & 0xff00ff) * f) & 0xff00ff00);
}

// One pixel at level coordinates (u, v) in 16.16, inside the drawn rectangle: the reference.
inline void PixelScalar(const SpanSource& s, uint32_t& out, int32_t u, int32_t v) {
    // Nearest texel first: opaque ones are taken as they are (copies are drawn from the level
    // nearest their size, so that loses little); only soft edges, where alpha is partial, are
    // blended from four neighbours.
    uint32_t c = s.px[static_cast<size_t>(v >> 16) * s.pw + (u >> 16)];
    uint32_t na = c >> 24;
    if (na == 0) return;
    if (na != 255) {
        int32_t uc = u - 32768, vc = v - 32768;  // from texel centres
        const uint32_t* p = s.px + static_cast<size_t>(vc >> 16) * s.pw + (uc >> 16);
        uint32_t fu = (static_cast<uint32_t>(uc) >> 8) & 0xff, fv = (static_cast<uint32_t>(vc) >> 8) & 0xff;
        c = LerpTexel(LerpTexel(p[0], p[1], fu), LerpTexel(p[s.pw], p[s.pw + 1], fu), fv);
    }
    if (s.tinted) {
        // Lanes 0x00RR00BB by (kr, kb) and 0x00AA00GG by (ka, kg).
        uint32_t rb = c & 0xff00ff, ag = (c >> 8) & 0xff00ff;
        rb = ((((rb >> 16) * s.kr) >> 8) << 16) | (((rb & 0xff) * s.kb) >> 8);
        ag = ((((ag >> 16) * s.ka) >> 8) << 16) | (((ag & 0xff) * s.kg) >> 8);
        c = rb | (ag << 8);
    }
    uint32_t sa = c >> 24;
    if (sa == 0) return;
    out = sa == 255 ? c : c + ScaleTexel(out, 256 - sa - (sa >> 7));
}

void SpanScalar(const SpanSource& s, uint32_t* row, int xs, int xe, int32_t u, int32_t v, int32_t du,
                int32_t dv) {
    for (int x = xs; x <= xe; ++x, u += du, v += dv) PixelScalar(s, row[x], u, v);
}

#if defined(__SSE2__)

// The four neighbours of the pixels at (u, v) blended by their fractions, as the scalar path
// does (same integer steps, so the same bytes).
inline __m128i Bilinear4(const SpanSource& s, __m128i u, __m128i v) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(32768), byte = _mm_set1_epi32(0xff),
                  w256 = _mm_set1_epi32(256);
    const __m128i uc = _mm_sub_epi32(u, half), vc = _mm_sub_epi32(v, half);
    // Indices (vc >> 16) * pw + (uc >> 16) from 16-bit halves: both fit, levels are < 32768 wide.
    const __m128i idx = _mm_madd_epi16(
        _mm_or_si128(_mm_srli_epi32(uc, 16), _mm_and_si128(vc, _mm_set1_epi32(static_cast<int>(0xffff0000u)))),
        _mm_set1_epi32((s.pw << 16) | 1));
    // Per lane the 16-bit weight pair (256 - f, f).
    const __m128i fu = _mm_and_si128(_mm_srli_epi32(uc, 8), byte), fv = _mm_and_si128(_mm_srli_epi32(vc, 8), byte);
    const __m128i wu = _mm_or_si128(_mm_slli_epi32(fu, 16), _mm_sub_epi32(w256, fu));
    const __m128i wv = _mm_or_si128(_mm_slli_epi32(fv, 16), _mm_sub_epi32(w256, fv));
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), idx);
    auto one = [&](int lane, __m128i wuk, __m128i wvk) {
        const uint32_t* p = s.px + at[lane];
        // Two neighbours side by side, channels interleaved into 16-bit pairs (left, right).
        auto pairs = [&](const uint32_t* q) {
            __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q));
            return _mm_unpacklo_epi8(_mm_unpacklo_epi8(t, _mm_srli_si128(t, 4)), zero);
        };
        __m128i top = _mm_srli_epi32(_mm_madd_epi16(pairs(p), wuk), 8);
        __m128i bottom = _mm_srli_epi32(_mm_madd_epi16(pairs(p + s.pw), wuk), 8);
        return _mm_srli_epi32(_mm_madd_epi16(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)), wvk), 8);
    };
    __m128i p0 = one(0, _mm_shuffle_epi32(wu, 0x00), _mm_shuffle_epi32(wv, 0x00));
    __m128i p1 = one(1, _mm_shuffle_epi32(wu, 0x55), _mm_shuffle_epi32(wv, 0x55));
    __m128i p2 = one(2, _mm_shuffle_epi32(wu, 0xaa), _mm_shuffle_epi32(wv, 0xaa));
    __m128i p3 = one(3, _mm_shuffle_epi32(wu, 0xff), _mm_shuffle_epi32(wv, 0xff));
    return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

// Four pixels a step: the nearest texels are read at once, runs that are all clear are skipped,
// untinted opaque runs are stored as they are, and the rest is tinted and blended together.
void SpanFast(const SpanSource& s, uint32_t* row, int xs, int xe, int32_t u, int32_t v, int32_t du,
              int32_t dv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i hiHalf = _mm_set1_epi32(static_cast<int>(0xffff0000u));
    const __m128i stride = _mm_set1_epi32((s.pw << 16) | 1);
    const __m128i opaque = _mm_set1_epi32(255);
    // Tint lanes as the pixels' bytes unpack: B, G, R, A.
    const __m128i tint = _mm_set_epi16(static_cast<int16_t>(s.ka), static_cast<int16_t>(s.kr),
                                       static_cast<int16_t>(s.kg), static_cast<int16_t>(s.kb),
                                       static_cast<int16_t>(s.ka), static_cast<int16_t>(s.kr),
                                       static_cast<int16_t>(s.kg), static_cast<int16_t>(s.kb));
    const __m128i w256 = _mm_set1_epi16(256);
    auto lanes = [](int32_t start, int32_t step) {
        uint32_t a = static_cast<uint32_t>(start), d = static_cast<uint32_t>(step);
        return _mm_set_epi32(static_cast<int>(a + 3 * d), static_cast<int>(a + 2 * d),
                             static_cast<int>(a + d), static_cast<int>(a));
    };
    __m128i u4 = lanes(u, du), v4 = lanes(v, dv);
    const __m128i du4 = _mm_set1_epi32(static_cast<int>(4 * static_cast<uint32_t>(du)));
    const __m128i dv4 = _mm_set1_epi32(static_cast<int>(4 * static_cast<uint32_t>(dv)));
    int x = xs;
    for (; x + 3 <= xe; x += 4) {
        const __m128i uNow = u4, vNow = v4;
        u4 = _mm_add_epi32(u4, du4);
        v4 = _mm_add_epi32(v4, dv4);
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at),
                        _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(uNow, 16), _mm_and_si128(vNow, hiHalf)), stride));
        const uint32_t c0 = s.px[at[0]], c1 = s.px[at[1]], c2 = s.px[at[2]], c3 = s.px[at[3]];
        if (((c0 | c1 | c2 | c3) >> 24) == 0) continue;
        __m128i c = _mm_set_epi32(static_cast<int>(c3), static_cast<int>(c2), static_cast<int>(c1),
                                  static_cast<int>(c0));
        if (!s.tinted && ((c0 & c1 & c2 & c3) >> 24) == 255) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), c);
            continue;
        }
        const __m128i a = _mm_srli_epi32(c, 24);
        const __m128i plain = _mm_or_si128(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(a, opaque));
        if (_mm_movemask_epi8(plain) != 0xffff) {
            const __m128i soft = Bilinear4(s, uNow, vNow);
            c = _mm_or_si128(_mm_and_si128(plain, c), _mm_andnot_si128(plain, soft));
        }
        __m128i lo = _mm_unpacklo_epi8(c, zero), hi = _mm_unpackhi_epi8(c, zero);
        if (s.tinted) {
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, tint), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, tint), 8);
            c = _mm_packus_epi16(lo, hi);
        }
        // Source over: dst * (256 - sa - sa / 128) / 256 + src; untouched where sa is 0.
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        auto over = [&](__m128i src, __m128i d) {
            __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
            __m128i f = _mm_sub_epi16(w256, _mm_add_epi16(sa, _mm_srli_epi16(sa, 7)));
            return _mm_add_epi16(src, _mm_srli_epi16(_mm_mullo_epi16(d, f), 8));
        };
        __m128i out = _mm_packus_epi16(over(lo, _mm_unpacklo_epi8(dst, zero)), over(hi, _mm_unpackhi_epi8(dst, zero)));
        const __m128i keep = _mm_cmpeq_epi32(_mm_srli_epi32(c, 24), zero);
        out = _mm_or_si128(_mm_and_si128(keep, dst), _mm_andnot_si128(keep, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
    }
    const uint32_t n = static_cast<uint32_t>(x - xs);
    SpanScalar(s, row, x, xe, static_cast<int32_t>(static_cast<uint32_t>(u) + n * static_cast<uint32_t>(du)),
               static_cast<int32_t>(static_cast<uint32_t>(v) + n * static_cast<uint32_t>(dv)), du, dv);
}

#endif

// Where each row's span starts and ends: the float range where the row's samples fall on the
// rect (a pixel to spare each side) and the samples at its start.
struct RowSpan {
    int xs = 1, xe = 0;  // from x0; xs > xe when the row misses the rect
    int32_t u = 0, v = 0;  // 16.16 level coordinates at xs
};

struct Rows {
    float uBase, vBase;  // the samples at x0 + 0.5 without the row's part
    float dudx, dudy, dvdx, dvdy;
    float tly;
    float uLo, uHi, vLo, vHi;  // the rect
    float last;                // x1 - x0 - 1
    bool uFlat, vFlat;         // the coordinate does not change along a row

    // The reference, one row.
    RowSpan Row(int y) const {
        float py = y + 0.5f - tly;
        float uRow = uBase + dudy * py, vRow = vBase + dvdy * py;
        float from = 0, to = last;
        auto limit = [&](float start, float step, bool flat, float lo, float hi) {
            if (flat) {
                if (start < lo || start > hi) to = -1;
                return;
            }
            float a = (lo - start) / step, b = (hi - start) / step;
            from = std::max(from, std::min(a, b) - 1);
            to = std::min(to, std::max(a, b) + 1);
        };
        limit(uRow, dudx, uFlat, uLo, uHi);
        limit(vRow, dvdx, vFlat, vLo, vHi);
        RowSpan r;
        r.xs = std::max(0, static_cast<int>(std::ceil(from)));
        r.xe = std::min(static_cast<int>(last), static_cast<int>(std::floor(to)));
        if (r.xs > r.xe) return RowSpan{};
        r.u = static_cast<int32_t>((uRow + dudx * r.xs) * 65536.0f);
        r.v = static_cast<int32_t>((vRow + dvdx * r.xs) * 65536.0f);
        return r;
    }

#if defined(__SSE2__)
    // Four rows at once with the same float steps (and so the same results) as Row().
    void Rows4(int y, RowSpan out[4]) const {
        const __m128 one = _mm_set1_ps(1.0f);
        __m128 py = _mm_sub_ps(_mm_add_ps(_mm_cvtepi32_ps(_mm_set_epi32(y + 3, y + 2, y + 1, y)), _mm_set1_ps(0.5f)),
                               _mm_set1_ps(tly));
        __m128 uRow = _mm_add_ps(_mm_set1_ps(uBase), _mm_mul_ps(_mm_set1_ps(dudy), py));
        __m128 vRow = _mm_add_ps(_mm_set1_ps(vBase), _mm_mul_ps(_mm_set1_ps(dvdy), py));
        __m128 from = _mm_setzero_ps(), to = _mm_set1_ps(last);
        auto limit = [&](__m128 start, float step, bool flat, float lo, float hi) {
            const __m128 l = _mm_set1_ps(lo), h = _mm_set1_ps(hi);
            if (flat) {
                __m128 off = _mm_or_ps(_mm_cmplt_ps(start, l), _mm_cmpgt_ps(start, h));
                to = _mm_or_ps(_mm_and_ps(off, _mm_set1_ps(-1.0f)), _mm_andnot_ps(off, to));
                return;
            }
            const __m128 k = _mm_set1_ps(step);
            __m128 a = _mm_div_ps(_mm_sub_ps(l, start), k), b = _mm_div_ps(_mm_sub_ps(h, start), k);
            // Operands in the order that makes these std::min and std::max.
            from = _mm_max_ps(_mm_sub_ps(_mm_min_ps(b, a), one), from);
            to = _mm_min_ps(_mm_add_ps(_mm_max_ps(b, a), one), to);
        };
        limit(uRow, dudx, uFlat, uLo, uHi);
        limit(vRow, dvdx, vFlat, vLo, vHi);
        // ceil and floor of values kept in [-1, last + 1], where truncation is exact; beyond
        // them the row is empty either way.
        from = _mm_min_ps(from, _mm_set1_ps(last + 1));
        to = _mm_max_ps(to, _mm_set1_ps(-1.0f));
        __m128i xs = _mm_cvttps_epi32(from), xe = _mm_cvttps_epi32(to);
        xs = _mm_sub_epi32(xs, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(xs), from)));
        xe = _mm_add_epi32(xe, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(xe), to)));
        const __m128 fixedOne = _mm_set1_ps(65536.0f), xsf = _mm_cvtepi32_ps(xs);
        __m128i u = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(uRow, _mm_mul_ps(_mm_set1_ps(dudx), xsf)), fixedOne));
        __m128i v = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(vRow, _mm_mul_ps(_mm_set1_ps(dvdx), xsf)), fixedOne));
        alignas(16) int32_t xsA[4], xeA[4], uA[4], vA[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(xsA), xs);
        _mm_store_si128(reinterpret_cast<__m128i*>(xeA), xe);
        _mm_store_si128(reinterpret_cast<__m128i*>(uA), u);
        _mm_store_si128(reinterpret_cast<__m128i*>(vA), v);
        for (int k = 0; k < 4; ++k) out[k] = xsA[k] > xeA[k] ? RowSpan{} : RowSpan{xsA[k], xeA[k], uA[k], vA[k]};
    }
#endif
};

}  // namespace

bool HasFastSpans() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

void DrawTurned(const TexelLevel& level, const Rect& src, Vec2 tl, Vec2 e1, Vec2 e2, Rgba8 tint,
                const PixelTarget& target, SpanPath path) {
    const int pw = level.w, ph = level.h;
    if (!level.px || pw < 3 || ph < 3 || src.w <= 0 || src.h <= 0) return;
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
    int x0 = std::max({0, target.clipX, static_cast<int>(std::floor(minX)) - 1});
    int x1 = std::min({target.clipX + target.clipW, static_cast<int>(std::ceil(maxX)) + 1, target.w});
    int y0 = std::max({0, target.clipY, static_cast<int>(std::floor(minY)) - 1});
    int y1 = std::min({target.clipY + target.clipH, static_cast<int>(std::ceil(maxY)) + 1, target.h});
    if (x0 >= x1 || y0 >= y1) return;
    // The rect in 16.16 texel coordinates; a pixel is drawn when its centre maps inside.
    // Kept inside the level's ring, so the nearest texel and its neighbours can be read
    // without further checks.
    auto fixed = [](float v, int limit) {
        return static_cast<int32_t>(std::clamp(v, 1.0f, static_cast<float>(limit - 1)) * 65536.0f);
    };
    const int32_t uLo = fixed(src.x, pw), uHi = fixed(src.x + src.w, pw);
    const int32_t vLo = fixed(src.y, ph), vHi = fixed(src.y + src.h, ph);
    // Neighbours outside the rect are read too (atlas padding is clear, and the cells of a
    // sliced image continue into each other); the level's ring is clear.
    SpanSource s{level.px, pw, tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255, 0, 0, 0, 0};
    // Premultiplied tint: colour channels by colour * alpha, alpha by alpha.
    s.ka = tint.a + (tint.a >> 7u);
    s.kr = tint.r * s.ka / 255;
    s.kg = tint.g * s.ka / 255;
    s.kb = tint.b * s.ka / 255;
    auto span = SpanScalar;
#if defined(__SSE2__)
    // The fast path builds texel indices from 16-bit halves.
    if (path == SpanPath::Fast && pw < 32768 && ph < 32768) span = SpanFast;
#else
    (void)path;
#endif
    const float cx = x0 + 0.5f - tl.x;
    const Rows rows{src.x + dudx * cx,
                    src.y + dvdx * cx,
                    dudx,
                    dudy,
                    dvdx,
                    dvdy,
                    tl.y,
                    src.x,
                    src.x + src.w,
                    src.y,
                    src.y + src.h,
                    static_cast<float>(x1 - x0 - 1),
                    std::fabs(dudx) < 1e-9f,
                    std::fabs(dvdx) < 1e-9f};
    const int32_t du = static_cast<int32_t>(dudx * 65536.0f), dv = static_cast<int32_t>(dvdx * 65536.0f);
    auto draw = [&](int y, RowSpan r) {
        if (r.xs > r.xe) return;
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target.pixels) +
                                                    static_cast<ptrdiff_t>(y) * target.pitch) +
                        x0;
        // The exact steps where both coordinates are inside the rect, so the span's loop tests
        // nothing per pixel. Both lie within a step or two of the float range's ends, and the
        // steps inside form one run, so walking in from each end finds them.
        auto inside = [&](int64_t n) {
            int64_t un = r.u + du * n, vn = r.v + dv * n;
            return un >= uLo && un < uHi && vn >= vLo && vn < vHi;
        };
        int64_t nLo = 0, nHi = r.xe - r.xs;
        while (nLo <= nHi && !inside(nLo)) ++nLo;
        while (nHi > nLo && !inside(nHi)) --nHi;
        if (nLo > nHi) return;
        span(s, row, r.xs + static_cast<int>(nLo), r.xs + static_cast<int>(nHi),
             r.u + static_cast<int32_t>(du * nLo), r.v + static_cast<int32_t>(dv * nLo), du, dv);
    };
    int y = y0;
#if defined(__SSE2__)
    // Where every step stays finite or runs to infinity without a NaN, min and max agree.
    bool modest = true;
    for (float f : {rows.uBase, rows.vBase, dudx, dudy, dvdx, dvdy, tl.y}) modest = modest && std::fabs(f) < 1e30f;
    if (path == SpanPath::Fast && modest) {
        for (; y + 3 < y1; y += 4) {
            RowSpan r[4];
            rows.Rows4(y, r);
            for (int k = 0; k < 4; ++k) draw(y + k, r[k]);
        }
    }
#endif
    for (; y < y1; ++y) draw(y, rows.Row(y));
}

}  // namespace engine::detail
