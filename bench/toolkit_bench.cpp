// Speed of the toolkit's buffer code against what a user would otherwise
// pick, in one run: memset/std::fill_n for clearing, pixman and SDL for
// fills, SDL's software renderer for lines and outlines, and the direct SDL
// calls for presenting. Each case is "Group/case/who"; "ours" is compared with
// every other "who" of the same group and case (see bench/ratios.py).
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "display/raster.h"
#include "display/screen.h"
#include "media/csdl.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const Color kInk(0xFF40C0E0u);

struct Line {
    int x1, y1, x2, y2;
};

// SDL objects around the screen's own buffer: a surface that wraps it, a
// software renderer drawing into that surface, and a dummy-driver window
// with a software renderer and texture for presenting.
struct Peers {
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* surfaceRenderer = nullptr;
};

Peers& Setup()
{
    static Peers peers;
    static bool ready = false;
    if (ready) return peers;
    ready = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    peers.window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    // The dummy driver has no accelerated renderer; the software one stands in.
    screen.width = kWidth;
    screen.height = kHeight;
    screen.window = peers.window;
    screen.renderer = SDL_CreateRenderer(peers.window, -1, SDL_RENDERER_SOFTWARE);
    if (screen.renderer == nullptr) std::abort();
    screen.CreateBuffer();
    peers.surface = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels, kWidth, kHeight, 32,
                                                       kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    peers.surfaceRenderer = SDL_CreateSoftwareRenderer(peers.surface);
    SDL_SetRenderDrawColor(peers.surfaceRenderer, kInk.Red(), kInk.Green(), kInk.Blue(),
                           kInk.Alpha());
    return peers;
}

std::uint32_t* Words() { return reinterpret_cast<std::uint32_t*>(screen.pixels); }

// --- Clear --------------------------------------------------------------

