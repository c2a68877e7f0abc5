// Text in a Font against SDL2_ttf, in one run: a 640 x 480 screen of lines
// of DejaVu Sans at 16 pixels, its glyphs cached, drawn by DrawText (smooth
// and crisp) and by TTF_RenderUTF8_Blended of each line blitted onto the
// same pixels; the same lines in the built-in font; and the first draw of a
// glyph not yet rendered. Items are glyphs (characters), so the report
// shows glyphs per second; "glyphs" is a screen's, so that bench/report.py
// takes the rate of the best round.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/target.h"
#include "display/font.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/text.h"
#include "tests/support/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <SDL.h>
#if BC_HAVE_SDL2_TTF
#include <SDL_ttf.h>
#endif
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPixels = 16;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Color kInk(0xFFE0C040u);
const Color kPaper(0xFF202040u);

const Font& Sans()
{
    static const Font font = [] {
        Font f;
        if (!f.Load(kDejaVu, kPixels)) {
            std::fprintf(stderr, "font_bench: %s (Debian package fonts-dejavu-core)\n", f.Error());
            std::exit(1);
        }
        return f;
    }();
    return font;
}

TextOptions In(const Font* font, bool smooth)
{
    TextOptions options;
    options.font = font;
    options.smooth = smooth;
    return options;
}

// The screen's lines: words of running text, as many to a line as fit in
// 640 pixels, as many lines as fit in 480.
struct Page {
    std::vector<std::string> lines;
    std::string text;  // the lines joined by '\n'
    long glyphs = 0;   // characters, spaces included
};

const Page& Screen()
{
    static const Page page = [] {
        const char* const words[] = {"The",    "quick", "brown",  "fox",     "jumps", "over",
                                     "the",    "lazy",  "dog;",   "AV",      "To",    "Wa",
                                     "sphinx", "of",    "black",  "quartz,", "judge", "my",
                                     "vow",    "1234",  "567890", "(and)",   "more!"};
        const TextOptions options = In(&Sans(), true);
        Page p;
        const int rows = kHeight / Sans().LineHeight();
        std::size_t w = 0;
        for (int row = 0; row < rows; ++row) {
            std::string line;
            for (;;) {
                const std::string next = line.empty() ? words[w % 23] : line + " " + words[w % 23];
                if (TextSize(next, options).width > kWidth) break;
                line = next;
                ++w;
            }
            p.lines.push_back(line);
            p.glyphs += long(line.size());
            p.text += (row > 0 ? "\n" : "") + line;
        }
        return p;
    }();
    return page;
}

// The screen of text drawn by `draw`, counted in glyphs.
template <class Draw> void DrawScreens(benchmark::State& state, Draw draw)
{
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Screen().glyphs);
    state.counters["glyphs"] = double(Screen().glyphs);  // a draw's, for the report
}

void FontOurs(benchmark::State& state, bool smooth)
{
    const Canvas canvas = Target().Canvas();
    const TextOptions options = In(&Sans(), smooth);
    DrawText(canvas, 0, 0, Screen().text, kInk, options);  // every glyph cached
    DrawScreens(state, [&] { DrawText(canvas, 0, 0, Screen().text, kInk, options); });
}

// The same lines in the built-in font, cut at the canvas's edge (its cells
// are narrower, so all of them fit).
void BuiltIn(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    DrawScreens(state, [&] { DrawText(canvas, 0, 0, Screen().text, kInk); });
}

void ClearCanvas(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        Clear(canvas, kPaper);
        benchmark::ClobberMemory();
    }
}

#if BC_HAVE_SDL2_TTF
// SDL2_ttf: each line rendered into a new ARGB surface by
// TTF_RenderUTF8_Blended and blitted (blended) onto a surface over the same
// pixels, as a program using it draws text.
void FontSdlTtf(benchmark::State& state)
{
    static TTF_Font* font = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) std::abort();
        TTF_Font* f = TTF_OpenFont(kDejaVu, kPixels);
        if (f == nullptr) std::abort();
        return f;
    }();
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(Target().Pixels(), kWidth, kHeight, 32,
                                                             kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Color ink{kInk.Red(), kInk.Green(), kInk.Blue(), kInk.Alpha()};
    const int step = Sans().LineHeight();
    for (auto _ : state) {
        int y = 0;
        for (const std::string& line : Screen().lines) {
            SDL_Surface* drawn = TTF_RenderUTF8_Blended(font, line.c_str(), ink);
            SDL_Rect at{0, y, 0, 0};
            SDL_BlitSurface(drawn, nullptr, target, &at);
            SDL_FreeSurface(drawn);
            y += step;
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(target);
    state.SetItemsProcessed(state.iterations() * Screen().glyphs);
    state.counters["glyphs"] = double(Screen().glyphs);  // a draw's, for the report
}
#endif

// Characters DejaVu Sans has, more of them than the cache keeps, so that
// drawing them in turn never finds one rendered.
const std::vector<std::string>& ManyCharacters()
{
    static const std::vector<std::string> many = [] {
        FT_Library library;
        FT_Face face;
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, kDejaVu, 0, &face) != 0)
            std::abort();
        std::vector<std::string> out;
        FT_UInt glyph;
        for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0 && out.size() < 3000;
             code = FT_Get_Next_Char(face, code, &glyph)) {
            if (code < 0x21 || (code >= 0x7F && code < 0xA1) || code > 0xFFFF ||
                (code >= 0xD800 && code < 0xE000))
                continue;
            out.push_back(Utf8(char32_t(code)));
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        if (out.size() < 2500) std::abort();
        return out;
    }();
    return many;
}

// One character a draw: `fresh` cycles through more characters than the
// cache holds (each draw shapes, renders and places a new glyph); otherwise
// the same character again (shaped and placed, its glyph cached).
void OneGlyph(benchmark::State& state, bool fresh, bool smooth)
{
    const Canvas canvas = Target().Canvas();
    const TextOptions options = In(&Sans(), smooth);
    const std::vector<std::string>& many = ManyCharacters();
    std::size_t i = 0;
    DrawText(canvas, 100, 100, many[0], kInk, options);
    for (auto _ : state) {
        DrawText(canvas, 100, 100, many[i], kInk, options);
        if (fresh) i = (i + 1) % many.size();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    Add("Font/640x480-16px/ours", FontOurs, true);
    Add("Font/640x480-16px/crisp", FontOurs, false);
#if BC_HAVE_SDL2_TTF
    Add("Font/640x480-16px/SDL2_ttf", FontSdlTtf);
#endif
    Add("Font/640x480-16px/built-in", BuiltIn);
    Add("Font/640x480-16px/Clear", ClearCanvas);
    Add("Font/first-glyph/smooth", OneGlyph, true, true);
    Add("Font/first-glyph/crisp", OneGlyph, true, false);
    Add("Font/cached-glyph/smooth", OneGlyph, false, true);
    return RunBenchmarks(argc, argv);
}
