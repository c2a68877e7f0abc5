// Preloaded into the real program by the long-run tests and the process
// benchmark: counts SDL_RenderPresent calls (and SDL_UpdateWindowSurface
// calls, for a program without a renderer; SDL's own calls inside its
// software renderer do not pass here) and notes when the first one
// and the latest one happened and how much CPU time the process had used at
// each. Written to $PRESENT_PROBE_OUT as "frames first_present_ns
// cpu_at_first_ns cpu_at_latest_ns latest_present_ns" after the first
// frame, every 50 frames and at exit, by the process that presents (not by
// any child it forks). The first report tells a waiting test that the
// program's final window is on screen and showing frames.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <string>

namespace {

std::int64_t frames = 0;
std::int64_t firstPresent = 0, lastPresent = 0, cpuAtFirst = 0, cpuAtLast = 0;

std::int64_t Now(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void Write()
{
    const char* path = std::getenv("PRESENT_PROBE_OUT");
    if (path == nullptr || frames == 0) return;
    // Written beside the report and renamed over it, so a reader never sees
    // half a line.
    std::string temporary = std::string(path) + ".part";
    if (std::FILE* f = std::fopen(temporary.c_str(), "w")) {
        std::fprintf(f, "%lld %lld %lld %lld %lld\n", (long long)frames, (long long)firstPresent,
                     (long long)cpuAtFirst, (long long)cpuAtLast, (long long)lastPresent);
        std::fclose(f);
        std::rename(temporary.c_str(), path);
    }
}

struct Report {
    ~Report() { Write(); }
} report;

void Presented()
{
    std::int64_t cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    lastPresent = Now(CLOCK_MONOTONIC);
    if (frames++ == 0) {
        firstPresent = lastPresent;
        cpuAtFirst = cpu;
    }
    cpuAtLast = cpu;
    if (frames == 1 || frames % 50 == 0) Write();
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    Presented();
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window)
{
    using Update = int (*)(SDL_Window*);
    static Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
    const int result = real(window);
    Presented();
    return result;
}
