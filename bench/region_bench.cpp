// Polygons and flood fill against their peers, in one run: FillPolygon of a
// 16-gon beside its fan of FillTriangles and SDL2_gfx's filledPolygonRGBA;
// FloodFill of an open 640 x 480 canvas beside two Clears of it, and of a
// maze beside OpenCV's floodFill on the same 32-bit words (when OpenCV is
// there to build with). Each case is "Group/case/who", as in toolkit_bench.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "bench/target.h"
#include "display/flood_fill.h"
#include "display/image.h"
#include "display/polygon.h"
#include "display/raster.h"

#include <SDL.h>
#include <SDL2_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#if BC_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
const Color kInk(0xFF40C0E0u);
const Color kPaper(0xFF000000u);

// --- FillPolygon --------------------------------------------------------

// A regular 16-gon of radius 230 around the centre: almost the whole height.
const std::vector<Point>& Gon16()
{
    static const std::vector<Point> points = [] {
        std::vector<Point> out;
        for (int i = 0; i < 16; ++i) {
            const double a = 6.283185307179586 * i / 16;
            out.push_back({int(std::lround(320 + 230 * std::cos(a))),
                           int(std::lround(240 + 230 * std::sin(a)))});
        }
        return out;
    }();
    return points;
}

void PolygonOurs(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    const std::vector<Point>& p = Gon16();
    for (auto _ : state) {
        FillPolygon(canvas, p.data(), int(p.size()), kInk);
        benchmark::ClobberMemory();
    }
}

void PolygonFan(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    const std::vector<Point>& p = Gon16();
    for (auto _ : state) {
        for (std::size_t k = 1; k + 1 < p.size(); ++k)
            FillTriangle(canvas, p[0].x, p[0].y, p[k].x, p[k].y, p[k + 1].x, p[k + 1].y, kInk);
        benchmark::ClobberMemory();
    }
}

SDL_Renderer* Renderer()
{
    static SDL_Renderer* renderer = SoftwareRendererOver(Target().Canvas().pixels, kWidth, kHeight);
    return renderer;
}

void PolygonGfx(benchmark::State& state)
{
    SDL_Renderer* renderer = Renderer();
    std::vector<Sint16> xs, ys;
    for (const Point& q : Gon16()) {
        xs.push_back(Sint16(q.x));
        ys.push_back(Sint16(q.y));
    }
    for (auto _ : state) {
        filledPolygonRGBA(renderer, xs.data(), ys.data(), int(xs.size()), kInk.Red(), kInk.Green(),
                          kInk.Blue(), kInk.Alpha());
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
}

// --- FloodFill ----------------------------------------------------------

// The open canvas, filled with one colour and then the other: every round
// fills all of it.
void FloodOpenOurs(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    Clear(canvas, kPaper);
    bool ink = true;
    for (auto _ : state) {
        FloodFill(canvas, 320, 240, ink ? kInk : kPaper);
        ink = !ink;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void FloodOpenTwoClears(benchmark::State& state)
{
    const Canvas canvas = Target().Canvas();
    for (auto _ : state) {
        Clear(canvas, kInk);
        Clear(canvas, kPaper);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A maze of one-pixel corridors carved by a depth-first walk, every corridor
// reachable from (0, 0): kPaper corridors between kInk walls.
const std::vector<Color>& Maze()
{
    static const std::vector<Color> maze = [] {
        std::vector<Color> m(std::size_t(kWidth) * kHeight, kInk);
        auto at = [&](int x, int y) -> Color& {
            return m[std::size_t(x) + std::size_t(y) * kWidth];
        };
        std::mt19937 random(1);
        std::vector<std::pair<int, int>> stack = {{0, 0}};
        at(0, 0) = kPaper;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            std::pair<int, int> next[4];
            int n = 0;
            for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}})
                if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight &&
                    at(x + dx, y + dy) == kInk)
                    next[n++] = {x + dx, y + dy};
            if (n == 0) {
                stack.pop_back();
                continue;
            }
            const auto [nx, ny] = next[random() % unsigned(n)];
            at((x + nx) / 2, (y + ny) / 2) = kPaper;
            at(nx, ny) = kPaper;
            stack.push_back({nx, ny});
        }
        return m;
    }();
    return maze;
}

std::int64_t MazeCorridors()
{
    std::int64_t n = 0;
    for (Color c : Maze()) n += c == kPaper;
    return n;
}

// Corridors filled with a third colour and back: every round fills all of them.
void FloodMazeOurs(benchmark::State& state)
{
    std::vector<Color> pixels = Maze();
    const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth, DrawMode::Copy};
    const Color other(0xFF808080u);
    bool ink = true;
    for (auto _ : state) {
        FloodFill(canvas, 0, 0, ink ? other : kPaper);
        ink = !ink;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * MazeCorridors());
}

#if BC_HAVE_OPENCV
// OpenCV's floodFill on the same words as 32-bit integers, four-connected,
// with no tolerance: the same region.
void FloodMazeOpenCv(benchmark::State& state)
{
    std::vector<Color> pixels = Maze();
    cv::Mat image(kHeight, kWidth, CV_32SC1, pixels.data());
    const cv::Scalar paper(double(std::int32_t(kPaper.argb)));
    const cv::Scalar other(double(std::int32_t(0xFF808080u)));
    bool ink = true;
    for (auto _ : state) {
        cv::floodFill(image, cv::Point(0, 0), ink ? other : paper, nullptr, cv::Scalar(),
                      cv::Scalar(), 4);
        ink = !ink;
        benchmark::ClobberMemory();
    }
    if (pixels[0] != kPaper && pixels[0] != Color(0xFF808080u)) state.SkipWithError("not filled");
    state.SetItemsProcessed(state.iterations() * MazeCorridors());
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    Add("FillPolygon/16-gon/ours", PolygonOurs);
    Add("FillPolygon/16-gon/fan", PolygonFan);
    Add("FillPolygon/16-gon/SDL2_gfx", PolygonGfx);
    Add("FloodFill/640x480/ours", FloodOpenOurs);
    Add("FloodFill/640x480/two-Clears", FloodOpenTwoClears);
    Add("FloodFill/maze/ours", FloodMazeOurs);
#if BC_HAVE_OPENCV
    Add("FloodFill/maze/OpenCV", FloodMazeOpenCv);
#endif
    return RunBenchmarks(argc, argv);
}
