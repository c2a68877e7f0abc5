// Clear, FillRect and Present at every screen size from toys to 8K, side by
// side with memset of the same bytes, pixman_fill and SDL_FillRect, and the
// same SDL calls made directly. Each case is "Sweep/what/WxH/who"; the
// report compares "ours" with the others of the same what and size, and
// charts nanoseconds per pixel against the buffer's size.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "display/pixels/span.h"
#include "display/raster.h"
#include "display/screen.h"
#include "media/csdl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

struct Size {
    int w, h;
};

const Color kInk(0xFF40C0E0u);

// One 64-byte-aligned buffer at a time, as the screen's, kept while the
// cases of one size run.
Color* Buffer(Size s)
{
    // No size in Register is 0 x 0, so the first call allocates. Later calls with the same size
    // get the same memory back; a call with another size frees it, so a pointer must not be kept
    // across one.
    static Color* buffer = nullptr;
    static Size current = {0, 0};
    if (current.w != s.w || current.h != s.h) {
        if (buffer != nullptr) ::operator delete[](buffer, std::align_val_t(64));
        const std::size_t count = std::size_t(s.w) * std::size_t(s.h);
        buffer = new (std::align_val_t(64)) Color[count];
        // Writing every byte here makes the system map the pages now, so that the first timed pass
        // over a new buffer doesn't pay for page faults.
        std::memset(static_cast<void*>(buffer), 0, count * sizeof(Color));
        current = s;
    }
    // screen.Clear and FillRect are given no target, and screen.Present no pixels, so the global
    // screen is pointed at this buffer on every call, even when the buffer is kept.
    screen.width = s.w;
    screen.height = s.h;
    screen.pixels = buffer;
    return buffer;
}

std::int64_t Pixels(Size s) { return std::int64_t(s.w) * s.h; }

void ClearOurs(benchmark::State& state, Size s)
{
    Buffer(s);
    for (auto _ : state) {
        screen.Clear(kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(s));
}

void ClearMemset(benchmark::State& state, Size s)
{
    void* bytes = Buffer(s);
    for (auto _ : state) {
        // memset repeats a single byte, so it can't write kInk; each pixel becomes 0x7F7F7F7F.
        // What matches ClearOurs is the byte count, 1024 for 16 x 16.
        std::memset(bytes, 0x7F, std::size_t(Pixels(s)) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Pixels(s));
}

// The whole screen, or its centred half in each direction.
SDL_Rect Area(Size s, bool half)
{
    if (!half) return {0, 0, s.w, s.h};
    // A side of one pixel stays one, so the rectangle is never empty: 1 x 100000 gives 1 x 50000
    // at (0, 25000). Odd sizes round down: 641 x 481 gives 320 x 240 at (160, 120).
    const int w = s.w > 1 ? s.w / 2 : 1, h = s.h > 1 ? s.h / 2 : 1;
    return {(s.w - w) / 2, (s.h - h) / 2, w, h};
}

void FillOurs(benchmark::State& state, Size s, bool half)
{
    Buffer(s);
    const SDL_Rect r = Area(s, half);
    for (auto _ : state) {
        FillRect(r.x, r.y, r.x + r.w, r.y + r.h, kInk);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(r.w) * r.h);
}

void FillPixman(benchmark::State& state, Size s, bool half)
{
    auto* words = reinterpret_cast<std::uint32_t*>(Buffer(s));
    const SDL_Rect r = Area(s, half);
    for (auto _ : state) {
        // pixman counts the stride in 32-bit words, hence s.w here, where the SDL surface below
        // takes s.w * 4 bytes.
        pixman_fill(words, s.w, 32, r.x, r.y, r.w, r.h, kInk.argb);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(r.w) * r.h);
}

void FillSdl(benchmark::State& state, Size s, bool half)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(Buffer(s), s.w, s.h, 32, s.w * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    const SDL_Rect r = Area(s, half);
    for (auto _ : state) {
        SDL_FillRect(surface, &r, kInk.argb);
        benchmark::ClobberMemory();
    }
    // This frees only the surface itself: SDL doesn't own pixels it was handed, and Buffer keeps
    // them for the next case.
    SDL_FreeSurface(surface);
    state.SetItemsProcessed(state.iterations() * std::int64_t(r.w) * r.h);
}

// Present through the dummy driver's software renderer, ours or the same
// three SDL calls made directly.
void Present(benchmark::State& state, Size s, bool ours)
{
    Buffer(s);
    SDL_Window* window = SDL_CreateWindow("sweep", 0, 0, s.w, s.h, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STATIC, s.w, s.h)
                                    : nullptr;
    // Each step above is tried only if the one before it worked, so a null texture stands for a
    // failure at any of the three.
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        screen.window = window;
        screen.renderer = renderer;
        screen.texture = texture;
        for (auto _ : state) {
            if (ours) {
                screen.Present();
            } else {
                SDL_UpdateTexture(texture, nullptr, screen.pixels, s.w * 4);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
        }
        state.SetItemsProcessed(state.iterations() * Pixels(s));
    }
    // Each object goes before the one it was made from, and any of them can be null after a
    // failure above.
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
}

void Register()
{
    const Size sizes[] = {{16, 16},     {64, 64},     {100, 100},  {320, 240},
                          {640, 480},   {641, 481},   {1280, 720}, {1920, 1080},
                          {3840, 2160}, {7680, 4320}, {1, 100000}, {100000, 1}};
    // The cases of one size are added together, so that run in this order they share one Buffer.
    // The last two sizes both hold 100,000 pixels, one as 100,000 rows and one as a single row,
    // which shows the cost of a row apart from that of a pixel.
    for (Size s : sizes) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        Add("Sweep/Clear/" + size + "/ours", ClearOurs, s);
        Add("Sweep/Clear/" + size + "/memset", ClearMemset, s);
        for (bool half : {false, true}) {
            const std::string what =
                std::string("Sweep/") + (half ? "FillRect-half/" : "FillRect/") + size;
            Add(what + "/ours", FillOurs, s, half);
            Add(what + "/pixman", FillPixman, s, half);
            Add(what + "/SDL", FillSdl, s, half);
        }
        Add("Sweep/Present/" + size + "/ours", Present, s, true);
        Add("Sweep/Present/" + size + "/SDL", Present, s, false);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // SDL picks its video driver inside SDL_Init, so this must come first; the 1 replaces a value
    // already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    std::printf("row fill: %s\n", FillSpanPath());
    Register();
    const int status = RunBenchmarks(argc, argv);
    screen.pixels = nullptr;
    SDL_Quit();
    return status;
}
