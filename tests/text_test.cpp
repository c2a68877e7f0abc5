// Text: every glyph against the font file in its Debian package, TextSize
// against the pixels drawn, cutting at any position and scale against a
// per-pixel model, and the draw modes through the blend formula.
#include "display/blend.h"
#include "display/raster.h"
#include "display/text.h"
#include "tests/support/font_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

using namespace font_reference;

namespace {

// The three colours differ, so a pixel shows whether it was left alone, inked or filled with
// background.
constexpr Color kUntouched(0x5A5A5A5Au);
constexpr Color kInk(0xFF10E020u);
constexpr Color kPaper(0xFF2020A0u);

const std::map<std::uint32_t, Glyph>& Font()
{
    // The font is loaded once, at the first call. A failed load leaves it empty and records a
    // failure at each call without stopping the test, so a test that needs the glyphs asserts on
    // it first.
    static std::string error;
    static const std::map<std::uint32_t, Glyph> font = Load(error);
    if (font.empty()) ADD_FAILURE() << error << " (Debian packages xfonts-base and pcf2bdf)";
    return font;
}

// A w x h canvas inside a band of `guard` pixels on every side; the region's
// neighbours must stay as they were.
struct Guarded {
    // The size of the inner canvas, and the width of the band on each side of it.
    int width, height, guard;
    // Row by row, band included: a 29 x 31 canvas with a guard of 8 has 45 * 47 = 2115 pixels. The
    // canvases made below point into this vector, so it must not be resized, nor the object
    // destroyed, while one is in use.
    std::vector<Color> pixels;

    Guarded(int w, int h, int g = 8, Color fill = kUntouched)
        : width(w), height(h), guard(g), pixels(std::size_t(w + 2 * g) * (h + 2 * g), fill)
    {
    }
    int Stride() const { return width + 2 * guard; }
    Canvas Whole() { return Canvas{pixels.data(), Stride(), height + 2 * guard, Stride()}; }
    Canvas View(DrawMode mode = DrawMode::Copy)
    {
        // The region shares memory with the band, so a store past its edge lands in a pixel
        // GuardIntact reads rather than outside the vector.
        return Whole().Region(guard, guard, width, height).With(mode);
    }
    // Coordinates are those of the inner canvas and may run from -guard to width + guard - 1. With
    // a width of 20 and a guard of 8 the stride is 36, and (0, 0) is element 8 * 36 + 8 = 296.
    Color At(int x, int y) const { return pixels[std::size_t(y + guard) * Stride() + x + guard]; }
    bool GuardIntact(Color fill = kUntouched) const
    {
        // Walks the whole buffer but looks only at the band, corners included. `fill` must be the
        // colour the object was made with.
        for (int y = -guard; y < height + guard; ++y)
            for (int x = -guard; x < width + guard; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height) && At(x, y) != fill) return false;
        return true;
    }
};

// Every pixel of the canvas against the model of `text` at (x, y); the
// first mismatch as a message, empty when all match.
std::string Compare(const Guarded& g, const std::u32string& text, i64 x, i64 y, i64 scale,
                    bool background)
{
    // The positions are 64-bit because the model multiplies cells by scales as large as INT_MAX.
    // The guard band is looked at only once every inner pixel matches, so the message names an
    // inner pixel first.
    const Layout layout(text);
    for (int py = 0; py < g.height; ++py)
        for (int px = 0; px < g.width; ++px) {
            const Part part = PartAt(Font(), layout, x, y, scale, px, py);
            // Without a background, the paper part of a cell must still hold the colour it had
            // before drawing.
            const Color want = part == Part::Ink                        ? kInk
                               : part == Part::Background && background ? kPaper
                                                                        : kUntouched;
            if (g.At(px, py) != want)
                return "pixel (" + std::to_string(px) + ", " + std::to_string(py) + ") is " +
                       std::to_string(g.At(px, py).argb) + ", not " + std::to_string(want.argb);
        }
    return g.GuardIntact() ? "" : "the guard band was written";
}

TextOptions Options(int scale, bool background)
{
    // The paper colour is set even when the background is off, so a drawing that ignored
    // fillBackground would leave kPaper where Compare expects kUntouched.
    TextOptions options;
    options.scale = scale;
    options.fillBackground = background;
    options.background = kPaper;
    return options;
}

