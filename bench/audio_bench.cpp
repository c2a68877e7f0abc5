// Sound's costs, through SDL's disk audio driver (a real mixing thread that
// writes each mixed buffer out at the pace of a device):
//  - CPU per second of audio: the whole process's CPU time over the wall
//    time, with the device open and silent, then with 32 voices playing
//    (looping tones of every wave, panned), in alternating rounds; beside
//    it the plain loop a careful user would write to sum 32 voices with the
//    same volume and clipping, timed on the same samples;
//  - Play-to-output delay: the output goes into a FIFO this program reads,
//    and each Play's first sample is looked for in what arrives.
// Prints JSON.
//
// usage: audio_bench [seconds per round] [plays]
#include "audio/audio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::int64_t Read(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
std::int64_t Now() { return Read(CLOCK_MONOTONIC); }
std::int64_t Cpu() { return Read(CLOCK_PROCESS_CPUTIME_ID); }

void Sleep(std::int64_t ns)
{
    const timespec t{time_t(ns / 1000000000), long(ns % 1000000000)};
    nanosleep(&t, nullptr);
}

// CPU time over wall time while the mixer runs for `seconds`, in percent.
double CpuPercent(double seconds)
{
    const std::int64_t wall0 = Now(), cpu0 = Cpu();
    Sleep(std::int64_t(seconds * 1e9));
    return 100.0 * double(Cpu() - cpu0) / double(Now() - wall0);
}

std::vector<Sound> Voices()
{
    std::vector<Sound> voices;
    const Wave waves[] = {Wave::Square, Wave::Triangle, Wave::Saw, Wave::Sine, Wave::Noise};
    for (int i = 0; i < Audio::kVoices; ++i) {
        ToneOptions o;
        o.wave = waves[i % 5];
        o.frequency = 110 + 37 * i;
        o.seconds = 0.5 + 0.01 * i;
        o.volume = 0.5;
        voices.push_back(Sound::Tone(o));
    }
    return voices;
}

// The careful plain loop: 32 voices summed per sample at 1/32 volume, clipped.
double PlainLoopMsPerSecond(const std::vector<Sound>& voices)
{
    std::vector<std::int16_t> out(std::size_t(2) * Sound::kRate);
    std::vector<std::size_t> at(voices.size(), 0);
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const std::int64_t cpu0 = Cpu();
        for (std::size_t i = 0; i < out.size(); ++i) {
            int sum = 0;
            for (std::size_t v = 0; v < voices.size(); ++v) {
                const std::size_t n = std::size_t(2 * voices[v].Frames());
                sum += voices[v].Samples()[at[v]] * 4 / 128;  // volume 4/128
                at[v] = at[v] + 1 == n ? 0 : at[v] + 1;
            }
            out[i] = std::int16_t(std::clamp(sum, -32768, 32767));
        }
        best = std::min(best, double(Cpu() - cpu0) / 1e6);
    }
    volatile std::int16_t sink = out[12345];
    (void)sink;
    return best;
}

}  // namespace

int main(int argc, char* argv[])
{
    const double seconds = argc > 1 ? std::strtod(argv[1], nullptr) : 3;
    const int plays = argc > 2 ? int(std::strtol(argv[2], nullptr, 10)) : 40;
    char folder[] = "/tmp/bc-audio-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string fifo = std::string(folder) + "/out";
    if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", fifo.c_str(), 1);

    // The reader: the time each run of sound begins to arrive after silence.
    std::atomic<std::int64_t> heard{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        std::vector<std::int16_t> buffer(std::size_t(2) * Audio::kBufferFrames);
        bool silent = true;
        while (fd >= 0 && !stop) {
            const ssize_t n = read(fd, buffer.data(), buffer.size() * 2);
            if (n <= 0) break;
            const std::int64_t when = Now();
            bool any = false;
            for (ssize_t i = 0; i < n / 2; ++i) any = any || buffer[std::size_t(i)] != 0;
            if (any && silent) heard = when;
            silent = !any;
        }
        if (fd >= 0) close(fd);
    });
    if (!audio.Open()) {
        std::fprintf(stderr, "audio_bench: %s\n", audio.Error());
        return 1;
    }

    const std::vector<Sound> voices = Voices();
    std::vector<double> silence, mixing;
    for (int round = 0; round < 3; ++round) {
        silence.push_back(CpuPercent(seconds));
        for (std::size_t i = 0; i < voices.size(); ++i) {
            PlayOptions o;
            o.loops = -1;
            o.volume = 4.0 / 128;
            o.pan = double(int(i % 5) - 2) / 2;
            audio.Play(voices[i], o);
        }
        mixing.push_back(CpuPercent(seconds));
        audio.StopAll();
        Sleep(100000000);
    }

    ToneOptions click;
    click.seconds = 0.02;
    click.attack = 0;
    click.release = 0;
    const Sound blip = Sound::Tone(click);
    std::vector<double> delays;
    std::mt19937 random(1);
    for (int i = 0; i < plays; ++i) {
        Sleep(std::int64_t(80 + random() % 30) * 1000000);  // silence between, at any phase
        heard = 0;
        const std::int64_t start = Now();
        audio.Play(blip);
        while (heard == 0 && Now() - start < 1000000000) Sleep(200000);
        if (heard != 0) delays.push_back(double(heard - start) / 1e6);
    }
    stop = true;
    audio.Close();
    reader.join();
    unlink(fifo.c_str());
    rmdir(folder);

    std::sort(silence.begin(), silence.end());
    std::sort(mixing.begin(), mixing.end());
    std::sort(delays.begin(), delays.end());
    const double plain = PlainLoopMsPerSecond(voices);
    const double buffer = 1000.0 * Audio::kBufferFrames / Sound::kRate;
    std::printf("{\n  \"seconds_per_round\": %.1f,\n", seconds);
    std::printf("  \"cpu_percent_silent\": %.3f,\n  \"cpu_percent_32_voices\": %.3f,\n",
                silence[silence.size() / 2], mixing[mixing.size() / 2]);
    std::printf("  \"mixing_cpu_percent\": %.3f,\n",
                mixing[mixing.size() / 2] - silence[silence.size() / 2]);
    std::printf("  \"plain_loop_cpu_percent\": %.3f,\n", plain / 10);
    std::printf("  \"buffer_frames\": %d,\n  \"buffer_ms\": %.2f,\n", Audio::kBufferFrames, buffer);
    std::printf("  \"plays\": %zu,\n", delays.size());
    if (!delays.empty())
        std::printf("  \"delay_ms_median\": %.2f,\n  \"delay_ms_worst\": %.2f,\n",
                    delays[delays.size() / 2], delays.back());
    std::printf("  \"within_two_buffers\": %s\n}\n",
                !delays.empty() && delays.back() <= 2 * buffer ? "true" : "false");
    return 0;
}
