// Sound and audio through the real mixer. Each playing test runs in a child
// process of its own with SDL's disk audio driver, which writes the mixed
// output (48 kHz, signed 16-bit, stereo) to a file the test reads back and
// compares sample for sample.
#include "audio/audio.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using Samples = std::vector<std::int16_t>;  // left, right, left, ...

// Copies the interleaved samples out, two per frame, so that the result no longer depends on the
// Sound and compares with ==.
Samples Of(const Sound& sound)
{
    return Samples(sound.Samples(), sound.Samples() + 2 * sound.Frames());
}

// A 48 kHz stereo 16-bit WAV file's bytes holding `samples`.
std::string Wav(const Samples& samples, std::uint32_t rate = 48000, std::uint32_t dataSize = 0)
{
    const auto bytes = std::uint32_t(samples.size() * 2);
    // A nonzero dataSize goes into the data chunk's header as given, even if it disagrees with the
    // samples that follow; 0 stands for their real size, 12000 bytes for 3000 frames.
    if (dataSize == 0) dataSize = bytes;
    std::string out;
    // WAV numbers are little-endian, so the low byte goes first on any host: 48000 (0xBB80)
    // becomes 80 BB 00 00.
    const auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
    };
    const auto put16 = [&out](std::uint32_t v) {
        out += char(v);
        out += char(v >> 8);
    };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 8 + 16 for the format chunk and
    // 8 for the data chunk's header make 36, and the samples come on top.
    put32(36 + bytes);
    out += "WAVEfmt ";
    put32(16);
    // Format 1 is plain PCM; the 2 after it is the channel count. With 16 bits a sample a frame is
    // 4 bytes, hence the byte rate of rate * 4 and the block size of 4 below.
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    out += "data";
    put32(dataSize);
    for (std::int16_t s : samples) put16(std::uint16_t(s));
    return out;
}

// Frames whose left and right both start away from 0, so the output shows
// where they begin.
Samples Pattern(int frames, int left0, int leftStep, int right0, int rightStep)
{
    Samples s;
    // The channels move in opposite directions and with different periods, 200 and 150 frames, so
    // a frame pair comes round again only after 600 frames. Swapped channels or a shift of a few
    // frames therefore cannot pass as a match.
    for (int i = 0; i < frames; ++i) {
        s.push_back(std::int16_t(left0 + leftStep * (i % 200)));
        s.push_back(std::int16_t(right0 - rightStep * (i % 150)));
    }
    return s;
}

