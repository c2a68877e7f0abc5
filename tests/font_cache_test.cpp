// A Font's caches of rendered glyphs and shaped runs: a full cache draws
// the same, each kept glyph's row extents, glyphs that draw nothing kept
// too, nothing allocated or loaded again once the glyphs are cached, the
// largest sizes, smooth and crisp runs apart, more glyphs than the cache
// holds, and a glyph too large for it in a buffer of its own.
#include "display/font.h"
#include "display/text.h"
#include "tests/support/child_process.h"
#include "tests/support/font_model.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#define BC_COUNT_GLYPH_LOADS 1
#endif

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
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

using namespace font_model;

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

}  // namespace
