// DrawText and TextSize, and the built-in font's cells: the 6 x 13 glyphs
// written a cell at a time, or a pixel row at a time across a batch of whole
// cells. Text in a Font is placed by text_font.cpp.
#include "display/text.h"
#include "display/draw/screen_canvas.h"
#include "display/draw/text_parts.h"

#include "display/blend.h"
#include "display/font.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"
#include "display/pixels/span.h"
#include "display/raster.h"
#include "display/screen.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
// Sixteen pixels a store where the processor has AVX-512, eight where it
// has AVX2, chosen when the program runs (display/pixels/span.h).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BC_CELLS_WIDE 1
#define BC_AVX2 __attribute__((target("avx2")))
#define BC_AVX512 __attribute__((target("avx2,avx512f")))
#endif

namespace {

using namespace raster;
using namespace text_bytes;

// The glyphs: 13 row masks each, bit 0 the leftmost pixel.
constexpr std::uint8_t kFont[][kGlyphHeight] = {
#include "display/draw/font_6x13.inc"
};
constexpr int kAscii = 0x7F - 0x20, kLatin1 = 0x100 - 0xA0;
constexpr int kReplacement = kAscii + kLatin1;
static_assert(sizeof(kFont) / sizeof(kFont[0]) == kReplacement + 1, "every glyph, then U+FFFD");
constexpr i64 kTabCells = 8;

int GlyphIndex(std::uint32_t code)
{
    if (code >= 0x20 && code < 0x7F) return int(code - 0x20);
    if (code >= 0xA0 && code <= 0xFF) return int(code - 0xA0) + kAscii;
    return kReplacement;
}

i64 AfterTab(i64 column) { return (column / kTabCells + 1) * kTabCells; }

// The column after the cells of [p, end), a line's part without '\n', from
// `column` on. Eight bytes at a time while they are plain ASCII without a tab.
i64 CountCells(const Byte* p, const Byte* end, i64 column)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            const std::uint64_t tabs = word ^ (ones * '\t');
            if (((word | ((tabs - ones) & ~tabs)) & highs) == 0) {
                p += 8;
                column += 8;
                continue;
            }
        }
        if (*p == '\t') {
            ++p;
            column = AfterTab(column);
        } else {
            Decode(p, end);
            ++column;
        }
    }
    return column;
}

// origin + count * unit for an int origin, count >= 0 and 1 <= unit < 2^36,
// saturated to int without overflowing.
int Offset(i64 origin, i64 count, i64 unit)
{
    if (count > (i64(1) << 40) / unit) return INT_MAX;
    return Saturate(origin + count * unit);
}

// Lines and the last line's cells: where the text ends.
struct End {
    i64 lines = 0;
    i64 column = 0;
};

End Measure(const Byte* p, const Byte* end)
{
    End at;
    for (const Byte* stop; (stop = FindNewline(p, end)) != end; p = stop + 1) ++at.lines;
    at.column = CountCells(p, end, 0);
    return at;
}

// For each 4-bit mask, a lane mask per pixel: all ones where its bit is set.
struct QuadMasks {
    alignas(16) std::uint32_t of[16][4] = {};
    constexpr QuadMasks()
    {
        for (int mask = 0; mask < 16; ++mask)
            for (int b = 0; b < 4; ++b) of[mask][b] = (mask >> b & 1) != 0 ? 0xFFFFFFFFu : 0u;
    }
};
constexpr QuadMasks kQuadMasks;

// Four pixels as one vector where the compiler has them (SSE2 on x86-64,
// NEON on ARM), else two 64-bit words.
#if defined(__GNUC__) || defined(__clang__)
using Quad = std::uint32_t __attribute__((vector_size(16)));
constexpr Quad Fill4(std::uint32_t word) { return Quad{word, word, word, word}; }
#else
struct Quad {
    std::uint64_t low, high;
    friend Quad operator^(Quad a, Quad b) { return {a.low ^ b.low, a.high ^ b.high}; }
    friend Quad operator&(Quad a, Quad b) { return {a.low & b.low, a.high & b.high}; }
    friend Quad operator|(Quad a, Quad b) { return {a.low | b.low, a.high | b.high}; }
};
constexpr Quad Fill4(std::uint32_t word) { return Quad{word * 0x100000001u, word * 0x100000001u}; }
#endif

