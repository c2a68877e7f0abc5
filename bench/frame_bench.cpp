// Frame pacing at 60 fps with 4-8 ms of busy work a frame (the same random
// durations for every loop): FrameClock beside an input.Delay(16) loop, a
// loop that delays the whole milliseconds left to a fixed deadline, and
// SDL2_gfx's SDL_framerateDelay. First on an idle machine, then pinned to
// two cores beside two spinning neighbour processes pinned to the same two.
// Prints JSON: per mode and loop the mean, standard deviation and worst of
// the frame times, the total drift, the CPU time spent waiting against the
// waiting time, and for FrameClock its missed count beside the count this
// program works out from its own readings; on the busy cores also a run
// with frames that overrun for certain, to see that count tell the truth.
//
// usage: frame_bench [frames] [idle|busy|both]
#include "bench/clocks.h"
#include "input/frame_clock.h"
#include "input/input.h"

#include <SDL.h>
#include <SDL2_framerate.h>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double rate = 60;
constexpr double periodNs = 1e9 / rate;

// Busy for that long on the wall clock, as a frame's drawing would be.
void Work(std::int64_t nanoseconds)
{
    const std::int64_t end = Now() + nanoseconds;
    volatile std::uint64_t sink = 0;
    while (Now() < end) sink = sink + 1;
}

struct Result {
    double meanMs = 0, sdMs = 0, worstMs = 0, driftMs = 0, waitCpu = 0;
    long long missed = -1, missedTruth = -1;
};

// Runs `frames` frames of the given work through `wait`; `entered` and
// `returned` receive the readings around each wait.
template <typename WaitFn>
Result Run(const std::vector<std::int64_t>& work, WaitFn wait, std::vector<std::int64_t>& entered,
           std::vector<std::int64_t>& returned, std::int64_t start)
{
    const std::size_t frames = work.size();
    entered.assign(frames, 0);
    returned.assign(frames, 0);
    std::int64_t waitCpu = 0, waitWall = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        Work(work[i]);
        const std::int64_t cpu0 = Cpu();
        entered[i] = Now();
        wait();
        returned[i] = Now();
        waitCpu += Cpu() - cpu0;
        waitWall += returned[i] - entered[i];
    }
    Result r;
    double sum = 0, squares = 0;
    std::int64_t previous = start;
    for (std::size_t i = 0; i < frames; ++i) {
        const double ms = double(returned[i] - previous) / 1e6;
        previous = returned[i];
        sum += ms;
        squares += ms * ms;
        r.worstMs = std::max(r.worstMs, ms);
    }
    r.meanMs = sum / double(frames);
    r.sdMs = std::sqrt(std::max(0.0, squares / double(frames) - r.meanMs * r.meanMs));
    r.driftMs = (double(returned[frames - 1] - start) - double(frames) * periodNs) / 1e6;
    r.waitCpu = waitWall > 0 ? double(waitCpu) / double(waitWall) : 0;
    return r;
}

// The deadlines FrameClock promises, from this program's readings: start +
// n / rate; a wait entered past one counts it and every further period
// begun, and past it by more than a period starts the schedule again there.
long long MissedByTheReadings(std::int64_t start, const std::vector<std::int64_t>& entered)
{
    long long missed = 0;
    std::int64_t base = start, n = 1;
    for (std::int64_t at : entered) {
        const double late = double(at - base) - double(n) * periodNs;
        if (late > 0) missed += (long long)std::ceil(late / periodNs);
        if (late > periodNs) {
            base = at;
            n = 0;
        }
        ++n;
    }
    return missed;
}

void Print(const char* name, const Result& r, bool last)
{
    std::printf("    \"%s\": {\"mean_ms\": %.4f, \"sd_ms\": %.4f, \"worst_ms\": %.3f, "
                "\"drift_ms\": %.3f, \"wait_cpu\": %.4f, \"missed\": %lld, "
                "\"missed_truth\": %lld}%s\n",
                name, r.meanMs, r.sdMs, r.worstMs, r.driftMs, r.waitCpu, r.missed, r.missedTruth,
                last ? "" : ",");
}

Result Paced(const std::vector<std::int64_t>& work)
{
    std::vector<std::int64_t> entered, returned;
    const std::int64_t before = Now();
    FrameClock clock(rate);
    const std::int64_t after = Now();
    const std::int64_t start = before + (after - before) / 2;
    Result ours = Run(
        work, [&] { clock.Wait(); }, entered, returned, start);
    ours.missed = clock.Missed();
    ours.missedTruth = MissedByTheReadings(start, entered);
    return ours;
}

