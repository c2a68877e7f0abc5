// What a recording takes a minute: breakout playing by itself (--watch, 60
// frames a second, paced by FrameClock) and the sketch left idle, each
// recorded headless (SDL_VIDEODRIVER=offscreen) for the given seconds at
// the same time, then ended with SIGTERM (their quit request); given
// breakout.exe and Wine, that too, under Wine. Prints JSON: each run's
// bytes, frames and bytes a minute.
//
// usage: recording_size SECONDS BREAKOUT SKETCH [BREAKOUT.EXE]
#include "media/replay.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Run {
    const char* name;
    std::vector<std::string> argv;
    std::string file;
    pid_t pid = -1;
};

pid_t Start(const Run& run)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("BC_RECORD", run.file.c_str(), 1);
    unsetenv("DISPLAY");
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : run.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

// Waits at most `seconds` for the child, then kills it.
void End(pid_t pid, int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: recording_size SECONDS BREAKOUT SKETCH [BREAKOUT.EXE]\n");
        return 2;
    }
    const int seconds = int(std::strtol(argv[1], nullptr, 10));
    const std::string stem = "/tmp/bc-recording-size-" + std::to_string(getpid());
    std::vector<Run> runs = {{"breakout", {argv[2], "--watch", "--mute"}, stem + "-breakout"},
                             {"sketch", {argv[3]}, stem + "-sketch"}};
    if (argc > 4)
        runs.push_back(
            {"wine_breakout", {"wine", argv[4], "--watch", "--mute"}, stem + "-wine-breakout"});
    for (Run& run : runs) run.pid = Start(run);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    for (const Run& run : runs) kill(run.pid, SIGTERM);
    for (const Run& run : runs) End(run.pid, 20);
    std::printf("{\"seconds\": %d", seconds);
    for (const Run& run : runs) {
        std::ifstream in(run.file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        replay::Summary summary;
        std::string why;
        const bool ok = replay::Check(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), summary, why);
        std::printf(", \"%s\": {\"bytes\": %zu, \"frames\": %lld, \"bytes_a_minute\": %.0f%s}",
                    run.name, bytes.size(), ok ? (long long)summary.frames : -1LL,
                    double(bytes.size()) * 60.0 / double(seconds > 0 ? seconds : 1),
                    ok ? "" : ", \"damaged\": true");
        std::remove(run.file.c_str());
    }
    std::printf("}\n");
    return 0;
}