template <class T> void Store(Color* p, T value)
{
    std::memcpy(static_cast<void*>(p), &value, sizeof value);
}

// The font by row: row r of every glyph side by side, for the batch loop;
// and for each glyph the rows that have a pixel, bit r for row r.
struct FontRows {
    std::uint8_t row[kGlyphHeight][kReplacement + 1] = {};
    std::uint16_t used[kReplacement + 1] = {};
    constexpr FontRows()
    {
        for (int g = 0; g <= kReplacement; ++g)
            for (int r = 0; r < kGlyphHeight; ++r) {
                row[r][g] = kFont[g][r];
                if (kFont[g][r] != 0) used[g] = std::uint16_t(used[g] | 1 << r);
            }
    }
};
constexpr FontRows kFontRows;

#if defined(__GNUC__) || defined(__clang__)
#define BC_NOINLINE __attribute__((noinline))
#else
#define BC_NOINLINE
#endif

// The rows any of a batch's glyphs inks; with paper, every row.
inline unsigned RowsUsed(const std::uint8_t* glyphs, int count, bool paper)
{
    if (paper) return 0x1FFF;
    unsigned used = 0;
    for (int i = 0; i < count; ++i) used |= kFontRows.used[glyphs[i]];
    return used;
}

// `count` whole cells from `row` on, a pixel row at a time across all of
// them, so the stores run along the canvas's rows. Kept out of line: inlined
// into the text walk, its registers would spill. Without paper a pixel row
// that no glyph of the batch has is skipped.
template <bool kPaper>
BC_NOINLINE void WriteBatch(Color* row, i64 stride, const std::uint8_t* glyphs, int count,
                            std::uint32_t ink, std::uint32_t paper)
{
    const unsigned used = RowsUsed(glyphs, count, kPaper);
    // Per 4-bit mask: the pixels it writes (ink, and paper where its bit is
    // clear) and the lanes it keeps.
    Quad written[16], kept[16];
    const Quad ink4 = Fill4(ink), paper4 = Fill4(paper);
    for (int n = 0; n < 16; ++n) {
        const Quad lanes = Load<Quad>(kQuadMasks.of[n]);
        written[n] = kPaper ? paper4 ^ ((paper4 ^ ink4) & lanes) : ink4 & lanes;
        kept[n] = lanes ^ Fill4(0xFFFFFFFFu);
    }
    const auto write4 = [&](Color* p, unsigned n) {
        if (kPaper)
            Store(p, written[n]);
        else
            Store(p, (Load<Quad>(p) & kept[n]) | written[n]);
    };
    static_assert(kGlyphWidth == 6, "two cells are three times four pixels");
    for (int r = 0; r < kGlyphHeight; ++r, row += stride) {
        if ((used >> r & 1) == 0) continue;
        const std::uint8_t* masks = kFontRows.row[r];
        Color* p = row;
        int i = 0;
        for (; i + 2 <= count; i += 2, p += i64(2) * kGlyphWidth) {
            const unsigned bits = masks[glyphs[i]] | unsigned(masks[glyphs[i + 1]]) << kGlyphWidth;
            write4(p, bits & 15);
            write4(p + 4, bits >> 4 & 15);
            write4(p + 8, bits >> 8 & 15);
        }
        if (i == count) continue;
        // An odd cell at the end: four pixels, then two.
        const unsigned bits = masks[glyphs[i]];
        write4(p, bits & 15);
        for (int b = 4; b < kGlyphWidth; ++b) {
            if ((bits >> b & 1) != 0)
                p[b].argb = ink;
            else if (kPaper)
                p[b].argb = paper;
        }
    }
}