void Mode(const char* mode, const std::vector<std::int64_t>& work, bool overruns, bool last)
{
    std::vector<std::int64_t> entered, returned;
    std::printf("  \"%s\": {\n", mode);
    Print("FrameClock", Paced(work), false);
    if (overruns) {
        // Deadlines missed for certain: every 50th frame works 20 ms (one
        // missed), every 150th 40 ms (three, and the schedule moves).
        std::vector<std::int64_t> longer = work;
        for (std::size_t i = 49; i < longer.size(); i += 50)
            longer[i] = (i + 1) % 150 == 0 ? 40000000 : 20000000;
        Print("FrameClock, overruns", Paced(longer), false);
    }

    Print("input.Delay(16)",
          Run(
              work, [] { input.Delay(16); }, entered, returned, Now()),
          false);

    // What a careful user writes with whole milliseconds: a fixed deadline
    // each frame, the whole milliseconds left to it slept.
    std::int64_t base = Now(), n = 0;
    auto delayLeft = [&] {
        ++n;
        const std::int64_t left = base + std::int64_t(double(n) * periodNs) - Now();
        if (left > 0) input.Delay(std::uint32_t(left / 1000000));
    };
    Print("input.Delay(ms left)", Run(work, delayLeft, entered, returned, base), false);

    FPSmanager manager;
    SDL_initFramerate(&manager);
    SDL_setFramerate(&manager, int(rate));
    const std::int64_t gfxStart = Now();
    Print("SDL_framerateDelay",
          Run(
              work, [&] { SDL_framerateDelay(&manager); }, entered, returned, gfxStart),
          true);
    std::printf("  }%s\n", last ? "" : ",");
}

// The last two processors this process may run on; false with fewer.
bool TwoCpus(cpu_set_t& pair, int cpus[2])
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    int found = 0;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && found < 2; --cpu)
        if (CPU_ISSET(cpu, &allowed)) cpus[found++] = cpu;
    if (found < 2) return false;
    CPU_ZERO(&pair);
    CPU_SET(cpus[0], &pair);
    CPU_SET(cpus[1], &pair);
    return true;
}

pid_t Spinner(const cpu_set_t& pair)
{
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the benchmark
        sched_setaffinity(0, sizeof pair, &pair);
        volatile std::uint64_t sink = 0;
        for (;;) sink = sink + 1;
    }
    return pid;
}

}  // namespace

int main(int argc, char* argv[])
{
    const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
    const std::string modes = argc > 2 ? argv[2] : "both";
    if (frames < 1 || frames > 1000000 || (modes != "idle" && modes != "busy" && modes != "both")) {
        std::fprintf(stderr, "usage: frame_bench [frames] [idle|busy|both]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "frame_bench: %s\n", SDL_GetError());
        return 1;
    }
    std::mt19937 random(17);
    std::uniform_int_distribution<std::int64_t> between(4000000, 8000000);
    std::vector<std::int64_t> work(std::size_t(frames), 0);
    for (std::int64_t& w : work) w = between(random);

    std::printf("{\n  \"frames\": %ld, \"rate\": %.0f,\n", frames, rate);
    if (modes != "busy") Mode("idle", work, false, modes == "idle");
    if (modes != "idle") {
        cpu_set_t pair;
        int cpus[2];
        if (!TwoCpus(pair, cpus) || sched_setaffinity(0, sizeof pair, &pair) != 0) {
            std::fprintf(stderr, "frame_bench: cannot pin to two processors\n");
            return 1;
        }
        std::printf("  \"busy_cpus\": [%d, %d],\n", cpus[1], cpus[0]);
        std::fflush(stdout);  // the neighbours must not inherit it unflushed
        const pid_t neighbours[2] = {Spinner(pair), Spinner(pair)};
        if (neighbours[0] < 0 || neighbours[1] < 0) {
            std::fprintf(stderr, "frame_bench: cannot start the busy neighbours\n");
            return 1;  // a started one dies with this process
        }
        Mode("busy", work, true, true);
        for (pid_t pid : neighbours) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::printf("}\n");
    SDL_Quit();
    return 0;
}
