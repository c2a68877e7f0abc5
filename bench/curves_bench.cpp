// Ellipses, thick lines and anti-aliased lines against their peers, in one
// run: FillEllipse against FillRect of its own rows and SDL2_gfx's
// filledEllipseRGBA; DrawThickLine and DrawLineAA on 500 random lines
// against SDL2_gfx's thickLineRGBA and aalineRGBA, all on a 640 x 480
// canvas (SDL2_gfx on a software renderer over the same pixels).
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "bench/target.h"
#include "display/ellipse.h"
#include "display/image.h"
#include "display/line_aa.h"
#include "display/raster.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Centred at (320, 240), the ellipse spans about x 120 to 520 and y 120 to 360, so it lies wholly
// inside the canvas and clipping plays no part in its timings.
constexpr int kRx = 200, kRy = 120, kLineWidth = 5;
const Color kInk(0xFFE0C040u);
// The same low 24 bits as kInk with 0xC0 in the top byte instead of 0xFF, so the anti-aliased
// lines blend along their whole length and not just at their edges.
const Color kTranslucent(0xC0E0C040u);

SDL_Renderer* Renderer()
{
    // Made at the first call and kept for the process, so the pixel buffer it was given has to
    // stay where it is for as long as the SDL2_gfx benchmarks run.
    static SDL_Renderer* renderer = SoftwareRendererOver(Target().Pixels(), kWidth, kHeight);
    return renderer;
}

struct Line {
    int x1, y1, x2, y2;
};

const std::vector<Line>& RandomLines()
{
    static const std::vector<Line> lines = [] {
        // The fixed seed gives both sides of a comparison the same lines, and repeated runs of one
        // build too.
        std::mt19937 random(500);
        // Both bounds are inclusive, so endpoints stay within 0 to 639 and 0 to 479; a thick
        // stroke can still reach past the edge.
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
        std::vector<Line> made(500);
        for (Line& l : made) l = {x(random), y(random), x(random), y(random)};
        return made;
    }();
    return lines;
}

void EllipseOurs(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        FillEllipse(canvas, 320, 240, kRx, kRy, kInk);
        benchmark::ClobberMemory();
    }
}

// The same rows as FillRect calls, their ends found once beforehand.
void EllipseRows(benchmark::State& state)
{
    Image shape(kWidth, kHeight);
    FillEllipse(shape.Canvas(), 320, 240, kRx, kRy, kInk);
    struct Row {
        int y, left, right;
    };
    std::vector<Row> rows;
    for (int y = 0; y < kHeight; ++y) {
        // A row without ink keeps right at -1 and is dropped below. Keeping just the two ends is
        // enough because an ellipse's row is one unbroken run.
        int left = kWidth, right = -1;
        for (int x = 0; x < kWidth; ++x)
            if (shape.Pixels()[x + y * kWidth] == kInk) left = std::min(left, x), right = x;
        // The right end is stored exclusive, as the FillRect call takes it: ink from x = 120 to x
        // = 520 becomes {y, 120, 521}.
        if (right >= 0) rows.push_back({y, left, right + 1});
    }
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        for (const Row& r : rows) FillRect(canvas, r.left, r.y, r.right, r.y + 1, kInk);
        benchmark::ClobberMemory();
    }
}

void EllipseGfx(benchmark::State& state)
{
    SDL_Renderer* renderer = Renderer();
    for (auto _ : state) {
        filledEllipseRGBA(renderer, 320, 240, kRx, kRy, kInk.Red(), kInk.Green(), kInk.Blue(),
                          kInk.Alpha());
        // SDL may queue render commands; without the flush the loop could time the queueing and
        // leave the drawing for later.
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
}

// The 500 random lines, each drawn by `draw` on the target.
template <class Draw> void LinesOurs(benchmark::State& state, Draw draw)
{
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        for (const Line& l : RandomLines()) draw(canvas, l);
        benchmark::ClobberMemory();
    }
    // The 500 must match the size of RandomLines(), or the reported lines per second would be
    // wrong.
    state.SetItemsProcessed(state.iterations() * 500);
}

// The same by SDL2_gfx on the renderer, flushed each time round.
template <class Draw> void LinesGfx(benchmark::State& state, Draw draw)
{
    SDL_Renderer* renderer = Renderer();
    for (auto _ : state) {
        for (const Line& l : RandomLines()) draw(renderer, l);
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}

void ThickOurs(benchmark::State& state)
{
    LinesOurs(state, [](const Canvas& c, const Line& l) {
        DrawThickLine(c, l.x1, l.y1, l.x2, l.y2, kLineWidth, kInk);
    });
}

void ThickGfx(benchmark::State& state)
{
    LinesGfx(state, [](SDL_Renderer* r, const Line& l) {
        // The casts to SDL2_gfx's 16-bit coordinates lose nothing, as no coordinate exceeds 639.
        thickLineRGBA(r, Sint16(l.x1), Sint16(l.y1), Sint16(l.x2), Sint16(l.y2), kLineWidth,
                      kInk.Red(), kInk.Green(), kInk.Blue(), kInk.Alpha());
    });
}

void AaOurs(benchmark::State& state)
{
    // The canvas is not cleared between rounds, so each blend falls on what earlier rounds left
    // there.
    LinesOurs(state, [](const Canvas& c, const Line& l) {
        DrawLineAA(c, l.x1, l.y1, l.x2, l.y2, kTranslucent);
    });
}

void AaGfx(benchmark::State& state)
{
    LinesGfx(state, [](SDL_Renderer* r, const Line& l) {
        aalineRGBA(r, Sint16(l.x1), Sint16(l.y1), Sint16(l.x2), Sint16(l.y2), kTranslucent.Red(),
                   kTranslucent.Green(), kTranslucent.Blue(), kTranslucent.Alpha());
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // The sizes in these names are plain text: changing kRx, kRy or the line count means editing
    // them too.
    Add("FillEllipse/200x120/ours", EllipseOurs);
    Add("FillEllipse/200x120/rows", EllipseRows);
    Add("FillEllipse/200x120/SDL2_gfx", EllipseGfx);
    Add("DrawThickLine/random-500/ours", ThickOurs);
    Add("DrawThickLine/random-500/SDL2_gfx", ThickGfx);
    Add("DrawLineAA/random-500/ours", AaOurs);
    Add("DrawLineAA/random-500/SDL2_gfx", AaGfx);
    return RunBenchmarks(argc, argv);
}