std::vector<std::uint32_t> Repertoire()
{
    // 95 ASCII characters, 96 from Latin-1 and the replacement character: 192 codes. The two
    // control ranges, and DEL between them, are left to the next glyph test.
    std::vector<std::uint32_t> codes;
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    codes.push_back(0xFFFD);
    return codes;
}

TEST(TextGlyphs, EveryGlyphIsTheFontFilesAtScalesOneAndThree)
{
    ASSERT_FALSE(Font().empty());
    for (const std::uint32_t code : Repertoire()) {
        // Checked before drawing, so that a gap in the font file is reported as one and not as
        // wrong pixels.
        ASSERT_EQ(Font().count(code), 1u) << "the font file has no U+" << std::hex << code;
        for (const int scale : {1, 3})
            for (const bool background : {false, true}) {
                // The cell starts at (2, 1), which leaves three free columns to its right and
                // three free rows below. At scale 3 the canvas is 18 + 5 = 23 by 39 + 4 = 43.
                Guarded g(kGlyphWidth * scale + 5, kGlyphHeight * scale + 4);
                const std::u32string text(1, char32_t(code));
                DrawText(g.View(), 2, 1, Utf8(text), kInk, Options(scale, background));
                EXPECT_EQ(Compare(g, text, 2, 1, scale, background), "")
                    << "U+" << std::hex << code << " at scale " << scale;
            }
    }
}

TEST(TextGlyphs, CodePointsWithoutAGlyphDrawTheReplacement)
{
    // Codes just outside the repertoire's ranges, then ones far beyond it, up to the last code
    // point there is.
    std::vector<std::uint32_t> codes = {0x7F,   0x80,   0x9F,    0x100,   0x20AC,
                                        0xFFFC, 0xFFFF, 0x1F600, 0x10FFFF};
    // Tab and newline move the position instead of drawing a cell, so they cannot stand for a
    // replacement.
    for (std::uint32_t c = 0; c < 0x20; ++c)
        if (c != '\t' && c != '\n') codes.push_back(c);
    for (const std::uint32_t code : codes) {
        Guarded g(20, 16);
        const std::u32string text(1, char32_t(code));
        const std::string bytes = Utf8(text);  // U+0000 too: the string_view form keeps NULs
        const Point end =
            DrawText(g.View(), 1, 1, std::string_view(bytes.data(), bytes.size()), kInk);
        // The model is given U+FFFD itself, so each code must look exactly like it. DrawText ran
        // with its default options here, which Compare matches as scale 1 and no background.
        EXPECT_EQ(Compare(g, U"\uFFFD", 1, 1, 1, false), "") << "U+" << std::hex << code;
        EXPECT_EQ(end.x, 1 + kGlyphWidth);
    }
}

// Each string's cells as the model draws them: ill-formed parts as U+FFFD,
// one for each maximal ill-formed subsequence.
struct Case {
    const char* name;
    // A std::string, so that a NUL can be one of the bytes.
    std::string bytes;
    std::u32string cells;
};

