// BlitRotated: for each target row, the span of pixels whose sample lies in
// the source is solved from four linear inequalities, then walked with two
// integer sums (see display/blit.h for the definition).
#include "display/blend.h"
#include "display/blit.h"
#include "display/draw/screen_canvas.h"
#include "display/pixels/offset.h"
#include "display/pixels/store_row.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

using i64 = std::int64_t;
using u32 = std::uint32_t;
__extension__ typedef __int128 i128;

constexpr i64 kHalf = 65536;    // half a source pixel, in the sums' units
constexpr i64 kPixel = 131072;  // one source pixel
constexpr i64 kChunk = 256;     // pixels sampled together before they are stored

// cos and sin of an angle in degrees by their series on at most 45 degrees,
// with only the four basic operations (each exactly rounded by IEEE 754),
// so that every machine and compiler gets the same bits; exact at the
// multiples of 90.
struct Turn {
    double cos, sin;
};

double SinSeries(double x)  // |x| <= pi / 4: the terms past x^17 are below 1e-19
{
    const double x2 = x * x;
    double sum = 1.0;
    for (int k = 17; k >= 3; k -= 2) sum = 1.0 - sum * x2 / double(k * (k - 1));
    return x * sum;
}

double CosSeries(double x)
{
    const double x2 = x * x;
    double sum = 1.0;
    for (int k = 18; k >= 2; k -= 2) sum = 1.0 - sum * x2 / double(k * (k - 1));
    return sum;
}

Turn TurnOf(double degrees)
{
    double r = std::fmod(degrees, 360.0);  // exact
    if (r < 0) r += 360.0;
    if (r >= 360.0) r = 0.0;
    const int quarter = r >= 270.0 ? 3 : r >= 180.0 ? 2 : r >= 90.0 ? 1 : 0;
    const double t = r - 90.0 * quarter;  // exact (Sterbenz): 0 <= t < 90
    const double pi = 3.14159265358979323846;
    double c = 1.0, s = 0.0;
    if (t > 45.0) {
        const double a = (90.0 - t) * (pi / 180.0);
        c = SinSeries(a);
        s = CosSeries(a);
    } else if (t > 0.0) {
        const double a = t * (pi / 180.0);
        c = CosSeries(a);
        s = SinSeries(a);
    }
    switch (quarter) {  // turned on by whole quarters: (c, s) -> (-s, c)
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    case 3:
        return {s, -c};
    default:
        return {c, s};
    }
}

constexpr i128 kI64Min = std::numeric_limits<i64>::min();
constexpr i128 kI64Max = std::numeric_limits<i64>::max();

// floor(n / d) for d > 0; in 64 bits whenever the numbers fit.
i128 FloorDiv(i128 n, i128 d)
{
    if (n >= kI64Min && n <= kI64Max && d <= kI64Max) {
        const i64 a = i64(n), b = i64(d);
        const i64 q = a / b;
        return a % b < 0 ? q - 1 : q;
    }
    const i128 q = n / d;
    return n % d < 0 ? q - 1 : q;
}

// Cuts [first, last) to the columns p where lo <= k0 + k1 · p < hi.
void Cut(i128 k0, i128 k1, i128 lo, i128 hi, i64& first, i64& last)
{
    i128 from, to;  // the solutions: from <= p < to
    if (k1 == 0) {
        if (k0 >= lo && k0 < hi) return;
        last = first;
        return;
    }
    if (k1 > 0) {
        from = -FloorDiv(k0 - lo, k1);  // ceil((lo - k0) / k1)
        to = -FloorDiv(k0 - hi, k1);
    } else {
        from = FloorDiv(k0 - hi, -k1) + 1;
        to = FloorDiv(k0 - lo, -k1) + 1;
    }
    if (from > first) first = from >= last ? last : i64(from);
    if (to < last) last = to <= first ? first : i64(to);
}

// The source as sampled: pixel (u, v) of the flipped source is at
// base[u · dx + v · dy].
struct Source {
    const Color* base;
    i64 dx, dy;
    i64 w, h;

    Color At(i64 u, i64 v) const { return base[u * dx + v * dy]; }
};

