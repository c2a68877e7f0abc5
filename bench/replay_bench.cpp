// What recording costs a frame, and what capturing a frame costs.
//
//   Door/plain       one frame's media traffic of breakout paced by FrameClock,
//                    straight to SDL: an empty PollEvent and 24 clock readings
//                    (the wait's first, the one after its sleep, and a spin)
//   Door/recording   the same through the door with BC_RECORD set: each value
//                    written down, the frame written out and flushed
//   Capture/gif/...  one 640 x 480 frame added to an animated GIF, 20 ms
//                    after the one before (none merged): a frame of
//                    breakout's few colours (kept exactly) and a noisy one
//                    (a palette of its own from giflib's quantizer)
//   Capture/png      one frame saved as a PNG, as BC_CAPTURE does
//
// The recording goes to a file under /tmp, removed at the end.
#include "bench/run_benchmarks.h"
#include "best_of.h"
#include "display/files/gif_write.h"
#include "display/files/png_file.h"
#include "media/csdl.h"
#include "media/replay.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReads = 24;

std::int64_t SteadyNow(void*)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void NoSleep(std::int64_t, void*) {}

void DoorPlain(benchmark::State& state)
{
    SDL_Event event;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SDL_PollEvent(&event));
        std::int64_t sum = 0;
        for (int i = 0; i < kReads; ++i) sum += SteadyNow(nullptr);
        benchmark::DoNotOptimize(sum);
    }
}

void DoorRecording(benchmark::State& state)
{
    SDL_Event event;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sdl.PollEvent(&event));
        std::int64_t sum = sdl.ReadClock(SteadyNow);
        sdl.Sleep(NoSleep, 1000);
        for (int i = 1; i < kReads; ++i) sum += sdl.ReadClock(SteadyNow);
        benchmark::DoNotOptimize(sum);
        replay::Present();  // what RenderPresent adds: the frame written and flushed
    }
}

// Breakout's look: a dark background, bands of six colours, a paddle.
std::vector<Color> FewColours()
{
    std::vector<Color> frame(std::size_t(640) * 480, Color(16, 20, 40));
    const Color rows[] = {Color(235, 80, 80),  Color(240, 150, 60), Color(235, 210, 70),
                          Color(90, 200, 110), Color(70, 160, 235), Color(160, 110, 230)};
    for (int y = 64; y < 184; ++y)
        for (int x = 8; x < 632; ++x)
            if (x % 52 < 48 && (y - 64) % 20 < 16)
                frame[std::size_t(y) * 640 + std::size_t(x)] = rows[(y - 64) / 20];
    for (int x = 280; x < 360; ++x)
        for (int y = 440; y < 450; ++y)
            frame[std::size_t(y) * 640 + std::size_t(x)] = Color(220, 225, 235);
    return frame;
}

std::vector<Color> Noisy()
{
    std::vector<Color> frame(std::size_t(640) * 480);
    std::uint32_t seed = 1;
    for (Color& c : frame) c = Color((seed = seed * 1664525u + 1013904223u) | 0xFF000000u);
    return frame;
}

void Gif(benchmark::State& state, bool few)
{
    const std::vector<Color> frame = few ? FewColours() : Noisy();
    const std::string path = "/tmp/bc-replay-bench-" + std::to_string(getpid()) + ".gif";
    GifWriter gif;
    char error[512];
    if (!gif.Open(path.c_str(), 640, 480, error, sizeof error)) {
        state.SkipWithError(error);
        return;
    }
    std::int64_t ms = 0;
    for (auto _ : state)
        if (!gif.Add(frame.data(), ms += 20, error, sizeof error)) state.SkipWithError(error);
    (void)gif.Close(error, sizeof error);
    std::remove(path.c_str());
}

void Png(benchmark::State& state)
{
    const std::vector<Color> frame = FewColours();
    const std::string path = "/tmp/bc-replay-bench-" + std::to_string(getpid()) + ".png";
    char error[512];
    for (auto _ : state)
        if (!WritePngFile(frame.data(), 640, 480, 640 * 4, path.c_str(), error, sizeof error))
            state.SkipWithError(error);
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string recording = "/tmp/bc-replay-bench-" + std::to_string(getpid()) + ".replay";
    setenv("BC_RECORD", recording.c_str(), 1);
    SDL_SetMainReady();
    sdl.Init(SDL_INIT_EVENTS);  // and the recording begins
    Add("Door/plain", DoorPlain);
    Add("Door/recording", DoorRecording);
    Add("Capture/gif/few colours", [](benchmark::State& s) { Gif(s, true); });
    Add("Capture/gif/noisy", [](benchmark::State& s) { Gif(s, false); });
    Add("Capture/png", Png);
    const int status = RunBenchmarks(argc, argv);
    sdl.Quit();
    std::remove(recording.c_str());
    return status;
}