const std::vector<Case>& Table()
{
    // The ill-formed cases turn on where a sequence breaks. E0 must be followed by A0 to BF, so in
    // E0 80 AF each byte stands alone and gives three cells; E2 82 is a good start that merely
    // stops, so it gives one. In the standard's example F1 80 80, E1 80 and C2 each give one cell
    // before the b. The length 3 in the NUL case is needed because the literal would otherwise end
    // at its NUL.
    static const std::vector<Case> cases = {
        {"empty", "", U""},
        {"one character", "A", U"A"},
        {"newline first", "\nab", U"\nab"},
        {"newline last", "ab\n", U"ab\n"},
        {"newlines only", "\n\n\n", U"\n\n\n"},
        {"lines of different lengths", "a\nbcdef\n\ngh", U"a\nbcdef\n\ngh"},
        {"tab at column 0", "\tx", U"\tx"},
        {"tab at column 1", "a\tx", U"a\tx"},
        {"tab at column 7", "abcdefg\tx", U"abcdefg\tx"},
        {"tab at column 8", "abcdefgh\tx", U"abcdefgh\tx"},
        {"tab last", "ab\t", U"ab\t"},
        {"tabs on a second line", "abc\n\t\tq", U"abc\n\t\tq"},
        {"Latin-1", "\xC3\xA9t\xC3\xA9 \xC2\xA0\xC3\xBF\xC2\xBF",
         U"\u00E9t\u00E9 \u00A0\u00FF\u00BF"},
        {"no glyph: euro, emoji, DEL, C1", "\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\xC2\x85",
         U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"NUL inside", std::string("a\0b", 3), U"a\uFFFDb"},
        {"lone continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD"},
        {"bytes that start nothing", "\xC0\xC1\xF5\xFF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"truncated two bytes", "\xC3", U"\uFFFD"},
        {"truncated three bytes", "\xE2\x82x", U"\uFFFDx"},
        {"truncated four bytes", "\xF0\x9F\x98", U"\uFFFD"},
        {"truncated before a newline", "\xE2\x82\nz", U"\uFFFD\nz"},
        {"truncated before a tab", "\xF1\x80\t.", U"\uFFFD\t."},
        {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"the replacement itself", "\xEF\xBF\xBD", U"\uFFFD"},
    };
    return cases;
}

// The smallest box from (x, y) holding every pixel that is not `untouched`.
Size DrawnBox(const Guarded& g, int x, int y)
{
    // Measured from (x, y), not from the first drawn pixel: with x = 3 and the last drawn column
    // at 14 the width is 12, two cells. Nothing drawn gives 0 by 0.
    Size box;
    for (int py = 0; py < g.height; ++py)
        for (int px = 0; px < g.width; ++px)
            if (g.At(px, py) != kUntouched) {
                EXPECT_TRUE(px >= x && py >= y) << "a pixel before the first cell";
                box.width = std::max(box.width, px + 1 - x);
                box.height = std::max(box.height, py + 1 - y);
            }
    return box;
}

TEST(TextLayout, TableOfStringsDrawsTheirCellsAndMeasuresTheirBox)
{
    for (const Case& c : Table())
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
            // The layout is built from the expected cells and the size from the raw bytes, so
            // decoding and measuring are checked against each other.
            const Layout layout(c.cells);
            const Size size = TextSize(c.bytes, Options(scale, false));
            EXPECT_EQ(size.width, layout.Widest() * kGlyphWidth * scale);
            EXPECT_EQ(size.height, layout.Height() * kGlyphHeight * scale);

            // Room for the largest entries at either scale: at scale 1, four lines from y = 4 end
            // at 4 + 4 * 13 = 56 of 60 rows, and the 17 columns of the tab at column 8 end at 3 +
            // 102 = 105 of 150.
            Guarded g(150 * scale, 60 * scale);
            const Point end = DrawText(g.View(), 3, 4, c.bytes, kInk, Options(scale, true));
            EXPECT_EQ(Compare(g, c.cells, 3, 4, scale, true), "");
            // The box can equal the size only because the background is on; ink alone need not
            // reach the edges of its cells.
            const Size box = DrawnBox(g, 3, 4);
            EXPECT_EQ(box.width, size.width);
            EXPECT_EQ(box.height, size.height);
            // The end is where the next character would go, on the last line and not at the widest
            // one: "ab\n" from (3, 4) at scale 1 ends at (3, 17).
            EXPECT_EQ(end.x, 3 + i64(layout.lines.back().size()) * kGlyphWidth * scale);
            EXPECT_EQ(end.y, 4 + i64(layout.lines.size() - 1) * kGlyphHeight * scale);

            // A second, fresh canvas, since the first already holds paper.
            Guarded bare(150 * scale, 60 * scale);
            DrawText(bare.View(), 3, 4, c.bytes, kInk, Options(scale, false));
            EXPECT_EQ(Compare(bare, c.cells, 3, 4, scale, false), "");
        }
}

// A line of whole cells of every length up to past two batches, on a canvas
// just as wide, so that each group of cells the row loops write at once
// (two, eight, a batch of 128) ends at every place, and the canvas's edge
// right after the last cell shows a store past it.
TEST(TextLayout, LinesOfEveryLengthInWholeCells)
{
    // Lengths go up by one to 40 and then by 37: 77, 114, 151, 188 and 225.
    for (int count = 1; count <= 260; count += count < 40 ? 1 : 37)
        for (const bool background : {false, true}) {
            std::u32string cells;
            std::string bytes;
            for (int i = 0; i < count; ++i) {
                // Stays within '!' to '~', so no cell is blank. Neighbours are 7 apart and the
                // count shifts the start, so a cell drawn in the wrong place or taken from another
                // group shows as a wrong glyph.
                const char c = char('!' + (i * 7 + count) % 94);
                cells += char32_t(c);
                bytes += c;
            }
            // No margin at all: the guard band begins right after the last cell and right below
            // the last row.
            Guarded g(count * kGlyphWidth, kGlyphHeight);
            DrawText(g.View(), 0, 0, bytes, kInk, Options(1, background));
            EXPECT_EQ(Compare(g, cells, 0, 0, 1, background), "")
                << count << " cells" << (background ? " on paper" : "");
        }
}

