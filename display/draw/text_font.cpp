// Text in a Font: the font shapes and renders (display/glyph_source.h), this
// places each glyph's coverage on the canvas, a row at a time, blended a
// pixel, four (SSE2) or eight (AVX2) at a time.
#include "display/draw/text_parts.h"

#include "display/blend.h"
#include "display/font.h"
#include "display/pixels/block.h"
#include "display/raster.h"

#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels at once where the processor has AVX2, chosen when the
// program runs.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BC_TEXT_AVX2 1
#define BC_AVX2 __attribute__((target("avx2")))
#endif

namespace {

using namespace raster;
using namespace text_bytes;

// Positions are in i64 pixels kept within +-2^62, so that no sum of them
// overflows whatever the font or the ints.

constexpr i64 kFar = i64(1) << 62;

i64 Clamp(i64 v) { return std::min(std::max(v, -kFar), kFar); }

// v * s for s >= 0, saturated to +-2^62.
i64 Times(i64 v, i64 s)
{
    if (s == 0) return 0;
    if (v > kFar / s) return kFar;
    if (v < -kFar / s) return -kFar;
    return v * s;
}

i64 FloorDiv(i64 a, i64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// A 26.6 value in whole pixels, halves up.
i64 Round26(i64 v) { return FloorDiv(v + 32, 64); }

// A run longer than this is shaped in parts cut between characters, so the
// shaper's buffers stay bounded whatever the text.
constexpr std::size_t kRunBytes = std::size_t(1) << 20;

// [p, end) as it is when well-formed, else a copy in `replaced` with each
// maximal ill-formed subpart replaced by U+FFFD. (The font's string, not a
// static: drawing may run on several threads, and the browser build has no
// thread-local storage.)
std::string_view WellFormed(const Byte* p, const Byte* end, std::string& replaced)
{
    for (const Byte* q = p; q < end;) {
        if (*q < 0x80) {
            ++q;
            continue;
        }
        const Byte* at = q;
        if (Decode(q, end) != kIllFormed) continue;
        replaced.assign(reinterpret_cast<const char*>(p), std::size_t(at - p));
        for (q = at; q < end;) {
            const Byte* from = q;
            if (Decode(q, end) == kIllFormed)
                replaced += "\xEF\xBF\xBD";
            else
                replaced.append(reinterpret_cast<const char*>(from), std::size_t(q - from));
        }
        return replaced;
    }
    return {reinterpret_cast<const char*>(p), std::size_t(end - p)};
}

// Each glyph of the run [p, stop) (no '\n' or '\t') from `pen` on, ill-formed
// parts replaced by U+FFFD: glyph(id, x, y) with its origin in pixels from the
// line's start and baseline. Returns the pen after the run.
template <class Sink>
i64 ShapeRun(const GlyphSource& g, bool smooth, const Byte* p, const Byte* stop, i64 pen,
             Sink&& glyph)
{
    std::string own;  // for a source that keeps none
    std::string& replaced = g.scratch != nullptr ? *g.scratch : own;
    while (p < stop) {
        // The part: up to kRunBytes, cut before a character's first byte.
        const Byte* end = stop;
        if (std::size_t(stop - p) > kRunBytes) {
            end = p + kRunBytes;
            while (end > p && (*end & 0xC0) == 0x80) --end;
            if (end == p) end = p + kRunBytes;  // continuation bytes only: ill-formed anyway
        }
        const std::string_view run = WellFormed(p, end, replaced);
        const ShapedGlyph* glyphs = nullptr;
        const std::size_t count = g.shape(g.font, run.data(), run.size(), smooth, &glyphs);
        for (std::size_t i = 0; i < count; ++i) {
            const ShapedGlyph& k = glyphs[i];
            glyph(k.glyph, Round26(pen + k.xOffset), -Round26(k.yOffset));
            pen = Clamp(pen + k.xAdvance);
        }
        p = end;
    }
    return pen;
}

// One line [p, stop): its runs between tabs, each tab moving the pen to the
// next multiple of 8 space advances. Returns the line's advance in pixels.
template <class Sink>
i64 ShapeLine(const GlyphSource& g, bool smooth, const Byte* p, const Byte* stop, Sink&& glyph)
{
    const i64 tab = 8 * i64(g.spaceAdvance[smooth ? 0 : 1]);
    i64 pen = 0;
    while (p < stop) {
        const void* found = std::memchr(p, '\t', std::size_t(stop - p));
        const Byte* t = found != nullptr ? static_cast<const Byte*>(found) : stop;
        if (t > p) pen = ShapeRun(g, smooth, p, t, pen, glyph);
        if (t == stop) break;
        if (tab > 0) pen = Clamp((FloorDiv(pen, tab) + 1) * tab);
        p = t + 1;
    }
    return Round26(pen);
}

i64 MeasureLine(const GlyphSource& g, bool smooth, const Byte* p, const Byte* stop)
{
    return ShapeLine(g, smooth, p, stop, [](std::uint32_t, i64, i64) {});
}

struct FontBox {
    i64 widest = 0;
    i64 lines = 0;  // up to the last with an advance
};

FontBox MeasureFontBox(const GlyphSource& g, bool smooth, const Byte* p, const Byte* end)
{
    FontBox box;
    for (i64 line = 1;; ++line) {
        const Byte* stop = FindNewline(p, end);
        const i64 advance = MeasureLine(g, smooth, p, stop);
        if (advance > 0) {
            box.widest = std::max(box.widest, advance);
            box.lines = line;
        }
        if (stop == end) return box;
        p = stop + 1;
    }
}

// Blend's formula on the four channels at once, each in a 16-bit lane of a
// 64-bit word: s·a + d·(255 − a) + 128 never passes 65535 there. Alpha's
// lane takes s = 255, which gives a + round(d_a·(255 − a) / 255) exactly.
constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FFull;
constexpr std::uint64_t kHalves = 0x0080008000800080ull;

constexpr std::uint64_t Spread(std::uint32_t word)
{
    std::uint64_t x = word;
    x = (x | x << 16) & 0x0000FFFF0000FFFFull;
    return (x | x << 8) & kLanes;
}

constexpr std::uint32_t Gather(std::uint64_t lanes)
{
    lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFull;
    return std::uint32_t(lanes | lanes >> 16);
}

// How glyph rows are blended: a pixel at a time, four at a time (SSE2) or
// eight (AVX2), as the blend loops are (BC_BLEND forces a lesser one, so
// that the tests run each on every machine).
enum class RowLoop { Plain, Sse2, Avx2 };

RowLoop ChooseRows()
{
    static const RowLoop loop = [] {
        const char* path = BlendPath();
#if defined(BC_TEXT_AVX2)
        if (std::strcmp(path, "avx2") == 0) return RowLoop::Avx2;
#endif
#if defined(__SSE2__)
        if (std::strcmp(path, "plain") != 0) return RowLoop::Sse2;
#endif
        (void)path;
        return RowLoop::Plain;
    }();
    return loop;
}

#if defined(BC_TEXT_AVX2)
// s·a + d·(255 − a), rounded and divided by 255, in 16-bit lanes.
BC_AVX2 inline __m256i Mix16(__m256i s, __m256i d, __m256i a)
{
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(s, a),
                         _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a))),
        _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_srli_epi16(sum, 8)), 8);
}
#endif