#if defined(BC_CELLS_WIDE)
// Sixteen pixels from p, of which the lanes in `lanes` are the batch's:
// without paper only the ink's pixels are stored (the rest is not read),
// with it ink or paper per pixel.
template <bool kPaper>
BC_AVX512 BC_ALWAYS_INLINE void Write16(Color* p, unsigned bits, unsigned lanes, __m512i ink16,
                                        __m512i paper16)
{
    if (kPaper) {
        const __m512i v = _mm512_mask_blend_epi32(__mmask16(bits), paper16, ink16);
        _mm512_mask_storeu_epi32(p, __mmask16(lanes), v);
    } else if ((bits & lanes) != 0) {
        _mm512_mask_storeu_epi32(p, __mmask16(bits & lanes), ink16);
    }
}

// One row's masks of `cells` cells from glyphs[0] on, side by side.
BC_ALWAYS_INLINE std::uint64_t RowBits(const std::uint8_t* masks, const std::uint8_t* glyphs,
                                       int cells)
{
    std::uint64_t bits = 0;
    for (int k = 0; k < cells; ++k) bits |= std::uint64_t(masks[glyphs[k]]) << (kGlyphWidth * k);
    return bits;
}

// WriteBatch sixteen pixels a store: eight cells' row masks side by side
// are 48 bits, three stores.
template <bool kPaper>
BC_NOINLINE BC_AVX512 void WriteBatch512(Color* row, i64 stride, const std::uint8_t* glyphs,
                                         int count, std::uint32_t ink, std::uint32_t paper)
{
    const unsigned used = RowsUsed(glyphs, count, kPaper);
    const __m512i ink16 = _mm512_set1_epi32(int(ink)), paper16 = _mm512_set1_epi32(int(paper));
    const int whole = count / 8 * 8;
    const int restPixels = (count - whole) * kGlyphWidth;
    for (int r = 0; r < kGlyphHeight; ++r, row += stride) {
        if ((used >> r & 1) == 0) continue;
        const std::uint8_t* masks = kFontRows.row[r];
        Color* p = row;
        for (int i = 0; i < whole; i += 8, p += i64(8) * kGlyphWidth) {
            const std::uint64_t bits = RowBits(masks, glyphs + i, 8);
            Write16<kPaper>(p, unsigned(bits) & 0xFFFF, 0xFFFF, ink16, paper16);
            Write16<kPaper>(p + 16, unsigned(bits >> 16) & 0xFFFF, 0xFFFF, ink16, paper16);
            Write16<kPaper>(p + 32, unsigned(bits >> 32) & 0xFFFF, 0xFFFF, ink16, paper16);
        }
        if (restPixels == 0) continue;
        const std::uint64_t bits = RowBits(masks, glyphs + whole, count - whole);
        for (int o = 0; o < restPixels; o += 16) {
            const unsigned lanes = restPixels - o >= 16 ? 0xFFFFu : (1u << (restPixels - o)) - 1;
            Write16<kPaper>(p + o, unsigned(bits >> o) & 0xFFFF, lanes, ink16, paper16);
        }
    }
}

// All ones in lane k where bit k of `set` is.
BC_AVX2 BC_ALWAYS_INLINE __m256i Lanes8(unsigned set)
{
    const __m256i select = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int(set)), select), select);
}

// Eight pixels from p, of which the lanes in `lanes` are the batch's: with
// paper ink or paper per pixel; without, the ink's pixels over what is
// there (a whole group read and written back, since the processors without
// AVX-512 store masked lanes slowly; a cut one through a masked store).
template <bool kPaper>
BC_AVX2 BC_ALWAYS_INLINE void Write8(Color* p, unsigned bits, unsigned lanes, __m256i ink8,
                                     __m256i paper8)
{
    if (!kPaper && (bits & lanes) == 0) return;
    auto* at = reinterpret_cast<__m256i*>(p);
    if (lanes == 0xFF) {
        const __m256i under = kPaper ? paper8 : _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_blendv_epi8(under, ink8, Lanes8(bits)));
    } else if (kPaper) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), Lanes8(lanes),
                               _mm256_blendv_epi8(paper8, ink8, Lanes8(bits)));
    } else {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), Lanes8(bits & lanes), ink8);
    }
}

