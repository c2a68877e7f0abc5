// Sound files at every common rate, in every format, mono and stereo, made
// by ffmpeg from a WAV the test writes and decoded by Sound::Load: each as
// long as ffmpeg's own decode of it scaled to 48 kHz (to a frame), its click
// where the source frame lands (to a frame, so nothing drifts), and its
// samples close to ffmpeg's decode resampled by ffmpeg. Music of the same
// kinds of file, played through SDL's disk driver, the same to the frame,
// and whatever its file's name says.
#include "audio/audio.h"
#include "tests/support/child_process.h"
#include "tests/support/load_limit.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Samples Raw(const std::string& path)
{
    const std::string bytes = Read(path);
    Samples out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// A 16-bit PCM WAV at `rate` of `channels`: a quiet 440 Hz sine (660 Hz on
// the right) about `level` and a one-frame click at `click`.
std::string Source(std::uint32_t rate, int channels, int frames, int click, int level = 0)
{
    std::string out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    };
    const std::uint32_t data = std::uint32_t(frames * channels * 2);
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(std::uint32_t(channels), 2);
    put(rate, 4);
    put(rate * std::uint32_t(channels) * 2, 4);
    put(std::uint32_t(channels) * 2, 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double f = c == 0 ? 440 : 660;
            int v = level + int(std::lround(3000 * std::sin(6.283185307179586 * f * i / rate)));
            if (i == click) v = 28000;
            put(std::uint32_t(std::uint16_t(std::int16_t(v))), 2);
        }
    return out;
}

bool Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct Case {
    std::string format;  // the file's extension
    std::uint32_t rate;
    int channels;
    std::string file;       // made by ffmpeg
    std::string reference;  // ffmpeg's decode at the file's rate, stereo
    std::string resampled;  // ffmpeg's decode at 48 kHz, stereo
    int click;              // the source frame of the click
};

// The frame whose left plus right is loudest.
long Loudest(const Samples& s)
{
    long best = -1;
    int most = -1;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const int level = std::abs(int(s[i])) + std::abs(int(s[i + 1]));
        if (level > most) {
            most = level;
            best = long(i / 2);
        }
    }
    return best;
}