// Cuts [first, end) to what row j of the bitmap inks, where it keeps each
// row's extent; false when nothing of the row is left.
inline bool Inked(const GlyphBitmap& b, i64 j, i64& first, i64& end)
{
    if (b.rows != nullptr) {
        first = std::max<i64>(first, b.rows[j].first);
        end = std::min<i64>(end, b.rows[j].end);
    }
    return first < end;
}

// Writes one line's glyphs: the line's top-left corner on the canvas at
// (left, top), each font pixel a scale x scale block.
struct FontLine {
    Target t;
    i64 scale;
    Color color;
    std::uint64_t source;  // the colour's lanes, its alpha's lane 255
    bool add;
    RowLoop loop = RowLoop::Plain;  // ChooseRows(), plain when adding
#if defined(__SSE2__)
    __m128i source16 = _mm_setzero_si128();  // the same for two pixels, in 16-bit lanes
    __m128i color4 = _mm_setzero_si128();    // the colour in four pixels
#endif
    i64 left = 0, top = 0;
    // The font pixels, from the line's corner, whose blocks meet the canvas.
    i64 colFirst = 0, colEnd = 0, rowFirst = 0, rowEnd = 0;

    void Place(i64 x, i64 y)
    {
        left = x;
        top = y;
        colFirst = FloorDiv(-x, scale);
        colEnd = FloorDiv(t.width - x + scale - 1, scale);
        rowFirst = FloorDiv(-y, scale);
        rowEnd = FloorDiv(t.height - y + scale - 1, scale);
    }

