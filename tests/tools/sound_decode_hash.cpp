// sound-decode-hash: the same decode on the desktop and in the browser.
//   make DIR         writes the test sounds into DIR (the desktop's
//                    libsndfile, which can write MP3)
//   hash DIR FILE... decodes each FILE as Sound does and prints
//                    "NAME RATE SOURCE-FRAMES FRAMES HASH", the decoded
//                    samples (int16, little-endian) in DIR/NAME.s16
//   compare A B      the samples of two such files: prints
//                    "same", "within 1" or the largest difference, and
//                    exits 1 when they differ by more than 1 or in length
// The hash is 64-bit FNV-1a over the decoded samples' bytes.
#include "audio/sound_decode.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Made {
    const char* name;
    int format;
    int rate;
    int channels;
    int frames;
};

// WAV and FLAC at 48 kHz are kept sample for sample; the others go through
// the resampler. 1,000 frames at 44.1 kHz is the short effect whose end the
// mixer's path lost.
const Made kMade[] = {
    {"tone-48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 4800},
    {"tone-48k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1, 4800},
    {"tone-44k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410},
    {"effect-44k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 1000},
    {"tone-22k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 2205},
    {"tone-96k.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2, 9600},
    {"tone-44k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 4410},
    {"tone-48k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 1, 4800},
    {"tone-44k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2, 44100},
    {"tone-22k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050, 1, 22050},
};

bool Make(const std::string& dir)
{
    for (const Made& m : kMade) {
        SF_INFO info{};
        info.samplerate = m.rate;
        info.channels = m.channels;
        info.format = m.format;
        const std::string path = dir + "/" + m.name;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file == nullptr) {
            std::fprintf(stderr, "sound-decode-hash: cannot write %s (%s)\n", path.c_str(),
                         sf_strerror(nullptr));
            return false;
        }
        // A 440 Hz tone rising to a 1 kHz one, with a click at a quarter.
        std::vector<float> samples(std::size_t(m.frames) * std::size_t(m.channels));
        for (int i = 0; i < m.frames; ++i) {
            const double t = double(i) / m.rate;
            double v = 0.4 * std::sin(2 * M_PI * (440 + 280 * t) * t);
            if (i == m.frames / 4) v = 0.9;
            for (int c = 0; c < m.channels; ++c)
                samples[std::size_t(i) * std::size_t(m.channels) + std::size_t(c)] =
                    float(c == 0 ? v : -v);
        }
        const sf_count_t written = sf_writef_float(file, samples.data(), m.frames);
        sf_close(file);
        if (written != m.frames) {
            std::fprintf(stderr, "sound-decode-hash: %s: wrote %lld of %d frames\n", path.c_str(),
                         static_cast<long long>(written), m.frames);
            return false;
        }
    }
    return true;
}

bool ReadAll(const char* path, std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    unsigned char block[65536];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    std::fclose(f);
    return true;
}

// The file's own rate and the frames libsndfile reads from it.
bool Source(const char* path, int& rate, long long& frames)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) return false;
    rate = info.samplerate;
    frames = 0;
    std::vector<float> block(4096 * std::size_t(info.channels));
    sf_count_t got;
    while ((got = sf_readf_float(file, block.data(), 4096)) > 0) frames += got;
    sf_close(file);
    return true;
}

int Hash(const std::string& out, int count, char** files)
{
    for (int i = 0; i < count; ++i) {
        const char* path = files[i];
        const char* slash = std::strrchr(path, '/');
        const std::string name = slash != nullptr ? slash + 1 : path;
        std::vector<unsigned char> bytes;
        int rate = 0;
        long long source = 0;
        if (!ReadAll(path, bytes) || !Source(path, rate, source)) {
            std::fprintf(stderr, "sound-decode-hash: cannot read %s\n", path);
            return 1;
        }
        const sound_decode::Decoded d =
            sound_decode::Decode(bytes.data(), bytes.size(), std::int64_t(1) << 40);
        if (d.frames < 0) {
            std::fprintf(stderr, "sound-decode-hash: %s: %s\n", path, d.error);
            return 1;
        }
        std::uint64_t hash = 14695981039346656037u;
        std::vector<unsigned char> le(std::size_t(d.frames) * 4);
        for (std::size_t k = 0; k < std::size_t(d.frames) * 2; ++k) {
            const auto s = static_cast<std::uint16_t>(d.samples[k]);
            le[2 * k] = static_cast<unsigned char>(s & 0xff);
            le[2 * k + 1] = static_cast<unsigned char>(s >> 8);
        }
        for (unsigned char b : le) hash = (hash ^ b) * 1099511628211u;
        delete[] d.samples;
        std::FILE* f = std::fopen((out + "/" + name + ".s16").c_str(), "wb");
        if (f == nullptr || std::fwrite(le.data(), 1, le.size(), f) != le.size()) {
            std::fprintf(stderr, "sound-decode-hash: cannot write %s/%s.s16\n", out.c_str(),
                         name.c_str());
            if (f != nullptr) std::fclose(f);
            return 1;
        }
        std::fclose(f);
        std::printf("%s %d %lld %lld %016llx\n", name.c_str(), rate, source,
                    static_cast<long long>(d.frames), static_cast<unsigned long long>(hash));
    }
    return 0;
}

int Compare(const char* a, const char* b)
{
    std::vector<unsigned char> x, y;
    if (!ReadAll(a, x) || !ReadAll(b, y)) {
        std::fprintf(stderr, "sound-decode-hash: cannot read %s or %s\n", a, b);
        return 1;
    }
    if (x.size() != y.size()) {
        std::printf("lengths differ: %zu and %zu frames\n", x.size() / 4, y.size() / 4);
        return 1;
    }
    int most = 0;
    for (std::size_t k = 0; k + 1 < x.size(); k += 2) {
        const int p = std::int16_t(std::uint16_t(x[k] | x[k + 1] << 8));
        const int q = std::int16_t(std::uint16_t(y[k] | y[k + 1] << 8));
        if (std::abs(p - q) > most) most = std::abs(p - q);
    }
    std::printf("%s\n", most == 0   ? "same"
                        : most == 1 ? "within 1"
                                    : ("differ by " + std::to_string(most)).c_str());
    return most > 1 ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2]) ? 0 : 1;
    if (argc >= 4 && std::strcmp(argv[1], "hash") == 0) return Hash(argv[2], argc - 3, argv + 3);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return Compare(argv[2], argv[3]);
    std::fprintf(stderr, "usage: sound-decode-hash make DIR | hash DIR FILE... | compare A B\n");
    return 2;
}
