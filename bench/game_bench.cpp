// The game helpers against what a game would write by hand, in one run:
// Overlaps of 10,000 random circle / rect pairs beside the plain float
// test (the rect's nearest point to the centre, within r); SpritesOverlap
// of two 64 x 64 sprites that touch nowhere, every row read, beside a
// 64 x 64 copy Blit. Each case is "Group/case/who", as in toolkit_bench.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "game/collide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Pair {
    Circle circle;
    Rect rect;
};

// Shapes the size of a game's, on a 640 x 480 screen: about half meet.
const std::vector<Pair>& Pairs()
{
    static const std::vector<Pair> pairs = [] {
        std::mt19937 random(1);
        std::vector<Pair> out(10000);
        for (Pair& p : out) {
            p.circle = {int(random() % 640), int(random() % 480), 4 + int(random() % 28)};
            p.rect = {int(random() % 640), int(random() % 480), 8 + int(random() % 120),
                      8 + int(random() % 90)};
        }
        return out;
    }();
    return pairs;
}

// The pairs that overlap by `overlaps`, counted (a template argument, so
// that each test is called as directly as written out).
template <bool (*overlaps)(const Circle&, const Rect&)> void OverlapsBy(benchmark::State& state)
{
    const std::vector<Pair>& pairs = Pairs();
    for (auto _ : state) {
        int hits = 0;
        for (const Pair& p : pairs) hits += overlaps(p.circle, p.rect) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pairs.size()));
}

// The usual hand-written test: the rect's nearest point, within r.
bool FloatOverlaps(const Circle& c, const Rect& r)
{
    const float cx = float(c.x), cy = float(c.y);
    const float nx = std::clamp(cx, float(r.x), float(r.x + r.w));
    const float ny = std::clamp(cy, float(r.y), float(r.y + r.h));
    const float dx = cx - nx, dy = cy - ny;
    return dx * dx + dy * dy < float(c.r) * float(c.r);
}

// Two 64 x 64 sprites at the same place, the left half of one opaque and
// the right half of the other: no pixel is shared, so every row is read to
// its end, the most the call can do for two sprites of that size.
struct Sprites {
    Image a{64, 64}, b{64, 64}, target{128, 128};
    Sprites()
    {
        Clear(a.Canvas(), Color(0x00FFFFFFu));
        Clear(b.Canvas(), Color(0x00FFFFFFu));
        FillRect(a.Canvas(), Rect{0, 0, 32, 64}, Color(255, 200, 40));
        FillRect(b.Canvas(), Rect{32, 0, 32, 64}, Color(40, 200, 255));
    }
};
Sprites& TheSprites()
{
    static Sprites sprites;
    return sprites;
}

void SpritesOurs(benchmark::State& state)
{
    Sprites& s = TheSprites();
    Point first{};
    for (auto _ : state) {
        const bool hit = SpritesOverlap(s.a.Canvas(), 0, 0, s.b.Canvas(), 0, 0, &first);
        benchmark::DoNotOptimize(hit);
        if (hit) state.SkipWithError("the sprites share a pixel");
    }
    state.SetItemsProcessed(state.iterations());
}

void SpritesCopyBlit(benchmark::State& state)
{
    Sprites& s = TheSprites();
    const Canvas target = s.target.Canvas();
    for (auto _ : state) {
        Blit(target, 32, 32, s.a.Canvas());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv)
{
    Add("Overlaps/10000-circle-rect/ours", OverlapsBy<Overlaps>);
    Add("Overlaps/10000-circle-rect/float", OverlapsBy<FloatOverlaps>);
    Add("SpritesOverlap/64x64/ours", SpritesOurs);
    Add("SpritesOverlap/64x64/copy-blit", SpritesCopyBlit);
    return RunBenchmarks(argc, argv);
}
