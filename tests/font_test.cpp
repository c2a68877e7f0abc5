// Text in a Font against a model: FreeType's own bitmaps and HarfBuzz's own
// positions, placed by the rule in display/text.h and blended by the
// formula, pixel for pixel; TextSize against the pens; the files a Font
// refuses.
#include "display/blend.h"
#include "display/font.h"
#include "display/text.h"
#include "tests/support/child_process.h"
#include "tests/support/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define BC_COUNT_GLYPH_LOADS 1
#endif

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Allocations through operator new, counted while `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// GCC sees the replaced pair as mismatched; it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
void* Allocate(std::size_t size)
{
    if (counting) ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

// Every plain form, so that each new meets its own delete (the sanitizers check).
void* operator new(std::size_t size)
{
    void* p = Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#if defined(BC_COUNT_GLYPH_LOADS)
// FreeType's glyph loads, the font library's and the model's, counted here
// in front of FreeType's own (found next in the search order).
namespace {
std::atomic<long> glyphLoads{0};
}  // namespace

extern "C" FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, FT_Int32 flags)
{
    using Load = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);
    static const Load real = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    ++glyphLoads;
    return real(face, glyph, flags);
}
#endif

namespace {

using i64 = std::int64_t;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char* const kFixed = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";

constexpr Color kInk(0xC8F0E020u);  // alpha 200, so that coverage and blending both show
constexpr Color kOpaque(0xFF10E020u);
constexpr Color kPaper(0x9020A0C0u);

// ---- The model: FreeType and HarfBuzz used directly, the rule written out.

struct ModelFont {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* hb[2] = {};

    ModelFont(const char* path, int pixels)
    {
        FT_Init_FreeType(&library);
        if (FT_New_Face(library, path, 0, &face) != 0) {
            face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        const FT_Int32 flags[2] = {FT_LOAD_TARGET_NORMAL, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME};
        for (int m = 0; m < 2; ++m) {
            hb[m] = hb_ft_font_create_referenced(face);
            hb_ft_font_set_load_flags(hb[m], flags[m]);
        }
    }
    ~ModelFont()
    {
        for (hb_font_t* f : hb)
            if (f != nullptr) hb_font_destroy(f);
        if (face != nullptr) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    int Ascent() const { return int(face->size->metrics.ascender >> 6); }
    int LineHeight() const { return int(face->size->metrics.height >> 6); }
};

struct ModelGlyph {
    unsigned id;
    i64 x, y;  // origin from the line's start and baseline, pixels
};

i64 FloorDiv(i64 a, i64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// The glyphs of one line (valid UTF-8, no '\n') and its final 26.6 pen.
std::vector<ModelGlyph> ShapeModel(const ModelFont& font, bool smooth, const std::string& line,
                                   i64& pen)
{
    hb_font_t* hb = font.hb[smooth ? 0 : 1];
    hb_codepoint_t space = 0;
    hb_font_get_nominal_glyph(hb, ' ', &space);
    const i64 tab = 8 * i64(hb_font_get_glyph_h_advance(hb, space));
    std::vector<ModelGlyph> out;
    pen = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = line.find('\t', start);
        const std::string run = line.substr(start, t == std::string::npos ? t : t - start);
        if (!run.empty()) {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8(buffer, run.data(), int(run.size()), 0, int(run.size()));
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(hb, buffer, nullptr, 0);
            unsigned n = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
            for (unsigned i = 0; i < n; ++i) {
                out.push_back({info[i].codepoint, FloorDiv(pen + pos[i].x_offset + 32, 64),
                               -FloorDiv(pos[i].y_offset + 32, 64)});
                pen += pos[i].x_advance;
            }
            hb_buffer_destroy(buffer);
        }
        if (t == std::string::npos) break;
        pen = (FloorDiv(pen, tab) + 1) * tab;
        start = t + 1;
    }
    return out;
}

i64 LineAdvance(const ModelFont& font, bool smooth, const std::string& line)
{
    i64 pen;
    ShapeModel(font, smooth, line, pen);
    return FloorDiv(pen + 32, 64);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t n; (n = text.find('\n', start)) != std::string::npos; start = n + 1)
        lines.push_back(text.substr(start, n - start));
    lines.push_back(text.substr(start));
    return lines;
}

struct Canvas64 {
    Color* pixels;
    int width, height, stride;
    DrawMode mode;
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
Point ModelDraw(const ModelFont& font, const Canvas64& c, int x, int y, const std::string& text,
                Color color, const Style& style)
{
    const std::vector<std::string> lines = Lines(text);
    const i64 s = style.scale, lh = font.LineHeight();
    i64 widest = 0, boxLines = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const i64 advance = LineAdvance(font, style.smooth, lines[k]);
        if (advance > 0) {
            widest = std::max(widest, advance);
            boxLines = i64(k) + 1;
        }
    }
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
        i64 shift = (widest - advance) * s;
        if (style.align == TextAlign::Center) shift /= 2;
        lineX = style.align == TextAlign::Left ? x : x + shift;
        if (style.background && style.align == TextAlign::Left && advance > 0)
            c.Fill(lineX, top, lineX + advance * s, top + lh * s, kPaper);
        for (const ModelGlyph& g : glyphs) {
            if (FT_Load_Glyph(font.face, g.id, flags) != 0) continue;
            const FT_GlyphSlot slot = font.face->glyph;
            const FT_Bitmap& b = slot->bitmap;
            for (unsigned j = 0; j < b.rows; ++j)
                for (unsigned i = 0; i < b.width; ++i) {
                    const unsigned char* row = b.buffer + std::ptrdiff_t(j) * b.pitch;
                    const unsigned cover = b.pixel_mode == FT_PIXEL_MODE_GRAY     ? row[i]
                                           : (row[i / 8] >> (7 - i % 8) & 1) != 0 ? 255
                                                                                  : 0;
                    if (cover == 0) continue;
                    const i64 px = g.x + slot->bitmap_left + i;
                    const i64 py = font.Ascent() + g.y - slot->bitmap_top + j;
                    // Only the blocks that can meet the canvas.
                    const i64 left = lineX + px * s, upper = top + py * s;
                    if (left >= c.width || left + s <= 0 || upper >= c.height || upper + s <= 0)
                        continue;
                    for (i64 v = 0; v < s; ++v)
                        for (i64 u = 0; u < s; ++u) c.Cover(left + u, upper + v, color, cover);
                }
        }
    }
    const auto sat = [](i64 v) { return int(std::min<i64>(std::max<i64>(v, INT_MIN), INT_MAX)); };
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
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = Color(std::uint32_t((i * 2654435761u) ^ (i << 7)));
    }
    int Stride() const { return width + 2 * kGuard; }
    Canvas View(DrawMode mode)
    {
        return Canvas{pixels.data() + std::ptrdiff_t(kGuard) * Stride() + kGuard, width, height,
                      Stride(), mode};
    }
};

struct Case {
    const ModelFont& model;
    const Font& font;
    int width, height;
    DrawMode mode;
    Style style;
    Color color = kInk;
};

// Draws `text` at (x, y) both ways; the first difference, or "".
std::string Compare(const Case& k, int x, int y, const std::string& text,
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
    const Point modelNext =
        ModelDraw(k.model, model, x, y, modelText.empty() ? text : modelText, k.color, k.style);
    char line[200];
    if (next.x != modelNext.x || next.y != modelNext.y) {
        std::snprintf(line, sizeof line, "next (%d, %d), the model's (%d, %d)", next.x, next.y,
                      modelNext.x, modelNext.y);
        return line;
    }
    int wrong = 0, firstX = 0, firstY = 0;
    Color got, want;
    for (int r = -Board::kGuard; r < k.height + Board::kGuard; ++r)
        for (int col = -Board::kGuard; col < k.width + Board::kGuard; ++col) {
            const std::size_t i =
                std::size_t(r + Board::kGuard) * drawn.Stride() + col + Board::kGuard;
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
const Loaded& Get(const char* path, int pixels)
{
    static std::map<std::pair<std::string, int>, Loaded> loaded;
    Loaded& l = loaded[{path, pixels}];
    if (!l.font) {
        l.font = std::make_unique<Font>();
        EXPECT_TRUE(l.font->Load(path, pixels))
            << l.font->Error() << " (Debian packages fonts-dejavu-core, fonts-liberation)";
        l.model = std::make_unique<ModelFont>(path, pixels);
    }
    return l;
}

// Printable ASCII and Latin-1, `perLine` characters to a line.
std::string Repertoire(int perLine)
{
    std::string text;
    int n = 0;
    const auto add = [&](std::uint32_t code) {
        if (n > 0 && n % perLine == 0) text += '\n';
        text += Utf8(code);
        ++n;
    };
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) add(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) add(c);
    return text;
}

const DrawMode kModes[] = {DrawMode::Copy, DrawMode::Mask, DrawMode::Blend, DrawMode::Add};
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

// `text` in `font`, smooth and then crisp, drawn at `first` on a w x h
// canvas; then `then(smooth, options, again)`, where again() draws it once
// more, a pixel right and two down, with the glyphs already drawn once.
template <class Then>
void DrawnThenAgain(const Font* font, int w, int h, Point first, const std::string& text, Then then)
{
    std::vector<Color> pixels(std::size_t(w) * std::size_t(h));
    const Canvas canvas{pixels.data(), w, h, w, DrawMode::Blend};
    TextOptions options;
    options.font = font;
    for (bool smooth : {true, false}) {
        options.smooth = smooth;
        DrawText(canvas, first.x, first.y, text, kInk, options);
        then(smooth, options,
             [&] { DrawText(canvas, first.x + 1, first.y + 2, text, kInk, options); });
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
                    const Case k{*l.model, *l.font, width, height, mode, {1, smooth}};
                    EXPECT_EQ(Compare(k, 3, 2, text), "")
                        << path << " at " << size << (smooth ? " smooth " : " crisp ")
                        << Name(mode);
                }
        }
}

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
            for (const ModelGlyph& g : ShapeModel(*l.model, smooth, text, pen)) moved |= g.y != 0;
            EXPECT_TRUE(moved) << "no glyph with a vertical offset: the case shows nothing";
            Style style;
            style.smooth = smooth;
            const Case k{*l.model, *l.font, 96, 3 * l.font->LineHeight(), DrawMode::Copy, style};
            EXPECT_EQ(Compare(k, 8, l.font->LineHeight(), text), "");
        }
}

TEST(FontText, CutAtEveryEdgeAndAtExtremeInts)
{
    const Loaded& l = Get(kDejaVu, 16);
    const std::string text = "Wa\xC3\xA9j|g\nTo AV";
    TextOptions options;
    options.font = l.font.get();
    const Size size = TextSize(text, options);
    const int w = 40, h = 30;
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
                EXPECT_EQ(Compare(k, -3, 2, "Hg\xC3\xA5\n\tWy"), "")
                    << "scale " << scale << " " << Name(mode);
            }
}

TEST(FontText, LinesTabsBackgroundsAndAlignment)
{
    const Loaded& l = Get(kDejaVu, 12);
    const char* const texts[] = {"a\tb",      "\tx\n12\t3\t\t4", "Wide line\nnarrow\n\nlast",
                                 "\n\nthird", "trailing\n",      "tab\t"};
    for (const char* text : texts)
        for (TextAlign align : {TextAlign::Left, TextAlign::Center, TextAlign::Right})
            for (bool background : {false, true})
                for (DrawMode mode : {DrawMode::Copy, DrawMode::Blend}) {
                    Style style;
                    style.align = align;
                    style.background = background;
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
    EXPECT_EQ(TextSize("\n\n", options).height, 0);
    EXPECT_EQ(TextSize(static_cast<const char*>(nullptr), options).width, 0);
    for (const std::string text : {"AVAVA", "To\nWa Wa", "x\n\n", "\tT", "a\nbb\nccc"}) {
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
            EXPECT_EQ(end.x, 10 + LineAdvance(*l.model, true, Lines(text).back()) * scale);
            EXPECT_EQ(end.y, 20 + i64(Lines(text).size() - 1) * lh * scale);
        }
    }
    options.scale = INT_MAX;
    EXPECT_EQ(TextSize("W", options).width, INT_MAX);
    EXPECT_EQ(DrawText(Canvas{}, INT_MAX - 1, INT_MIN, "WW\nW", kInk, options).x, INT_MAX);
    options.scale = 0;
    EXPECT_EQ(TextSize("W", options).width, 0);
}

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
            const Case k{*l.model, *l.font, 32 * 6 + 8, 13 * 7, mode, {1, smooth}};
            EXPECT_EQ(Compare(k, 2, 1, text), "") << Name(mode);
        }
}

// Glyphs of 300 pixels fill the cache several times over: what is dropped
// and rendered again must be what was drawn before.
TEST(FontText, AFullCacheDrawsTheSame)
{
    const Loaded& l = Get(kDejaVu, 300);
    const std::string text = Repertoire(8);
    for (int round = 0; round < 2; ++round)
        for (bool smooth : {false, true}) {
            const Case k{*l.model, *l.font, 1400, 1100, DrawMode::Copy, {1, smooth}};
            EXPECT_EQ(Compare(k, -600, -1200, text), "") << "round " << round;
        }
}

// Each kept glyph's row extents: every covered pixel of a row within its
// extent, the extent's ends covered, a clear row empty.
TEST(FontText, EachRowsExtentHoldsItsCoverage)
{
    for (const char* path : {kDejaVu, kFixed})
        for (int size : {13, 48}) {
            if (path == kFixed && size != 13) continue;
            const GlyphSource& g = Get(path, size).font->Glyphs();
            int rows = 0, clear = 0;
            for (bool smooth : {true, false})
                for (std::uint32_t glyph = 0; glyph < 400; ++glyph) {
                    const GlyphBitmap& b = *g.render(g.font, glyph, smooth);
                    if (b.width == 0) continue;
                    ASSERT_NE(b.rows, nullptr);
                    for (int j = 0; j < b.height; ++j, ++rows) {
                        const std::uint8_t* c = b.coverage + std::size_t(j) * b.width;
                        const GlyphRow r = b.rows[j];
                        SCOPED_TRACE(std::string(path) + " glyph " + std::to_string(glyph) +
                                     " row " + std::to_string(j));
                        ASSERT_LE(0, r.first);
                        ASSERT_LE(r.first, r.end);
                        ASSERT_LE(r.end, b.width);
                        for (int i = 0; i < b.width; ++i) {
                            if (i < r.first || i >= r.end) {
                                ASSERT_EQ(c[i], 0) << "column " << i;
                            }
                        }
                        if (r.first == r.end) {
                            ++clear;
                            continue;
                        }
                        EXPECT_NE(c[r.first], 0);
                        EXPECT_NE(c[r.end - 1], 0);
                    }
                }
            EXPECT_GT(rows, 1000) << path;
            if (path == kDejaVu) {
                EXPECT_GT(clear, 0) << "no clear row seen at " << size;
            }
        }
}

// A glyph that draws nothing (the space when smooth, indices past the
// font's glyphs) is kept like any other, each in its own place, so that it
// is not loaded again at each draw; nor is any glyph of a text drawn again.
TEST(FontText, GlyphsThatDrawNothingAreKeptToo)
{
    const Loaded& l = Get(kDejaVu, 16);
    const GlyphSource& g = l.font->Glyphs();
    const ShapedGlyph* shaped = nullptr;
    ASSERT_EQ(g.shape(g.font, " ", 1, true, &shaped), 1u);
    const std::uint32_t space = shaped[0].glyph;
    for (bool smooth : {true, false}) {
        const std::uint32_t none[] = {smooth ? space : 0xFFFFFDu, 0xFFFFFEu, 0xFFFFFFu};
        const GlyphBitmap* kept[3];
        for (int k = 0; k < 3; ++k) {
            kept[k] = g.render(g.font, none[k], smooth);
            EXPECT_EQ(kept[k]->width, 0) << none[k];
            EXPECT_EQ(kept[k]->height, 0) << none[k];
        }
        EXPECT_NE(kept[0], kept[1]);
        EXPECT_NE(kept[1], kept[2]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g.render(g.font, none[k], smooth), kept[k]);
    }
#if defined(BC_COUNT_GLYPH_LOADS)
    const std::string text = "Wide words,\tspaces  and\ntabs \xC3\xA9 \xFF";
    DrawnThenAgain(l.font.get(), 200, 60, {1, 1}, text,
                   [&](bool smooth, const TextOptions&, const auto& again) {
                       const long before = glyphLoads;
                       again();
                       EXPECT_EQ(glyphLoads - before, 0) << (smooth ? "smooth" : "crisp");
                       EXPECT_GT(before, 0) << "FreeType's loads are not counted";
                   });
#endif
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
            std::vector<Color> pixels(std::size_t(width) * 12, Color(0xFF000000u));
            const Canvas canvas{pixels.data(), width, 12, width, DrawMode::Blend};
            for (int x = -12; x < width; ++x) DrawText(canvas, x, 0, "Wm@", kOpaque, options);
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

TEST(FontText, NothingIsAllocatedOnceTheGlyphsAreCached)
{
    const Loaded& l = Get(kDejaVu, 16);
    const std::string text = "The quick brown fox\njumps over\tthe lazy dog \xC3\xA9\xFF";
    DrawnThenAgain(l.font.get(), 320, 100, {2, 2}, text,
                   [&](bool smooth, const TextOptions& options, const auto& again) {
                       allocations = 0;
                       counting = true;
                       again();
                       (void)TextSize(text, options);
                       counting = false;
                       EXPECT_EQ(allocations.load(), 0) << (smooth ? "smooth" : "crisp");
                   });
}

// font.h promises 1 to 1000 pixels: at the largest sizes every glyph of
// printable ASCII with ink in FreeType's own rendering has it here too.
TEST(FontText, LargeSizesKeepEveryGlyph)
{
    for (int size : {400, 1000}) {
        Font font;
        ASSERT_TRUE(font.Load(kDejaVu, size)) << font.Error();
        const ModelFont model(kDejaVu, size);
        const GlyphSource& g = font.Glyphs();
        for (bool smooth : {true, false})
            for (char c = '!'; c < 0x7F; ++c) {
                const ShapedGlyph* shaped = nullptr;
                ASSERT_EQ(g.shape(g.font, &c, 1, smooth, &shaped), 1u);
                const unsigned id = shaped[0].glyph;
                ASSERT_EQ(FT_Load_Glyph(model.face, id, FT_LOAD_RENDER), 0);
                const bool inked = model.face->glyph->bitmap.width > 0;
                const GlyphBitmap& b = *g.render(g.font, id, smooth);
                EXPECT_EQ(b.width > 0, inked) << "'" << c << "' at " << size;
            }
    }
}

// The shaped-run cache keeps smooth and crisp runs apart: words shaped in
// one mode and then the other take each mode's own advances, at every size
// from 6 to 40 (hinting makes them differ at many).
TEST(FontText, SmoothAndCrispRunsAreShapedApart)
{
    // Every pair of letters: enough words that some share a place in the
    // cache between the modes.
    std::vector<std::string> words;
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    for (char a : letters)
        for (char b : letters) words.push_back(std::string{a, b});
    int differing = 0;
    for (int size = 6; size <= 40; ++size) {
        Font font;
        ASSERT_TRUE(font.Load(kDejaVu, size)) << font.Error();
        const ModelFont model(kDejaVu, size);
        const GlyphSource& g = font.Glyphs();
        for (bool first : {true, false})
            for (const std::string& word : words)
                for (bool smooth : {first, !first}) {
                    i64 want = 0;
                    ShapeModel(model, smooth, word, want);
                    const ShapedGlyph* shaped = nullptr;
                    const std::size_t n =
                        g.shape(g.font, word.data(), word.size(), smooth, &shaped);
                    i64 pen = 0;
                    for (std::size_t i = 0; i < n; ++i) pen += shaped[i].xAdvance;
                    ASSERT_EQ(pen, want)
                        << word << " at " << size << (smooth ? " smooth" : " crisp");
                    if (!smooth && pen != LineAdvance(model, true, word) * 64) ++differing;
                }
    }
    EXPECT_GT(differing, 0) << "no word's advances differ between the modes";
}

// More distinct glyphs in one mode than the cache holds: it is emptied
// when half full, so every lookup ends. Run in a child with a deadline,
// since a full table would make a probe that never does.
TEST(FontText, MoreGlyphsThanTheCacheHoldsEachStillFound)
{
    const Loaded& l = Get(kDejaVu, 8);
    std::vector<unsigned> inked;
    for (long id = 0; id < l.model->face->num_glyphs; ++id)
        if (FT_Load_Glyph(l.model->face, FT_UInt(id), FT_LOAD_RENDER) == 0 &&
            l.model->face->glyph->bitmap.width > 0)
            inked.push_back(unsigned(id));
    ASSERT_GT(inked.size(), 4096u) << "DejaVu Sans has fewer glyphs than the cache's slots";
    const ChildResult child = RunInChild(
        [&] {
            const GlyphSource& g = l.font->Glyphs();
            for (int round = 0; round < 2; ++round)
                for (unsigned id : inked)
                    if (g.render(g.font, id, true)->width == 0) std::printf("empty %u\n", id);
        },
        std::chrono::seconds(20));
    EXPECT_FALSE(child.timedOut) << "a glyph lookup had not returned after 20 s";
    EXPECT_TRUE(child.exited && child.status == 0) << child.err;
    EXPECT_EQ(child.out, "");
}

// A TrueType font of one glyph, a square `side` units across at `em` units
// to the em, drawn for every character (no cmap: all is glyph 0).
std::string SquareFont(int em, int side)
{
    std::string out;
    const auto be = [](std::string& to, std::uint32_t v, int bytes) {
        for (int k = bytes - 1; k >= 0; --k) to += char(v >> (8 * k) & 0xFF);
    };
    std::string glyf;
    for (const int v : {1, 0, 0, side, side, 3, 0}) be(glyf, std::uint32_t(v), 2);
    for (int k = 0; k < 4; ++k) glyf += '\x01';  // on the curve, 16-bit deltas
    for (const int v : {0, 0, side, 0, 0, side, 0, -side}) be(glyf, std::uint32_t(v), 2);
    std::string head;
    for (const std::uint32_t v : {0x00010000u, 0x00010000u, 0u, 0x5F0F3CF5u}) be(head, v, 4);
    be(head, 0, 2);
    be(head, std::uint32_t(em), 2);
    head += std::string(16, '\0');
    for (const int v : {0, 0, side, side, 0, 8, 2, 1, 0}) be(head, std::uint32_t(v), 2);
    std::string hhea;
    be(hhea, 0x00010000u, 4);
    for (const int v : {side, 0, 0, side, 0, 0, side, 1, 0, 0, 0, 0, 0, 0, 0, 1})
        be(hhea, std::uint32_t(v), 2);
    std::string maxp;
    be(maxp, 0x00010000u, 4);
    for (const int v : {1, 4, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}) be(maxp, std::uint32_t(v), 2);
    std::string hmtx, loca;
    be(hmtx, std::uint32_t(side), 2);
    be(hmtx, 0, 2);
    be(loca, 0, 4);
    be(loca, std::uint32_t(glyf.size()), 4);
    const std::pair<const char*, std::string*> tables[] = {{"glyf", &glyf}, {"head", &head},
                                                           {"hhea", &hhea}, {"hmtx", &hmtx},
                                                           {"loca", &loca}, {"maxp", &maxp}};
    be(out, 0x00010000u, 4);
    for (const int v : {6, 64, 2, 32}) be(out, std::uint32_t(v), 2);
    std::uint32_t at = 12 + 16 * 6;
    std::string data;
    for (const auto& t : tables) {
        out += t.first;
        be(out, 0, 4);  // FreeType does not check the sums
        be(out, at + std::uint32_t(data.size()), 4);
        be(out, std::uint32_t(t.second->size()), 4);
        data += *t.second;
        data.resize((data.size() + 3) & ~std::size_t(3), '\0');
    }
    return out + data;
}

// A glyph over the cache's 8 MiB goes to a buffer of its own, sized
// exactly: the eight-at-a-time row loop's last group must not read past
// it (ASan sees it). Its last row is drawn alone, canvas to spare on the
// right, where eight would be read were it allowed.
TEST(FontText, AGlyphInItsOwnBufferIsNotReadPast)
{
    const std::string bytes = SquareFont(64, 201);  // 3,141 pixels across at 1000
    Font font;
    ASSERT_TRUE(font.LoadFromMemory(bytes.data(), bytes.size(), 1000)) << font.Error();
    const GlyphSource& g = font.Glyphs();
    for (bool smooth : {true, false}) {
        const GlyphBitmap& b = *g.render(g.font, 0, smooth);
        ASSERT_GT(std::int64_t(b.width) * b.height, std::int64_t(8) << 20);
        ASSERT_NE(b.width % 8, 0) << "no last group shorter than eight";
        const int width = b.left + b.width + 16;
        std::vector<Color> pixels(std::size_t(width), Color(0xFF000000u));
        const Canvas canvas{pixels.data(), width, 1, width, DrawMode::Blend};
        TextOptions options;
        options.font = &font;
        options.smooth = smooth;
        DrawText(canvas, 0, 1 - font.Ascent() + b.top - b.height, "A", kInk, options);
        EXPECT_NE(pixels[std::size_t(b.left + b.width - 1)], Color(0xFF000000u));
        EXPECT_EQ(pixels[std::size_t(b.left + b.width)], Color(0xFF000000u));
    }
}

// ---- Files

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file of this process's own: ctest runs the tests once per blend loop at
// the same time.
std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "font_test_" + std::to_string(getpid()) + "_" + name;
}

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name, const std::string& bytes) : path(TempPath(name))
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

// A bad file: false, one line naming the file and saying why, the font as
// it was (still drawing the same).
void ExpectRefused(Font& font, bool loaded, const std::string& name, const char* why)
{
    EXPECT_FALSE(loaded);
    const std::string error = font.Error();
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(font.Empty());
    EXPECT_EQ(font.PixelSize(), 16);
    TextOptions options;
    options.font = &font;
    EXPECT_EQ(TextSize("AV", options).width, 21);  // DejaVu Sans at 16, kerned
}

TEST(FontFile, BadFilesAreRefusedWithOneLine)
{
    const std::string dejavu = ReadAll(kDejaVu);
    ASSERT_GT(dejavu.size(), 100000u);
    const TempFile empty("empty.ttf", ""), text("text.ttf", "not a font at all\n");
    const TempFile cut("cut.ttf", dejavu.substr(0, dejavu.size() / 2));
    const TempFile head("head.ttf", dejavu.substr(0, 1000));
    const TempFile lastByte("last.ttf", dejavu.substr(0, dejavu.size() - 1));
    const std::string fixed = ReadAll(kFixed);
    const TempFile cutBitmap("cut.pcf.gz", fixed.substr(0, fixed.size() / 2));
    struct Bad {
        std::string path;
        int size;
        const char* why;
    } const cases[] = {
        {"/nonexistent/font.ttf", 16, "missing"},
        {empty.path, 16, "not a font"},
        {text.path, 16, "not a font"},
        {testing::TempDir(), 16, "a folder"},
        {cut.path, 16, "truncated"},
        {head.path, 16, "truncated"},
        {lastByte.path, 16, "truncated"},
        {cutBitmap.path, 13, "corrupt"},
        {kFixed, 16, "no such size (16 pixels; it has 13)"},
        {kDejaVu, 0, "size out of range"},
        {kDejaVu, -5, "size out of range"},
        {kDejaVu, 1001, "size out of range"},
        {kDejaVu, INT_MIN, "size out of range"},
    };
    Font font;
    ASSERT_TRUE(font.Load(kDejaVu, 16)) << font.Error();
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.path);
        ExpectRefused(font, font.Load(bad.path.c_str(), bad.size), bad.path, bad.why);
    }
    ExpectRefused(font, font.Load(nullptr, 16), "a font", "no file name");
    // The same bytes from memory.
    for (const std::string& bytes : {std::string(), dejavu.substr(0, 5000), std::string("OTTO")})
        ExpectRefused(font, font.LoadFromMemory(bytes.data(), bytes.size(), 16), "in memory",
                      bytes.empty() ? "not a font" : "truncated");
    ExpectRefused(font, font.LoadFromMemory(nullptr, 10, 16), "in memory", "no data");
    // Still usable at the end, and loaded again from memory.
    EXPECT_TRUE(font.LoadFromMemory(dejavu.data(), dejavu.size(), 24)) << font.Error();
    EXPECT_EQ(font.PixelSize(), 24);
    EXPECT_TRUE(font.Load(kDejaVu, 1000)) << font.Error();
    EXPECT_TRUE(font.Load(kDejaVu, 1)) << font.Error();
}

TEST(FontFile, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    Font font;
    ASSERT_TRUE(font.Load(kDejaVu, 16));
    EXPECT_EQ(font.LoadLimit(), std::int64_t(64) << 20);
    // 1 GiB claimed by a sparse file: refused at once, nothing read.
    const std::string path = TempPath("huge.ttf");
    {
        std::ofstream(path, std::ios::binary) << "";
    }
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
    ExpectRefused(font, font.Load(path.c_str(), 16), path, "too large");
    std::remove(path.c_str());
    // From memory: the claimed size is checked before the bytes are touched.
    const char few[16] = {};
    ExpectRefused(font, font.LoadFromMemory(few, std::size_t(1) << 30, 16), "in memory",
                  "too large");
    // A lower limit refuses the real font; one byte more than it takes it.
    const std::size_t size = ReadAll(kDejaVu).size();
    font.SetLoadLimit(std::int64_t(size) - 1);
    ExpectRefused(font, font.Load(kDejaVu, 16), kDejaVu, "too large");
    font.SetLoadLimit(std::int64_t(size));
    EXPECT_TRUE(font.Load(kDejaVu, 16)) << font.Error();
}

// A bitmap font whose glyphs all stand above the baseline (a negative
// FONT_DESCENT): Descent() is 0, never below the baseline's top.
TEST(FontFile, DescentIsZeroOrNegative)
{
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-up-medium-r-normal--8-80-72-72-c-50-iso10646-1\n"
        "SIZE 8 72 72\nFONTBOUNDINGBOX 4 4 0 2\nSTARTPROPERTIES 3\n"
        "PIXEL_SIZE 8\nFONT_ASCENT 8\nFONT_DESCENT -2\nENDPROPERTIES\n"
        "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\n"
        "BBX 4 4 0 2\nBITMAP\nF0\n90\n90\nF0\nENDCHAR\nENDFONT\n";
    Font font;
    ASSERT_TRUE(font.LoadFromMemory(bdf.data(), bdf.size(), 8)) << font.Error();
    EXPECT_EQ(font.Ascent(), 8);
    EXPECT_EQ(font.Descent(), 0);
}

// A bitmap font without PIXEL_SIZE: FreeType works its strike out of the
// point size, 12 pt at 100 dpi, 16.6 pixels (26.6: 1063). Rounded, it is
// offered and loaded at 17, never at 16.
TEST(FontFile, AStrikesSizeIsRoundedToWholePixels)
{
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-round-medium-r-normal--17-120-100-100-c-50-iso10646-1\n"
        "SIZE 12 100 100\nFONTBOUNDINGBOX 4 4 0 0\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 14\nFONT_DESCENT 3\nENDPROPERTIES\n"
        "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\n"
        "BBX 4 4 0 0\nBITMAP\nF0\n90\n90\nF0\nENDCHAR\nENDFONT\n";
    Font font;
    EXPECT_FALSE(font.LoadFromMemory(bdf.data(), bdf.size(), 16));
    const std::string error = font.Error();
    EXPECT_NE(error.find("no such size (16 pixels; it has 17)"), std::string::npos) << error;
    EXPECT_TRUE(font.LoadFromMemory(bdf.data(), bdf.size(), 17)) << font.Error();
    EXPECT_EQ(font.PixelSize(), 17);
}

TEST(FontFile, MovedFontsKeepDrawing)
{
    Font a;
    ASSERT_TRUE(a.Load(kDejaVu, 16));
    TextOptions options;
    options.font = &a;
    const Size before = TextSize("AV To", options);
    Font b(std::move(a));
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from font's state is what is tested
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.PixelSize(), 0);
    options.font = &b;
    EXPECT_EQ(TextSize("AV To", options).width, before.width);
    Font c;
    ASSERT_TRUE(c.Load(kFixed, 13));
    c = std::move(b);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from font's state is what is tested
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(c.PixelSize(), 16);
    options.font = &c;
    EXPECT_EQ(TextSize("AV To", options).width, before.width);
    EXPECT_EQ(c.Ascent(), 15);
    EXPECT_EQ(c.Descent(), -4);
    EXPECT_EQ(c.LineHeight(), 19);
}

}  // namespace
