// Text in a Font against the model (tests/support/font_model.h), pixel for
// pixel: every character at several sizes in both modes and every draw mode,
// kerning, marks, cuts at every edge, scale, lines, tabs, backgrounds and
// alignment, ill-formed UTF-8, a bitmap font; TextSize against the pens.
#include "display/blend.h"
#include "display/font.h"
#include "display/text.h"
#include "tests/support/font_model.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace font_model;

// Checks drawn and measured text by setting each result beside one worked out independently. Most
// tests take a font and its model for one file and size, put them in a Case with a canvas size,
// draw mode and style, and expect Compare to return an empty string; a non-empty one says what
// differed. The size tests instead add up line advances from the model and hold TextSize and the
// end point of DrawText to them. The memory test draws straight onto a canvas, the built-in font
// test compares two canvases, and the last test is arithmetic alone.
const DrawMode kModes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};
// Labels failure messages only. Add is the default branch, so a mode added to the enum would be
// reported as "Add" until it has a case here.
const char* Name(DrawMode mode)
{
    switch (mode) {
    case DrawMode::Copy:
        return "Copy";
    case DrawMode::Mask:
        return "Mask";
    case DrawMode::Blend:
        return "Blend";
    default:
        return "Add";
    }
}

// ---- Drawing

TEST(FontText, EveryCharacterAtSeveralSizesInBothModesAndEveryDrawMode)
{
    const std::string text = Repertoire(24);
    for (const char* path : {kDejaVu, kLiberation})
        for (int size : {9, 12, 16, 24, 48}) {
            const Loaded& l = Get(path, size);
            const int width = size * 20, height = l.font->LineHeight() * 9;
            for (bool smooth : {true, false})
                for (DrawMode mode : kModes) {
                    // The braces fill the style's scale and smooth in that order; alignment and
                    // background keep their defaults.
                    const Case k{*l.model, *l.font, width, height, mode, {1, smooth}};
                    EXPECT_EQ(Compare(k, 3, 2, text), "")
                        << path << " at " << size << (smooth ? " smooth " : " crisp ")
                        << Name(mode);
                }
        }
}

// Kerning is checked three ways: the pair is narrower than its letters, its width is the model's
// advance, and its pixels are the model's. The first check matters because the other two would
// also pass if neither side kerned.
TEST(FontText, KerningPairsComeFromGpos)
{
    for (const char* path : {kDejaVu, kLiberation})
        for (int size : {16, 48}) {
            const Loaded& l = Get(path, size);
            for (const char* pair : {"AV", "To", "Wa"}) {
                SCOPED_TRACE(std::string(path) + " " + pair + " at " + std::to_string(size));
                TextOptions options;
                options.font = l.font.get();
                // Kerned: narrower than the two letters apart.
                const int apart = TextSize(std::string(1, pair[0]), options).width +
                                  TextSize(std::string(1, pair[1]), options).width;
                const int together = TextSize(pair, options).width;
                EXPECT_LT(together, apart);
                // The options leave smooth at its default, so the model is asked for its smooth
                // advance.
                EXPECT_EQ(together, LineAdvance(*l.model, true, pair));
                for (DrawMode mode : {DrawMode::Copy, DrawMode::Add}) {
                    const Case k{*l.model, *l.font, size * 3, l.font->LineHeight() + 4, mode, {}};
                    EXPECT_EQ(Compare(k, 1, 1, pair), "");
                }
            }
        }
}

// Marks that GPOS places with a vertical offset, up (a double acute over a
// capital) and down (an Arabic kasra and shadda): HarfBuzz's offsets, up
// positive, move them as in the model.
TEST(FontText, MarksTakeTheirVerticalOffsets)
{
    const Loaded& l = Get(kDejaVu, 32);
    for (const char* text : {"A\u030B", "\u0628\u0650\u0651", "\u0626\u064E"})
        for (const bool smooth : {true, false}) {
            SCOPED_TRACE(std::string(text) + (smooth ? " smooth" : " crisp"));
            i64 pen = 0;
            bool moved = false;
            // One displaced glyph is enough. Without this check a font whose marks need no
            // vertical move would let the comparison pass while testing nothing.
            for (const ModelGlyph& g : ShapeModel(*l.model, smooth, text, pen)) moved |= g.y != 0;
            EXPECT_TRUE(moved) << "no glyph with a vertical offset: the case shows nothing";
            Style style;
            style.smooth = smooth;
            const Case k{*l.model, *l.font, 96, 3 * l.font->LineHeight(), DrawMode::Copy, style};
            // Starting one line height down on a canvas three lines high leaves a line of room
            // above and below for the displaced marks.
            EXPECT_EQ(Compare(k, 8, l.font->LineHeight(), text), "");
        }
}

