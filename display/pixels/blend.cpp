/*
 * Draws one colour over a run of pixels, or one row of pixels over another, by blending, adding,
 * masking or tinting. The public functions at the end forward through `loops`, a table of function
 * pointers that Choose fills once from the environment and the processor. Each vector loop handles
 * whole groups and hands its remainder down, avx2 to sse2 and sse2 to plain, so on the AVX2 path a
 * row of 15 goes as 8, 4 and 3 pixels. The plain loops apply the per-pixel functions, and the
 * vector ones have to give the same bytes, or the end of a row would differ from its start.
 */
#include "display/blend.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Plain loops over the formula, and on x86-64 the same arithmetic in 16-bit
// lanes with SSE2 (4 pixels a turn) and AVX2 (8): every intermediate value
// fits, since s·a + d·(255 − a) <= 255 · 255 and Div255's sums stay below
// 2^16, and Div255 itself is one multiply: (t · 257) >> 16 equals
// (t + (t >> 8)) >> 8 for every 16-bit t. The alpha lane is the colour
// formula with the source's alpha channel taken as 255, since
// round((255·a + d_a·(255 − a)) / 255) = a + round(d_a·(255 − a) / 255).

namespace {

namespace plain {

// Also finishes the vector versions, which leave it at most three pixels. A count of 0 draws
// nothing.
void BlendSpan(Color* first, std::ptrdiff_t count, Color color)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i] = Blend(first[i], color);
}

void AddSpan(Color* first, std::ptrdiff_t count, Color color)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i] = Add(first[i], color);
}

void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) dst[i] = Blend(dst[i], src[i]);
}

void AddRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) dst[i] = Add(dst[i], src[i]);
}

// A source pixel is copied whole or not at all: alpha 1 replaces the destination as fully as alpha
// 255 does, and the copied word keeps its own alpha.
void MaskRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    for (std::ptrdiff_t i = 0; i < count; ++i)
        if (src[i].argb >> 24 != 0) dst[i].argb = src[i].argb;
}

// The destination is overwritten without being read, unlike in the other row loops.
void TintRow(Color* dst, const Color* src, std::ptrdiff_t count, Color tint)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) dst[i] = Tint(src[i], tint);
}

}  // namespace plain

// One complete set of loops. The tables below fill it by position, and several members share a
// type, so two entries in the wrong order would still compile and draw with the wrong operation.
struct Loops {
    const char* name;
    void (*blendSpan)(Color*, std::ptrdiff_t, Color);
    void (*addSpan)(Color*, std::ptrdiff_t, Color);
    void (*blendRow)(Color*, const Color*, std::ptrdiff_t);
    void (*addRow)(Color*, const Color*, std::ptrdiff_t);
    void (*maskRow)(Color*, const Color*, std::ptrdiff_t);
    void (*tintRow)(Color*, const Color*, std::ptrdiff_t, Color);
};