TEST(SoundRates, EveryRateAndFormatIsAsLongAsItIsAndDoesNotDrift)
{
    if (!Shell("ffmpeg -version"))
        GTEST_SKIP() << "no ffmpeg (scripts/lib/packages.sh installs it)";
    TempFolder folder("bc-rates");
    const std::string& dir = folder.path();
    const std::uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
    const struct {
        const char* format;
        const char* codec;
        double rms;  // the most rms difference from ffmpeg's decode at 48 kHz
    } formats[] = {{"wav", "pcm_s16le", 1},
                   {"flac", "flac", 1},
                   {"ogg", "libvorbis", 2},
                   {"mp3", "libmp3lame -b:a 192k", 2}};
    std::vector<Case> cases;
    for (const std::uint32_t rate : rates)
        for (const int channels : {1, 2}) {
            // 1.3 s, the click near the end where any drift has grown.
            const int frames = int(rate * 13 / 10), click = int(rate * 11 / 10) + 7;
            const std::string name =
                dir + "/" + std::to_string(rate) + "-" + std::to_string(channels);
            std::ofstream(name + ".src.wav", std::ios::binary)
                << Source(rate, channels, frames, click);
            for (const auto& f : formats) {
                if (std::string(f.format) == "mp3" && rate > 48000) continue;  // MPEG has none
                Case c{f.format,
                       rate,
                       channels,
                       name + "." + f.format,
                       name + "." + f.format + ".ref",
                       name + "." + f.format + ".48k",
                       click};
                ASSERT_TRUE(Shell("ffmpeg -nostdin -y -i " + name + ".src.wav -c:a " + f.codec +
                                  " " + c.file))
                    << c.file;
                // Mono as both sides, at full level (ffmpeg's own upmix
                // lowers it by 3 dB); resampled by ffmpeg's soxr at 20 bits.
                const std::string up = channels == 1 ? "pan=stereo\\|c0=c0\\|c1=c0," : "";
                const std::string decode = "ffmpeg -nostdin -y -i " + c.file + " -af " + up;
                ASSERT_TRUE(Shell(decode + "anull -f s16le -c:a pcm_s16le " + c.reference));
                ASSERT_TRUE(Shell(decode +
                                  "aresample=48000:resampler=soxr:precision=20 -f s16le "
                                  "-c:a pcm_s16le " +
                                  c.resampled));
                cases.push_back(c);
            }
        }

    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", (dir + "/out.raw").c_str(), 1);
            if (!audio.Open()) std::printf("not open: %s\n", audio.Error());
            for (const Case& c : cases) {
                Sound sound;
                if (!sound.Load(c.file.c_str())) std::printf("%s\n", sound.Error());
                std::ofstream(c.file + ".ours", std::ios::binary)
                    .write(reinterpret_cast<const char*>(sound.Samples()),
                           std::streamsize(sound.Frames() * 4));
            }
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(child.exited && child.status == 0) << child.out << child.err;
    EXPECT_EQ(child.out, "");

    double worst[4] = {};
    for (const Case& c : cases) {
        const std::string what = c.format + " at " + std::to_string(c.rate) + " Hz, " +
                                 std::to_string(c.channels) + " channel(s)";
        const Samples ours = Raw(c.file + ".ours"), reference = Raw(c.reference),
                      resampled = Raw(c.resampled);
        // Frames of two samples each, whole.
        const std::size_t referenceFrames = reference.size() / 2, ourFrames = ours.size() / 2;
        const double frames = double(referenceFrames) * 48000 / c.rate;
        EXPECT_NEAR(double(ourFrames), std::round(frames), 1) << what;
        EXPECT_NEAR(double(Loudest(ours)), std::round(double(c.click) * 48000 / c.rate), 1) << what;
        const std::size_t common = std::min(ours.size(), resampled.size());
        double sum = 0;
        for (std::size_t i = 0; i < common; ++i) {
            const double d = double(ours[i]) - double(resampled[i]);
            sum += d * d;
        }
        const double rms = common == 0 ? 1e9 : std::sqrt(sum / double(common));
        for (std::size_t f = 0; f < 4; ++f)
            if (c.format == formats[f].format) {
                EXPECT_LE(rms, formats[f].rms) << what;
                worst[f] = std::max(worst[f], rms);
            }
    }
    for (std::size_t f = 0; f < 4; ++f)
        std::printf("%s: rms difference from ffmpeg at 48 kHz at most %.2f\n", formats[f].format,
                    worst[f]);
}