TEST(FontText, CutAtEveryEdgeAndAtExtremeInts)
{
    const Loaded& l = Get(kDejaVu, 16);
    const std::string text = "Wa\xC3\xA9j|g\nTo AV";
    TextOptions options;
    options.font = l.font.get();
    // Measured at scale 1 and used for the positions of both scales. At x = -size.width the scale
    // 1 box ends just before column 0, and one more leaves a single column; at scale 3 the same x
    // cuts the box after its first third.
    const Size size = TextSize(text, options);
    const int w = 40, h = 30;
    // The values near INT_MIN and INT_MAX make a sum of position and advance leave the range of
    // int, so clipping has to work in a wider type. The others put the box just outside, just
    // inside and across the left and right edges.
    const int xs[] = {
        INT_MIN,     INT_MIN + 1, -size.width - 3, -size.width, -size.width + 1, -7, -1,
        0,           1,           w - size.width,  w - 5,       w - 1,           w,  w + 3,
        INT_MAX - 1, INT_MAX};
    const int ys[] = {INT_MIN, -size.height - 5, -size.height + 1, -9, -1, 0, 5, h - 10, h - 1,
                      h,       INT_MAX};
    for (bool smooth : {true, false})
        for (int scale : {1, 3})
            for (int x : xs)
                for (int y : ys) {
                    const Case k{*l.model, *l.font, w, h, DrawMode::Blend, {scale, smooth}};
                    EXPECT_EQ(Compare(k, x, y, text), "")
                        << "at (" << x << ", " << y << ") scale " << scale
                        << (smooth ? " smooth" : " crisp");
                }
}

TEST(FontText, ScaleMakesEachPixelABlock)
{
    const Loaded& l = Get(kLiberation, 12);
    for (int scale : {2, 3, 5})
        for (DrawMode mode : {DrawMode::Copy, DrawMode::Add})
            for (bool smooth : {true, false}) {
                const Case k{*l.model, *l.font, 160, 120, mode, {scale, smooth}};
                // Starting at -3 cuts through blocks as well as between them: at scale 2 the glyph
                // pixel in column 1 covers canvas columns -1 and 0, so only its right half may
                // show.
                EXPECT_EQ(Compare(k, -3, 2, "Hg\xC3\xA5\n\tWy"), "")
                    << "scale " << scale << " " << Name(mode);
            }
}

TEST(FontText, LinesTabsBackgroundsAndAlignment)
{
    const Loaded& l = Get(kDejaVu, 12);
    // The texts put empty lines first, in the middle and last, and tabs first, doubled and last,
    // since each changes which lines count towards the box and where the pen stops.
    const char* const texts[] = {"a\tb",      "\tx\n12\t3\t\t4", "Wide line\nnarrow\n\nlast",
                                 "\n\nthird", "trailing\n",      "tab\t"};
    for (const char* text : texts)
        for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right})
            for (bool background : {false, true})
                for (DrawMode mode : {DrawMode::Copy, DrawMode::Blend}) {
                    Style style;
                    style.align = align;
                    style.background = background;
                    // Tying scale 2 to the background means a box that was not scaled with its
                    // text would show as a difference.
                    style.scale = background ? 2 : 1;
                    const Case k{*l.model, *l.font, 260, 130, mode, style};
                    EXPECT_EQ(Compare(k, 2, 3, text), "")
                        << '"' << text << "\" align " << int(align) << " background " << background
                        << " " << Name(mode);
                }
}