constexpr Loops kPlain{"plain",       plain::BlendSpan, plain::AddSpan, plain::BlendRow,
                       plain::AddRow, plain::MaskRow,   plain::TintRow};

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace {

// Lanes of two pixels in 16 bits each: blue, green, red, alpha.
inline __m128i Lanes(std::uint16_t b, std::uint16_t g, std::uint16_t r, std::uint16_t a)
{
    // setr takes the lowest lane first, so blue lands where unpacking the low byte of a pixel word
    // puts it. The pixel is given twice because 128 bits hold two pixels once their channels are
    // widened.
    return _mm_setr_epi16(short(b), short(g), short(r), short(a), short(b), short(g), short(r),
                          short(a));
}

inline __m128i Lanes(Color c)
{
    return Lanes(std::uint16_t(c.Blue()), std::uint16_t(c.Green()), std::uint16_t(c.Red()),
                 std::uint16_t(c.Alpha()));
}

// What the span loops need of their colour, in 16-bit lanes: for Blend,
// s·a + 128 (alpha lane 255·a + 128) and 255 − a; for Add, round(s·a / 255)
// (alpha lane a) as bytes and the destination's factors 255, 255, 255, 255 − a.
struct SpanColor {
    __m128i blendAdd, inverse, addBytes, addFactor;
};

// Does the multiplications that depend on the colour alone once per span. For alpha 128 and red
// 200, blendAdd's red lane is 200 · 128 + 128 = 25728, inverse is 127 and addBytes' red is
// round(25600 / 255) = 100. The largest product, 255 · 255 + 128 = 65153, still fits an unsigned
// 16-bit lane.
SpanColor Prepare(Color color)
{
    const std::uint32_t a = color.Alpha(), ia = 255 - a;
    auto times = [a](std::uint32_t s) { return std::uint16_t(s * a + 128); };
    auto div = [a](std::uint32_t s) { return std::uint16_t(blend::Div255(s * a)); };
    SpanColor out{};
    out.blendAdd = Lanes(times(color.Blue()), times(color.Green()), times(color.Red()), times(255));
    out.inverse = _mm_set1_epi16(short(ia));
    const __m128i bytes =
        Lanes(div(color.Blue()), div(color.Green()), div(color.Red()), std::uint16_t(a));
    // Packing the two pixels with themselves gives four, the number the SSE2 span loop adds at a
    // time.
    out.addBytes = _mm_packus_epi16(bytes, bytes);
    // A factor of 255 passes through Div255 as the same value, so the destination's colours stay
    // whole and its alpha alone is scaled down.
    out.addFactor = Lanes(255, 255, 255, std::uint16_t(ia));
    return out;
}

namespace sse2 {

// The multiply must be the unsigned one: sums above 32767 would count as negative in a signed
// lane. For 38300 it gives (38428 · 257) >> 16 = 150.
inline __m128i Div255(__m128i x)  // x <= 255 · 255 in each lane
{
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha in its four lanes.
inline __m128i Alphas(__m128i s16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
}

// The two weights add up to 255, which keeps each sum within Div255's range. With s = 200, a = 128
// and d = 100 a lane holds 25600 + 12700 = 38300, and the result is 150.
inline __m128i BlendLanes(__m128i s16, __m128i d16)
{
    const __m128i a = Alphas(s16);
    // For a value of 0 to 255, flipping the low eight bits is the same as 255 − a: 128 becomes
    // 127.
    const __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(255));
    const __m128i s = _mm_or_si128(s16, Lanes(0, 0, 0, 255));
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d16, ia)));
}

// round(s·a / 255) (alpha lane: a) and round(d·f / 255), f = 255 or 255 − a.
inline void AddLanes(__m128i s16, __m128i d16, __m128i& source, __m128i& dest)
{
    // Taken before the alpha lane of s16 is forced to 255 below, since the weight has to be the
    // pixel's real alpha.
    const __m128i a = Alphas(s16);
    const __m128i factor =
        _mm_or_si128(_mm_xor_si128(a, _mm_set1_epi16(255)), Lanes(255, 255, 255, 0));
    source = Div255(_mm_mullo_epi16(_mm_or_si128(s16, Lanes(0, 0, 0, 255)), a));
    dest = Div255(_mm_mullo_epi16(d16, factor));
}

// The unaligned forms are needed because a span can start at any pixel, not just at a multiple of
// 16 bytes.
inline __m128i Load(const Color* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(Color* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

void BlendSpan(Color* first, std::ptrdiff_t count, Color color)
{
    const SpanColor c = Prepare(color);
    // Interleaving with zero widens each byte to a 16-bit lane.
    const __m128i zero = _mm_setzero_si128();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(first + i);
        auto lanes = [&](__m128i d16) {
            // blendAdd already carries the rounding 128, so this is Div255 without its own
            // addition; calling Div255 here would round twice.
            return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d16, c.inverse), c.blendAdd),
                                   _mm_set1_epi16(257));
        };
        // The low half goes first to keep the pixels in order. The lanes are at most 255, so the
        // saturating pack does not change them.
        Store(first + i, _mm_packus_epi16(lanes(_mm_unpacklo_epi8(d, zero)),
                                          lanes(_mm_unpackhi_epi8(d, zero))));
    }
    plain::BlendSpan(first + i, count - i, color);
}

void AddSpan(Color* first, std::ptrdiff_t count, Color color)
{
    const SpanColor c = Prepare(color);
    const __m128i zero = _mm_setzero_si128();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(first + i);
        const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), c.addFactor));
        const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), c.addFactor));
        // The saturating add stops colours at 255, so 200 + 100 gives 255 and does not wrap to 44.
        // The alpha byte cannot pass 255, as the destination's share was scaled by 255 − a.
        Store(first + i, _mm_adds_epu8(_mm_packus_epi16(lo, hi), c.addBytes));
    }
    plain::AddSpan(first + i, count - i, color);
}