// Music of every rate and format played through SDL's disk driver (20
// times as fast as a device), each about a level that keeps every frame
// from silence, so that the output's runs of sound are the plays: each as
// long as ffmpeg's decode scaled to 48 kHz, its click where it lands, to a
// frame. An MP3 named .ogg, an Ogg named .mp3, a FLAC named .wav and a WAV
// named .flac play as what they are; nothing reaches standard error.
TEST(SoundRates, MusicOfEveryRateAndFormatIsAsLongAsItIsAndDoesNotDrift)
{
    if (!Shell("ffmpeg -version"))
        GTEST_SKIP() << "no ffmpeg (scripts/lib/packages.sh installs it)";
    TempFolder folder("bc-music-rates");
    const std::string& dir = folder.path();
    const std::uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
    const struct {
        const char* format;
        const char* codec;
    } formats[] = {{"wav", "pcm_s16le"},
                   {"flac", "flac"},
                   {"ogg", "libvorbis"},
                   {"mp3", "libmp3lame -b:a 192k"}};
    // Renamed: each to the name another format has.
    const char* const renamed[][2] = {
        {"mp3", "ogg"}, {"ogg", "mp3"}, {"flac", "wav"}, {"wav", "flac"}};
    std::vector<Case> cases;
    for (std::size_t r = 0; r < std::size(rates); ++r) {
        const std::uint32_t rate = rates[r];
        const int channels = 1 + int(r % 2);
        // 1.3 s, the click near the end (of a shorter Ogg, ffmpeg's decode
        // loses the last page's end).
        const int frames = int(rate * 13 / 10), click = int(rate * 11 / 10) + 3;
        const std::string name = dir + "/" + std::to_string(rate);
        std::ofstream(name + ".src.wav", std::ios::binary)
            << Source(rate, channels, frames, click, 8000);
        for (const auto& f : formats) {
            if (std::string(f.format) == "mp3" && rate > 48000) continue;  // MPEG has none
            Case c{f.format, rate, channels, name + "." + f.format, name + "." + f.format + ".ref",
                   "",       click};
            ASSERT_TRUE(
                Shell("ffmpeg -nostdin -y -i " + name + ".src.wav -c:a " + f.codec + " " + c.file))
                << c.file;
            ASSERT_TRUE(Shell("ffmpeg -nostdin -y -i " + c.file +
                              " -af anull -f s16le -c:a pcm_s16le " + c.reference));
            cases.push_back(c);
            if (rate != 44100) continue;
            for (const auto& pair : renamed)
                if (c.format == pair[0]) {
                    Case moved = c;
                    moved.file = name + "." + pair[0] + "-named." + pair[1];
                    moved.format = std::string(pair[0]) + " named ." + pair[1];
                    ASSERT_TRUE(Shell("cp " + c.file + " " + moved.file));
                    cases.push_back(moved);
                }
        }
    }

    const std::string out = dir + "/out.raw";
    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
            setenv("SDL_DISKAUDIODELAY", "1", 1);
            if (!audio.Open()) std::printf("not open: %s\n", audio.Error());
            for (const Case& c : cases) {
                Music music;
                if (!music.Open(c.file.c_str()) || !audio.PlayMusic(music)) {
                    std::printf("%s %s\n", music.Error(), audio.Error());
                    continue;
                }
                for (int waited = 0; audio.MusicPlaying(); ++waited) {
                    if (waited == 20000) {
                        std::printf("%s did not end\n", c.file.c_str());
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // Silence between the plays: a few buffers of it.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            audio.Close();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(child.exited && child.status == 0) << child.out << child.err;
    EXPECT_EQ(child.out, "");
    // Standard error has SDL's warning that the disk driver is in use, and
    // nothing else (no decoder's notes).
    std::string err = child.err;
    for (std::size_t at; (at = err.find("CRITICAL: ")) != std::string::npos;)
        err.erase(at, err.find('\n', at) + 1 - at);
    EXPECT_EQ(err, "");

    // The plays: runs of frames with sound, each after a silence.
    const Samples heard = Raw(out);
    std::vector<std::pair<long, long>> plays;  // first frame, frames
    const long total = long(heard.size() / 2);
    for (long i = 0; i < total;) {
        const auto silent = [&](long f) {
            return heard[std::size_t(2 * f)] == 0 && heard[std::size_t(2 * f + 1)] == 0;
        };
        if (silent(i)) {
            ++i;
            continue;
        }
        long end = i;
        while (end < total && !silent(end)) ++end;
        plays.emplace_back(i, end - i);
        i = end;
    }
    ASSERT_EQ(plays.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        const std::string what = c.format + " at " + std::to_string(c.rate) + " Hz";
        const double frames = double(Raw(c.reference).size()) / c.channels * 48000 / c.rate;
        EXPECT_NEAR(double(plays[k].second), std::round(frames), 1) << what;
        const Samples play(heard.begin() + 2 * plays[k].first,
                           heard.begin() + 2 * (plays[k].first + plays[k].second));
        EXPECT_NEAR(double(Loudest(play)), std::round(double(c.click) * 48000 / c.rate), 1) << what;
    }
}

// A header's rate of 0 or over 384 kHz is refused with the reason.
TEST(SoundRates, RatesOfNoneOrOver384KilohertzAreRefused)
{
    for (const std::uint32_t rate : {0u, 384001u, 768000u}) {
        std::string wav = Source(48000, 1, 100, 50);
        for (int i = 0; i < 4; ++i) wav[24 + std::size_t(i)] = char(rate >> (8 * i));
        Sound sound;
        EXPECT_FALSE(sound.LoadFromMemory(wav.data(), wav.size()));
        EXPECT_EQ(std::string(sound.Error()),
                  "cannot load memory: corrupt (" + std::to_string(rate) + " frames a second)");
    }
}

// The load limit holds to the frame where a file is resampled too: as many
// frames as it becomes load, one fewer does not (a 44.1 kHz FLAC whose
// header does not tell its length, so that the decoder is the one to hold it).
TEST(SoundRates, TheLimitHoldsToTheFrameWhenResampled)
{
    if (!Shell("ffmpeg -version"))
        GTEST_SKIP() << "no ffmpeg (scripts/lib/packages.sh installs it)";
    TempFolder folder("bc-rates");
    const std::string source = folder.path() + "/second.wav", flac = folder.path() + "/second.flac";
    std::ofstream(source, std::ios::binary) << Source(44100, 2, 44100, 100);
    ASSERT_TRUE(Shell("ffmpeg -nostdin -y -i " + source + " " + flac));
    std::string wav = Read(flac);
    ASSERT_GT(wav.size(), 26u);
    // STREAMINFO's total: the low 4 bits of byte 21 and bytes 22 to 25.
    wav[21] = char(wav[21] & 0xF0);
    for (std::size_t i = 22; i < 26; ++i) wav[i] = '\0';
    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", (folder.path() + "/out.raw").c_str(), 1);
            if (!audio.Open()) std::printf("not open: %s\n", audio.Error());
            Sound sound;
            const LoadsToTheFrame loads = LoadToTheFrame(sound, wav);
            std::printf("%d %lld %d %d %s\n", int(loads.whole),
                        static_cast<long long>(loads.frames), int(loads.atLimit),
                        int(loads.pastLimit), sound.Error());
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(child.exited && child.status == 0) << child.out << child.err;
    EXPECT_EQ(child.out, "1 48000 1 0 cannot load memory: too long (more than the limit of "
                         "1.0 s decoded)\n");
}

// The ends of the range load: 1 and 384,000 frames a second, each as long
// as it is at 48 kHz. A float WAV's samples past full scale clip to the
// 16-bit ends rather than wrap round; within it they are scaled by 32768, so
// -1 is the lowest 16-bit sample and 0.75 is 24576.
TEST(SoundRates, TheEndsOfTheRangeLoadAndFloatSamplesClip)
{
    std::string floats = Source(48000, 2, 6, 0);
    floats[20] = 3;  // IEEE float
    floats[34] = 32;
    floats[32] = 8;
    for (int i = 0; i < 4; ++i) {
        floats[28 + std::size_t(i)] = char((48000u * 8) >> (8 * i));
        floats[40 + std::size_t(i)] = char(48 >> (8 * i));  // 6 frames of 8 bytes
        floats[4 + std::size_t(i)] = char((36 + 48) >> (8 * i));
    }
    floats.resize(44);
    for (const float v :
         {1.5f, -1.5f, 4.0f, -4.0f, 0.5f, -0.5f, 1e9f, -1e9f, -1.0f, 0.75f, -0.75f, 1.0f}) {
        char bytes[4];
        std::memcpy(bytes, &v, 4);
        floats.append(bytes, 4);
    }
    const std::string slow = Source(1, 1, 3, 1), fast = Source(384000, 2, 38400, 19207);
    TempFolder folder("bc-rates");
    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", (folder.path() + "/out.raw").c_str(), 1);
            if (!audio.Open()) std::printf("not open: %s\n", audio.Error());
            for (const std::string* file : {&slow, &fast}) {
                Sound sound;
                const bool loaded = sound.LoadFromMemory(file->data(), file->size());
                std::printf("%d %lld %s\n", int(loaded), static_cast<long long>(sound.Frames()),
                            sound.Error());
            }
            Sound sound;
            const bool loaded = sound.LoadFromMemory(floats.data(), floats.size());
            std::printf("%d %lld %s:", int(loaded), static_cast<long long>(sound.Frames()),
                        sound.Error());
            for (std::int64_t i = 0; i < 2 * sound.Frames(); ++i)
                std::printf(" %d", sound.Samples()[i]);
            std::printf("\n");
        },
        std::chrono::seconds(30));
    ASSERT_TRUE(child.exited && child.status == 0) << child.out << child.err;
    EXPECT_EQ(child.out, "1 144000 \n1 4800 \n1 6 : 32767 -32768 32767 -32768 16384 -16384 "
                         "32767 -32768 -32768 24576 -24576 32767\n");
}

}  // namespace
