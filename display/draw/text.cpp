#include "display/text.h"
#include "display/draw/screen_canvas.h"

#include "display/blend.h"
#include "display/font.h"
#include "display/pixels/block.h"
#include "display/pixels/offset.h"
#include "display/raster.h"
#include "display/screen.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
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
using Byte = unsigned char;

// The glyphs: 13 row masks each, bit 0 the leftmost pixel.
constexpr std::uint8_t kFont[][kGlyphHeight] = {
#include "display/draw/font_6x13.inc"
};
constexpr int kAscii = 0x7F - 0x20, kLatin1 = 0x100 - 0xA0;
constexpr int kReplacement = kAscii + kLatin1;
static_assert(sizeof(kFont) / sizeof(kFont[0]) == kReplacement + 1, "every glyph, then U+FFFD");
constexpr i64 kTabCells = 8;
constexpr std::uint32_t kIllFormed = 0xFFFFFFFFu;

// The code point at p, or kIllFormed for one maximal ill-formed subsequence
// (a byte that starts no sequence, or a start and the continuation bytes
// that fit it before a misfit or the end); p moves past what was read.
std::uint32_t Decode(const Byte*& p, const Byte* end)
{
    const std::uint32_t lead = *p++;
    if (lead < 0x80) return lead;
    int more;
    std::uint32_t low = 0x80, high = 0xBF, code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return kIllFormed;
    }
    for (; more > 0; --more, low = 0x80, high = 0xBF) {
        if (p == end || *p < low || *p > high) return kIllFormed;
        code = code << 6 | (*p++ & 0x3F);
    }
    return code;
}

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

const Byte* FindNewline(const Byte* p, const Byte* end)
{
    if (p == end) return end;  // an empty view may have no pointer at all
    const void* found = std::memchr(p, '\n', std::size_t(end - p));
    return found != nullptr ? static_cast<const Byte*>(found) : end;
}

int Saturate(i64 value) { return int(std::min<i64>(std::max<i64>(value, INT_MIN), INT_MAX)); }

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

template <class T> T Load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}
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

// `count` whole cells from `row` on, a pixel row at a time across all of
// them, so the stores run along the canvas's rows. Kept out of line: inlined
// into the text walk, its registers would spill. Without paper a pixel row
// that no glyph of the batch has is skipped.
template <bool kPaper>
BC_NOINLINE void WriteBatch(Color* row, i64 stride, const std::uint8_t* glyphs, int count,
                            std::uint32_t ink, std::uint32_t paper)
{
    unsigned used = 0x1FFF;
    if (!kPaper) {
        used = 0;
        for (int i = 0; i < count; ++i) used |= kFontRows.used[glyphs[i]];
    }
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
        WriteBatch<kWrites<Back>>(t.pixels + y * t.stride + x, t.stride, glyphs, count, glyph.word,
                                  PaperWord());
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

// ---- Text in a Font: the font shapes and renders (display/glyph_source.h),
// this places. Positions are in i64 pixels kept within +-2^62, so that no
// sum of them overflows whatever the font or the ints.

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
            if (b.rows != nullptr) {
                first = std::max<i64>(first, b.rows[j].first);
                end = std::min<i64>(end, b.rows[j].end);
            }
            if (first >= end) continue;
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
            if (b.rows != nullptr) {
                first = std::max<i64>(first, b.rows[j].first);
                end = std::min<i64>(end, b.rows[j].end);
            }
            if (first >= end) continue;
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
                PenOrNone(true, target.mode, options.background, [&](auto pen) {
                    if constexpr (kWrites<decltype(pen)>)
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
    if (InFont(options)) return DrawInFont(target, x, y, text, color, options);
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
    if (InFont(options)) {
        const auto* p = reinterpret_cast<const Byte*>(text.data());
        const FontBox box =
            MeasureFontBox(options.font->Glyphs(), options.smooth, p, p + text.size());
        if (box.lines == 0) return {};
        const i64 scale = options.scale;
        return {Saturate(Times(box.widest, scale)),
                Saturate(Times(Times(box.lines, options.font->LineHeight()), scale))};
    }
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
