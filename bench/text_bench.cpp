// Text against the canvas's Clear and SDL2_gfx's stringRGBA, in one run: a
// 640 x 480 canvas filled with lines of every printable ASCII character,
// transparent and with a background. Items are glyphs, so the report shows
// glyphs per second.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "bench/target.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/text.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kColumns = kWidth / kGlyphWidth;
constexpr int kRows = kHeight / kGlyphHeight;
constexpr int kGlyphs = kColumns * kRows;
const Color kInk(0xFFE0C040u);
const Color kPaper(0xFF202040u);

// The i-th character of the text: the printable ASCII characters in turn.
char Nth(int i) { return char(' ' + i % 95); }

// kRows lines of kColumns characters: the canvas filled with cells.
const std::string& Page()
{
    static const std::string page = [] {
        std::string s;
        for (int i = 0; i < kGlyphs; ++i) {
            s += Nth(i);
            if (i % kColumns == kColumns - 1 && i + 1 < kGlyphs) s += '\n';
        }
        return s;
    }();
    return page;
}

void TextOurs(benchmark::State& state, bool background)
{
    const Canvas canvas = Target().Canvas();
    TextOptions options;
    options.fillBackground = background;
    options.background = kPaper;
    for (auto _ : state) {
        DrawText(canvas, 0, 0, Page(), kInk, options);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void ClearCanvas(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        Clear(canvas, kPaper);
        benchmark::ClobberMemory();
    }
}

// The same characters through SDL2_gfx on a software renderer over the same
// pixels, each line as one stringRGBA call. Its font is 8 x 8, so the same
// kGlyphs characters are laid out 80 to a line, all on the canvas.
// One renderer for the whole run: SDL2_gfx keeps each character's texture
// for the renderer it was first drawn with.
SDL_Renderer* Renderer()
{
    static SDL_Renderer* renderer = SoftwareRendererOver(Target().Pixels(), kWidth, kHeight);
    return renderer;
}

void TextGfx(benchmark::State& state)
{
    SDL_Renderer* renderer = Renderer();
    constexpr int perLine = kWidth / 8;
    std::string lines[kGlyphs / perLine + 1];
    for (int i = 0; i < kGlyphs; ++i) lines[i / perLine] += Nth(i);
    for (auto _ : state) {
        for (int row = 0; row * perLine < kGlyphs; ++row)
            stringRGBA(renderer, 0, Sint16(row * 8), lines[row].c_str(), kInk.Red(), kInk.Green(),
                       kInk.Blue(), kInk.Alpha());
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

}  // namespace

int main(int argc, char** argv)
{
    Add("Text/640x480/ours", TextOurs, false);
    Add("Text/640x480/Clear", ClearCanvas);
    Add("Text/640x480/SDL2_gfx", TextGfx);
    Add("Text/640x480-background/ours", TextOurs, true);
    Add("Text/640x480-background/transparent", TextOurs, false);
    return RunBenchmarks(argc, argv);
}