// WriteBatch eight pixels a store: 48 bits of eight cells, six stores.
template <bool kPaper>
BC_NOINLINE BC_AVX2 void WriteBatch256(Color* row, i64 stride, const std::uint8_t* glyphs,
                                       int count, std::uint32_t ink, std::uint32_t paper)
{
    const unsigned used = RowsUsed(glyphs, count, kPaper);
    const __m256i ink8 = _mm256_set1_epi32(int(ink)), paper8 = _mm256_set1_epi32(int(paper));
    const int whole = count / 8 * 8;
    const int restPixels = (count - whole) * kGlyphWidth;
    for (int r = 0; r < kGlyphHeight; ++r, row += stride) {
        if ((used >> r & 1) == 0) continue;
        const std::uint8_t* masks = kFontRows.row[r];
        Color* p = row;
        for (int i = 0; i < whole; i += 8, p += i64(8) * kGlyphWidth) {
            const std::uint64_t bits = RowBits(masks, glyphs + i, 8);
            for (int o = 0; o < 8 * kGlyphWidth; o += 8)
                Write8<kPaper>(p + o, unsigned(bits >> o) & 0xFF, 0xFF, ink8, paper8);
        }
        if (restPixels == 0) continue;
        const std::uint64_t bits = RowBits(masks, glyphs + whole, count - whole);
        for (int o = 0; o < restPixels; o += 8) {
            const unsigned lanes = restPixels - o >= 8 ? 0xFFu : (1u << (restPixels - o)) - 1;
            Write8<kPaper>(p + o, unsigned(bits >> o) & 0xFF, lanes, ink8, paper8);
        }
    }
}
#endif

// A pen that writes nothing: no background, or a glyph colour that changes
// nothing while the background still does.
struct NoPen {
    void Put(Color*) const {}
    void Run(Color*, i64) const {}
    void Rows(Color*, i64, i64, i64) const {}
};
template <class Pen> constexpr bool kWrites = !std::is_same<Pen, NoPen>::value;
template <class Pen> constexpr bool kCopies = std::is_same<Pen, CopyPen>::value;

// Copy-mode text at scale 1 (with a Copy background or none) goes through
// WriteBatch wherever whole cells fit; the rest pixel by pixel or run by run.
template <class Glyph, class Back>
constexpr bool kBatches = kCopies<Glyph> && (kCopies<Back> || !kWrites<Back>);

template <class Draw> void PenOrNone(bool wanted, DrawMode mode, Color color, Draw&& draw)
{
    bool drawn = false;
    if (wanted)
        WithPen(mode, color, [&](auto pen) {
            drawn = true;
            draw(pen);
        });
    if (!drawn) draw(NoPen{});
}