TEST(FontText, IllFormedUtf8IsReplacedPerMaximalSubpart)
{
    const Loaded& l = Get(kDejaVu, 16);
    const std::string fffd = "\xEF\xBF\xBD";
    // Each pair holds the bytes to draw and their well-formed equivalent. "\xFF" and "b" are
    // separate literals because b is a hex digit and would join the escape. In "\xC3(" the bracket
    // cannot continue the sequence, so it survives as a character. The last pair gives its length
    // because its zero byte would otherwise end the string; that byte must not end the text.
    const std::pair<std::string, std::string> cases[] = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
        {"\xC3(", fffd + "("},
        {"\xF0\x9F\x98", fffd},                       // one cut sequence: one replacement
        {"\xE0\x80\x80", fffd + fffd + fffd},         // an overlong form: each byte
        {"\xED\xA0\x80z", fffd + fffd + fffd + "z"},  // a surrogate
        {std::string("n\0l", 3), std::string("n\0l", 3)},
    };
    for (const auto& c : cases) {
        const Case k{*l.model, *l.font, 120, 24, DrawMode::Copy, {}};
        // The font gets the raw bytes and the model the repaired text, so the replacement under
        // test is the font's own.
        EXPECT_EQ(Compare(k, 1, 1, c.first, c.second), "") << c.second;
    }
}

TEST(FontText, TextSizeIsThePenAndTheLines)
{
    const Loaded& l = Get(kLiberation, 16);
    TextOptions options;
    options.font = l.font.get();
    const int lh = l.font->LineHeight();
    EXPECT_EQ(TextSize("", options).width, 0);
    // Lines without an advance at the end add no height, so a text of nothing but line breaks has
    // none.
    EXPECT_EQ(TextSize("\n\n", options).height, 0);
    EXPECT_EQ(TextSize(static_cast<const char*>(nullptr), options).width, 0);
    for (const std::string text : {"AVAVA", "To\nWa Wa", "x\n\n", "\tT", "a\nbb\nccc"}) {
        // k is the number of the current line from 1, and lines keeps the last k that had an
        // advance. For "x\n\n" k reaches 3 but lines stays 1, so the expected height is one line.
        i64 widest = 0, lines = 0, k = 0;
        for (const std::string& line : Lines(text)) {
            ++k;
            const i64 advance = LineAdvance(*l.model, true, line);
            if (advance > 0) {
                widest = std::max(widest, advance);
                lines = k;
            }
        }
        for (int scale : {1, 4}) {
            options.scale = scale;
            const Size size = TextSize(text, options);
            EXPECT_EQ(size.width, widest * scale) << text;
            EXPECT_EQ(size.height, lines * lh * scale) << text;
            // DrawText ends where the last line's pen does.
            const Point end = DrawText(Canvas{}, 10, 20, text, kInk, options);
            // The end point follows the last line, not the widest. For "x\n\n" that line is empty,
            // so x is back at 10 while y has moved down two line heights times the scale.
            EXPECT_EQ(end.x, 10 + LineAdvance(*l.model, true, Lines(text).back()) * scale);
            EXPECT_EQ(end.y, 20 + i64(Lines(text).size() - 1) * lh * scale);
        }
    }
    options.scale = INT_MAX;
    // The scaled width no longer fits an int and must stop at INT_MAX, not wrap round to a
    // negative number.
    EXPECT_EQ(TextSize("W", options).width, INT_MAX);
    EXPECT_EQ(DrawText(Canvas{}, INT_MAX - 1, INT_MIN, "WW\nW", kInk, options).x, INT_MAX);
    options.scale = 0;
    EXPECT_EQ(TextSize("W", options).width, 0);
}

// Both canvases start from the same ground. One call carries options with a null or never loaded
// font and smooth off, the other none at all; pixels, end point and width must still agree.
TEST(FontText, NullOrEmptyFontIsTheBuiltInFont)
{
    Font empty;
    for (const Font* font : {static_cast<const Font*>(nullptr), static_cast<const Font*>(&empty)}) {
        std::vector<Color> a(std::size_t(64) * 32, Color(0xFF000000u)), b = a;
        const Canvas ca{a.data(), 64, 32, 64}, cb{b.data(), 64, 32, 64};
        TextOptions options;
        options.font = font;
        options.smooth = false;
        const Point p = DrawText(ca, 1, 2, "Hi\n\xC3\xA9!", kOpaque, options);
        const Point q = DrawText(cb, 1, 2, "Hi\n\xC3\xA9!", kOpaque);
        EXPECT_EQ(p.x, q.x);
        EXPECT_EQ(p.y, q.y);
        EXPECT_TRUE(a == b);
        EXPECT_EQ(TextSize("Hi\n", options).width, TextSize("Hi\n").width);
    }
}

