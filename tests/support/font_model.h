// The font tests' model of text in a Font: FreeType's own bitmaps and
// HarfBuzz's own positions, placed by the rule in display/text.h and blended
// by the formula; a guarded board to draw on both ways, Compare to find the
// first pixel that differs, and the fonts and models loaded once per file
// and size.
#pragma once

#include "display/blend.h"
#include "display/font.h"
#include "display/text.h"
#include "tests/support/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace font_model {

using i64 = std::int64_t;

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kLiberation =
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
// A PCF bitmap font: its glyphs come as one-bit masks even when smooth text is asked for, which
// takes ModelDraw through its one-bit branch.
inline const char* const kFixed = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";

constexpr Color kInk(0xC8F0E020u);  // alpha 200, so that coverage and blending both show
// With alpha 255, the weight Cover works out is the glyph's coverage itself.
constexpr Color kOpaque(0xFF10E020u);
// Translucent, so a background pixel blended twice, or not at all, gives a different colour.
constexpr Color kPaper(0x9020A0C0u);

// ---- The model: FreeType and HarfBuzz used directly, the rule written out.

struct ModelFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Index 0 shapes for smooth text and 1 for crisp; ShapeModel picks by the same order.
    hb_font_t* hb[2] = {};

    // When the file cannot be opened, the face and both HarfBuzz fonts stay null, which the
    // destructor allows for; the metrics and the shaping need a loaded face.
    ModelFont(const char* path, int pixels)
    {
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, path, 0, &face) != 0) {
            face = nullptr;
            return;
        }
        // The size has to be set before the HarfBuzz fonts are made, as they take their scale from
        // the face at that moment.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        // Hinting can change a glyph's advance, so each mode is shaped with the load flags of its
        // own rendering.
        const FT_Int32 flags[2] = {FT_LOAD_TARGET_NORMAL, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME};
        for (int m = 0; m < 2; ++m) {
            hb[m] = hb_ft_font_create_referenced(face);
            hb_ft_font_set_load_flags(hb[m], flags[m]);
        }
    }
    ~ModelFont()
    {
        // The HarfBuzz fonts hold references to the face, so they go first, then the face, then
        // the library that owns its memory.
        for (hb_font_t* f : hb)
            if (f != nullptr) hb_font_destroy(f);
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    // FreeType's metrics are 26.6 fixed point, 64 units to a pixel; the shift leaves whole pixels.
    int Ascent() const { return int(face->size->metrics.ascender >> 6); }
    int LineHeight() const { return int(face->size->metrics.height >> 6); }
};

struct ModelGlyph {
    // The glyph's index in the font, not a character code.
    unsigned id;
    i64 x, y;  // origin from the line's start and baseline, pixels
};

// Division rounding down, where C++ rounds towards zero: -1 / 64 gives 0 with remainder -1, and
// the correction makes it -1. Adding 32 before dividing by 64 therefore rounds to the nearest
// pixel on both sides of zero: 96 gives 2, -32 gives 0 and -33 gives -1.
inline i64 FloorDiv(i64 a, i64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// The glyphs of one line (valid UTF-8, no '\n') and its final 26.6 pen.
inline std::vector<ModelGlyph> ShapeModel(const ModelFont& font, bool smooth,
                                          const std::string& line, i64& pen)
{
    hb_font_t* hb = font.hb[smooth ? 0 : 1];
    hb_codepoint_t space = 0;
    hb_font_get_nominal_glyph(hb, ' ', &space);
    // Tab stops lie 8 space advances apart, in 26.6 units, and differ between the modes when the
    // hinted space does.
    const i64 tab = 8 * i64(hb_font_get_glyph_h_advance(hb, space));
    std::vector<ModelGlyph> out;
    pen = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = line.find('\t', start);
        // Tabs split the line into runs that are shaped apart, so no kerning or ligature reaches
        // across a tab. The last run takes the rest of the line.
        const std::string run = line.substr(start, t == std::string::npos ? t : t - start);
        if (!run.empty()) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8(buffer, run.data(), int(run.size()), 0, int(run.size()));
            // HarfBuzz needs a direction before it can shape; this sets it, with the script, from
            // the text.
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(hb, buffer, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
            for (unsigned i = 0; i < n; ++i) {
                // Only the origin is rounded; the pen keeps its fraction. With advances of 666
                // units (10.4 pixels) the third glyph starts at (1332 + 32) / 64 = 21, not at
                // twice 10. HarfBuzz's y points up and the canvas's down, hence the minus sign.
                out.push_back({info[i].codepoint, FloorDiv(pen + pos[i].x_offset + 32, 64),
                               -FloorDiv(pos[i].y_offset + 32, 64)});
                pen += pos[i].x_advance;
            }
            hb_buffer_destroy(buffer);
        }
        if (t == std::string::npos) break;
        // The next stop strictly after the pen: with stops every 2048 units, a pen at 100 goes to
        // 2048, and one already at 2048 goes on to 4096.
        pen = (FloorDiv(pen, tab) + 1) * tab;
        start = t + 1;
    }
    return out;
}