// Writes cells: the background, then the glyph's pixels, each through its pen.
template <class Glyph, class Back> struct Cells {
    Target t;
    i64 scale;
    i64 width;   // a cell's, scaled
    i64 height;  // a cell's, scaled
    Glyph glyph;
    Back back;

    void Background(i64 x, i64 y, i64 cells) const
    {
        if (kWrites<Back>) Block(t, x, y, x + cells * width, y + height, back);
    }

    // The cell at (x, y), which meets the canvas's columns.
    BC_ALWAYS_INLINE void Draw(i64 x, i64 y, int index) const
    {
        const std::uint8_t* rows = kFont[index];
        if (scale == 1 && x >= 0 && y >= 0 && x + kGlyphWidth <= t.width &&
            y + kGlyphHeight <= t.height) {
            Whole(t.pixels + y * t.stride + x, rows);
            return;
        }
        Background(x, y, 1);
        if (kWrites<Glyph>) Cut(x, y, rows);
    }

    // The whole cell on the canvas at scale 1, in a mode the batches do not
    // take (Blend, Add): the background's rows, then each glyph pixel.
    BC_ALWAYS_INLINE void Whole(Color* p, const std::uint8_t* rows) const
    {
        const i64 stride = t.stride;
        if (kWrites<Back>) back.Rows(p, kGlyphWidth, kGlyphHeight, stride);
        if (!kWrites<Glyph>) return;
        for (int r = 0; r < kGlyphHeight; ++r, p += stride)
            for (int b = 0; b < kGlyphWidth; ++b)
                if ((rows[r] >> b & 1) != 0) glyph.Put(p + b);
    }

    void Batch(i64 x, i64 y, const std::uint8_t* glyphs, int count) const
    {
        Color* row = t.pixels + y * t.stride + x;
#if defined(BC_CELLS_WIDE)
        const int wide = FillMaskedLanes();
        if (wide == 16)
            return WriteBatch512<kWrites<Back>>(row, t.stride, glyphs, count, glyph.word,
                                                PaperWord());
        if (wide == 8)
            return WriteBatch256<kWrites<Back>>(row, t.stride, glyphs, count, glyph.word,
                                                PaperWord());
#endif
        WriteBatch<kWrites<Back>>(row, t.stride, glyphs, count, glyph.word, PaperWord());
    }

    std::uint32_t PaperWord() const
    {
        if constexpr (kCopies<Back>) return back.word;
        return 0;
    }

    // Any scale, cut to the canvas: the font rows and columns that reach it,
    // each run of set bits in a row as one block of pixels.
    void Cut(i64 x, i64 y, const std::uint8_t* rows) const
    {
        const i64 rowFirst = y < 0 ? -y / scale : 0;
        const i64 rowEnd = std::min<i64>(kGlyphHeight, (t.height - y + scale - 1) / scale);
        const i64 colFirst = x < 0 ? -x / scale : 0;
        const i64 colEnd = std::min<i64>(kGlyphWidth, (t.width - x + scale - 1) / scale);
        for (i64 r = rowFirst; r < rowEnd; ++r) {
            const std::uint32_t mask = rows[r];
            if (mask == 0) continue;
            const i64 top = std::max<i64>(y + r * scale, 0);
            const i64 bottom = std::min(y + (r + 1) * scale, t.height);
            for (i64 a = colFirst; a < colEnd;) {
                if ((mask >> a & 1) == 0) {
                    ++a;
                    continue;
                }
                i64 b = a + 1;
                while (b < colEnd && (mask >> b & 1) != 0) ++b;
                const i64 left = std::max<i64>(x + a * scale, 0);
                const i64 right = std::min(x + b * scale, t.width);
                glyph.Rows(t.pixels + top * t.stride + left, right - left, bottom - top, t.stride);
                a = b;
            }
        }
    }
};

// One line, [p, stop), at (x, y) with some of its rows on the canvas; the
// column after it when it is the text's last line (0 otherwise). Cells left
// of the canvas are only counted; the part right of it is not read unless
// the column is needed.
// Lines wholly inside the canvas's rows at scale 1 go in batches of whole
// cells, a pixel row at a time across the batch.
constexpr int kBatchCells = 128;

template <class Glyph, class Back>
i64 DrawBatched(const Cells<Glyph, Back>& cells, i64 x, const i64 y, const Byte* p,
                const Byte* stop, bool last)
{
    std::uint8_t batch[kBatchCells];
    int count = 0;
    i64 batchX = 0, column = 0;  // the batch's cells are side by side from batchX
    const i64 width = cells.t.width;
    while (p < stop) {
        if (x >= width) break;
        if (x >= 0) {
            // Printable ASCII in whole cells on the canvas: straight into the batch.
            const i64 room =
                std::min<i64>({(width - x) / kGlyphWidth, kBatchCells - count, stop - p});
            i64 n = 0;
            while (n < room && p[n] >= 0x20 && p[n] < 0x7F) {
                batch[count + n] = std::uint8_t(p[n] - 0x20);
                ++n;
            }
            if (n > 0) {
                if (count == 0) batchX = x;
                count += int(n);
                p += n;
                x += n * kGlyphWidth;
                column += n;
                if (count == kBatchCells) {
                    cells.Batch(batchX, y, batch, count);
                    count = 0;
                }
                continue;
            }
        }
        const Byte byte = *p;
        int index;
        i64 run = 1;  // cells: a tab's are spaces
        if (byte == '\t') {
            ++p;
            run = AfterTab(column) - column;
            index = 0;
        } else if (byte < 0x80) {
            index = GlyphIndex(byte);
            ++p;
        } else {
            index = GlyphIndex(Decode(p, stop));
        }
        column += run;
        for (; run > 0; --run, x += kGlyphWidth) {
            const bool whole = x >= 0 && x + kGlyphWidth <= width;
            if (whole) {
                if (count == 0) batchX = x;
                batch[count++] = std::uint8_t(index);
                if (count < kBatchCells) continue;
            } else if (x + kGlyphWidth <= 0 || x >= width) {
                continue;
            }
            if (count > 0) cells.Batch(batchX, y, batch, count);
            count = 0;
            if (!whole) cells.Draw(x, y, index);  // a cell cut by an edge
        }
    }
    if (count > 0) cells.Batch(batchX, y, batch, count);
    if (p == stop) return column;
    return last ? CountCells(p, stop, column) : 0;
}

