// Sound's costs, through SDL's disk audio driver (a real mixing thread that
// writes each mixed buffer out at the pace of a device):
//  - CPU per second of audio: the whole process's CPU time over the wall
//    time, with the device open and silent, then with 32 voices playing
//    (looping tones of every wave, panned), in alternating rounds; beside
//    it the plain loop a careful user would write to sum 32 voices with the
//    same volume and clipping, timed on the same samples;
//  - the same with a music streaming beside the 32 voices (a 44.1 kHz WAV,
//    which the mixer resamples as it plays);
//  - Play-to-output delay: the output goes into a FIFO this program reads,
//    and each Play's first sample is looked for in what arrives;
//  - decoding: ms of CPU per second of audio for ten seconds of 44.1 kHz
//    stereo in each format (written by libsndfile), Sound::LoadFromMemory
//    whole, beside the resampler's part alone: libsoxr as Sound uses it,
//    and libsamplerate's sinc converters as its peer, with the error each
//    leaves on a 997 Hz sine (dB below the sine), best of interleaved rounds.
// Prints JSON.
//
// usage: audio_bench [seconds per round] [plays]
#include "audio/audio.h"
#include "bench/clocks.h"

#include <samplerate.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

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

constexpr int kFileRate = 44100;
constexpr int kFileSeconds = 10;

// Ten seconds of 44.1 kHz stereo music-like sound (two sines and a little
// noise), as floats.
std::vector<float> Signal()
{
    std::vector<float> s(std::size_t(2) * kFileRate * kFileSeconds);
    std::uint32_t random = 1;
    for (std::size_t i = 0; i < s.size() / 2; ++i) {
        random = random * 1664525u + 1013904223u;
        const double t = double(i) / kFileRate, noise = double(random >> 8) / (1 << 24) - 0.5;
        s[2 * i] = float(0.4 * std::sin(6.283185307 * 440 * t) + 0.05 * noise);
        s[2 * i + 1] = float(0.4 * std::sin(6.283185307 * 659.25 * t) + 0.05 * noise);
    }
    return s;
}

// `signal` written by libsndfile into a file of `format`, read back whole.
std::string Encoded(const std::vector<float>& signal, int format, const std::string& path)
{
    SF_INFO info{};
    info.samplerate = kFileRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return "";
    sf_writef_float(file, signal.data(), sf_count_t(signal.size() / 2));
    sf_close(file);
    std::string bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
            bytes.append(block, n);
        std::fclose(in);
    }
    unlink(path.c_str());
    return bytes;
}

// CPU ms of `run` over the seconds of audio it handles.
template <typename Run> double MsPerSecond(Run run)
{
    const std::int64_t cpu0 = Cpu();
    run();
    return double(Cpu() - cpu0) / 1e6 / kFileSeconds;
}

// The error a resampled 997 Hz sine at half scale carries: the rms of the
// difference from the exact sine at 48 kHz, in dB below the sine's rms.
double SineError(const std::vector<float>& out)
{
    const std::size_t skip = 4800;  // the ends, where a filter starts and stops
    double error = 0;
    std::size_t n = 0;
    for (std::size_t i = skip; i + skip < out.size(); ++i, ++n) {
        const double exact = 0.5 * std::sin(6.283185307179586 * 997 * double(i) / 48000);
        error += (out[i] - exact) * (out[i] - exact);
    }
    return -10 * std::log10(error / double(n) / 0.125);
}

std::vector<float> Sine()
{
    std::vector<float> s(std::size_t(kFileRate) * kFileSeconds);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = float(0.5 * std::sin(6.283185307179586 * 997 * double(i) / kFileRate));
    return s;
}

// libsoxr as Sound runs it: high quality, float in, mono here.
std::vector<float> Soxr(const std::vector<float>& in, unsigned long quality)
{
    std::vector<float> out(in.size() * 48000 / kFileRate + 64);
    const soxr_io_spec_t types = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t q = soxr_quality_spec(quality, 0);
    std::size_t done = 0;
    soxr_oneshot(kFileRate, 48000, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done,
                 &types, &q, nullptr);
    out.resize(done);
    return out;
}

