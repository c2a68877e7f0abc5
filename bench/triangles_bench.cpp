// DrawTriangles against SDL_RenderGeometry on SDL's software renderer, in
// one run: a 640 x 480 screen of shaded triangles and of textured ones (the
// pixels where the two disagree are counted and printed: agreement is a
// figure, not a goal); an axis-aligned textured quad with texel-aligned UVs
// against a tinted Blit of the same pixels; a flat triangle against the
// integer FillTriangle and FillRect of its rows. Each case is "group/case/who";
// bench/report.py compares "ours" with the peer its target names.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/triangles.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kCell = 40;  // the mesh's squares, each cut in two

struct World {
    Image picture{kWidth, kHeight};  // what both draw into
    Image texture{256, 256};
    std::vector<Vertex> mesh;  // the screen in triangles, corners off the pixel grid
    std::vector<int> indices;
    SDL_Surface* target = nullptr;
    SDL_Surface* textureSurface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sdlTexture = nullptr;
};

void Make(World& w)
{
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            w.texture.Pixels()[x + y * 256] =
                Color(std::uint8_t(x), std::uint8_t(y), std::uint8_t((x ^ y) * 3), 255);
    std::mt19937 random(41);
    std::uniform_real_distribution<float> jitter(-kCell / 3.0f, kCell / 3.0f);
    const int columns = kWidth / kCell + 1, rows = kHeight / kCell + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const bool edge = i == 0 || j == 0 || i == columns - 1 || j == rows - 1;
            const float x = float(i * kCell) + (edge ? 0 : jitter(random));
            const float y = float(j * kCell) + (edge ? 0 : jitter(random));
            w.mesh.push_back({x, y, x / kWidth, y / kHeight,
                              Color(std::uint8_t(random()), std::uint8_t(random()),
                                    std::uint8_t(random()), 255)});
        }
    for (int j = 0; j + 1 < rows; ++j)
        for (int i = 0; i + 1 < columns; ++i) {
            const int a = j * columns + i, b = a + 1, c = a + columns, d = c + 1;
            w.indices.insert(w.indices.end(), {a, b, d, a, d, c});
        }
    w.target = SurfaceOver(w.picture.Pixels(), kWidth, kHeight, kWidth);
    w.textureSurface = SurfaceOver(w.texture.Pixels(), 256, 256, 256);
    w.renderer = NearestRendererInto(w.target);
    w.sdlTexture = TextureFrom(w.renderer, w.textureSurface, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawBlendMode(w.renderer, SDL_BLENDMODE_NONE);
}

World& Setup() { return MadeOnce(Make); }

std::vector<SDL_Vertex> SdlVertices(const World& w)
{
    std::vector<SDL_Vertex> out;
    for (const Vertex& v : w.mesh) {
        const Color c = v.color;
        out.push_back({{v.x, v.y}, {c.Red(), c.Green(), c.Blue(), c.Alpha()}, {v.u, v.v}});
    }
    return out;
}

void DrawOurs(World& w, bool textured)
{
    const Canvas texture = w.texture.Canvas();
    DrawTriangles(w.picture.Canvas(), w.mesh.data(), int(w.mesh.size()), w.indices.data(),
                  int(w.indices.size()), textured ? &texture : nullptr,
                  Rect{0, 0, kWidth, kHeight});
}

void DrawSdl(World& w, bool textured, const std::vector<SDL_Vertex>& vertices)
{
    SDL_RenderGeometry(w.renderer, textured ? w.sdlTexture : nullptr, vertices.data(),
                       int(vertices.size()), w.indices.data(), int(w.indices.size()));
    SDL_RenderFlush(w.renderer);
}

// The pixels the two draw differently, once, printed beside the timings.
void CountDifferences(World& w, bool textured)
{
    static bool counted[2] = {};
    if (counted[textured]) return;
    counted[textured] = true;
    Clear(w.picture.Canvas(), colors::black);
    DrawOurs(w, textured);
    std::vector<Color> ours(w.picture.Pixels(),
                            w.picture.Pixels() + std::ptrdiff_t(kWidth) * kHeight);
    Clear(w.picture.Canvas(), colors::black);
    DrawSdl(w, textured, SdlVertices(w));
    long long differ = 0, far = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        const Color a = ours[std::size_t(i)], b = w.picture.Pixels()[i];
        if (a == b) continue;
        ++differ;
        const int d = std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
                      std::abs(a.Blue() - b.Blue());
        far += d > 12;
    }
    std::fprintf(
        stderr,
        "%s: %lld of %d pixels differ from SDL_RenderGeometry's, %lld by more than 12 in all\n",
        textured ? "textured" : "shaded", differ, kWidth * kHeight, far);
}