    // The colour's alpha at coverage c: round(alpha * c / 255).
    std::uint32_t Alpha(std::uint32_t c) const
    {
        const std::uint32_t alpha = color.Alpha();
        return alpha == 255 ? c : blend::Div255(alpha * c);
    }

    // Coverage c onto *p, blended or, on an Add canvas, added.
    BC_ALWAYS_INLINE void Put(Color* p, std::uint32_t c) const
    {
        const std::uint32_t a = Alpha(c);
        if (a == 0) return;
        if (add) {
            *p = Add(*p, Color((color.argb & 0xFFFFFFu) | a << 24));
            return;
        }
        if (a == 255) {
            *p = color;
            return;
        }
        const std::uint64_t sum = source * a + Spread(p->argb) * (255 - a) + kHalves;
        p->argb = Gather(((sum + (sum >> 8 & kLanes)) >> 8) & kLanes);
    }

    // Coverages [i, end) of a row at scale 1 onto row[i ..], a pixel at a time.
    BC_ALWAYS_INLINE void PlainRow(Color* row, const std::uint8_t* coverage, i64 i, i64 end) const
    {
        for (; i < end; ++i)
            if (coverage[i] != 0) Put(row + i, coverage[i]);
    }

#if defined(__SSE2__)
    // Four pixels blended at once: the same formula in 16-bit lanes, two
    // pixels a register. `alphas` holds a byte a pixel.
    BC_ALWAYS_INLINE void Blend4(Color* p, std::uint32_t alphas) const
    {
        const __m128i zero = _mm_setzero_si128();
        __m128i a = _mm_cvtsi32_si128(int(alphas));
        a = _mm_unpacklo_epi8(a, a);
        a = _mm_unpacklo_epi16(a, a);  // each pixel's alpha in its four bytes
        const __m128i aLow = _mm_unpacklo_epi8(a, zero), aHigh = _mm_unpackhi_epi8(a, zero);
        const __m128i full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto blend = [&](__m128i dd, __m128i aa) {
            __m128i sum = _mm_add_epi16(_mm_mullo_epi16(source16, aa),
                                        _mm_mullo_epi16(dd, _mm_sub_epi16(full, aa)));
            sum = _mm_add_epi16(sum, half);
            return _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
        };
        const __m128i low = blend(_mm_unpacklo_epi8(d, zero), aLow);
        const __m128i high = blend(_mm_unpackhi_epi8(d, zero), aHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
    }

    // Four coverages, a byte each, onto p[0 .. 3]: nothing where all are
    // clear, the colour itself where it is opaque and all are full.
    BC_ALWAYS_INLINE void Four(Color* p, std::uint32_t four) const
    {
        if (four == 0) return;
        if (color.Alpha() == 255) {
            if (four == 0xFFFFFFFFu) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), color4);
                return;
            }
            Blend4(p, four);
            return;
        }
        std::uint32_t alphas = 0;
        for (int k = 0; k < 4; ++k) alphas |= Alpha(four >> (8 * k) & 0xFF) << (8 * k);
        Blend4(p, alphas);
    }

    // Coverages [i, end) of a row at scale 1 onto row[i ..], four at a time;
    // pixels up to row[room - 1] are on the canvas. A last group of one to
    // three goes as four with the rest clear (a clear pixel blends to
    // itself) when the four are on the canvas.
    BC_ALWAYS_INLINE void VectorRow(Color* row, const std::uint8_t* coverage, i64 i, i64 end,
                                    i64 room) const
    {
        for (; i + 4 <= end; i += 4) Four(row + i, Load<std::uint32_t>(coverage + i));
        if (i == end) return;
        if (i + 4 > room) {
            PlainRow(row, coverage, i, end);
            return;
        }
        std::uint32_t four = 0;
        for (i64 k = 0; i + k < end; ++k) four |= std::uint32_t(coverage[i + k]) << (8 * k);
        Four(row + i, four);
    }