// cppcheck-suppress constParameter ; drawing a number changes the generator
std::string RandomBytes(std::mt19937& rng, int pieces)
{
    // Whole characters next to fragments of them, so that neighbours combine by chance: "\xC3"
    // followed by "\x80" becomes one valid character, while "\xC3" before "a" is one replacement.
    static const std::vector<std::string> parts = {"a",
                                                   "Z",
                                                   " ",
                                                   "~",
                                                   "\n",
                                                   "\t",
                                                   "\xC3\xA9",
                                                   "\xC2\xA0",
                                                   "\x80",
                                                   "\xC3",
                                                   "\xE2\x82",
                                                   "\xE2\x82\xAC",
                                                   "\xF0\x9F",
                                                   "\xF0\x9F\x98\x80",
                                                   "\xED\xA0",
                                                   "\xFF",
                                                   std::string(1, '\0'),
                                                   "\x7F"};
    std::string s;
    for (int i = 0; i < pieces; ++i) s += parts[rng() % parts.size()];
    return s;
}

TEST(TextLayout, RandomStringsMeasureWhatTheyDraw)
{
    // A fixed seed: mt19937 gives the same numbers on every platform, so the round printed with a
    // failure can be repeated.
    std::mt19937 rng(16);
    for (int round = 0; round < 400; ++round) {
        const std::string bytes = RandomBytes(rng, int(rng() % 24));
        const int scale = 1 + int(rng() % 3);
        // Measured without a background but drawn with one below, so the size must not depend on
        // that option.
        const Size size = TextSize(bytes, Options(scale, false));
        // Room for more than the size: what is drawn past it shows.
        Guarded g(size.width + 20, size.height + 20);
        DrawText(g.View(), 2, 3, bytes, kInk, Options(scale, true));
        const Size box = DrawnBox(g, 2, 3);
        EXPECT_EQ(box.width, size.width) << round;
        EXPECT_EQ(box.height, size.height) << round;

        Guarded bare(size.width + 20, size.height + 20);
        DrawText(bare.View(), 2, 3, bytes, kInk, Options(scale, false));
        // Only an upper bound: a space has no ink, and a glyph may stop short of its cell's edge.
        const Size ink = DrawnBox(bare, 2, 3);
        EXPECT_LE(ink.width, size.width) << round;
        EXPECT_LE(ink.height, size.height) << round;
    }
}

TEST(TextLayout, ACallContinuesWhereTheLastOneEnded)
{
    // The first part is 8 cells, so at scale 1 the second call starts at x = 5 + 48 = 53. The
    // incomplete sequence lies inside the second part, so the cut between the calls splits no
    // character, and neither part has a tab, whose width would depend on the column.
    const std::string first = "Score: \xC3\xA9", second = "42 \xE2\x82 !";
    for (const int scale : {1, 2}) {
        Guarded once(200, 40), twice(200, 40);
        DrawText(once.View(), 5, 6, first + second, kInk, Options(scale, true));
        const Point end = DrawText(twice.View(), 5, 6, first, kInk, Options(scale, true));
        DrawText(twice.View(), end.x, end.y, second, kInk, Options(scale, true));
        EXPECT_EQ(once.pixels, twice.pixels);
    }
}