std::vector<float> Samplerate(const std::vector<float>& in, int converter)
{
    std::vector<float> out(in.size() * 48000 / kFileRate + 64);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = long(in.size());
    data.data_out = out.data();
    data.output_frames = long(out.size());
    data.src_ratio = 48000.0 / kFileRate;
    src_simple(&data, converter, 1);
    out.resize(std::size_t(data.output_frames_gen));
    return out;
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
    // The music: 30 s of the signal at 44.1 kHz as a WAV and as an Ogg
    // Vorbis (the dearest to decode), each looped: decoded and resampled by
    // the toolkit as it plays.
    const auto musicFile = [&](const char* name, int format) {
        std::string path = std::string(folder) + "/" + name;
        const std::string bytes = Encoded(Signal(), format, path + ".tmp");
        if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return path;
    };
    const std::string musicPath = musicFile("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const std::string oggPath = musicFile("music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    Music music, oggMusic;
    if (!music.Open(musicPath.c_str())) std::fprintf(stderr, "audio_bench: %s\n", music.Error());
    if (!oggMusic.Open(oggPath.c_str()))
        std::fprintf(stderr, "audio_bench: %s\n", oggMusic.Error());
    std::vector<double> silence, mixing, withMusic, withOgg;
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
        MusicOptions looped;
        looped.loops = -1;
        looped.volume = 0.25;
        audio.PlayMusic(music, looped);
        withMusic.push_back(CpuPercent(seconds));
        audio.PlayMusic(oggMusic, looped);
        withOgg.push_back(CpuPercent(seconds));
        audio.StopMusic();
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
    // Decoding, each format in turn, the rounds interleaved; the
    // resamplers on a mono sine.
    const std::vector<float> signal = Signal();
    const struct {
        const char* name;
        int format;
    } formats[] = {{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                   {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                   {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                   {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    std::vector<std::string> files;
    for (const auto& f : formats)
        files.push_back(Encoded(signal, f.format, std::string(folder) + "/file." + f.name));
    const std::vector<float> sine = Sine();
    const struct {
        const char* name;
        std::function<std::vector<float>()> run;
    } resamplers[] = {
        {"soxr_hq", [&] { return Soxr(sine, SOXR_HQ); }},
        {"soxr_vhq", [&] { return Soxr(sine, SOXR_VHQ); }},
        {"samplerate_sinc_best", [&] { return Samplerate(sine, SRC_SINC_BEST_QUALITY); }},
        {"samplerate_sinc_medium", [&] { return Samplerate(sine, SRC_SINC_MEDIUM_QUALITY); }},
        {"samplerate_sinc_fastest", [&] { return Samplerate(sine, SRC_SINC_FASTEST); }},
    };
    std::vector<double> decodeMs(files.size(), 1e30), resampleMs(std::size(resamplers), 1e30),
        resampleDb(std::size(resamplers), 0);
    std::vector<std::int64_t> decodedFrames(files.size(), 0);
    for (int round = 0; round < 5; ++round) {
        for (std::size_t f = 0; f < files.size(); ++f) {
            Sound sound;
            decodeMs[f] = std::min(decodeMs[f], MsPerSecond([&] {
                                       (void)sound.LoadFromMemory(files[f].data(), files[f].size());
                                   }));
            decodedFrames[f] = sound.Frames();
        }
        for (std::size_t r = 0; r < std::size(resamplers); ++r) {
            std::vector<float> out;
            // Mono here, stereo in a Sound: twice the time there.
            resampleMs[r] =
                std::min(resampleMs[r], 2 * MsPerSecond([&] { out = resamplers[r].run(); }));
            resampleDb[r] = SineError(out);
        }
    }
    stop = true;
    audio.Close();
    reader.join();
    unlink(fifo.c_str());
    unlink(musicPath.c_str());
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
    std::sort(withMusic.begin(), withMusic.end());
    std::printf("  \"cpu_percent_32_voices_and_music\": %.3f,\n", withMusic[withMusic.size() / 2]);
    std::sort(withOgg.begin(), withOgg.end());
    std::printf("  \"cpu_percent_32_voices_and_ogg_music\": %.3f,\n", withOgg[withOgg.size() / 2]);
    for (std::size_t f = 0; f < files.size(); ++f)
        std::printf("  \"decode_%s_44k1_ms_per_s\": %.3f,\n  \"decode_%s_frames\": %lld,\n",
                    formats[f].name, decodeMs[f], formats[f].name,
                    static_cast<long long>(decodedFrames[f]));
    for (std::size_t r = 0; r < std::size(resamplers); ++r)
        std::printf("  \"resample_%s_ms_per_s\": %.3f,\n  \"resample_%s_error_db\": %.1f,\n",
                    resamplers[r].name, resampleMs[r], resamplers[r].name, resampleDb[r]);
    std::printf("  \"buffer_frames\": %d,\n  \"buffer_ms\": %.2f,\n", Audio::kBufferFrames, buffer);
    std::printf("  \"plays\": %zu,\n", delays.size());
    if (!delays.empty())
        std::printf("  \"delay_ms_median\": %.2f,\n  \"delay_ms_worst\": %.2f,\n",
                    delays[delays.size() / 2], delays.back());
    std::printf("  \"within_two_buffers\": %s\n}\n",
                !delays.empty() && delays.back() <= 2 * buffer ? "true" : "false");
    return 0;
}
