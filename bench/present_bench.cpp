// Screen::Present of 640 x 480 in a real window under a private Xvfb, on
// each present path: as Screen::Open chooses (the software renderer on the
// native framebuffer here, where OpenGL is Mesa's llvmpipe), with OpenGL
// asked for (the accelerated renderer, as before the choice), and the
// window's own surface with no renderer, the cheapest SDL has. Measured in
// CPU time of the whole process (the X server's share is not in it).
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "display/screen.h"
#include "media/csdl.h"
#include "tests/support/x11_session.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Between rounds the events pile up; SDL drains them for the window.
void Drain()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {}
}

void PresentScreen(benchmark::State& state, const char* driver)
{
    if (driver != nullptr)
        setenv("SDL_RENDER_DRIVER", driver, 1);
    else
        unsetenv("SDL_RENDER_DRIVER");
    screen.Open("present", 640, 480);
    screen.CreateBuffer();
    screen.Clear(Color(20, 40, 60, 255));
    SDL_RendererInfo info{};
    sdl.GetRendererInfo(screen.renderer, &info);
    state.SetLabel(info.name != nullptr ? info.name : "?");
    int frame = 0;
    for (auto _ : state) {
        screen.Present();
        if (++frame % 64 == 0) Drain();
    }
    screen.Close();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}

void PresentWindowSurface(benchmark::State& state)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("present", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    static std::uint32_t pixels[640 * 480];
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        int frame = 0;
        for (auto _ : state) {
            surface = SDL_GetWindowSurface(window);
            for (std::ptrdiff_t row = 0; row < 480; ++row)
                std::memcpy(static_cast<char*>(surface->pixels) + row * surface->pitch,
                            pixels + row * 640, std::size_t(640) * 4);
            SDL_UpdateWindowSurface(window);
            if (++frame % 64 == 0) Drain();
        }
        state.SetItemsProcessed(state.iterations() * 640 * 480);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
}

void Register()
{
    for (auto* b :
         {benchmark::RegisterBenchmark("Present/640x480/default", PresentScreen,
                                       static_cast<const char*>(nullptr)),
          benchmark::RegisterBenchmark("Present/640x480/opengl", PresentScreen,
                                       static_cast<const char*>("opengl")),
          benchmark::RegisterBenchmark("Present/640x480/window-surface", PresentWindowSurface)})
        b->MeasureProcessCPUTime()->ComputeStatistics("min", Best);
}

}  // namespace

int main(int argc, char** argv)
{
    XvfbServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "present_bench: Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", server.Name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    setenv("LP_NUM_THREADS", "0", 1);  // llvmpipe draws on the calling thread
    Register();
    return RunBenchmarks(argc, argv);
}
