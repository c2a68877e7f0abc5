// The whole program as a process under a private Xvfb, side by side with
// bench/minimal_circle: CPU time per frame in the steady state, time from
// start to the first presented frame, frames a second and peak resident
// memory. Given the breakout example too, it runs that beside them, playing
// by itself at its 60 frames a second (--watch); given bench/window_surface,
// that as the anchor (the same picture through the window's own surface,
// no renderer); given the sprites example, that too. The toolkit's programs
// run on both present paths: as they choose (the software renderer here,
// where OpenGL is Mesa's) and with OpenGL asked for (SDL_RENDER_DRIVER).
// Each program runs in alternating rounds; the medians are printed as JSON.
// Mesa's llvmpipe runs single-threaded (LP_NUM_THREADS=0) in every one.
//
// usage: process_bench PROGRAM MINIMAL PROBE.so [seconds per run] [rounds] [BREAKOUT]
//                      [SURFACE] [SPRITES]
#include "tests/support/x11_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    double cpuPerFrameUs, firstFrameMs, peakRssKiB, frames, fps;
};

struct Program {
    const char* name;  // in the JSON
    std::string path, title;
    std::vector<std::string> args;
    std::vector<std::string> env;  // besides the display and the probe
};

long long Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000 + t.tv_nsec;
}

bool RunOnce(const Program& what, const std::string& probe, const std::string& display,
             double seconds, Run& run)
{
    const std::string& program = what.path;
    const std::string& title = what.title;
    const std::string out = "/tmp/present-probe-" + std::to_string(getpid()) + ".txt";
    std::remove(out.c_str());
    long long started = Now();
    // Mesa's software rasteriser draws on the calling thread: its worker
    // threads would otherwise add scheduling noise larger than the
    // difference being measured.
    std::vector<std::string> env = {"DISPLAY=" + display,       "SDL_VIDEODRIVER",
                                    "LP_NUM_THREADS=0",         "LD_PRELOAD=" + probe,
                                    "PRESENT_PROBE_OUT=" + out, "SDL_RENDER_DRIVER"};
    env.insert(env.end(), what.env.begin(), what.env.end());
    ChildProgram child(program, what.args, env);
    XClient x(display);
    // Shown once the probe reports the first presented frame: only the final
    // window presents, so the run measures from there.
    long long frames = 0, firstPresent = 0, cpuFirst = 0, cpuLast = 0, lastPresent = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < deadline &&
           !child.Ended(std::chrono::milliseconds(10))) {
        std::ifstream first(out);
        shown = static_cast<bool>(first >> frames) && frames >= 1;
    }
    if (shown) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // The close request goes to the window on screen now, again and again:
    // SDL may have replaced the one first seen. A program that does not end
    // is killed, by CloseAndWait at its deadline or by the child's destructor.
    bool closed = shown && CloseAndWait(x, child, title, std::chrono::seconds(10));
    std::ifstream report(out);
    const bool ok =
        static_cast<bool>(report >> frames >> firstPresent >> cpuFirst >> cpuLast >> lastPresent);
    std::remove(out.c_str());
    if (!shown)
        std::fprintf(stderr, "process_bench: no frame from %s in 10 s\n%s", program.c_str(),
                     child.Err().c_str());
    if (shown && !closed)
        std::fprintf(stderr, "process_bench: %s still running 10 s after the close request\n",
                     program.c_str());
    if (shown && closed && (!ok || frames < 2))
        std::fprintf(stderr, "process_bench: %s presented %lld frames\n", program.c_str(), frames);
    if (!ok || frames < 2 || !closed || lastPresent <= firstPresent) return false;
    run.frames = double(frames);
    run.fps = double(frames - 1) * 1e9 / double(lastPresent - firstPresent);
    run.cpuPerFrameUs = double(cpuLast - cpuFirst) / double(frames - 1) / 1000.0;
    run.firstFrameMs = double(firstPresent - started) / 1e6;
    run.peakRssKiB = double(child.PeakResidentKiB());
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 9) {
        std::fprintf(stderr, "usage: process_bench PROGRAM MINIMAL PROBE.so [seconds] [rounds] "
                             "[BREAKOUT] [SURFACE] [SPRITES]\n");
        return 2;
    }
    const double seconds = argc > 4 ? std::strtod(argv[4], nullptr) : 3.0;
    const int rounds = argc > 5 ? int(std::strtol(argv[5], nullptr, 10)) : 5;
    const std::string opengl = "SDL_RENDER_DRIVER=opengl";
    std::vector<Program> programs = {{"ours", argv[1], "Bresenham circle", {}, {}},
                                     {"ours-opengl", argv[1], "Bresenham circle", {}, {opengl}},
                                     {"minimal", argv[2], "Bresenham circle", {}, {}}};
    if (argc > 6) {
        programs.push_back({"breakout", argv[6], "Breakout", {"--watch"}, {}});
        programs.push_back({"breakout-opengl", argv[6], "Breakout", {"--watch"}, {opengl}});
    }
    if (argc > 7) programs.push_back({"surface", argv[7], "Bresenham circle", {}, {}});
    // The sprites draw a sheet of their own making first, into a file that
    // lives as long as the benchmark.
    const std::string sheet = "/tmp/process-bench-sheet-" + std::to_string(getpid()) + ".png";
    if (argc > 8) {
        ChildProgram make(argv[8], {"--make-sheet", sheet}, {"SDL_VIDEODRIVER=offscreen"});
        if (!make.Wait(std::chrono::seconds(20)) || make.status() != 0) {
            std::fprintf(stderr, "process_bench: %s --make-sheet failed\n%s", argv[8],
                         make.Err().c_str());
            return 1;
        }
        programs.push_back({"sprites", argv[8], "Sprites", {sheet}, {}});
        programs.push_back({"sprites-opengl", argv[8], "Sprites", {sheet}, {opengl}});
    }
    XvfbServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "process_bench: Xvfb did not start\n");
        return 1;
    }
    std::vector<std::vector<Run>> runs(programs.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t which = 0; which < programs.size(); ++which) {
            Run run;
            if (!RunOnce(programs[which], argv[3], server.Name(), seconds, run)) {
                std::fprintf(stderr, "process_bench: %s did not run\n",
                             programs[which].path.c_str());
                std::remove(sheet.c_str());
                return 1;
            }
            runs[which].push_back(run);
        }
    std::printf("{\n");
    for (std::size_t which = 0; which < programs.size(); ++which) {
        std::vector<double> cpu, first, rss, frames, fps;
        for (const Run& r : runs[which]) {
            cpu.push_back(r.cpuPerFrameUs);
            first.push_back(r.firstFrameMs);
            rss.push_back(r.peakRssKiB);
            frames.push_back(r.frames);
            fps.push_back(r.fps);
        }
        std::printf("  \"%s\": {\"cpu_per_frame_us\": %.2f, \"first_frame_ms\": %.2f, "
                    "\"peak_rss_kib\": %.0f, \"frames\": %.0f, \"fps\": %.2f}%s\n",
                    programs[which].name, Median(cpu), Median(first), Median(rss), Median(frames),
                    Median(fps), which + 1 < programs.size() ? "," : "");
    }
    std::printf("}\n");
    std::remove(sheet.c_str());
    return 0;
}