template <class Glyph, class Back>
i64 DrawLine(const Cells<Glyph, Back>& cells, i64 x, i64 y, const Byte* p, const Byte* stop,
             bool last)
{
    if constexpr (kBatches<Glyph, Back>)
        if (cells.scale == 1 && y >= 0 && y + kGlyphHeight <= cells.t.height)
            return DrawBatched(cells, x, y, p, stop, last);
    i64 column = 0;
    while (p < stop) {
        if (x >= cells.t.width) return last ? CountCells(p, stop, column) : 0;
        const Byte byte = *p;
        if (byte == '\t') {
            ++p;
            const i64 next = AfterTab(column);
            cells.Background(x, y, next - column);
            x += (next - column) * cells.width;
            column = next;
            continue;
        }
        int index;
        if (byte < 0x80) {
            index = GlyphIndex(byte);
            ++p;
        } else {
            index = GlyphIndex(Decode(p, stop));
        }
        if (x + cells.width > 0) cells.Draw(x, y, index);
        x += cells.width;
        ++column;
    }
    return column;
}

template <class Glyph, class Back>
End DrawLines(const Cells<Glyph, Back>& cells, i64 x, i64 y, const Byte* p, const Byte* end)
{
    End at;
    // y stays below the canvas's height plus a cell: no overflow.
    while (y < cells.t.height) {
        const Byte* stop = FindNewline(p, end);
        const bool last = stop == end;
        if (y + cells.height > 0)
            at.column = DrawLine(cells, x, y, p, stop, last);
        else if (last)
            at.column = CountCells(p, end, 0);
        if (last) return at;
        p = stop + 1;
        ++at.lines;
        y += cells.height;
    }
    // The rest is below the canvas: counted, not drawn.
    const End rest = Measure(p, end);
    at.lines += rest.lines;
    at.column = rest.column;
    return at;
}

// The widest line's cells and the lines up to the last holding a cell.
struct Box {
    i64 widest = 0;
    i64 lines = 0;
};

Box MeasureBox(std::string_view text)
{
    const auto* p = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = p + text.size();
    Box box;
    for (i64 line = 1;; ++line) {
        const Byte* stop = FindNewline(p, end);
        const i64 columns = CountCells(p, stop, 0);
        if (columns > 0) {
            box.widest = std::max(box.widest, columns);
            box.lines = line;
        }
        if (stop == end) break;
        p = stop + 1;
    }
    return box;
}