// The whole line's advance, rounded once at its end, so it can differ from the sum of rounded
// glyph advances.
inline i64 LineAdvance(const ModelFont& font, bool smooth, const std::string& line)
{
    i64 pen;
    ShapeModel(font, smooth, line, pen);
    return FloorDiv(pen + 32, 64);
}

// Keeps empty lines: "a\n\nb" gives three, a final '\n' adds an empty one, and empty text is one
// empty line, so the result has at least one element.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t n; (n = text.find('\n', start)) != std::string::npos; start = n + 1)
        lines.push_back(text.substr(start, n - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Takes 64-bit coordinates, so text far off the canvas or at a large scale is clipped without int
// overflow. The stride counts pixels, not bytes.
struct Canvas64 {
    Color* pixels;
    int width, height, stride;
    DrawMode mode;
    // Lays one pixel of ink with coverage c, 0 to 255. Coverage scales the colour's alpha: alpha
    // 200 at coverage 128 gives 100. Copy and Mask blend the ink just as Blend does; only Add
    // differs.
    void Cover(i64 x, i64 y, Color color, unsigned c) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        const unsigned a = blend::Div255(color.Alpha() * c);
        if (a == 0) return;
        const Color s((color.argb & 0xFFFFFFu) | a << 24);
        Color& d = pixels[std::size_t(y) * stride + std::size_t(x)];
        d = mode == DrawMode::Add ? Add(d, s) : Blend(d, s);
    }
    // Every pixel of the rectangle on the canvas, through the canvas's mode.
    void Fill(i64 left, i64 top, i64 right, i64 bottom, Color color) const
    {
        // The bounds are clipped before the loops, so a huge rectangle costs no more than the
        // canvas and an empty one draws nothing.
        for (i64 y = std::max<i64>(top, 0); y < std::min<i64>(bottom, height); ++y)
            for (i64 x = std::max<i64>(left, 0); x < std::min<i64>(right, width); ++x) {
                Color& d = pixels[std::size_t(y) * stride + std::size_t(x)];
                switch (mode) {
                case DrawMode::Copy:
                    d = color;
                    break;
                case DrawMode::Mask:
                    if (color.Alpha() != 0) d = color;
                    break;
                case DrawMode::Blend:
                    d = Blend(d, color);
                    break;
                case DrawMode::Add:
                    d = Add(d, color);
                    break;
                }
            }
    }
};

struct Style {
    int scale = 1;
    bool smooth = true;
    TextAlign align = TextAlign::Left;
    bool background = false;
};

// The rule, pixel by pixel; returns where the next character would go.
inline Point ModelDraw(const ModelFont& font, const Canvas64& c, int x, int y,
                       const std::string& text, Color color, const Style& style)
{
    const std::vector<std::string> lines = Lines(text);
    const i64 s = style.scale, lh = font.LineHeight();
    // The box is as wide as the widest line and ends at the last line with an advance: "ab"
    // followed by two empty lines gives a box one line high, while an empty line between two
    // others counts.
    i64 widest = 0, boxLines = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const i64 advance = LineAdvance(font, style.smooth, lines[k]);
        if (advance > 0) {
            widest = std::max(widest, advance);
            boxLines = i64(k) + 1;
        }
    }
    // Centred and right-aligned text gets one box behind all its lines, painted before any ink.
    // Left-aligned text gets a strip for each line in the loop below.
    if (style.background && style.align != TextAlign::Left)
        c.Fill(x, y, x + widest * s, y + boxLines * lh * s, kPaper);
    i64 lineX = x, top = y, advance = 0;
    const FT_Int32 flags = style.smooth ? FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL
                                        : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        top = y + i64(k) * lh * s;
        i64 pen;
        const std::vector<ModelGlyph> glyphs = ShapeModel(font, style.smooth, lines[k], pen);
        advance = FloorDiv(pen + 32, 64);
        // Cannot be negative, since widest is at least 0 and at least each advance. It is halved
        // after scaling: widths 100 and 61 at scale 2 leave 78, so a centred line moves 39 canvas
        // pixels, which is not a whole font pixel.
        i64 shift = (widest - advance) * s;
        if (style.align == TextAlign::Center) shift /= 2;
        lineX = style.align == TextAlign::Left ? x : x + shift;
        // Painted after the line above, so the strip covers any ink hanging down into it.
        if (style.background && style.align == TextAlign::Left && advance > 0)
            c.Fill(lineX, top, lineX + advance * s, top + lh * s, kPaper);
        for (const ModelGlyph& g : glyphs) {
            // A glyph that fails to load leaves no ink, but its advance is already in the pen.
            // Each load overwrites the face's single slot, so the bitmap is used before the next
            // one.
            if (FT_Load_Glyph(font.face, g.id, flags) != 0) continue;
            const FT_GlyphSlot slot = font.face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            for (unsigned j = 0; j < b.rows; ++j)
                for (unsigned i = 0; i < b.width; ++i) {
                    // The pitch is signed, and without the cast the product with the unsigned j
                    // would be unsigned too.
                    const unsigned char* row = b.buffer + std::ptrdiff_t(j) * b.pitch;
                    // The bitmap's own format decides here, not the style. One-bit rows hold the
                    // leftmost pixel in the highest bit: i = 10 is bit 5 of byte 1.
                    const unsigned cover = b.pixel_mode == FT_PIXEL_MODE_GRAY     ? row[i]
                                           : (row[i / 8] >> (7 - i % 8) & 1) != 0 ? 255
                                                                                  : 0;
                    if (cover == 0) continue;
                    const i64 px = g.x + slot->bitmap_left + i;
                    // bitmap_top counts up from the baseline: with an ascent of 12 and a top of 9,
                    // the first row falls 3 pixels below the line's top.
                    const i64 py = font.Ascent() + g.y - slot->bitmap_top + j;
                    // Only the blocks that can meet the canvas.
                    const i64 left = lineX + px * s, upper = top + py * s;
                    if (left >= c.width || left + s <= 0 || upper >= c.height || upper + s <= 0)
                        continue;
                    // Each font pixel becomes a block of s x s canvas pixels; Cover clips those
                    // that stick out.
                    for (i64 v = 0; v < s; ++v)
                        for (i64 u = 0; u < s; ++u) c.Cover(left + u, upper + v, color, cover);
                }
        }
    }
    const auto sat = [](i64 v) { return int(std::min<i64>(std::max<i64>(v, INT_MIN), INT_MAX)); };
    // The end of the last line, even an empty one: after a final '\n', left-aligned text returns
    // to x one line down. Positions beyond int are clamped to its limits.
    return {sat(lineX + advance * s), sat(top)};
}

