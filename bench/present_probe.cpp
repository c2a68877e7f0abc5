// Preloaded into a program by the process benchmark: counts SDL_RenderPresent
// calls and notes when the first one happened and how much CPU time the
// process had used at the first and the last one. Written to $PRESENT_PROBE_OUT
// at exit as "frames first_present_ns cpu_at_first_ns cpu_at_last_ns".
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

std::int64_t frames = 0;
std::int64_t firstPresent = 0, cpuAtFirst = 0, cpuAtLast = 0;

std::int64_t Now(clockid_t clock)
{
    timespec t;
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Report {
    ~Report()
    {
        const char* path = std::getenv("PRESENT_PROBE_OUT");
        if (path == nullptr) return;
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fprintf(f, "%lld %lld %lld %lld\n", (long long)frames, (long long)firstPresent,
                         (long long)cpuAtFirst, (long long)cpuAtLast);
            std::fclose(f);
        }
    }
} report;

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static Present real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    std::int64_t cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    if (frames++ == 0) {
        firstPresent = Now(CLOCK_MONOTONIC);
        cpuAtFirst = cpu;
    }
    cpuAtLast = cpu;
}