#endif

#if defined(BC_TEXT_AVX2)
    // Eight pixels blended at once, as Blend4 does four. 256-bit unpacks
    // and packs work within each 128-bit half, the same for the pixels and
    // their alphas, so the pixels keep their order.
    BC_AVX2 BC_ALWAYS_INLINE void Blend8(Color* p, std::uint64_t alphas) const
    {
        const __m256i zero = _mm256_setzero_si256();
        __m128i a = _mm_cvtsi64_si128(static_cast<long long>(alphas));
        a = _mm_unpacklo_epi8(a, a);
        // Each pixel's alpha in its four bytes.
        const __m256i quads = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_unpacklo_epi16(a, a)), _mm_unpackhi_epi16(a, a), 1);
        const __m256i s = _mm256_broadcastsi128_si256(source16);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i low =
            Mix16(s, _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(quads, zero));
        const __m256i high =
            Mix16(s, _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(quads, zero));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_packus_epi16(low, high));
    }

    BC_AVX2 BC_ALWAYS_INLINE void Eight(Color* p, std::uint64_t eight) const
    {
        if (eight == 0) return;
        if (color.Alpha() == 255) {
            if (eight == ~std::uint64_t(0)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                                    _mm256_set1_epi32(int(color.argb)));
                return;
            }
            Blend8(p, eight);
            return;
        }
        std::uint64_t alphas = 0;
        for (int k = 0; k < 8; ++k)
            alphas |= std::uint64_t(Alpha(eight >> (8 * k) & 0xFF)) << (8 * k);
        Blend8(p, alphas);
    }

    // As VectorRow, eight at a time; `readable` coverage bytes follow
    // coverage[0]. A last group of one to seven goes as eight with the rest
    // clear where the eight are on the canvas and their coverage bytes in
    // the bitmap, else four at a time.
    BC_AVX2 BC_ALWAYS_INLINE void WideRow(Color* row, const std::uint8_t* coverage, i64 i, i64 end,
                                          i64 room, i64 readable) const
    {
        for (; i + 8 <= end; i += 8) Eight(row + i, Load<std::uint64_t>(coverage + i));
        if (i == end) return;
        if (i + 8 <= room && i + 8 <= readable) {
            const std::uint64_t kept = ~std::uint64_t(0) >> (64 - 8 * (end - i));
            Eight(row + i, Load<std::uint64_t>(coverage + i) & kept);
            return;
        }
        VectorRow(row, coverage, i, end, room);
    }

    // Rows j0 to j1 of the bitmap at scale 1, columns i0 to i1 at most.
    BC_AVX2 void WideRows(const GlyphBitmap& b, i64 x, i64 y, i64 i0, i64 i1, i64 j0, i64 j1) const
    {
        for (i64 j = j0; j < j1; ++j) {
            const std::uint8_t* coverage = b.coverage + j * b.width;
            i64 first = i0, end = i1;
            if (!Inked(b, j, first, end)) continue;
            WideRow(t.pixels + (top + y + j) * t.stride + left + x, coverage, first, end,
                    colEnd - x, (b.height - j) * i64(b.width));
        }
    }
#endif

    // The bitmap with its top-left pixel at (x, y) font pixels from the
    // corner; in each row only the columns its extent holds.
    void Glyph(const GlyphBitmap& b, i64 x, i64 y) const
    {
        const i64 i0 = std::max<i64>(colFirst - x, 0), i1 = std::min<i64>(colEnd - x, b.width);
        const i64 j0 = std::max<i64>(rowFirst - y, 0), j1 = std::min<i64>(rowEnd - y, b.height);
        if (i0 >= i1 || j0 >= j1) return;
#if defined(BC_TEXT_AVX2)
        if (scale == 1 && loop == RowLoop::Avx2) {
            WideRows(b, x, y, i0, i1, j0, j1);
            return;
        }
#endif
        for (i64 j = j0; j < j1; ++j) {
            const std::uint8_t* coverage = b.coverage + j * b.width;
            i64 first = i0, end = i1;
            if (!Inked(b, j, first, end)) continue;
            if (scale == 1) {
                Color* row = t.pixels + (top + y + j) * t.stride + left + x;
#if defined(__SSE2__)
                if (loop != RowLoop::Plain) {
                    VectorRow(row, coverage, first, end, colEnd - x);
                    continue;
                }
#endif
                PlainRow(row, coverage, first, end);
                continue;
            }
            const i64 rowTop = std::max<i64>(top + (y + j) * scale, 0);
            const i64 rowBottom = std::min<i64>(top + (y + j + 1) * scale, t.height);
            for (i64 i = first; i < end; ++i) {
                const std::uint32_t a = Alpha(coverage[i]);
                if (a == 0) continue;
                const Color s((color.argb & 0xFFFFFFu) | a << 24);
                const i64 l = std::max<i64>(left + (x + i) * scale, 0);
                const i64 r = std::min<i64>(left + (x + i + 1) * scale, t.width);
                for (i64 py = rowTop; py < rowBottom; ++py) {
                    Color* p = t.pixels + py * t.stride + l;
                    if (add)
                        AddSpan(p, r - l, s);
                    else
                        BlendSpan(p, r - l, s);
                }
            }
        }
    }
};