// Center and Right: the box's background first, then each line on its own,
// moved right by what it lacks of the widest line, through the Left drawing.
Point DrawAligned(const Canvas& target, int x, int y, std::string_view text, Color color,
                  const TextOptions& options)
{
    const i64 cellWidth = kGlyphWidth * i64(options.scale);
    const i64 cellHeight = kGlyphHeight * i64(options.scale);
    const Box box = MeasureBox(text);
    if (options.fillBackground && box.lines > 0)
        FillRect(target, x, y, Offset(x, box.widest, cellWidth), Offset(y, box.lines, cellHeight),
                 options.background);
    TextOptions line = options;
    line.align = TextAlign::Left;
    line.fillBackground = false;
    Point next{x, y};
    i64 lineY = y;
    for (std::size_t start = 0;;) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view part = text.substr(
            start, newline == std::string_view::npos ? text.size() - start : newline - start);
        const auto* p = reinterpret_cast<const Byte*>(part.data());
        const i64 lacking = box.widest - CountCells(p, p + part.size(), 0);
        // In pixels, saturated: a line past INT_MAX is off every canvas.
        i64 shift = lacking > (i64(1) << 40) / cellWidth ? i64(1) << 40 : lacking * cellWidth;
        if (options.align == TextAlign::Center) shift /= 2;
        const int lineX = Saturate(x + shift);
        // A line below the canvas (at INT_MAX once past it) is only measured.
        next = DrawText(target, lineX, Saturate(lineY), part, color, line);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
        if (lineY <= INT_MAX) lineY += cellHeight;
    }
    return next;
}

bool InFont(const TextOptions& options)
{
    return options.font != nullptr && !options.font->Empty();
}

}  // namespace

Point DrawText(const Canvas& target, int x, int y, std::string_view text, Color color,
               const TextOptions& options)
{
    if (options.scale < 1) return {x, y};
    if ((target.originX | target.originY) != 0) {  // drawn on the plain pixels, the end moved back
        Canvas plain;
        int px = x, py = y;
        if (UnshiftInto(target, plain, px, py)) {
            const Point end = DrawText(plain, px, py, text, color, options);
            if (end.x != INT_MIN && end.x != INT_MAX && end.y != INT_MIN && end.y != INT_MAX)
                return {Reshift(target.originX, end.x), Reshift(target.originY, end.y)};
        }
        return DrawText(Canvas{}, x, y, text, color, options);  // held to the ints there: measured
    }
    if (InFont(options)) return DrawTextInFont(target, x, y, text, color, options);
    if (options.align != TextAlign::Left) return DrawAligned(target, x, y, text, color, options);
    const i64 scale = options.scale;
    const auto* begin = reinterpret_cast<const Byte*>(text.data());
    const Byte* end = begin + text.size();
    End at;
    Target t;
    if (!GetTarget(target, t)) {
        at = Measure(begin, end);
    } else {
        PenOrNone(true, target.mode, color, [&](auto glyph) {
            PenOrNone(options.fillBackground, target.mode, options.background, [&](auto back) {
                const Cells<decltype(glyph), decltype(back)> cells{
                    t, scale, kGlyphWidth * scale, kGlyphHeight * scale, glyph, back};
                at = DrawLines(cells, x, y, begin, end);
            });
        });
    }
    return {Offset(x, at.column, kGlyphWidth * scale), Offset(y, at.lines, kGlyphHeight * scale)};
}

Point DrawText(const Canvas& target, int x, int y, const char* text, Color color,
               const TextOptions& options)
{
    return DrawText(target, x, y, text != nullptr ? std::string_view(text) : std::string_view(),
                    color, options);
}

Size TextSize(std::string_view text, const TextOptions& options)
{
    if (options.scale < 1) return {};
    if (InFont(options)) return TextSizeInFont(text, options);
    const Box box = MeasureBox(text);
    if (box.lines == 0) return {};
    return {Offset(0, box.widest, kGlyphWidth * i64(options.scale)),
            Offset(0, box.lines, kGlyphHeight * i64(options.scale))};
}

Size TextSize(const char* text, const TextOptions& options)
{
    return TextSize(text != nullptr ? std::string_view(text) : std::string_view(), options);
}

// The forms without a canvas draw into the screen.
Point DrawText(int x, int y, std::string_view text, Color color, const TextOptions& options)
{
    return DrawText(ScreenCanvas("DrawText"), x, y, text, color, options);
}
Point DrawText(int x, int y, const char* text, Color color, const TextOptions& options)
{
    return DrawText(ScreenCanvas("DrawText"), x, y, text, color, options);
}