void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m128i zero = _mm_setzero_si128(), alpha = _mm_set1_epi32(int(0xFF000000u));
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i);
        // Sprites are mostly clear or solid: four of either need no arithmetic.
        const int solid = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha));
        // All 16 byte flags set means four alphas of 255. The formula would give the source
        // itself, so storing it is exact and the destination need not be loaded.
        if (solid == 0xFFFF) {
            Store(dst + i, s);
            continue;
        }
        // With alpha 0 the formula gives back the destination, so nothing is read or written. A
        // group mixing clear, solid and partial pixels takes the arithmetic below.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero)) == 0xFFFF) continue;
        const __m128i d = Load(dst + i);
        const __m128i lo = BlendLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        Store(dst + i, _mm_packus_epi16(lo, hi));
    }
    plain::BlendRow(dst + i, src + i, count - i);
}

void AddRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m128i zero = _mm_setzero_si128();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i), d = Load(dst + i);
        __m128i slo, dlo, shi, dhi;
        AddLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), slo, dlo);
        AddLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), shi, dhi);
        // Source and destination shares are rounded separately and then added with saturation, as
        // in AddSpan. For alpha 128 over alpha 255 the alpha bytes are 128 + 127 = 255.
        Store(dst + i, _mm_adds_epu8(_mm_packus_epi16(slo, shi), _mm_packus_epi16(dlo, dhi)));
    }
    plain::AddRow(dst + i, src + i, count - i);
}

void MaskRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i), d = Load(dst + i);
        // All ones in each pixel whose source alpha is 0, zero elsewhere. The next line uses it to
        // pick whole pixels, as SSE2 has no blend instruction; pixels that are kept are written
        // back with their own value.
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(s, alpha), _mm_setzero_si128());
        Store(dst + i, _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, s)));
    }
    plain::MaskRow(dst + i, src + i, count - i);
}

void TintRow(Color* dst, const Color* src, std::ptrdiff_t count, Color tint)
{
    // The tint's alpha lane is kept as it is, so source alpha is scaled like the colours: a
    // channel of 200 under a tint of 128 becomes round(25600 / 255) = 100.
    const __m128i zero = _mm_setzero_si128(), t = Lanes(tint);
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(src + i);
        const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), t));
        const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), t));
        Store(dst + i, _mm_packus_epi16(lo, hi));
    }
    plain::TintRow(dst + i, src + i, count - i, tint);
}

}  // namespace sse2

constexpr Loops kSse2{"sse2",       sse2::BlendSpan, sse2::AddSpan, sse2::BlendRow,
                      sse2::AddRow, sse2::MaskRow,   sse2::TintRow};