void MeshOurs(benchmark::State& state, bool textured)
{
    World& w = Setup();
    CountDifferences(w, textured);
    for (auto _ : state) {
        DrawOurs(w, textured);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void MeshSdl(benchmark::State& state, bool textured)
{
    World& w = Setup();
    CountDifferences(w, textured);
    const std::vector<SDL_Vertex> vertices = SdlVertices(w);
    for (auto _ : state) {
        DrawSdl(w, textured, vertices);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// A 256 x 256 quad, texel-aligned, tinted and blended: what a UI's images
// and glyphs are.
const Color kTint(255, 230, 200, 220);

void QuadOurs(benchmark::State& state)
{
    World& w = Setup();
    const Canvas texture = w.texture.Canvas();
    const Vertex quad[4] = {{100, 50, 0, 0, kTint},
                            {356, 50, 1, 0, kTint},
                            {356, 306, 1, 1, kTint},
                            {100, 306, 0, 1, kTint}};
    const int corners[6] = {0, 1, 2, 0, 2, 3};
    const Canvas target = w.picture.Canvas().With(DrawMode::Blend);
    for (auto _ : state) {
        DrawTriangles(target, quad, 4, corners, 6, &texture, Rect{0, 0, kWidth, kHeight});
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void QuadBlit(benchmark::State& state)
{
    World& w = Setup();
    BlitOptions options;
    options.tint = kTint;
    const Canvas target = w.picture.Canvas().With(DrawMode::Blend);
    for (auto _ : state) {
        Blit(target, 100, 50, w.texture.Canvas(), options);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

// Half the screen in one flat colour, corners on whole pixels (which
// DrawTriangles draws with FillTriangle's own rows).
const Color kInk(0xFFE0C040u);

void FlatOurs(benchmark::State& state)
{
    World& w = Setup();
    const Vertex a{0, 0, 0, 0, kInk}, b{640, 0, 0, 0, kInk}, c{0, 480, 0, 0, kInk};
    for (auto _ : state) {
        FillTriangle(w.picture.Canvas(), a, b, c);
        benchmark::ClobberMemory();
    }
}

// The same half a pixel off the grid: the interpolating rows, one colour.
void FlatOffGrid(benchmark::State& state)
{
    World& w = Setup();
    const Vertex a{0.5f, 0.5f, 0, 0, kInk}, b{640.5f, 0.5f, 0, 0, kInk},
        c{0.5f, 480.5f, 0, 0, kInk};
    for (auto _ : state) {
        FillTriangle(w.picture.Canvas(), a, b, c);
        benchmark::ClobberMemory();
    }
}

void FlatFillTriangle(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        FillTriangle(w.picture.Canvas(), 0, 0, 640, 0, 0, 480, kInk);
        benchmark::ClobberMemory();
    }
}

// FillRect of each row FillTriangle fills.
void FlatRows(benchmark::State& state)
{
    World& w = Setup();
    Image probe(kWidth, kHeight);
    Clear(probe.Canvas(), colors::transparent);
    FillTriangle(probe.Canvas(), 0, 0, 640, 0, 0, 480, kInk);
    std::vector<int> ends;
    for (int y = 0; y < kHeight; ++y) {
        int n = 0;
        while (n < kWidth && probe.Pixels()[n + y * kWidth] == kInk) ++n;
        ends.push_back(n);
    }
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            FillRect(w.picture.Canvas(), 0, y, ends[std::size_t(y)], y + 1, kInk);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Add("Triangles/shaded-640x480/ours", MeshOurs, false);
    Add("Triangles/shaded-640x480/SDL", MeshSdl, false);
    Add("Triangles/textured-640x480/ours", MeshOurs, true);
    Add("Triangles/textured-640x480/SDL", MeshSdl, true);
    Add("Triangles/quad-256x256/ours", QuadOurs);
    Add("Triangles/quad-256x256/blit", QuadBlit);
    Add("Triangles/flat-half/ours", FlatOurs);
    Add("Triangles/flat-half/FillTriangle", FlatFillTriangle);
    Add("Triangles/flat-half/rows", FlatRows);
    Add("Triangles/flat-half-off-grid/ours", FlatOffGrid);
    Add("Triangles/flat-half-off-grid/rows", FlatRows);
    return RunBenchmarks(argc, argv);
}