// ---- Fixtures

// A w x h canvas in a guard band of 4 pixels on every side, all a pattern of
// colours and alphas; the band must stay as it was.
struct Board {
    int width, height;
    static constexpr int kGuard = 4;
    std::vector<Color> pixels;
    Board(int w, int h) : width(w), height(h)
    {
        pixels.resize(std::size_t(w + 2 * kGuard) * (h + 2 * kGuard));
        // Depends on the index alone, so two boards of one size start out identical, which Compare
        // relies on.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = Color(std::uint32_t((i * 2654435761u) ^ (i << 7)));
    }
    int Stride() const { return width + 2 * kGuard; }
    Canvas View(DrawMode mode)
    {
        // Skips 4 guard rows and 4 guard columns: for a width of 10 the stride is 18 and the
        // offset 76. The view points into this board and must not outlive it.
        return Canvas{pixels.data() + std::ptrdiff_t(kGuard) * Stride() + kGuard, width, height,
                      Stride(), mode};
    }
};

struct Case {
    // Both are references, so they must outlive the case, and they should come from the same file
    // and size, as Get pairs them.
    const ModelFont& model;
    const Font& font;
    int width, height;
    DrawMode mode;
    Style style;
    Color color = kInk;
};

// Draws `text` at (x, y) both ways; the first difference, or "".
inline std::string Compare(const Case& k, int x, int y, const std::string& text,
                           const std::string& modelText = "")
{
    Board drawn(k.width, k.height), expected(k.width, k.height);
    TextOptions options;
    options.font = &k.font;
    options.smooth = k.style.smooth;
    options.scale = k.style.scale;
    options.align = k.style.align;
    options.fillBackground = k.style.background;
    options.background = kPaper;
    const Point next = DrawText(drawn.View(k.mode), x, y, text, k.color, options);
    const Canvas view = expected.View(k.mode);
    const Canvas64 model{view.pixels, k.width, k.height, view.stride, k.mode};
    // The model takes valid UTF-8 only, so modelText can give it another spelling of the text;
    // left empty, it means the same text.
    const Point modelNext =
        ModelDraw(k.model, model, x, y, modelText.empty() ? text : modelText, k.color, k.style);
    char line[200];
    // Checked first: when the positions differ, the pixels are not compared.
    if (next.x != modelNext.x || next.y != modelNext.y) {
        std::snprintf(line, sizeof line, "next (%d, %d), the model's (%d, %d)", next.x, next.y,
                      modelNext.x, modelNext.y);
        return line;
    }
    int wrong = 0, firstX = 0, firstY = 0;
    Color got, want;
    // Covers the guard band too, in canvas coordinates, so a first difference at a negative
    // position or past the size means DrawText wrote outside its canvas.
    for (int r = -Board::kGuard; r < k.height + Board::kGuard; ++r)
        for (int col = -Board::kGuard; col < k.width + Board::kGuard; ++col) {
            const std::size_t i =
                std::size_t(r + Board::kGuard) * drawn.Stride() + col + Board::kGuard;
            // Counts every difference but keeps only the first, in row order.
            if (drawn.pixels[i] != expected.pixels[i] && wrong++ == 0) {
                firstX = col;
                firstY = r;
                got = drawn.pixels[i];
                want = expected.pixels[i];
            }
        }
    if (wrong == 0) return "";
    std::snprintf(line, sizeof line, "%d pixels differ, first (%d, %d): %08X, the model's %08X",
                  wrong, firstX, firstY, unsigned(got.argb), unsigned(want.argb));
    return line;
}

