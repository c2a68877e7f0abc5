// Drawing through an offset canvas (a camera's view) beside the same calls
// with the coordinates shifted by hand, in one run: the offset costs one
// conversion at each call's entry. Each case is "Offset/primitive/who", who
// being "ours" (through the offset canvas) or "shifted" (the plain canvas at
// the positions less the camera's corner, as a careful user writes it); both
// walk the same world positions, so the pixels written are the same.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/target.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kLeft = 1000, kTop = -700;  // the camera's corner in the world
const Color kInk(0xFF40C0E0u);

const Image& Sprite()
{
    static const Image sprite = [] {
        Image image(32, 32);
        Clear(image.Canvas(), Color(0xFF806040u));
        return image;
    }();
    return sprite;
}

// World positions whose shapes land on the screen, varied so that no call
// is hoisted out of the loop.
const std::vector<Point>& Positions()
{
    static const std::vector<Point> points = [] {
        std::vector<Point> out;
        out.reserve(64);
        for (int i = 0; i < 64; ++i)
            out.push_back({kLeft + 40 + (i * 37) % 500, kTop + 40 + (i * 53) % 360});
        return out;
    }();
    return points;
}

// Draws with the shape's world position: through the offset canvas, or on
// the plain one at the position less the camera's corner.
template <class Draw> void Case(benchmark::State& state, bool offset, Draw draw)
{
    const Canvas plain = Target().Canvas();
    const Canvas view = plain.Offset(kLeft, kTop);
    const std::vector<Point>& p = Positions();
    std::size_t i = 0;
    for (auto _ : state) {
        const Point at = p[i++ & 63];
        if (offset)
            draw(view, at.x, at.y);
        else
            draw(plain, at.x - kLeft, at.y - kTop);
        benchmark::ClobberMemory();
    }
}

template <class Draw> void Register(const std::string& name, Draw draw)
{
    Add("Offset/" + name + "/ours", [draw](benchmark::State& state) { Case(state, true, draw); });
    Add("Offset/" + name + "/shifted",
        [draw](benchmark::State& state) { Case(state, false, draw); });
}

void RegisterAll()
{
    Register("SetPixel", [](const Canvas& c, int x, int y) { SetPixel(c, x, y, kInk); });
    Register("FillRect16x16",
             [](const Canvas& c, int x, int y) { FillRect(c, x, y, x + 16, y + 16, kInk); });
    Register("DrawLine100",
             [](const Canvas& c, int x, int y) { DrawLine(c, x, y, x + 100, y + 37, kInk); });
    Register("FillCircle20", [](const Canvas& c, int x, int y) { FillCircle(c, x, y, 20, kInk); });
    Register("FillTriangle", [](const Canvas& c, int x, int y) {
        FillTriangle(c, x, y, x + 30, y + 5, x + 10, y + 28, kInk);
    });
    Register("DrawText12",
             [](const Canvas& c, int x, int y) { DrawText(c, x, y, "Score 012345", kInk); });
    Register("Blit32x32", [](const Canvas& c, int x, int y) { Blit(c, x, y, Sprite().Canvas()); });
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    return RunBenchmarks(argc, argv);
}