void ClearOurs(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        screen.Clear(kInk);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void ClearMemset(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        std::memset(Words(), 0x7F, std::size_t(kWidth) * kHeight * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void ClearFillN(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        std::fill_n(Words(), kWidth * kHeight, kInk.argb);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

// --- FillRect -----------------------------------------------------------

struct Size {
    int w, h;
};

void FillOurs(benchmark::State& state, Size s)
{
    Setup();
    for (auto _ : state) {
        FillRect(0, 0, s.w, s.h, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

void FillPixman(benchmark::State& state, Size s)
{
    Setup();
    for (auto _ : state) {
        pixman_fill(Words(), kWidth, 32, 0, 0, s.w, s.h, kInk.argb);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

void FillSdl(benchmark::State& state, Size s)
{
    Peers& peers = Setup();
    SDL_Rect rect = {0, 0, s.w, s.h};
    for (auto _ : state) {
        SDL_FillRect(peers.surface, &rect, kInk.argb);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * s.w * s.h);
}

// --- DrawLine and DrawRect ----------------------------------------------

std::vector<Line> RandomLines(bool farOffScreen)
{
    std::mt19937 random(farOffScreen ? 2 : 1);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<Line> lines;
    while (lines.size() < 2000) {
        Line l = {x(random), y(random), x(random), y(random)};
        if (farOffScreen) {
            // Same direction, stretched 1000 times beyond both ends: most of
            // each line lies far outside, its middle crosses the screen.
            int dx = l.x2 - l.x1, dy = l.y2 - l.y1;
            l = {l.x1 - 1000 * dx, l.y1 - 1000 * dy, l.x2 + 1000 * dx, l.y2 + 1000 * dy};
        }
        lines.push_back(l);
    }
    return lines;
}

const std::vector<Line>& Lines(const std::string& which)
{
    static const std::vector<Line> horizontal = {{0, 240, kWidth - 1, 240}};
    static const std::vector<Line> vertical = {{320, 0, 320, kHeight - 1}};
    static const std::vector<Line> shallow = {{0, 100, kWidth - 1, 379}};
    static const std::vector<Line> steep = {{200, 0, 439, kHeight - 1}};
    static const std::vector<Line> diagonal = {{0, 0, kHeight - 1, kHeight - 1}};
    static const std::vector<Line> random = RandomLines(false);
    static const std::vector<Line> far = RandomLines(true);
    if (which == "horizontal") return horizontal;
    if (which == "vertical") return vertical;
    if (which == "shallow") return shallow;
    if (which == "steep") return steep;
    if (which == "diagonal") return diagonal;
    if (which == "random") return random;
    return far;
}

// Pixels our DrawLine writes for a set, each line counted on its own: what
// a far-off-screen line's cost should be proportional to.
double PixelsWritten(const std::vector<Line>& lines)
{
    double total = 0;
    for (const Line& l : lines) {
        screen.Clear(Color(0u));
        DrawLine(l.x1, l.y1, l.x2, l.y2, kInk);
        total += double(std::count(Words(), Words() + std::ptrdiff_t(kWidth) * kHeight, kInk.argb));
    }
    return total;
}

void LineOurs(benchmark::State& state, const std::string& which)
{
    Setup();
    const std::vector<Line>& lines = Lines(which);
    const double pixels = PixelsWritten(lines);
    for (auto _ : state) {
        for (const Line& l : lines) DrawLine(l.x1, l.y1, l.x2, l.y2, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
    state.counters["pixels"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

void LineSdl(benchmark::State& state, const std::string& which)
{
    Peers& peers = Setup();
    const std::vector<Line>& lines = Lines(which);
    for (auto _ : state) {
        for (const Line& l : lines)
            SDL_RenderDrawLine(peers.surfaceRenderer, l.x1, l.y1, l.x2, l.y2);
        SDL_RenderFlush(peers.surfaceRenderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(lines.size()));
}

std::vector<SDL_Rect> RandomRects()
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1);
    std::vector<SDL_Rect> rects;
    while (rects.size() < 1000) {
        int x1 = x(random), x2 = x(random), y1 = y(random), y2 = y(random);
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        rects.push_back({x1, y1, x2 - x1 + 1, y2 - y1 + 1});  // SDL: width includes both corners
    }
    return rects;
}

void RectOurs(benchmark::State& state)
{
    Setup();
    static const std::vector<SDL_Rect> rects = RandomRects();
    for (auto _ : state) {
        for (const SDL_Rect& r : rects) DrawRect(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(rects.size()));
}

void RectSdl(benchmark::State& state)
{
    Peers& peers = Setup();
    static const std::vector<SDL_Rect> rects = RandomRects();
    for (auto _ : state) {
        for (const SDL_Rect& r : rects) SDL_RenderDrawRect(peers.surfaceRenderer, &r);
        SDL_RenderFlush(peers.surfaceRenderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(rects.size()));
}

// --- Circles and triangles ----------------------------------------------

// Row spans of what a shape wrote, read back from the buffer: the FillRect
// calls that write the same pixels in rows of the same widths.
std::vector<SDL_Rect> RowsOf(void (*draw)())
{
    screen.Clear(Color(0u));
    draw();
    std::vector<SDL_Rect> rows;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth;) {
            if (screen.GetPixel(x, y) != kInk) {
                ++x;
                continue;
            }
            int end = x;
            while (end < kWidth && screen.GetPixel(end, y) == kInk) ++end;
            rows.push_back({x, y, end - x, 1});
            x = end;
        }
    return rows;
}

std::int64_t PixelsOf(const std::vector<SDL_Rect>& rows)
{
    std::int64_t pixels = 0;
    for (const SDL_Rect& r : rows) pixels += r.w;
    return pixels;
}

void DrawShape(benchmark::State& state, void (*draw)())
{
    Setup();
    const std::vector<SDL_Rect> rows = RowsOf(draw);
    const std::int64_t pixels = PixelsOf(rows);
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

// One FillRect of as many pixels as the shape writes, over as many rows
// (one of them shorter for the rest): what a shape costs beside a
// rectangle of its area, its rows as far apart in memory.
void FillSameArea(benchmark::State& state, void (*draw)())
{
    Setup();
    const std::vector<SDL_Rect> rows = RowsOf(draw);
    const int pixels = int(PixelsOf(rows));
    const int height = std::max<int>(1, int(rows.size()));
    const int width = pixels / height, rest = pixels % height;
    for (auto _ : state) {
        FillRect(0, 0, width, height, kInk);
        FillRect(width, 0, width + 1, rest, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

void FillSameRows(benchmark::State& state, void (*draw)())
{
    Setup();
    const std::vector<SDL_Rect> rows = RowsOf(draw);
    const std::int64_t pixels = PixelsOf(rows);
    for (auto _ : state) {
        for (const SDL_Rect& r : rows) FillRect(r.x, r.y, r.x + r.w, r.y + 1, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}

void Disc200() { FillCircle(320, 240, 200, kInk); }
void HalfTriangle() { FillTriangle(0, 0, 640, 0, 0, 480, kInk); }  // half of 640 x 480
void Circle100() { DrawCircle(320, 240, 100, kInk); }
void QuarterTriangle() { FillTriangle(0, 0, 640, 0, 0, 240, kInk); }  // a quarter of 640 x 480
// Radius 10^9, centre far to the lower left: the arc crosses the screen
// diagonally, one or two pixels a row.
void FarCircle() { DrawCircle(-707106461, 707106941, 1000000000, kInk); }
void FarDisc() { FillCircle(-707106461, 707106941, 1000000000, kInk); }
// Corners at about ±2^30; the edge between two of them crosses the screen.
void FarTriangle()
{
    FillTriangle(-(1 << 30), -(1 << 30), (1 << 30), (1 << 30), -(1 << 30), (1 << 30), kInk);
}
void NearTriangle() { FillTriangle(0, 0, 480, 480, 0, 480, kInk); }
// On screen, about as many pixels as the far circle's arc (about 480).
void NearCircle() { DrawCircle(320, 240, 85, kInk); }
// The far circle's very pixels, (160, 0) to (639, 479), as a line: each in
// a row of its own, so each store goes to a cache line of its own, which
// the on-screen circle's flat parts share.
void FarCirclePixels() { DrawLine(160, 0, 639, 479, kInk); }

// The plain midpoint loop a careful user would write, testing each pixel
// against the screen, with the buffer and its sizes in locals (read through
// the global, they would be reloaded after every store): the baseline for
// the outline.
void MidpointPlain(benchmark::State& state)
{
    Setup();
    const int cx = 320, cy = 240, r = 100;
    Color* const pixels = screen.pixels;
    const int width = screen.width, height = screen.height;
    const Color ink = kInk;
    auto plot = [=](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) pixels[x + y * width] = ink;
    };
    for (auto _ : state) {
        int x = 0, y = r, d = 1 - r;
        while (x <= y) {
            plot(cx + x, cy + y);
            plot(cx - x, cy + y);
            plot(cx + x, cy - y);
            plot(cx - x, cy - y);
            plot(cx + y, cy + x);
            plot(cx - y, cy + x);
            plot(cx + y, cy - x);
            plot(cx - y, cy - x);
            ++x;
            if (d < 0) {
                d += 2 * x + 1;
            } else {
                --y;
                d += 2 * (x - y) + 1;
            }
        }
        benchmark::ClobberMemory();
    }
}

void CircleGfx(benchmark::State& state, bool filled, int r)
{
    Peers& peers = Setup();
    const Uint32 abgr = 0xFFE0C040u;  // SDL2_gfx takes 0xAABBGGRR
    for (auto _ : state) {
        if (filled)
            filledCircleColor(peers.surfaceRenderer, 320, 240, Sint16(r), abgr);
        else
            circleColor(peers.surfaceRenderer, 320, 240, Sint16(r), abgr);
        SDL_RenderFlush(peers.surfaceRenderer);
        benchmark::ClobberMemory();
    }
}

struct Triangle {
    int x1, y1, x2, y2, x3, y3;
};

// A mix of small and large triangles, all on screen.
const std::vector<Triangle>& RandomTriangles()
{
    static const std::vector<Triangle> triangles = [] {
        std::mt19937 random(4);
        std::uniform_int_distribution<int> x(0, kWidth - 1), y(0, kHeight - 1), small(-12, 12);
        std::vector<Triangle> out;
        while (out.size() < 1000) {
            const int ax = x(random), ay = y(random);
            if (out.size() % 4 == 0)
                out.push_back({ax, ay, x(random), y(random), x(random), y(random)});
            else
                out.push_back({ax, ay, std::clamp(ax + small(random), 0, kWidth - 1),
                               std::clamp(ay + small(random), 0, kHeight - 1),
                               std::clamp(ax + small(random), 0, kWidth - 1),
                               std::clamp(ay + small(random), 0, kHeight - 1)});
        }
        return out;
    }();
    return triangles;
}

void TrianglesOurs(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        for (const Triangle& t : RandomTriangles())
            FillTriangle(t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(RandomTriangles().size()));
}

void TrianglesSdl(benchmark::State& state)
{
    Peers& peers = Setup();
    std::vector<SDL_Vertex> vertices;
    const SDL_Color ink = {kInk.Red(), kInk.Green(), kInk.Blue(), kInk.Alpha()};
    for (const Triangle& t : RandomTriangles())
        for (SDL_FPoint p :
             {SDL_FPoint{float(t.x1), float(t.y1)}, SDL_FPoint{float(t.x2), float(t.y2)},
              SDL_FPoint{float(t.x3), float(t.y3)}})
            vertices.push_back({p, ink, {0, 0}});
    for (auto _ : state) {
        SDL_RenderGeometry(peers.surfaceRenderer, nullptr, vertices.data(), int(vertices.size()),
                           nullptr, 0);
        SDL_RenderFlush(peers.surfaceRenderer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(RandomTriangles().size()));
}

// --- Present ------------------------------------------------------------

void PresentOurs(benchmark::State& state)
{
    Setup();
    for (auto _ : state) screen.Present();
}

// The same three calls made directly, from `source`.
// cppcheck-suppress constParameter ; the loop over `state` needs it mutable
void PresentDirect(benchmark::State& state, const void* source)
{
    Setup();
    for (auto _ : state) {
        SDL_UpdateTexture(screen.texture, nullptr, source, kWidth * 4);
        SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
        SDL_RenderPresent(screen.renderer);
    }
}

void PresentSdl(benchmark::State& state) { PresentDirect(state, screen.pixels); }

// What the 64-byte alignment buys: the same upload from a buffer that is
// only 16-byte aligned, as plain array-new gives.
void PresentSdlFrom16ByteAligned(benchmark::State& state)
{
    Setup();
    static std::vector<unsigned char> storage(std::size_t(kWidth) * kHeight * 4 + 128);
    unsigned char* base = storage.data();
    base += (64 - reinterpret_cast<std::uintptr_t>(base) % 64) % 64 + 16;
    PresentDirect(state, base);
}

// A window of any size (SetResizable): the upload after the fit's two
// questions and the clear of the bands, beside what a careful user writes
// with SDL's logical size and whole scales set once: clear, upload, copy,
// present. Both put the plain screen back when they end, since the cases
// run interleaved and the other Present cases must not pay for the fit.
void Unfit()
{
    SDL_RenderSetLogicalSize(screen.renderer, 0, 0);
    SDL_RenderSetIntegerScale(screen.renderer, SDL_FALSE);
}

void PresentFitted(benchmark::State& state)
{
    Setup();
    const Screen plain = screen;
    screen.SetResizable(true);
    for (auto _ : state) screen.Present();
    screen = plain;
    Unfit();
}

void PresentLetterboxedSdl(benchmark::State& state)
{
    Setup();
    SDL_RenderSetLogicalSize(screen.renderer, kWidth, kHeight);
    SDL_RenderSetIntegerScale(screen.renderer, SDL_TRUE);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
        SDL_RenderClear(screen.renderer);
        SDL_UpdateTexture(screen.texture, nullptr, screen.pixels, kWidth * 4);
        SDL_RenderCopy(screen.renderer, screen.texture, nullptr, nullptr);
        SDL_RenderPresent(screen.renderer);
    }
    Unfit();
}

void Register()
{
    Add("Clear/640x480/ours", ClearOurs);
    Add("Clear/640x480/memset", ClearMemset);
    Add("Clear/640x480/fill_n", ClearFillN);

    for (Size s : {Size{640, 480}, Size{100, 100}, Size{8, 8}, Size{1, 480}}) {
        std::string name = "FillRect/" + std::to_string(s.w) + "x" + std::to_string(s.h);
        Add(name + "/ours", FillOurs, s);
        Add(name + "/pixman", FillPixman, s);
        Add(name + "/SDL", FillSdl, s);
    }
    for (const char* which :
         {"horizontal", "vertical", "shallow", "steep", "diagonal", "random", "far"}) {
        std::string name = std::string("DrawLine/") + which;
        Add(name + "/ours", LineOurs, std::string(which));
        Add(name + "/SDL", LineSdl, std::string(which));
    }
    Add("DrawRect/random/ours", RectOurs);
    Add("DrawRect/random/SDL", RectSdl);

    Add("FillCircle/r200/ours", DrawShape, Disc200);
    Add("FillCircle/r200/rows", FillSameRows, Disc200);
    Add("FillCircle/r200/rect", FillSameArea, Disc200);
    Add("FillCircle/r200/SDL2_gfx", CircleGfx, true, 200);
    Add("DrawCircle/r100/ours", DrawShape, Circle100);
    Add("DrawCircle/r100/midpoint", MidpointPlain);
    Add("DrawCircle/r100/SDL2_gfx", CircleGfx, false, 100);
    Add("FillTriangle/quarter/ours", DrawShape, QuarterTriangle);
    Add("FillTriangle/quarter/rows", FillSameRows, QuarterTriangle);
    Add("FillTriangle/half/ours", DrawShape, HalfTriangle);
    Add("FillTriangle/half/rect", FillSameArea, HalfTriangle);
    Add("FillTriangle/half/rows", FillSameRows, HalfTriangle);
    Add("FillTriangle/random/ours", TrianglesOurs);
    Add("FillTriangle/random/SDL", TrianglesSdl);
    Add("DrawCircle/far/ours", DrawShape, FarCircle);
    Add("DrawCircle/far/on-screen", DrawShape, NearCircle);
    Add("DrawCircle/far/same-pixels-as-line", DrawShape, FarCirclePixels);
    Add("FillCircle/far/ours", DrawShape, FarDisc);
    Add("FillCircle/far/rows", FillSameRows, FarDisc);
    Add("FillTriangle/far/ours", DrawShape, FarTriangle);
    Add("FillTriangle/far/on-screen", DrawShape, NearTriangle);

    Add("Present/640x480/ours", PresentOurs);
    Add("Present/640x480/SDL", PresentSdl);
    Add("Present/640x480/SDL-16-byte-aligned", PresentSdlFrom16ByteAligned);
    Add("Present/640x480/fitted/ours", PresentFitted);
    Add("Present/640x480/fitted/SDL", PresentLetterboxedSdl);
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    return RunBenchmarks(argc, argv);
}