// Runs `body` in a child with the disk driver writing into a file, and
// returns what the device was given. The body opens `audio` itself.
Samples Recorded(const std::function<void()>& body)
{
    TempFolder folder("bc-audio");
    const std::string file = folder.path() + "/out.raw";
    // The body runs in another process: nothing it assigns to captured variables comes back here.
    // Only the exit status, the printed text and the recorded file do.
    const ChildResult child = RunInChild(
        [&] {
            // SDL reads both variables while it starts audio, so they must be set before the body
            // calls Open.
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
            body();
            // Ends the recording before the parent reads the file. A body that has already closed
            // the device loses nothing, as Close does nothing when audio is not open.
            audio.Close();
        },
        std::chrono::seconds(15));
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns Samples. After a failure the caller still gets whatever was recorded,
    // possibly nothing.
    EXPECT_TRUE(child.exited && child.status == 0)
        << "the child " << (child.timedOut ? "timed out" : "failed") << ": " << child.out
        << child.err;
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Samples out(bytes.size() / 2);
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// In the child: fails the child (status 3) with a line when `ok` is false.
void Require(bool ok, const char* what)
{
    // A gtest failure recorded in the child would not reach the parent's results. The exit status
    // does, and Recorded shows the printed line in its own failure message.
    if (ok) return;
    std::printf("%s\n", what);
    std::exit(3);
}

void OpenOrFail() { Require(audio.Open(), audio.Error()); }

// In the child: `sound` loaded from a WAV file of `samples` in memory.
void LoadOrFail(Sound& sound, const Samples& samples)
{
    const std::string file = Wav(samples);
    Require(sound.LoadFromMemory(file.data(), file.size()), sound.Error());
}

// Waits, with a deadline, for the voice to end; then three buffers more, so
// silence follows in the output.
void WaitFor(int voice)
{
    Require(voice >= 0, "Play gave no voice");
    for (int waited = 0; audio.Playing(voice); waited += 5) {
        // Counts the requested delays, about 1600 polls of 5 ms. The limit lies below the 15
        // seconds Recorded grants, so a stuck voice is normally reported by this line and not as a
        // bare timeout.
        Require(waited < 8000, "the voice did not end in 8 s");
        sdl.Delay(5);
    }
    // Multiplies before dividing, since integer division would otherwise cut the fraction: 1024
    // frames at 48000 Hz give 3072000 / 48000 = 64 ms, and 10 more as a margin.
    sdl.Delay(3 * 1000 * Audio::kBufferFrames / Sound::kRate + 10);
}

// The first frame that is not silent; -1 when all is.
long FirstSound(const Samples& out)
{
    // Steps by whole frames and gives a frame index, not a sample index; callers double it to
    // index the samples. A sound that begins on the right channel only is found too.
    for (std::size_t i = 0; i + 1 < out.size(); i += 2)
        if (out[i] != 0 || out[i + 1] != 0) return long(i / 2);
    return -1;
}

// Out from `start` holds `expected`, then nothing but silence.
void ExpectAt(const Samples& out, long start, const Samples& expected, int tolerance = 0)
{
    // Catches FirstSound's -1 before the casts below would turn it into a huge index. An ASSERT
    // leaves only this function, so the calling test goes on.
    ASSERT_GE(start, 0) << "the output is silent";
    ASSERT_GE(out.size(), std::size_t(start) * 2 + expected.size()) << "the output ends early";
    int wrong = 0;
    // Gives up after five mismatches, since output shifted by one frame would otherwise report
    // thousands of lines.
    for (std::size_t i = 0; i < expected.size() && wrong < 5; ++i) {
        const int got = out[std::size_t(start) * 2 + i];
        if (std::abs(got - expected[i]) > tolerance) {
            ++wrong;
            ADD_FAILURE() << "sample " << i << ": " << got << ", expected " << expected[i];
        }
    }
    // Reports the first stray sample only. A sound that runs on too long, such as one loop too
    // many, is caught here, as the comparison above stops at the expected length.
    for (std::size_t i = std::size_t(start) * 2 + expected.size(); i < out.size(); ++i)
        if (out[i] != 0) {
            ADD_FAILURE() << "not silent after the sound, at sample " << i;
            break;
        }
}

// Takes an int so that the sum is formed before it is limited: 20000 + 15000 = 35000 becomes
// 32767, and -20000 - 16000 = -36000 becomes -32768.
std::int16_t Clip(int v) { return std::int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

TEST(AudioOutput, AWavFileComesOutSampleForSample)
{
    const Samples wav = Pattern(3000, 1000, 37, -2000, 101);
    const Samples out = Recorded([&] {
        OpenOrFail();
        Sound sound;
        LoadOrFail(sound, wav);
        Require(Of(sound) == wav, "the decoded samples differ from the file's");
        WaitFor(audio.Play(sound));
    });
    ExpectAt(out, FirstSound(out), wav);
}

TEST(AudioOutput, TwoAtOnceAreTheClippedSum)
{
    // Large enough that the sum leaves the 16-bit range both ways.
    const Samples a = Pattern(2400, 20000, 60, -20000, 90);
    const Samples b = Pattern(2000, 15000, 70, -16000, 80);
    const Samples out = Recorded([&] {
        OpenOrFail();
        Sound first, second;
        const std::string fa = Wav(a), fb = Wav(b);
        Require(first.LoadFromMemory(fa.data(), fa.size()), first.Error());
        Require(second.LoadFromMemory(fb.data(), fb.size()), second.Error());
        const int one = audio.Play(first);
        WaitFor(audio.Play(second));
        WaitFor(one);
    });
    // Started one after the other, a mixing pass may fall between them:
    // find how far apart they came out (0 as a rule), then check every sample.
    const long start = FirstSound(out);
    ASSERT_GE(start, 0) << "the output is silent";
    long apart = -1;
    for (long d = 0; d <= 2L * Audio::kBufferFrames && apart < 0; ++d) {
        Samples sum(std::size_t(2 * (d + 2400 > 2000 + d ? 2400 : 2000 + d)), 0);
        for (std::size_t i = 0; i < a.size(); ++i) sum[i] = a[i];
        for (std::size_t i = 0; i < b.size(); ++i)
            sum[std::size_t(2 * d) + i] = Clip(sum[std::size_t(2 * d) + i] + b[i]);
        if (out.size() >= std::size_t(2 * start) + sum.size() &&
            std::equal(sum.begin(), sum.end(), out.begin() + 2 * start))
            apart = d;
    }
    EXPECT_GE(apart, 0) << "no offset makes the output the clipped sum";
    // Makes sure the limits were really reached; a match between sums that stay in range would say
    // nothing about clipping.
    bool clipped = false;
    for (std::int16_t s : out) clipped = clipped || s == 32767 || s == -32768;
    EXPECT_TRUE(clipped);
}

// The output of a child that plays a WAV file of `wav` with `options`.
Samples PlayedOnce(const Samples& wav, const PlayOptions& options)
{
    return Recorded([&] {
        OpenOrFail();
        Sound sound;
        LoadOrFail(sound, wav);
        WaitFor(audio.Play(sound, options));
    });
}

TEST(AudioOutput, VolumeHalfHalvesEachSample)
{
    const Samples wav = Pattern(2000, 3001, 93, -9001, 77);
    PlayOptions half;
    half.volume = 0.5;
    const Samples out = PlayedOnce(wav, half);
    Samples halved;
    for (std::int16_t s : wav) halved.push_back(std::int16_t(s / 2));
    ExpectAt(out, FirstSound(out), halved, 1);
}

TEST(AudioOutput, LoopsRepeatExactly)
{
    const Samples wav = Pattern(1500, 500, 41, 700, 13);
    PlayOptions twiceMore;
    twiceMore.loops = 2;
    const Samples out = PlayedOnce(wav, twiceMore);
    Samples thrice = wav;
    thrice.insert(thrice.end(), wav.begin(), wav.end());
    thrice.insert(thrice.end(), wav.begin(), wav.end());
    ExpectAt(out, FirstSound(out), thrice);
}

// Bytes the disk driver has written to its file so far.
long WrittenBytes()
{
    struct stat about {};
    return stat(std::getenv("SDL_DISKAUDIOFILE"), &about) == 0 ? long(about.st_size) : -1;
}

TEST(AudioOutput, StopEndsItAndSilenceFollows)
{
    ToneOptions options;
    options.seconds = 3;
    options.attack = 0;
    const Sound reference = Sound::Tone(options);
    // Stopped once 100 ms of the tone is in the file, however slowly a loaded
    // machine lets the device run; after the stop the device may still play
    // what it had mixed: the buffers in flight and those its file held back.
    constexpr long kFrameBytes = 4, kAhead = 4 * long(Audio::kBufferFrames) * kFrameBytes;
    const Samples out = Recorded([&] {
        OpenOrFail();
        const long before = WrittenBytes();
        const Sound tone = Sound::Tone(options);
        const int voice = audio.Play(tone);
        Require(audio.Playing(voice), "not playing after Play");
        for (int waited = 0; WrittenBytes() < before + kAhead + Sound::kRate / 10 * kFrameBytes;
             waited += 5) {
            Require(waited < 8000, "the device wrote less than 100 ms in 8 s");
            sdl.Delay(5);
        }
        const long atStop = WrittenBytes();
        audio.Stop(voice);
        Require(!audio.Playing(voice), "still playing after Stop");
        WaitFor(voice);
        std::ifstream in(std::getenv("SDL_DISKAUDIOFILE"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        long end = long(bytes.size());
        while (end > 0 && bytes[std::size_t(end) - 1] == 0) --end;
        Require(end <= atStop + kAhead, "the tone went on after Stop");
    });
    const long start = FirstSound(out);
    ASSERT_GE(start, 0) << "the output is silent";
    std::size_t end = out.size();
    while (end > 0 && out[end - 1] == 0) --end;
    const std::size_t heard = end - std::size_t(start) * 2;
    EXPECT_GE(heard, std::size_t(2 * Sound::kRate / 10)) << "less than the 100 ms before the stop";
    EXPECT_LT(heard, 2 * std::size_t(reference.Frames())) << "the whole tone";
    // What was heard is the tone's beginning, and only silence comes after.
    const Samples played(reference.Samples(), reference.Samples() + heard);
    ExpectAt(out, start, played);
}

// Sign changes of the left channel over `out`.
int Crossings(const Samples& out)
{
    int crossings = 0, last = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        // Zeros have no sign and leave `last` alone, so +, 0, - counts as one crossing and not as
        // none or two.
        const int sign = out[i] > 0 ? 1 : out[i] < 0 ? -1 : 0;
        if (sign != 0 && last != 0 && sign != last) ++crossings;
        if (sign != 0) last = sign;
    }
    return crossings;
}

TEST(AudioOutput, AToneHasItsLengthPitchLevelAndEqualChannels)
{
    const struct {
        Wave wave;
        double frequency, seconds, volume;
        int crossings;  // two a cycle
        int peak;       // the largest |sample|, at least
    } cases[] = {
        {Wave::Square, 440, 0.25, 0.5, 220, 16384},
        {Wave::Triangle, 1000, 0.1, 0.8, 200, 26000},
        {Wave::Saw, 300, 0.2, 1.0, 120, 32000},
        {Wave::Sine, 2000, 0.05, 0.25, 200, 8100},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.wave = c.wave;
        options.frequency = c.frequency;
        options.seconds = c.seconds;
        options.volume = c.volume;
        const Samples out = Recorded([&] {
            OpenOrFail();
            const Sound tone = Sound::Tone(options);
            WaitFor(audio.Play(tone));
        });
        SCOPED_TRACE("a " + std::to_string(int(c.frequency)) + " Hz tone");
        const long first = FirstSound(out);
        ASSERT_GE(first, 0) << "the output is silent";
        std::size_t end = out.size();
        while (end > 0 && out[end - 1] == 0) --end;
        // Cuts the silence off both ends, so length and crossings are measured on the tone alone.
        const Samples tone(out.begin() + 2 * first, out.begin() + long(end));
        const long frames = std::lround(c.seconds * Sound::kRate);
        // The first and last samples are the envelope's zeros.
        EXPECT_NEAR(double(tone.size()) / 2, double(frames), 3);
        EXPECT_NEAR(Crossings(tone), c.crossings, 2);
        int peak = 0;
        for (std::int16_t s : tone) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GE(peak, c.peak);
        EXPECT_LE(peak, int(std::lround(c.volume * 32767)));
        for (std::size_t i = 0; i < tone.size(); i += 2)
            if (tone[i] != tone[i + 1]) {
                ADD_FAILURE() << "left and right differ at frame " << i / 2;
                break;
            }
    }
}

TEST(AudioOutput, PanToOneSideLeavesTheOtherSilent)
{
    for (const double pan : {-1.0, 1.0}) {
        ToneOptions options;
        options.seconds = 0.1;
        const Sound reference = Sound::Tone(options);
        const Samples out = Recorded([&] {
            OpenOrFail();
            const Sound tone = Sound::Tone(options);
            PlayOptions side;
            side.pan = pan;
            WaitFor(audio.Play(tone, side));
        });
        SCOPED_TRACE(pan < 0 ? "pan -1" : "pan +1");
        const long first = FirstSound(out);
        ASSERT_GE(first, 0) << "the output is silent";
        Samples expected = Of(reference);
        // Left samples have even indices and right ones odd, so pan -1 clears from index 1 and pan
        // +1 from index 0. The side that stays must come out at full level, as no tolerance is
        // given.
        for (std::size_t i = pan < 0 ? 1 : 0; i < expected.size(); i += 2) expected[i] = 0;
        // The tone's first frame is the envelope's zero: it starts one before.
        ExpectAt(out, first - 1, expected);
    }
}

TEST(AudioOutput, ADestroyedSoundStopsAndAMovedOneGoesOn)
{
    const Samples out = Recorded([&] {
        OpenOrFail();
        ToneOptions options;
        options.seconds = 0.5;
        // Declared outside the block so that the voice can still be asked about once its sound is
        // gone.
        int gone = -1;
        {
            const Sound looping = Sound::Tone(options);
            PlayOptions forever;
            // Endless looping rules out that the voice simply ran out: only the sound's
            // destruction can have ended it.
            forever.loops = -1;
            gone = audio.Play(looping, forever);
            Require(audio.Playing(gone), "not playing after Play");
            sdl.Delay(50);
        }  // destroyed while it plays
        Require(!audio.Playing(gone), "a destroyed sound still plays");
        Sound moved = Sound::Tone(options);
        const int voice = audio.Play(moved);
        Sound owner = std::move(moved);
        Require(audio.Playing(voice), "a moved sound stopped");
        WaitFor(voice);
    });
    // Shows only that something was heard; the claims about the voices are checked in the child
    // and arrive through its exit status.
    EXPECT_GE(FirstSound(out), 0);
}

TEST(AudioOutput, ThirtyTwoVoicesAndNumbersThatOutliveNothing)
{
    const Samples out = Recorded([&] {
        OpenOrFail();
        ToneOptions options;
        options.seconds = 1;
        // Even 32 of these in step add up to 0.32 of full level, well clear of clipping.
        options.volume = 0.01;
        // The tone must outlast the starts, the checks and the 60 ms delay, or voices would end by
        // themselves and the tests of a full set would fail.
        const Sound tone = Sound::Tone(options);
        std::vector<int> voices;
        voices.reserve(Audio::kVoices);
        for (int i = 0; i < Audio::kVoices; ++i) voices.push_back(audio.Play(tone));
        for (int voice : voices) Require(audio.Playing(voice), "one of 32 voices is not playing");
        Require(audio.Play(tone) == -1, "a 33rd voice");
        sdl.Delay(60);  // heard for a while
        audio.Stop(voices[5]);
        const int again = audio.Play(tone);  // takes the freed voice
        // The freed voice is used again but under a different number, which is what lets a stale
        // number be told from the sound now playing there.
        Require(again >= 0 && again != voices[5], "no new number for a new start");
        audio.Stop(voices[5]);  // an old number: the new sound goes on
        Require(audio.Playing(again) && !audio.Playing(voices[5]),
                "an old number stopped a new sound");
        audio.StopAll();
        for (int voice : voices) Require(!audio.Playing(voice), "playing after StopAll");
        Require(!audio.Playing(again), "playing after StopAll");
    });
    EXPECT_GE(FirstSound(out), 0);
}

// Close stops everything and keeps the sounds: after another Open they play
// again, and a sound may outlive the device (and SDL itself).
TEST(AudioOutput, ASoundPlaysAgainAfterCloseAndOpenAndOutlivesTheDevice)
{
    const Samples wav = Pattern(1200, 900, 53, -700, 29);
    const Samples out = Recorded([&] {
        OpenOrFail();
        Sound sound;
        LoadOrFail(sound, wav);
        PlayOptions forever;
        forever.loops = -1;
        const int first = audio.Play(sound, forever);
        sdl.Delay(40);
        audio.Close();
        Require(!audio.Playing(first) && audio.Play(sound) == -1, "plays while closed");
        OpenOrFail();  // the disk driver starts its file anew
        Require(!audio.Playing(first), "an old number plays again");
        WaitFor(audio.Play(sound));
        audio.Close();
        sdl.Quit();
    });  // and the sound is destroyed here, after both
    ExpectAt(out, FirstSound(out), wav);
}

TEST(AudioDevice, NoDeviceMeansOpenFalseAndTheProgramGoesOn)
{
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        const ChildResult child = RunInChild([driver] {
            setenv("SDL_AUDIODRIVER", driver, 1);
            ToneOptions options;
            const Sound tone = Sound::Tone(options);
            Require(!tone.Empty(), "a tone needs no device");
            Require(!audio.Open(), "Open said true");
            Require(SDL_WasInit(SDL_INIT_AUDIO) == 0, "SDL's audio left running");
            Require(audio.Error()[0] != '\0' && std::strchr(audio.Error(), '\n') == nullptr,
                    "no one-line reason");
            Require(audio.Play(tone) == -1, "a voice without a device");
            audio.Stop(0);
            audio.StopAll();
            Require(!audio.Playing(0), "playing without a device");
            audio.Close();
            std::printf("went on: %s\n", audio.Error());
        });
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 0) << child.out;
        EXPECT_NE(child.out.find("went on: no audio: "), std::string::npos) << child.out;
    }
}

TEST(AudioDevice, EveryCallIsHarmlessBeforeOpen)
{
    // Runs in the test process itself, where audio is still closed because the tests above open it
    // only in their children. The numbers passed to Stop are ones that no Play has returned.
    const Sound tone = Sound::Tone({});
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.Play(tone), -1);
    audio.Stop(-5);
    audio.Stop(1 << 30);
    audio.StopAll();
    EXPECT_FALSE(audio.Playing(0));
    audio.Close();
}

}  // namespace