// Nearest: n pixels from sums A and B (both inside [0, 131072 · side)),
// stepped by dA and dB.
void Nearest(Color* out, i64 n, i64 a, i64 b, i64 dA, i64 dB, const Source& s)
{
    for (i64 k = 0; k < n; ++k, a += dA, b += dB) out[k] = s.At(a >> 17, b >> 17);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// The same eight pixels at a time with AVX2, in 32-bit lanes: for
// sources whose sums and word offsets stay below 2^31 (Fits). Every lane of
// a full group is a pixel of the span, so its sums are in range; the last
// step past the span may wrap, and is not used.
__attribute__((target("avx2"))) void NearestAvx2(Color* out, i64 n, i64 a, i64 b, i64 dA, i64 dB,
                                                 const Source& s)
{
    i64 k = 0;
    if (n >= 8) {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i va = _mm256_add_epi32(_mm256_set1_epi32(int(a)),
                                      _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dA))));
        __m256i vb = _mm256_add_epi32(_mm256_set1_epi32(int(b)),
                                      _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(dB))));
        const __m256i stepA = _mm256_set1_epi32(int(8 * dA)),
                      stepB = _mm256_set1_epi32(int(8 * dB));
        const __m256i dx = _mm256_set1_epi32(int(s.dx)), dy = _mm256_set1_epi32(int(s.dy));
        const Color* base = s.base;
        // The offsets worked out in the vector, the loads done one by one:
        // faster than the gather instruction on the processors measured.
        for (; k + 8 <= n; k += 8) {
            const __m256i u = _mm256_sign_epi32(_mm256_srli_epi32(va, 17), dx);
            const __m256i v = _mm256_mullo_epi32(_mm256_srli_epi32(vb, 17), dy);
            alignas(32) int at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_add_epi32(u, v));
            for (int j = 0; j < 8; ++j) out[k + j] = base[at[j]];
            va = _mm256_add_epi32(va, stepA);
            vb = _mm256_add_epi32(vb, stepB);
        }
    }
    Nearest(out + k, n - k, a + k * dA, b + k * dB, dA, dB, s);
}

#else

void NearestAvx2(Color* out, i64 n, i64 a, i64 b, i64 dA, i64 dB, const Source& s)
{
    Nearest(out, n, a, b, dA, dB, s);
}

#endif

// The AVX2 loops where the blend loops use AVX2 (so BC_BLEND=plain or =sse2
// tests the plain ones on every machine).
bool Gathers() { return std::strcmp(BlendPath(), "avx2") == 0; }

// Sums below 131072 · side and word offsets of the source below 2^31.
bool Fits(const Source& s)
{
    const i64 limit = i64(1) << 31;
    return kPixel * s.w < limit && kPixel * s.h < limit &&
           (s.h - 1) * (s.dy < 0 ? -s.dy : s.dy) + s.w < limit;
}

// Red and blue of a word in two 32-bit lanes, so that one multiplication
// weighs both: every sum below stays under 2^32 in its lane.
std::uint64_t RedBlue(Color c)
{
    return std::uint64_t(c.argb & 0xFF0000u) << 16 | (c.argb & 0xFFu);
}

// The four weighted by w alone (the weights sum to 65536), with `alpha`.
inline Color Plain(const Color (&p)[4], const u32 (&w)[4], u32 alpha)
{
    std::uint64_t rb = 32768 | std::uint64_t(32768) << 32;
    u32 g = 32768;
    for (int k = 0; k < 4; ++k) {
        rb += w[k] * RedBlue(p[k]);
        g += w[k] * blend::Channel(p[k].argb, 8);
    }
    return Color(alpha << 24 | u32(rb >> 48) << 16 | (g >> 16) << 8 | (u32(rb) >> 16));
}