Point DrawInFont(const Canvas& target, int x, int y, std::string_view text, Color color,
                 const TextOptions& options)
{
    const GlyphSource& g = options.font->Glyphs();
    const bool smooth = options.smooth;
    const i64 scale = options.scale;
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = p + text.size();
    const i64 lineStep = Times(g.lineHeight, scale);
    Target t;
    const bool drawn = GetTarget(target, t) && color.Alpha() != 0;
    const bool aligned = options.align != TextAlign::Left;
    FontBox box;
    if (aligned) box = MeasureFontBox(g, smooth, p, end);
    if (aligned && options.fillBackground && box.lines > 0)
        FillRect(target, x, y, Saturate(Clamp(x + Times(box.widest, scale))),
                 Saturate(Clamp(y + Times(box.lines, lineStep))), options.background);
    FontLine line{t, scale, color, Spread(color.argb | 0xFF000000u), target.mode == DrawMode::Add};
#if defined(__SSE2__)
    line.source16 =
        _mm_unpacklo_epi8(_mm_set1_epi32(int(color.argb | 0xFF000000u)), _mm_setzero_si128());
    line.color4 = _mm_set1_epi32(int(color.argb));
#endif
    line.loop = line.add ? RowLoop::Plain : ChooseRows();
    i64 lineX = x, lineTop = y, advance = 0;
    for (i64 k = 0;; ++k) {
        const Byte* stop = FindNewline(p, end);
        lineTop = Clamp(y + Times(k, lineStep));
        lineX = x;
        if (aligned) {
            i64 shift = Times(box.widest - MeasureLine(g, smooth, p, stop), scale);
            if (options.align == TextAlign::Center) shift /= 2;
            lineX = Clamp(x + shift);
        } else if (options.fillBackground && t.pixels != nullptr) {
            const i64 width = MeasureLine(g, smooth, p, stop);
            if (width > 0)
                WithPen(target.mode, options.background, [&](auto pen) {
                    Block(t, lineX, lineTop, Clamp(lineX + Times(width, scale)),
                          Clamp(lineTop + lineStep), pen);
                });
        }
        line.Place(lineX, lineTop);
        const i64 baseline = g.ascent;
        advance = ShapeLine(g, smooth, p, stop, [&](std::uint32_t glyph, i64 gx, i64 gy) {
            if (!drawn) return;
            const GlyphBitmap* b = g.render(g.font, glyph, smooth);
            if (b->width > 0) line.Glyph(*b, gx + b->left, baseline + gy - b->top);
        });
        if (stop == end) break;
        p = stop + 1;
    }
    return {Saturate(Clamp(lineX + Times(advance, scale))), Saturate(lineTop)};
}

}  // namespace

Point DrawTextInFont(const Canvas& target, int x, int y, std::string_view text, Color color,
                     const TextOptions& options)
{
    return DrawInFont(target, x, y, text, color, options);
}

Size TextSizeInFont(std::string_view text, const TextOptions& options)
{
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const FontBox box = MeasureFontBox(options.font->Glyphs(), options.smooth, p, p + text.size());
    if (box.lines == 0) return {};
    const i64 scale = options.scale;
    return {Saturate(Times(box.widest, scale)),
            Saturate(Times(Times(box.lines, options.font->LineHeight()), scale))};
}