// Fonts and models, loaded once per file and size.
struct Loaded {
    std::unique_ptr<Font> font;
    std::unique_ptr<ModelFont> model;
};
inline const Loaded& Get(const char* path, int pixels)
{
    // Map elements stay put when others are added, so the returned references hold until the
    // program ends.
    static std::map<std::pair<std::string, int>, Loaded> loaded;
    Loaded& l = loaded[{path, pixels}];
    // The font is set before it loads, so a failed load is reported once, by the first test that
    // asks, and not tried again.
    if (!l.font) {
        l.font = std::make_unique<Font>();
        EXPECT_TRUE(l.font->Load(path, pixels))
            << l.font->Error() << " (Debian packages fonts-dejavu-core, fonts-liberation)";
        l.model = std::make_unique<ModelFont>(path, pixels);
    }
    return l;
}

// Printable ASCII and Latin-1, `perLine` characters to a line.
inline std::string Repertoire(int perLine)
{
    std::string text;
    int n = 0;
    const auto add = [&](std::uint32_t code) {
        // The break goes before a character, not after, so the text never ends in '\n'. It counts
        // characters, as Latin-1 ones take two bytes: the 191 of them at 32 a line make six lines,
        // the last of 31.
        if (n > 0 && n % perLine == 0) text += '\n';
        text += Utf8(code);
        ++n;
    };
    // The two ranges leave out the control codes 0x7F to 0x9F.
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) add(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) add(c);
    return text;
}

}  // namespace font_model