// The bilinear mix of four pixels (the second column and row weighted fx
// and fy of 256), colours weighted by alpha.
inline Color Mix(const Color (&p)[4], u32 fx, u32 fy)
{
    const u32 w[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
    const u32 a = p[0].Alpha();
    if (a == p[1].Alpha() && a == p[2].Alpha() && a == p[3].Alpha())
        return Plain(p, w, a);  // the alphas cancel: no division
    u32 m[4], total = 0;
    for (int k = 0; k < 4; ++k) {
        m[k] = w[k] * p[k].Alpha();
        total += m[k];  // below 65536 · 256
    }
    if (total == 0) return Plain(p, w, 0);
    // Each sum at most 65536 · 255 · 255 + total / 2: below 2^32.
    std::uint64_t rb = total / 2 | std::uint64_t(total / 2) << 32;
    u32 g = total / 2;
    for (int k = 0; k < 4; ++k) {
        rb += m[k] * RedBlue(p[k]);
        g += m[k] * blend::Channel(p[k].argb, 8);
    }
    // floor(n / total) as n times the reciprocal: its error is below 2^-44,
    // and a fraction other than 0 is at least 2^-24, so a nudge of 2^-30
    // makes it exact: three multiplications instead of three divisions.
    const double reciprocal = 1.0 / double(total);
    const auto quotient = [&](u32 n) { return u32(double(n) * reciprocal + 0x1p-30); };
    return Color(((total + 32768) >> 16) << 24 | quotient(u32(rb >> 32)) << 16 | quotient(g) << 8 |
                 quotient(u32(rb)));
}

// The four source pixels around each sample of a chunk and its weights.
struct Quads {
    Color p[4][kChunk];  // the first and second column of the first row, then of the second
    u32 fx[kChunk], fy[kChunk];
};

inline Color MixAt(const Quads& q, i64 k)
{
    const Color four[4] = {q.p[0][k], q.p[1][k], q.p[2][k], q.p[3][k]};
    return Mix(four, q.fx[k], q.fy[k]);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// floor(n / total) for eight lanes of n < 2^32 as in Mix, each half of
// four in double, given the reciprocals of total.
__attribute__((target("avx2"))) inline __m128i Quotients4(__m128i n, __m256d reciprocal)
{
    // n is read as signed, so 2^31 lower: added back in double (exactly).
    const __m256d value = _mm256_add_pd(_mm256_cvtepi32_pd(n), _mm256_set1_pd(2147483648.0));
    return _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(value, reciprocal), _mm256_set1_pd(0x1p-30)));
}

__attribute__((target("avx2"))) inline __m256i Quotients(__m256i n, __m256d low, __m256d high)
{
    const __m256i s = _mm256_xor_si256(n, _mm256_set1_epi32(INT32_MIN));
    return _mm256_set_m128i(Quotients4(_mm256_extracti128_si256(s, 1), high),
                            Quotients4(_mm256_castsi256_si128(s), low));
}

// Mix for eight samples at a time in 32-bit lanes: the same sums, the same
// quotients (where no alpha weighs, the weights alone).
__attribute__((target("avx2"))) void MixAvx2(Color* out, const Quads& q, i64 n)
{
    i64 k = 0;
    const __m256i byte = _mm256_set1_epi32(255), full = _mm256_set1_epi32(256);
    const __m256i half = _mm256_set1_epi32(32768);
    for (; k + 8 <= n; k += 8) {
        __m256i p[4];
        for (int j = 0; j < 4; ++j)
            p[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.p[j] + k));
        const __m256i fx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.fx + k));
        const __m256i fy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q.fy + k));
        const __m256i gx = _mm256_sub_epi32(full, fx), gy = _mm256_sub_epi32(full, fy);
        const __m256i w[4] = {_mm256_mullo_epi32(gx, gy), _mm256_mullo_epi32(fx, gy),
                              _mm256_mullo_epi32(gx, fy), _mm256_mullo_epi32(fx, fy)};
        __m256i m[4], total = _mm256_setzero_si256();
        for (int j = 0; j < 4; ++j) {
            m[j] = _mm256_mullo_epi32(w[j], _mm256_srli_epi32(p[j], 24));
            total = _mm256_add_epi32(total, m[j]);
        }
        const __m256i none = _mm256_cmpeq_epi32(total, _mm256_setzero_si256());
        const __m256d totalD[2] = {_mm256_cvtepi32_pd(_mm256_castsi256_si128(total)),
                                   _mm256_cvtepi32_pd(_mm256_extracti128_si256(total, 1))};
        const __m256d one = _mm256_set1_pd(1.0);
        const __m256d low = _mm256_div_pd(one, totalD[0]), high = _mm256_div_pd(one, totalD[1]);
        const __m256i rounding = _mm256_srli_epi32(total, 1);
        __m256i word = _mm256_andnot_si256(
            none, _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(total, half), 16), 24));
        for (int shift = 0; shift < 24; shift += 8) {
            __m256i weighted = rounding, plain = half;
            for (int j = 0; j < 4; ++j) {
                const __m256i c = _mm256_and_si256(_mm256_srli_epi32(p[j], shift), byte);
                weighted = _mm256_add_epi32(weighted, _mm256_mullo_epi32(m[j], c));
                plain = _mm256_add_epi32(plain, _mm256_mullo_epi32(w[j], c));
            }
            const __m256i channel = _mm256_blendv_epi8(Quotients(weighted, low, high),
                                                       _mm256_srli_epi32(plain, 16), none);
            word = _mm256_or_si256(word, _mm256_slli_epi32(channel, shift));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), word);
    }
    for (; k < n; ++k) out[k] = MixAt(q, k);
}