// The same, eight pixels a turn. 256-bit unpacks and packs work within each
// 128-bit half, so unpacking and packing again keeps the pixels' order.
namespace avx2 {

// Lets the compiler use AVX2 in the marked functions alone, while the rest of the file is built
// for the ordinary target. They may therefore run only after the processor check in Choose, and a
// new function here that uses 256-bit intrinsics needs the mark too.
#define BC_AVX2 __attribute__((target("avx2")))

BC_AVX2 inline __m256i Wide(__m128i lanes) { return _mm256_broadcastsi128_si256(lanes); }

BC_AVX2 inline __m256i Div255(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

BC_AVX2 inline __m256i Alphas(__m256i s16)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
}

BC_AVX2 inline __m256i Load(const Color* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
BC_AVX2 inline void Store(Color* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// In 128-bit halves: on the processors measured a span (a load and a store
// to one address) runs faster so than in 256-bit vectors.
BC_AVX2 void BlendSpan(Color* first, std::ptrdiff_t count, Color color)
{
    const std::uint32_t a = color.Alpha();
    // Each 16-bit lane is a pair of byte weights, a in the low byte and 255 − a in the high one.
    // That order must match the unpacking below, which puts the colour's byte before the
    // destination's.
    const __m128i weights = _mm_set1_epi16(short((255 - a) << 8 | a));
    const __m128i flip = _mm_set1_epi8(-128);
    // The alpha byte is forced to 255 for the alpha formula; the real alpha is already in the
    // weights.
    const __m128i values = _mm_xor_si128(_mm_set1_epi32(int(color.argb | 0xFF000000u)), flip);
    const __m128i top = _mm_set1_epi16(short(0x8000)), m257 = _mm_set1_epi16(257);
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i d0 = _mm_xor_si128(sse2::Load(first + i), flip);
        const __m128i d1 = _mm_xor_si128(sse2::Load(first + i + 4), flip);
        // Flipping the top bit of a byte makes it the signed value v − 128, which maddubs needs in
        // its second operand. For s = 200, a = 128 and d = 100 a lane is 72 · 128 − 28 · 127 =
        // 5660; flipping its top bit below adds 32768, giving 38428, the rounded sum BlendLanes
        // reaches, and so 150.
        const __m128i lo0 = _mm_maddubs_epi16(weights, _mm_unpacklo_epi8(values, d0));
        const __m128i hi0 = _mm_maddubs_epi16(weights, _mm_unpackhi_epi8(values, d0));
        const __m128i lo1 = _mm_maddubs_epi16(weights, _mm_unpacklo_epi8(values, d1));
        const __m128i hi1 = _mm_maddubs_epi16(weights, _mm_unpackhi_epi8(values, d1));
        sse2::Store(first + i, _mm_packus_epi16(_mm_mulhi_epu16(_mm_xor_si128(lo0, top), m257),
                                                _mm_mulhi_epu16(_mm_xor_si128(hi0, top), m257)));
        sse2::Store(first + i + 4,
                    _mm_packus_epi16(_mm_mulhi_epu16(_mm_xor_si128(lo1, top), m257),
                                     _mm_mulhi_epu16(_mm_xor_si128(hi1, top), m257)));
    }
    // Up to seven pixels remain: one more group of four at most, then the plain loop.
    sse2::BlendSpan(first + i, count - i, color);
}

BC_AVX2 void AddSpan(Color* first, std::ptrdiff_t count, Color color)
{
    const SpanColor c = Prepare(color);
    const __m256i bytes = Wide(c.addBytes), factor = Wide(c.addFactor);
    const __m256i zero = _mm256_setzero_si256();
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = Load(first + i);
        const __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), factor));
        const __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), factor));
        Store(first + i, _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), bytes));
    }
    sse2::AddSpan(first + i, count - i, color);
}

// Eight sources over eight destinations with one multiply-add per four
// channels: with values taken as v - 128 (signed bytes) and the weights a
// and 255 - a (the alpha byte of ~s) as unsigned ones, maddubs gives
// s·a + d·(255 − a) − 128·255, which fits in 16 signed bits exactly; adding
// 128·255 + 128 back is flipping the top bit, and Div255's multiply follows.
BC_AVX2 inline __m256i Blend8(__m256i s, __m256i d)
{
    const __m256i flip = _mm256_set1_epi8(-128);
    // After s is interleaved with its complement, bytes 6 and 7 of each 8-byte pixel are a and 255
    // − a. This shuffle copies that pair over all four channels. The indices repeat because the
    // shuffle works within each 128-bit half.
    const __m256i weights =
        _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7,
                         6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i inverse = _mm256_xor_si256(s, _mm256_set1_epi32(-1));
    // Alpha becomes 255 in the values only; the weights are taken from the untouched s.
    const __m256i values =
        _mm256_xor_si256(_mm256_or_si256(s, _mm256_set1_epi32(int(0xFF000000u))), flip);
    const __m256i dest = _mm256_xor_si256(d, flip);
    const __m256i top = _mm256_set1_epi16(short(0x8000)), m257 = _mm256_set1_epi16(257);
    const __m256i lo =
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_unpacklo_epi8(s, inverse), weights),
                             _mm256_unpacklo_epi8(values, dest));
    const __m256i hi =
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_unpackhi_epi8(s, inverse), weights),
                             _mm256_unpackhi_epi8(values, dest));
    return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_xor_si256(lo, top), m257),
                               _mm256_mulhi_epu16(_mm256_xor_si256(hi, top), m257));
}

BC_AVX2 void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load(src + i);
        // testc is true when no alpha bit is missing from s, and testz below when none is set.
        // Both shortcuts give what Blend8 would, without touching the destination's old pixels.
        if (_mm256_testc_si256(s, alpha)) {  // all eight solid
            Store(dst + i, s);
            continue;
        }
        if (_mm256_testz_si256(s, alpha)) continue;  // all eight clear
        Store(dst + i, Blend8(s, Load(dst + i)));
    }
    sse2::BlendRow(dst + i, src + i, count - i);
}