// Random well-formed text over a small alphabet, newlines and tabs included.
// cppcheck-suppress constParameter ; drawing a number changes the generator
std::u32string RandomText(std::mt19937& rng, int length)
{
    // The euro sign has no glyph, so the replacement is mixed in; newline and tab come up about
    // once in 14 characters each.
    static const std::u32string alphabet = U"AbgQ|_~ \u00E9\u00FF\u00C6\n\t\u20AC";
    std::u32string s;
    for (int i = 0; i < length; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
}

TEST(TextClip, RandomPositionsMatchTheModelAndTheTextDrawnBigAndCut)
{
    std::mt19937 rng(1616);
    for (int round = 0; round < 300; ++round) {
        const std::u32string text = RandomText(rng, 1 + int(rng() % 30));
        const int scale = 1 + int(rng() % 4);
        // x runs from -160 to 80 and y from -100 to 60 around a 37 x 23 canvas, so texts are cut
        // at every edge, and some miss it altogether.
        const int x = int(rng() % 241) - 160, y = int(rng() % 161) - 100;
        const bool background = rng() % 2 == 0;
        SCOPED_TRACE(round);
        Guarded small(37, 23);
        DrawText(small.View(), x, y, Utf8(text), kInk, Options(scale, background));
        EXPECT_EQ(Compare(small, text, x, y, scale, background), "");

        // The same text in a canvas that holds all of it, then cut.
        Guarded big(37 + 800, 23 + 800, 0);
        // The shift of 400 puts the small canvas's corner at (400, 400) of the big one. A text at
        // x = -160 starts at 240 there, so its first cells are really drawn, while in the small
        // canvas they are cut off.
        DrawText(big.View(), x + 400, y + 400, Utf8(text), kInk, Options(scale, background));
        for (int py = 0; py < 23; ++py)
            for (int px = 0; px < 37; ++px)
                ASSERT_EQ(small.At(px, py), big.At(px + 400, py + 400)) << px << ", " << py;
    }
}

TEST(TextClip, ExtremePositionsAndScales)
{
    // The second text starts with tabs and empty lines, so its one glyph lies far from the origin
    // and its position is a large product of column, line and scale.
    const std::u32string texts[] = {U"W\u00E9\t|\nQ_", U"\t\t\n\n#"};
    const int positions[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -7, 0, 5, 1 << 30, INT_MAX};
    // Large scales make products that do not fit in 32 bits: a cell at (1 << 30) + 3 is 6442450962
    // pixels wide. Some still put ink on the canvas: at x = -(1 << 30) and scale 1 << 28 the
    // canvas lies inside font column 4 of the first cell, counted from 0, and that single column
    // is wider than all of it.
    const int scales[] = {1, 2, 1 << 20, 1 << 28, (1 << 30) + 3, INT_MAX};
    for (const std::u32string& text : texts)
        for (const int x : positions)
            for (const int y : positions)
                for (const int scale : scales) {
                    Guarded g(29, 31);
                    DrawText(g.View(), x, y, Utf8(text), kInk, Options(scale, true));
                    ASSERT_EQ(Compare(g, text, x, y, scale, true), "")
                        << x << ", " << y << " at scale " << scale;
                }
}

TEST(TextClip, AMillionCharactersMostlyOffTheCanvas)
{
    // One long line whose middle crosses the canvas, NULs and tabs inside.
    std::u32string line;
    // The NULs and tabs come at different periods, 1000 and 997, so they drift apart along the
    // line, and each tab's width depends on everything before it.
    for (int i = 0; i < 1000000; ++i)
        line += i % 1000 == 999 ? U'\0' : i % 997 == 0 ? U'\t' : U'A' + i % 26;
    const Layout layout(line);
    // Half the line's columns, at 6 pixels each, lie left of the canvas. That is about three
    // million pixels, which still fits the int that DrawText takes.
    const i64 x = -6 * i64(layout.Widest() / 2);
    Guarded g(64, 20);
    const std::string bytes = Utf8(line);
    const Point end = DrawText(g.View(), int(x), 3, bytes, kInk, Options(1, true));
    EXPECT_EQ(Compare(g, line, x, 3, 1, true), "");
    // The end has to count the characters right of the canvas too, although none of them is drawn.
    EXPECT_EQ(end.x, x + layout.Widest() * kGlyphWidth);
    EXPECT_EQ(end.y, 3);

    // A hundred thousand lines, a few of them on the canvas.
    std::u32string lines;
    // Each line ends in the last digit of its number, so drawing the wrong line shows. The digit
    // sits in column 8, after the tab, and from x = -2 it ends at 52 of 64 pixels.
    for (int i = 0; i < 100000; ++i) lines += U"line\t" + std::u32string(1, U'0' + i % 10) + U"\n";
    const i64 y = -i64(kGlyphHeight) * 50000 - 5;
    Guarded h(64, 40);
    const Point below = DrawText(h.View(), -2, int(y), Utf8(lines), kInk, Options(1, false));
    EXPECT_EQ(Compare(h, lines, -2, y, 1, false), "");
    EXPECT_EQ(below.x, -2);
    // Each line ends in a newline, so the end is the start of an empty line after the last:
    // -650005 + 1300000 = 649995.
    EXPECT_EQ(below.y, y + i64(100000) * kGlyphHeight);
}

TEST(TextEnd, ReturnedPointsAndSizesSaturate)
{
    struct EndCase {
        const char* text;
        int x, y, scale;
        Point end;
    };
    // Cells are 6 by 13: "ab\ncde" at scale 2 ends at 7 + 3 * 12 = 43 and 9 + 26 = 35, and the tab
    // after "abc" moves to column 8, or 48. The INT_MAX cases must stop at the limit and not wrap
    // to a negative point. The last two work out their expectation in 64 bits, where both sums
    // exceed INT_MAX.
    const EndCase cases[] = {
        {"", 7, 9, 1, {7, 9}},
        {"ab", 7, 9, 1, {19, 9}},
        {"ab\ncde", 7, 9, 2, {43, 35}},
        {"abc\t", 0, 0, 1, {48, 0}},
        {"ab", INT_MAX - 3, 0, 1, {INT_MAX, 0}},
        {"\n", 0, INT_MAX - 3, 1, {0, INT_MAX}},
        {"ab\n",
         INT_MIN,
         INT_MIN,
         INT_MAX,
         {INT_MIN, INT_MIN + 13 * i64(INT_MAX) > INT_MAX ? INT_MAX : 0}},
        {"a", INT_MIN, 0, INT_MAX, {int(INT_MIN + 6 * i64(INT_MAX) > INT_MAX ? INT_MAX : 0), 0}},
    };
    for (const EndCase& c : cases) {
        Guarded g(16, 16);
        const Point end = DrawText(g.View(), c.x, c.y, c.text, kInk, Options(c.scale, false));
        EXPECT_EQ(end.x, c.end.x) << c.text;
        EXPECT_EQ(end.y, c.end.y) << c.text;
        // A canvas without pixels must give the same end, so the end follows from the text and not
        // from what was drawn.
        const Point none = DrawText(Canvas{}, c.x, c.y, c.text, kInk, Options(c.scale, false));
        EXPECT_EQ(none.x, c.end.x) << "no canvas: " << c.text;
        EXPECT_EQ(none.y, c.end.y) << "no canvas: " << c.text;
    }
    const Size huge = TextSize("ab\ncd", Options(INT_MAX, false));
    EXPECT_EQ(huge.width, INT_MAX);
    EXPECT_EQ(huge.height, INT_MAX);
    // Only just too large: 18 * 2^27 = 2415919104 and 26 * 2^27 = 3489660928, both above
    // 2147483647 but below 2^32, so 32-bit arithmetic would turn them negative.
    const Size big = TextSize("abc\nd", Options(1 << 27, false));
    EXPECT_EQ(big.width, INT_MAX);
    EXPECT_EQ(big.height, INT_MAX);
}

TEST(TextOptions, ScaleBelowOneAndNullDrawNothing)
{
    for (const int scale : {0, -1, INT_MIN}) {
        Guarded g(40, 20);
        const Point end = DrawText(g.View(), 3, 4, "abc", kInk, Options(scale, true));
        // Measured from the corner, so a changed pixel anywhere on the canvas counts.
        EXPECT_EQ(DrawnBox(g, 0, 0).width, 0);
        EXPECT_EQ(end.x, 3);
        EXPECT_EQ(end.y, 4);
        EXPECT_EQ(TextSize("abc", Options(scale, true)).width, 0);
    }
    Guarded g(40, 20);
    // The cast gives the null pointer the type of a C string; it must behave like an empty text,
    // leaving the position where it was.
    const Point end = DrawText(g.View(), 3, 4, static_cast<const char*>(nullptr), kInk);
    EXPECT_EQ(end.x, 3);
    EXPECT_EQ(DrawnBox(g, 0, 0).width, 0);
    EXPECT_EQ(TextSize(static_cast<const char*>(nullptr)).height, 0);
}

// The destination before drawing: a different colour at every pixel.
Color Pattern(int x, int y)
{
    // Each product wraps at 256: the pixel (10, 5) gets 114, 39, 50 and 135. The fourth component
    // varies as well, so a mode that uses the destination's alpha is tested with many values.
    return Color(std::uint8_t(x * 37), std::uint8_t(y * 59), std::uint8_t(x * y),
                 std::uint8_t(x * 7 + y * 13));
}

TEST(TextModes, EachModeCombinesThroughItsFormula)
{
    struct ModeCase {
        DrawMode mode;
        Color ink, paper;
        // What the mode should make of the destination and the source. The lambdas below capture
        // nothing, so they convert to this pointer type just as Blend and Add do.
        Color (*combine)(Color, Color);
    };
    const auto copy = [](Color, Color s) { return s; };
    const auto mask = [](Color d, Color s) { return s.Alpha() == 0 ? d : s; };
    // Blend is tried with ink and paper alpha at 0, at 255 and in between. In the Mask case the
    // ink has alpha 0, so the glyph's pixels must show the paper beneath; Copy has the same ink,
    // which must be written all the same.
    const ModeCase cases[] = {
        {DrawMode::Blend, Color(200, 100, 50, 128), Color(10, 20, 30, 77), Blend},
        {DrawMode::Blend, Color(200, 100, 50, 0), Color(10, 20, 30, 255), Blend},
        {DrawMode::Blend, Color(200, 100, 50, 255), Color(10, 20, 30, 0), Blend},
        {DrawMode::Add, Color(200, 100, 50, 128), Color(90, 20, 255, 200), Add},
        {DrawMode::Mask, Color(200, 100, 50, 0), Color(10, 20, 30, 3), mask},
        {DrawMode::Copy, Color(200, 100, 50, 0), Color(10, 20, 30, 128), copy},
    };
    const std::u32string text = U"M\u00E9#\tW\nx@";
    for (const ModeCase& c : cases)
        for (const int scale : {1, 2})
            for (const int x : {1, -4}) {
                Guarded g(60, 34);
                for (int py = 0; py < 34; ++py)
                    for (int px = 0; px < 60; ++px)
                        g.pixels[std::size_t(py + 8) * g.Stride() + px + 8] = Pattern(px, py);
                TextOptions options = Options(scale, true);
                options.background = c.paper;
                DrawText(g.View(c.mode), x, 2, Utf8(text), c.ink, options);
                const Layout layout(text);
                for (int py = 0; py < 34; ++py)
                    for (int px = 0; px < 60; ++px) {
                        const Part part = PartAt(Font(), layout, x, 2, scale, px, py);
                        Color want = Pattern(px, py);
                        // The order matters for Blend and Add: paper goes on every pixel of a
                        // cell, also under the ink, and the ink is then combined with that result,
                        // not with the original pattern.
                        if (part != Part::None) want = c.combine(want, c.paper);
                        if (part == Part::Ink) want = c.combine(want, c.ink);
                        ASSERT_EQ(g.At(px, py), want) << "mode " << int(c.mode) << " scale "
                                                      << scale << " at " << px << ", " << py;
                    }
                EXPECT_TRUE(g.GuardIntact());
            }
}

// A sequence cut by the end of the view is one replacement glyph, even when
// the bytes that would complete it lie right behind the view in memory (a
// read past the end would find them and draw the whole character).
TEST(TextDecode, ASequenceCutByTheEndOfTheViewIsOneReplacement)
{
    const char* const whole[] = {"A\xC3\xA9", "A\xE2\x82\xAC", "A\xF0\x9F\x98\x80",
                                 "A\xF0\x9F\x98\x80"};
    // How many bytes of each string the view keeps. The first three lose only their last byte; the
    // fourth keeps just the lead byte of a four-byte sequence.
    const std::size_t cut[] = {2, 3, 4, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string bytes = whole[i];
        // Points into the longer string, so the bytes that were cut off really do follow it in
        // memory.
        const std::string_view view(bytes.data(), cut[i]);
        for (const int scale : {1, 2})
            for (const DrawMode mode : {DrawMode::Copy, DrawMode::Blend}) {
                SCOPED_TRACE(std::to_string(i) + " at scale " + std::to_string(scale));
                Guarded got(40, 30), want(40, 30);
                const Point end = DrawText(got.View(mode), 1, 1, view, kInk, Options(scale, true));
                DrawText(want.View(mode), 1, 1, "A\xEF\xBF\xBD", kInk, Options(scale, true));
                EXPECT_EQ(got.pixels, want.pixels);
                // Two cells, the A and one replacement, whether one byte or three are missing.
                EXPECT_EQ(end.x, 1 + 2 * kGlyphWidth * scale);
                EXPECT_EQ(TextSize(view, Options(scale, false)).width, 2 * kGlyphWidth * scale);
            }
    }
}

// Center and Right: each line moved right by what it lacks of the widest
// line (half of it for Center), and with a background the whole box filled
// once, then the lines drawn over it without their own. The reference draws
// exactly that with FillRect and one Left DrawText per line.
TEST(TextAlign, LinesSitInsideTheWidestAndTheBackgroundFillsTheBox)
{
    struct AlignCase {
        const char* text;
        TextAlign align;
        int scale;
        bool background;
        DrawMode mode;
        std::vector<int> shifts;  // each line's, in pixels
    };
    const Color translucent(200, 40, 40, 100);
    const AlignCase cases[] = {
        {"ab\nabcd\n\nc", TextAlign::Right, 1, false, DrawMode::Copy, {12, 0, 24, 18}},
        {"ab\nabcd\n\nc", TextAlign::Center, 1, false, DrawMode::Copy, {6, 0, 12, 9}},
        {"ab\nabcd\n\nc", TextAlign::Center, 2, true, DrawMode::Copy, {12, 0, 24, 18}},
        {"x\n\tyz\n", TextAlign::Right, 1, true, DrawMode::Copy, {54, 0, 60}},
        {"Paused\nPress P", TextAlign::Center, 1, true, DrawMode::Blend, {3, 0}},
        {"one line", TextAlign::Right, 3, true, DrawMode::Blend, {0}},
        {"\xC3\xA9t\xC3\xA9\nsummer", TextAlign::Right, 1, true, DrawMode::Add, {18, 0}},
    };
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextOptions options = Options(c.scale, c.background);
        // Translucent, so that filling a pixel twice in Blend or Add gives another colour than
        // filling it once.
        options.background = translucent;
        options.align = c.align;
        Guarded got(120, 120), want(120, 120);
        const Point end = DrawText(got.View(c.mode), 3, 2, c.text, kInk, options);

        const Size box = TextSize(c.text, options);
        if (c.background)
            FillRect(want.View(c.mode), 3, 2, 3 + box.width, 2 + box.height, translucent);
        const std::string text = c.text;
        Point wantEnd{};
        std::size_t start = 0;
        for (std::size_t line = 0; line < c.shifts.size(); ++line) {
            // The last line has no newline, so find returns npos and the minimum turns it into the
            // text's length. For a text that ends in a newline, start equals the length there,
            // which substr accepts and answers with an empty string.
            const std::size_t stop = std::min(text.find('\n', start), text.size());
            // Left-aligned and without a background, as the box has been filled already. The value
            // kept after the loop is the last line's end, which the aligned call must return too.
            wantEnd = DrawText(want.View(c.mode), 3 + c.shifts[line],
                               2 + int(line) * kGlyphHeight * c.scale,
                               text.substr(start, stop - start), kInk, Options(c.scale, false));
            start = stop + 1;
        }
        EXPECT_EQ(got.pixels, want.pixels);
        EXPECT_EQ(end.x, wantEnd.x);
        EXPECT_EQ(end.y, wantEnd.y);
        EXPECT_TRUE(got.GuardIntact());
    }
    // Left, the default, is today's drawing: the background only behind cells.
    EXPECT_EQ(TextOptions().align, TextAlign::Left);
    Guarded left(60, 40), plain(60, 40);
    TextOptions leftAligned = Options(1, true);
    leftAligned.align = TextAlign::Left;
    DrawText(left.View(), 1, 1, "ab\nabcd", kInk, leftAligned);
    DrawText(plain.View(), 1, 1, "ab\nabcd", kInk, Options(1, true));
    EXPECT_EQ(left.pixels, plain.pixels);
    // Column 3 of the first row, x = 19, is inside the box of "abcd" but past the two cells of
    // "ab".
    EXPECT_EQ(left.At(1 + 3 * kGlyphWidth, 1), kUntouched) << "the short line's end stays ragged";
}

// Aligned text is cut like any other: far off every edge, at any int.
TEST(TextAlign, ExtremePositionsDrawOnlyWhatIsOnTheCanvas)
{
    for (const TextAlign align : {TextAlign::Center, TextAlign::Right})
        for (const int x : {INT_MIN, -100, INT_MAX - 10, INT_MAX})
            for (const int y : {INT_MIN, -20, 5, INT_MAX}) {
                // A cell's height, 13 * 165191049 = 2147483637, just fits an int, but the widest
                // line of four cells is 3964585176 pixels and does not, so the shifts of the
                // shorter lines have to be worked out in a wider type.
                TextOptions options = Options(INT_MAX / 13, true);
                options.align = align;
                Guarded g(16, 16);
                DrawText(g.View(), x, y, "a\nbbbb\ncc", kInk, options);
                EXPECT_TRUE(g.GuardIntact()) << x << ", " << y;
            }
}

}  // namespace