#else

void MixAvx2(Color* out, const Quads& q, i64 n)
{
    for (i64 k = 0; k < n; ++k) out[k] = MixAt(q, k);
}

#endif

// Smooth: as Nearest, the sums inside [-65024, 131072 · side + 65536); the
// neighbours gathered first, then mixed (eight at a time with `vector`).
void Smooth(Color* out, i64 n, i64 a, i64 b, i64 dA, i64 dB, const Source& s, bool vector)
{
    Quads q;
    const Color clear(0);
    for (i64 k = 0; k < n; ++k, a += dA, b += dB) {
        const i64 ca = a + kHalf, cb = b + kHalf;  // from the centre of pixel -1: > 0
        const i64 u = ca >> 17, v = cb >> 17;      // the second column and row
        q.fx[k] = u32(ca >> 9) & 255;
        q.fy[k] = u32(cb >> 9) & 255;
        if (u >= 1 && u < s.w && v >= 1 && v < s.h) {
            const Color* p = s.base + (u - 1) * s.dx + (v - 1) * s.dy;
            q.p[0][k] = p[0];
            q.p[1][k] = p[s.dx];
            q.p[2][k] = p[s.dy];
            q.p[3][k] = p[s.dx + s.dy];
            continue;
        }
        const bool left = u >= 1, right = u < s.w, top = v >= 1, bottom = v < s.h;
        q.p[0][k] = left && top ? s.At(u - 1, v - 1) : clear;
        q.p[1][k] = right && top ? s.At(u, v - 1) : clear;
        q.p[2][k] = left && bottom ? s.At(u - 1, v) : clear;
        q.p[3][k] = right && bottom ? s.At(u, v) : clear;
    }
    if (vector) {
        MixAvx2(out, q, n);
        return;
    }
    for (i64 k = 0; k < n; ++k) out[k] = MixAt(q, k);
}

// Whether the source's pixels and the target's share a word. Canvases of
// one stride are placed in one grid (as parts of one image are); others
// are taken to share whenever their memory meets.
bool SharePixels(const Canvas& target, const Canvas& source)
{
    const auto address = [](const Canvas& c, i64 row, i64 column) {
        return reinterpret_cast<std::uintptr_t>(c.pixels + row * c.stride + column);
    };
    if (address(target, 0, 0) >= address(source, source.height - 1, source.width) ||
        address(source, 0, 0) >= address(target, target.height - 1, target.width))
        return false;
    const i64 stride = target.stride;
    if (source.stride != stride || target.width > stride || source.width > stride) return true;
    const i64 diff = source.pixels - target.pixels;
    const i64 column = ((diff % stride) + stride) % stride, row = (diff - column) / stride;
    // Source pixel (sx, sy) is target pixel (sx + column, sy + row), or
    // (sx + column - stride, sy + row + 1).
    for (const i64 k : {i64(0), i64(1)}) {
        const i64 left = column - k * stride, top = row + k;
        if (left < target.width && left + source.width > 0 && top < target.height &&
            top + source.height > 0)
            return true;
    }
    return false;
}

}  // namespace