BC_AVX2 inline void AddLanes(__m256i s16, __m256i d16, __m256i& source, __m256i& dest)
{
    const __m256i a = Alphas(s16);
    // Colour lanes get 255 and so keep the destination whole; the alpha lane keeps 255 − a.
    const __m256i factor =
        _mm256_or_si256(_mm256_xor_si256(a, _mm256_set1_epi16(255)), Wide(Lanes(255, 255, 255, 0)));
    source = Div255(_mm256_mullo_epi16(_mm256_or_si256(s16, Wide(Lanes(0, 0, 0, 255))), a));
    dest = Div255(_mm256_mullo_epi16(d16, factor));
}

BC_AVX2 void AddRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m256i zero = _mm256_setzero_si256();
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load(src + i), d = Load(dst + i);
        __m256i slo, dlo, shi, dhi;
        AddLanes(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), slo, dlo);
        AddLanes(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), shi, dhi);
        Store(dst + i,
              _mm256_adds_epu8(_mm256_packus_epi16(slo, shi), _mm256_packus_epi16(dlo, dhi)));
    }
    sse2::AddRow(dst + i, src + i, count - i);
}

BC_AVX2 void MaskRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load(src + i), d = Load(dst + i);
        const __m256i clear =
            _mm256_cmpeq_epi32(_mm256_and_si256(s, alpha), _mm256_setzero_si256());
        // Takes d where the mask is set and s elsewhere, so swapping the first two arguments would
        // invert the mask.
        Store(dst + i, _mm256_blendv_epi8(s, d, clear));
    }
    sse2::MaskRow(dst + i, src + i, count - i);
}

BC_AVX2 void TintRow(Color* dst, const Color* src, std::ptrdiff_t count, Color tint)
{
    const __m256i zero = _mm256_setzero_si256(), t = Wide(Lanes(tint));
    std::ptrdiff_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load(src + i);
        const __m256i lo = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), t));
        const __m256i hi = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), t));
        Store(dst + i, _mm256_packus_epi16(lo, hi));
    }
    sse2::TintRow(dst + i, src + i, count - i, tint);
}

#undef BC_AVX2

}  // namespace avx2

constexpr Loops kAvx2{"avx2",       avx2::BlendSpan, avx2::AddSpan, avx2::BlendRow,
                      avx2::AddRow, avx2::MaskRow,   avx2::TintRow};

// The best loops the processor runs, or the lesser one BC_BLEND names.
// Read once.
Loops Choose()
{
    const char* forced = std::getenv("BC_BLEND");
    // An unset or unknown value falls through to the processor check. So does "avx2", which means
    // that the variable can lower the choice but cannot force AVX2 on a processor without it.
    if (forced != nullptr && std::strcmp(forced, "plain") == 0) return kPlain;
    if (forced != nullptr && std::strcmp(forced, "sse2") == 0) return kSse2;
    // SSE2 needs no check, being part of every x86-64 processor.
    return __builtin_cpu_supports("avx2") ? kAvx2 : kSse2;
}

}  // namespace

#else

namespace {
// Other targets have the plain loops alone, and BC_BLEND is not read.
Loops Choose() { return kPlain; }
}  // namespace

#endif

namespace {
// Filled during static initialisation and constant from then on, so the functions below call
// through it without a check or a lock. A later change to BC_BLEND has no effect.
const Loops loops = Choose();
}  // namespace

void BlendSpan(Color* first, std::ptrdiff_t count, Color color)
{
    loops.blendSpan(first, count, color);
}

void AddSpan(Color* first, std::ptrdiff_t count, Color color)
{
    loops.addSpan(first, count, color);
}

void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count)
{
    loops.blendRow(dst, src, count);
}

void AddRow(Color* dst, const Color* src, std::ptrdiff_t count) { loops.addRow(dst, src, count); }

void MaskRow(Color* dst, const Color* src, std::ptrdiff_t count) { loops.maskRow(dst, src, count); }

void TintRow(Color* dst, const Color* src, std::ptrdiff_t count, Color tint)
{
    loops.tintRow(dst, src, count, tint);
}

// The name of the chosen set, "plain", "sse2" or "avx2". It is a string literal, so the caller
// must not free it.
const char* BlendPath() { return loops.name; }