TEST(FontText, ABitmapFontIsAlwaysCrisp)
{
    const Loaded& l = Get(kFixed, 13);
    const std::string text = Repertoire(32);
    for (bool smooth : {true, false})
        for (DrawMode mode : kModes) {
            // The canvas fits 32 cells of 6 columns plus 8 spare, 200 in all, and seven lines of
            // 13 rows. The strike has no outlines to smooth, so asking for smooth must still match
            // the model's one-bit glyphs.
            const Case k{*l.model, *l.font, 32 * 6 + 8, 13 * 7, mode, {1, smooth}};
            EXPECT_EQ(Compare(k, 2, 1, text), "") << Name(mode);
        }
}

// An opaque colour (its full coverage stored as it is, the rest blended)
// in every mode, and cut by the right edge at each column of the last
// glyphs, where a row's last pixels may not go four at a time.
TEST(FontText, OpaqueInkInEveryModeAndCutAtTheRight)
{
    const std::string text = Repertoire(16);
    for (int size : {9, 16, 24}) {
        const Loaded& l = Get(kDejaVu, size);
        for (bool smooth : {true, false})
            for (DrawMode mode : kModes) {
                Case k{*l.model, *l.font, size * 14, l.font->LineHeight() * 13, mode, {1, smooth}};
                k.color = kOpaque;
                EXPECT_EQ(Compare(k, 2, 1, text), "")
                    << size << (smooth ? " smooth " : " crisp ") << Name(mode);
            }
    }
    const Loaded& l = Get(kDejaVu, 16);
    for (bool smooth : {true, false})
        for (Color color : {kOpaque, kInk})
            for (int width = 40; width < 60; ++width) {
                Case k{*l.model, *l.font, width, 20, DrawMode::Blend, {1, smooth}, color};
                EXPECT_EQ(Compare(k, 0, 1, "Wm@gjMW%"), "")
                    << "width " << width << (smooth ? " smooth " : " crisp ") << color.Alpha();
            }
}

// A canvas that ends where its pixels' memory ends, the text cut by its
// right and bottom edges: nothing is written past the last pixel (the
// sanitizer build sees any such write, even of the pixel's own value).
TEST(FontText, TextCutAtTheEndOfItsMemoryStaysInside)
{
    const Loaded& l = Get(kDejaVu, 16);
    TextOptions options;
    options.font = l.font.get();
    for (bool smooth : {true, false})
        for (int width = 9; width < 17; ++width) {
            options.smooth = smooth;
            // The stride equals the width, so the last row has no padding and one pixel too many
            // there is already outside the allocation.
            std::vector<Color> pixels(std::size_t(width) * 12, Color(0xFF000000u));
            const Canvas canvas{pixels.data(), width, 12, width, DrawMode::Blend};
            // The start runs from left of the canvas to its last column, so the right edge falls
            // at many different columns of the glyphs.
            for (int x = -12; x < width; ++x) DrawText(canvas, x, 0, "Wm@", kOpaque, options);
            // Shows that ink did reach the bottom right corner; otherwise the loop would never
            // have come near the end of the memory.
            EXPECT_NE(pixels.back(), Color(0xFF000000u)) << width;
        }
}

// The rule's rounding, round(alpha * c / 255), is what blend::Div255 gives
// for every alpha and coverage.
TEST(FontText, RoundedAlphaIsExactForEveryPair)
{
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha)
        for (std::uint32_t c = 0; c < 256; ++c)
            ASSERT_EQ(blend::Div255(alpha * c), (2 * alpha * c + 255) / 510) << alpha << " x " << c;
}

}  // namespace