void BlitRotated(const Canvas& target, int x, int y, const Canvas& source, double degrees,
                 double scale, const BlitOptions& options)
{
    if (!raster::Unshift(target, x, y)) return;
    if (target.Empty() || source.Empty() || options.scale < 1) return;
    if (!std::isfinite(degrees) || !std::isfinite(scale) || !(scale > 0)) return;
    if (target.mode != DrawMode::Copy && options.tint.Alpha() == 0) return;  // every alpha 0
    const double whole = scale * options.scale;
    if (!std::isfinite(whole) || !(whole > 0)) return;
    const Turn turn = TurnOf(degrees);
    const double cd = std::round(65536.0 * turn.cos / whole),
                 sd = std::round(65536.0 * turn.sin / whole);
    // From 2^48 on no pixel centre lands inside: with a = A - 65536w, b = B -
    // 65536h and |DX|, |DY| >= 1, a² + b² = (C² + S²)(DX² + DY²) >= 2^97, while
    // inside a² + b² < 2^32 ((w + 1)² + (h + 1)²) <= 2^95.
    const double far = 281474976710656.0;  // 2^48
    if (!(std::fabs(cd) < far) || !(std::fabs(sd) < far)) return;
    if (SharePixels(target, source)) return;
    const i64 c = i64(cd), s = i64(sd);
    const i64 w = source.width, h = source.height;
    const bool smooth = options.smooth;
    // Where the sums must lie: A in [loA, hiA), B in [loB, hiB).
    const i64 loA = smooth ? -kHalf + 512 : 0, hiA = kPixel * w + (smooth ? kHalf : 0);
    const i64 loB = smooth ? -kHalf + 512 : 0, hiB = kPixel * h + (smooth ? kHalf : 0);

    // The rows the turned source can reach: with a = A - 65536w and b = B -
    // 65536h, DY = (S · a + C · b) / (C² + S²), so |DY| <= M = (|S| · maxA +
    // |C| · maxB) / (C² + S²); a scale so large that C = S = 0 covers all.
    const i128 den = i128(c) * c + i128(s) * s;
    i64 top = 0, bottom = target.height;  // rows top <= py < bottom
    if (den != 0) {
        const i128 maxA = kHalf * w + (smooth ? kHalf : 0), maxB = kHalf * h + (smooth ? kHalf : 0);
        const i128 m = ((s < 0 ? -i128(s) : i128(s)) * maxA + (c < 0 ? -i128(c) : i128(c)) * maxB) /
                       den;  // |2(py - y) + 1| <= m
        if (m == 0) return;
        top = i64(std::max<i128>(i128(y) - (m + 1) / 2, 0));
        bottom = i64(std::min<i128>(i128(y) + (m - 1) / 2 + 1, target.height));
    }

    const Source from{source.pixels + (options.flipX ? w - 1 : 0) +
                          (options.flipY ? (h - 1) * i64(source.stride) : 0),
                      options.flipX ? -1 : 1, options.flipY ? -i64(source.stride) : source.stride,
                      w, h};
    const bool white = options.tint.argb == 0xFFFFFFFFu;
    const bool direct = white && target.mode == DrawMode::Copy;
    const bool vector = Gathers();
    void (*const nearest)(Color*, i64, i64, i64, i64, i64, const Source&) =
        vector && Fits(from) ? NearestAvx2 : Nearest;
    const i128 e = 1 - 2 * i128(x);  // DX = 2 px + e
    Color buffer[kChunk];
    for (i64 py = top; py < bottom; ++py) {
        const i128 dy = 2 * (i128(py) - y) + 1;
        const i128 a0 = i128(kHalf) * w + i128(c) * e + i128(s) * dy;  // A at px = 0
        const i128 b0 = i128(kHalf) * h - i128(s) * e + i128(c) * dy;
        i64 first = 0, last = target.width;
        Cut(a0, 2 * i128(c), loA, hiA, first, last);
        Cut(b0, -2 * i128(s), loB, hiB, first, last);
        if (first >= last) continue;
        i64 a = i64(a0 + 2 * i128(c) * first), b = i64(b0 - 2 * i128(s) * first);
        Color* dst = target.pixels + py * target.stride + first;
        for (i64 px = first; px < last; px += kChunk) {
            const i64 n = std::min(kChunk, last - px);
            Color* out = direct ? dst + (px - first) : buffer;
            if (smooth)
                Smooth(out, n, a, b, 2 * c, -2 * s, from, vector);
            else
                nearest(out, n, a, b, 2 * c, -2 * s, from);
            a += 2 * c * n;
            b -= 2 * s * n;
            if (direct) continue;
            if (!white) TintRow(buffer, buffer, n, options.tint);
            StoreRow(target.mode, dst + (px - first), buffer, n);
        }
    }
}

void BlitRotated(int x, int y, const Canvas& source, double degrees, double scale,
                 const BlitOptions& options)
{
    BlitRotated(ScreenCanvas("BlitRotated"), x, y, source, degrees, scale, options);
}
