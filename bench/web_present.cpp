// Screen::Present's main-thread time in the browser, performance.now()
// around each call (emscripten_get_now is that clock), for bench/web_bench.py.
// Between frames the page gets the browser back for one task; the page runs
// it with SDL_EMSCRIPTEN_ASYNCIFY=0 in its environment, so that the present
// itself does not yield (which would count the browser's whole frame).
//
//   present.html?frames=N   N timed frames (1 to 3000, default 300) after 30
//                           untimed ones
//
// Prints "present median_ms p90_ms max_ms frames N renderer NAME".
#include "display/raster.h"
#include "display/screen.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kMaxFrames = 3000;
double times[kMaxFrames];
}  // namespace

int main(int argc, char* argv[])
{
    long frames = 300;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0)
        frames = std::min<long>(std::max(1L, std::strtol(argv[2], nullptr, 10)), kMaxFrames);
    screen.Open("Present", 640, 480);
    screen.CreateBuffer();
    const int warmUp = 30;
    for (long frame = 0; frame < warmUp + frames; ++frame) {
        // A frame that changes, as a game's does.
        screen.Clear(Color(16, 20, 40));
        FillRect(frame % 560, 200, frame % 560 + 80, 280, Color(235, 80, 80));
        const double start = emscripten_get_now();
        screen.Present();
        const double took = emscripten_get_now() - start;
        if (frame >= warmUp) times[frame - warmUp] = took;
        emscripten_sleep(0);  // the browser's turn: it composites the frame
    }
    std::sort(times, times + frames);
    SDL_RendererInfo info{};
    const char* renderer = SDL_GetRendererInfo(screen.renderer, &info) == 0 ? info.name : "?";
    std::printf("present %.3f %.3f %.3f frames %ld renderer %s\n", times[frames / 2],
                times[frames * 9 / 10], times[frames - 1], frames, renderer);
    screen.Close();
    return 0;
}
