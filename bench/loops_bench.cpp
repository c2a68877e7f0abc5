// The drawing loops alone, timed the same way natively and in wasm (under
// node), for bench/web_bench.py's comparison: no Google Benchmark, which the
// browser build does not have. Each case's best round of many calls.
//
//   loops_bench   prints "CASE nanoseconds-per-call" a line
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Every case draws into this one image and nothing resets it in between, so a case starts on what
// the earlier ones left.
Image target(640, 480);
Image sprite(64, 64);

// The images sit at namespace scope because a lambda converts to this plain function pointer only
// if it captures nothing.
struct Case {
    const char* name;
    void (*draw)(int round);
};

// The term round % 7 moves a shape by 0 to 6 pixels, so successive calls don't repeat the same
// columns. The furthest reach, the line's end at 479 + 6 = 485, stays inside the 640 columns.
const Case kCases[] = {
    {"Clear/640x480", [](int round) { Clear(target.Canvas(), Color(0, 0, std::uint8_t(round))); }},
    {"FillRect/100x100",
     [](int round) {
         FillRect(target.Canvas(), 10 + round % 7, 10, 110 + round % 7, 110, Color(200, 0, 0));
     }},
    {"FillRect-blend/100x100",
     [](int round) {
         FillRect(target.Canvas().With(DrawMode::Blend), round % 7, 0, 100 + round % 7, 100,
                  Color(0, 200, 0, 128));
     }},
    {"DrawLine/diagonal",
     [](int round) {
         DrawLine(target.Canvas(), round % 7, 0, 479 + round % 7, 479, Color(9, 9, 9));
     }},
    {"FillCircle/r100",
     [](int round) { FillCircle(target.Canvas(), 320 + round % 7, 240, 100, Color(0, 0, 200)); }},
    {"DrawCircle/r100",
     [](int round) { DrawCircle(target.Canvas(), 320 + round % 7, 240, 100, Color(0, 0, 200)); }},
    {"FillTriangle/big",
     [](int round) {
         FillTriangle(target.Canvas(), round % 7, 0, 639, 100, 200, 479, Color(50, 50, 50));
     }},
    {"Blit-blend/64x64",
     [](int round) {
         Blit(target.Canvas().With(DrawMode::Blend), 100 + round % 7, 100, sprite.Canvas());
     }},
    {"Blit-copy/64x64",
     [](int round) { Blit(target.Canvas(), 100 + round % 7, 100, sprite.Canvas()); }},
    {"DrawText/40 glyphs",
     [](int round) {
         DrawText(target.Canvas(), 10 + round % 7, 10, "The quick brown fox jumps over the lazy",
                  Color(255, 255, 255));
     }},
};

}  // namespace

int main()
{
    using Clock = std::chrono::steady_clock;
    // Alpha is x + y, from 0 to 126, so the blending blit meets many alphas but no opaque pixel.
    // The colours stop at 63 * 4 = 252 and fit their byte.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            SetPixel(sprite.Canvas(), x, y,
                     Color(std::uint8_t(x * 4), std::uint8_t(y * 4), 90, std::uint8_t(x + y)));
    for (const Case& c : kCases) {
        double best = 1e300;
        for (int round = 0; round < 15; ++round) {
            int calls = 0;
            const Clock::time_point start = Clock::now();
            Clock::duration took{};
            // The clock is read once per 16 calls, which keeps its own cost small in the result.
            // At 1000 ns a call, a round takes 1250 batches, or 20000 calls, to reach 20 ms; a
            // slow case still makes at least 16.
            do {
                for (int i = 0; i < 16; ++i) c.draw(calls + i);
                calls += 16;
                took = Clock::now() - start;
            } while (took < std::chrono::milliseconds(20));
            // Interruptions only add time, so the smallest average is the one least disturbed.
            best = std::min(best, std::chrono::duration<double, std::nano>(took).count() / calls);
        }
        std::printf("%s %.1f\n", c.name, best);
    }
    return 0;
}
