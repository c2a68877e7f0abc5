// Sound's samples: tones worked out the same everywhere, files decoded by the
// mixer, and bad files refused with their one-line reason, the sound kept.
#include "audio/audio.h"
#include "tests/support/child_process.h"
#include "tests/support/load_limit.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A frame is two 16-bit samples, hence 4 bytes. The multiplication wraps modulo 2^64, which is
// defined for unsigned types. An empty sound runs no step and gives the start value. The expected
// hashes in the tone test depend on this exact arithmetic, so a change here changes them too.
std::uint64_t Hash(const Sound& sound)
{
    std::uint64_t h = 1469598103934665603u;  // FNV-1a over the samples' bytes
    const auto* bytes = reinterpret_cast<const unsigned char*>(sound.Samples());
    for (std::int64_t i = 0; i < sound.Frames() * 4; ++i) h = (h ^ bytes[i]) * 1099511628211u;
    return h;
}

TEST(Tone, TheDefaultsAreTheDocumentedOnes)
{
    // Exact comparison of doubles works here because the values are stored as given and not
    // computed. Other tests lean on these defaults: 0.2 s at 48 kHz is the 9600 frames they expect
    // from an otherwise untouched tone.
    const ToneOptions o;
    EXPECT_EQ(o.wave, Wave::Square);
    EXPECT_EQ(o.frequency, 440);
    EXPECT_EQ(o.seconds, 0.2);
    EXPECT_EQ(o.volume, 0.5);
    EXPECT_EQ(o.attack, 0.005);
    EXPECT_EQ(o.release, 0.05);
    EXPECT_EQ(o.slide, 0);
    EXPECT_EQ(o.seed, 1u);
    const PlayOptions p;
    EXPECT_EQ(p.volume, 1);
    EXPECT_EQ(p.pan, 0);
    EXPECT_EQ(p.loops, 0);
}

// The same options give the same samples on every machine: these hashes were
// taken once and must never change.
TEST(Tone, TheSameOptionsGiveTheSameSamplesEverywhere)
{
    // The two noise rows differ in the seed alone, so their different hashes show that it reaches
    // the samples. A slide is in Hz per second: the sine falls from 1000 to 600 Hz over the tone's
    // 0.2 s.
    const struct {
        Wave wave;
        double frequency, slide;
        unsigned seed;
        std::uint64_t hash;
    } cases[] = {
        {Wave::Square, 440, 0, 1, 0xe917bfbe901f6803u},
        {Wave::Triangle, 523.25, 0, 1, 0xbf898431c2c041dfu},
        {Wave::Saw, 110, 300, 1, 0x0907690c39491f1bu},
        {Wave::Sine, 1000, -2000, 1, 0x80ba1db8060be1d3u},
        {Wave::Noise, 2000, 0, 1, 0x81492d87904dc8dbu},
        {Wave::Noise, 2000, 0, 2, 0x6ace1b357ba8a87bu},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.wave = c.wave;
        options.frequency = c.frequency;
        options.slide = c.slide;
        options.seed = c.seed;
        const Sound a = Sound::Tone(options), b = Sound::Tone(options);
        ASSERT_EQ(a.Frames(), 9600);
        // Two tones made in a row must agree, which catches state carried over from one call to
        // the next. The stored hash after it catches a change in the result itself.
        EXPECT_EQ(Hash(a), Hash(b));
        EXPECT_EQ(Hash(a), c.hash) << "wave " << int(c.wave) << " at " << c.frequency << " Hz";
    }
}
TEST(Tone, OutOfRangeOptionsAreBroughtIntoRange)
{
    const double nan = std::nan("");
    // The peaks are the volume times 32767: 0.01 gives 327.67, so 328, and 0.5 gives 16383.5, so
    // 16384. A volume of 7 counts as 1 and -1 as 0. The length stops at the load limit, which is
    // counted in frames. An attack and release of 5 s on a tone of 0.1 s must still let it reach
    // full level somewhere.
    const struct {
        const char* what;
        double seconds, volume, frequency, attack, release;
        std::int64_t frames;
        int peak;
    } cases[] = {
        {"no length", 0, 0.5, 440, 0.005, 0.05, 0, 0},
        {"a negative length", -3, 0.5, 440, 0.005, 0.05, 0, 0},
        {"a length that is not a number", nan, 0.5, 440, 0.005, 0.05, 0, 0},
        {"a length past the limit", 1e30, 0.01, 440, 0, 0, Sound::kDefaultLoadLimit, 328},
        {"a volume over 1", 0.1, 7, 440, 0, 0, 4800, 32767},
        {"a negative volume", 0.1, -1, 440, 0, 0, 4800, 0},
        {"a frequency past half the rate", 0.1, 0.5, 1e9, 0, 0, 4800, 16384},
        {"an envelope longer than the tone", 0.1, 0.5, 440, 5, 5, 4800, 16384},
        {"an envelope that is not a number", 0.1, 0.5, 440, nan, nan, 4800, 16384},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.seconds = c.seconds;
        options.volume = c.volume;
        options.frequency = c.frequency;
        options.attack = c.attack;
        options.release = c.release;
        const Sound tone = Sound::Tone(options);
        EXPECT_EQ(tone.Frames(), c.frames) << c.what;
        EXPECT_EQ(tone.Empty(), c.frames == 0) << c.what;
        int peak = 0;
        // Runs over both channels, two samples to a frame. With no frames the peak stays 0.
        for (std::int64_t i = 0; i < 2 * tone.Frames(); ++i)
            peak = std::max(peak, std::abs(int(tone.Samples()[i])));
        EXPECT_NEAR(peak, c.peak, 1) << c.what;
    }
}

// The frequency is held to 0 .. 24,000 Hz (half the rate): a tone past either
// end is, sample for sample, the tone at that end, for every wave.
TEST(Tone, AFrequencyPastEitherEndIsTheToneAtThatEnd)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double frequency, slide, same;
    } cases[] = {
        {30000, 0, 24000}, {24001, 0, 24000}, {1e9, 0, 24000}, {inf, 0, 24000},
        {-1, 0, 0},        {-inf, 0, 0},      {nan, 0, 0},     {24000, 1e6, 24000},
    };
    for (Wave wave : {Wave::Square, Wave::Triangle, Wave::Saw, Wave::Sine, Wave::Noise})
        for (const auto& c : cases) {
            ToneOptions past, end;
            past.wave = end.wave = wave;
            past.frequency = c.frequency;
            past.slide = c.slide;
            end.frequency = c.same;
            const Sound a = Sound::Tone(past), b = Sound::Tone(end);
            ASSERT_EQ(a.Frames(), b.Frames());
            EXPECT_TRUE(std::equal(a.Samples(), a.Samples() + 2 * a.Frames(), b.Samples()))
                << "wave " << int(wave) << ", " << c.frequency << " Hz sliding " << c.slide;
        }
}

// At a quarter of the rate a cycle is four frames, at phases 0, 1/4, 1/2
// and 3/4: each wave's shape at its corners, at full volume and with no
// envelope.
TEST(Tone, EachWaveAtTheQuartersOfItsCycle)
{
    // The saw climbs from the bottom, so at a quarter of its cycle it is at -0.5 times 32767,
    // which is -16383.5 and rounds to -16384. The square is high for the first half of its cycle.
    // The comparison is exact, so these numbers pin the rounding as well.
    const struct {
        Wave wave;
        int samples[4];
    } cases[] = {
        {Wave::Square, {32767, 32767, -32767, -32767}},
        {Wave::Triangle, {0, 32767, 0, -32767}},
        {Wave::Saw, {-32767, -16384, 0, 16384}},
        {Wave::Sine, {0, 32767, 0, -32767}},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.wave = c.wave;
        options.frequency = Sound::kRate / 4.0;
        // Eight frames are two full cycles, so i % 4 also checks that the second cycle lands on
        // the same values as the first.
        options.seconds = 8.0 / Sound::kRate;
        options.volume = 1;
        options.attack = options.release = 0;
        const Sound tone = Sound::Tone(options);
        ASSERT_EQ(tone.Frames(), 8);
        for (std::ptrdiff_t i = 0; i < 8; ++i) {
            EXPECT_EQ(tone.Samples()[2 * i], c.samples[i % 4])
                << "wave " << int(c.wave) << ", frame " << i;
            // A tone has one voice, and the right channel must repeat the left.
            EXPECT_EQ(tone.Samples()[2 * i + 1], tone.Samples()[2 * i]);
        }
    }
}

// The level rises over the attack from 0 and falls over the release to its
// last frame, frame by frame; without them every frame is at full level.
TEST(Tone, TheEnvelopeRisesAndFallsFrameByFrame)
{
    const double frame = 1.0 / Sound::kRate;
    // Over 40 frames the level moves by 32767 / 40, about 819, per frame: 0 at frame 0, 819 at
    // frame 1 and 8192 at frame 10. The release is counted by the frames left, so the last frame
    // is still at one fortieth and not at 0.
    const struct {
        const char* what;
        double attack, release;
        int first, second, tenth, last;  // the level at frames 0, 1, 10 and the last
    } cases[] = {
        {"no envelope", 0, 0, 32767, 32767, 32767, 32767},
        {"an attack of 40 frames", 40 * frame, 0, 0, 819, 8192, 32767},
        {"a release of 40 frames", 0, 40 * frame, 32767, 32767, 32767, 819},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.volume = 1;
        options.attack = c.attack;
        options.release = c.release;
        const Sound tone = Sound::Tone(options);
        // Works because the default wave is the square, whose size without its sign is the full
        // level at each frame. What is left to see is the envelope.
        const auto level = [&](std::int64_t i) { return std::abs(int(tone.Samples()[2 * i])); };
        EXPECT_NEAR(level(0), c.first, 1) << c.what;
        EXPECT_NEAR(level(1), c.second, 1) << c.what;
        EXPECT_NEAR(level(10), c.tenth, 1) << c.what;
        EXPECT_NEAR(level(tone.Frames() - 1), c.last, 1) << c.what;
    }
}

TEST(Tone, ASlideMovesThePitchAndTheSeedTheNoise)
{
    // Counts the changes between positive and not positive in the left channel, comparing a frame
    // with the one before it. A sine passes zero twice a cycle, so f Hz gives about 2f changes a
    // second: a mean of 800 Hz over 0.1 s makes 160.
    const auto crossings = [](const Sound& s, std::int64_t from, std::int64_t to) {
        int count = 0;
        for (std::int64_t i = from + 1; i < to; ++i)
            count += (s.Samples()[2 * i] > 0) != (s.Samples()[2 * i - 2] > 0);
        return count;
    };
    ToneOptions falling;
    falling.wave = Wave::Sine;
    falling.frequency = 1000;
    falling.slide = -4000;  // 1000 Hz down to 200 Hz in the 0.2 s
    const Sound fall = Sound::Tone(falling);
    EXPECT_NEAR(crossings(fall, 0, 4800), 2 * 0.1 * 800, 4);     // 1000 to 600 Hz: 800 mean
    EXPECT_NEAR(crossings(fall, 4800, 9600), 2 * 0.1 * 400, 4);  // 600 to 200 Hz
    // From 1000 Hz this slide reaches 0 after 1 ms, or 48 frames, well before the count starts at
    // frame 960. A frequency going on below 0 would run the wave backwards faster and faster and
    // show up as many crossings.
    falling.slide = -1e6;  // stops at 0 Hz rather than going below
    const Sound stopped = Sound::Tone(falling);
    EXPECT_LE(crossings(stopped, 960, 9600), 1);

    ToneOptions noise;
    noise.wave = Wave::Noise;
    const Sound one = Sound::Tone(noise);
    noise.seed = 2;
    const Sound two = Sound::Tone(noise);
    EXPECT_NE(Hash(one), Hash(two));
    EXPECT_GT(crossings(one, 0, 9600), 50);
    // A level that never moved would have no crossings at all, so the count of more than 50 tells
    // noise from a stuck generator.
    noise.seed = 0;  // a seed like any other, not a sequence stuck at one level
    const Sound zero = Sound::Tone(noise);
    EXPECT_GT(crossings(zero, 0, 9600), 50);
}

TEST(Sound, MovesAndNeverCopies)
{
    static_assert(!std::is_copy_constructible<Sound>::value, "copied by accident");
    static_assert(!std::is_copy_assignable<Sound>::value, "copied by accident");
    Sound a = Sound::Tone({});
    const std::uint64_t hash = Hash(a);
    // The hash taken before the move shows that the samples themselves came across. Moving back
    // into a afterwards checks that a moved-from sound can be assigned to again.
    Sound b = std::move(a);
    EXPECT_TRUE(a.Empty());  // NOLINT(bugprone-use-after-move): moved-from is empty by contract
    EXPECT_EQ(Hash(b), hash);
    EXPECT_DOUBLE_EQ(b.Seconds(), 0.2);
    a = std::move(b);
    EXPECT_TRUE(b.Empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(Hash(a), hash);
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string and no error, so a wrong folder shows itself only later, in the callers that patch or
// load the bytes.
std::string Bytes(const char* name)
{
    std::ifstream in(std::string(BC_SOUND_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overwrites four bytes in place, lowest byte first, the order WAV and Ogg headers use: 0xFFFFFFF0
// at 40 puts F0 at 40 and FF at 41 to 43. The string does not grow, so at + 3 must be within it.
void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char(v >> (8 * i));
}

// MPEG-1 layer III frames of silence, 128 kbit/s at 44.1 kHz: 417 bytes,
// 1152 frames each.
std::string SilentMp3(int frames)
{
    // The length follows from the header: 144 * 128000 / 44100 is 417.96, cut to 417 for a frame
    // without padding. The bytes after the header stay zero, which decodes as silence.
    std::string one(417, '\0');
    one[0] = char(0xFF);
    one[1] = char(0xFB);
    one[2] = char(0x90);
    // Mono matters to the callers that plant a Xing header: it sits after the 4 header bytes and
    // the side information, which is 17 bytes for mono MPEG-1 and would be 32 for stereo.
    one[3] = char(0xC0);  // mono
    std::string out;
    for (int i = 0; i < frames; ++i) out += one;
    return out;
}

std::string Flac(std::uint64_t totalFrames)
{
    std::string flac = Bytes("tone.flac");
    // STREAMINFO's total: the low 4 bits of byte 21 and bytes 22 to 25.
    flac[21] = char((flac[21] & 0xF0) | int(totalFrames >> 32 & 0x0F));
    for (int i = 0; i < 4; ++i) flac[22 + std::size_t(i)] = char(totalFrames >> (24 - 8 * i));
    return flac;
}

// One file to be refused. The bytes are a std::string because they may hold zeros, and reason is
// only the start of the expected message, so an entry can stop before details that are not pinned.
struct BadFile {
    const char* what;
    std::string bytes;
    const char* reason;
};

std::vector<BadFile> BadFiles()
{
    const std::string wav = Bytes("tone.wav"), ogg = Bytes("tone.ogg"), flac = Bytes("tone.flac");
    std::string huge = wav;  // the data chunk claims 4 GB
    // Bytes 40 to 43 are the data chunk's size. The 194783.1 s expected below are these
    // 4,294,967,280 bytes at 22,050 bytes a second.
    Put32(huge, 40, 0xFFFFFFF0u);
    std::string hugeOgg = ogg;  // the last page's position: 2^40 frames
    const std::size_t last = hugeOgg.rfind("OggS");
    // A page's position is 64 bits wide, lowest byte first, from byte 6 of the page. A low half of
    // 0 and a high half of 0x100 make 2^40. The page's checksum is not brought up to date, so the
    // expected reason holds only while the length is judged first.
    Put32(hugeOgg, last + 6, 0);
    Put32(hugeOgg, last + 10, 0x100);
    std::string hugeMp3 = SilentMp3(2);
    // The flag 1 says that a frame count follows, here 0x7FFFFFFF, highest byte first. The
    // explicit length of 12 is needed because the text has zeros in it, and replacing 12 bytes by
    // 12 keeps the frame at 417.
    hugeMp3.replace(4 + 17, 12, std::string("Xing\0\0\0\x01\x7F\xFF\xFF\xFF", 12));
    std::string noFormat = wav;
    // Renames the fmt chunk's id, so a reader passes over it as an unknown chunk and meets the
    // data with no format known.
    noFormat.replace(12, 4, "junk");
    std::string badRate = wav;
    Put32(badRate, 24, 0);
    std::string noChannels = wav;  // the fmt chunk's channels: bytes 22 and 23
    noChannels[22] = noChannels[23] = '\0';
    std::string emptyComment = flac;  // the VORBIS_COMMENT block's one comment, of 0 bytes
    Put32(emptyComment, 0x56, 0);
    std::string twoInfos = flac;  // its last block, the VORBIS_COMMENT, made a STREAMINFO
    // In a FLAC block header the top bit marks the last block and the other seven give its type,
    // where 0 is STREAMINFO. The block starts at 42: 4 bytes of signature, 4 of block header and
    // 34 of STREAMINFO.
    twoInfos[0x2A] = char(0x80);
    std::string xingMp3 = SilentMp3(2);  // a Xing header counting 20000 frames
    // 20000 frames of 1152 samples at 44.1 kHz make 522.4 s, although the file has only two
    // frames. It is the header's claim that is judged.
    xingMp3.replace(4 + 17, 12, std::string("Xing\0\0\0\x01\0\0\x4E\x20", 12));
    // Strings with zeros inside are given their length, or they would end at the first one. The
    // first Ogg page is 58 bytes, a 27-byte header, one segment length and the 30-byte Vorbis
    // packet, so the junk lands right where page 1 should start. The ID3 size has 7 bits to a
    // byte: 0x10 in the third makes 2048, and only 100 bytes follow.
    return {
        {"an empty file", "", "not a sound (an empty file)"},
        {"junk", std::string(600, 'x'), "not a sound (not WAV, OGG Vorbis, FLAC or MP3)"},
        {"a RIFF that is not WAVE", std::string("RIFF\x04\0\0\0AVI ", 12),
         "not a sound (a RIFF file that is not WAVE)"},
        {"a WAV cut in its header", wav.substr(0, 30),
         "truncated (the file ends before its data chunk)"},
        {"a WAV cut in its samples", wav.substr(0, wav.size() / 2),
         "truncated (the data chunk claims"},
        {"a WAV claiming gigabytes", huge,
         "too long (the header claims 194783.1 s, the limit is 300.0 s)"},
        {"a WAV without its fmt chunk", noFormat, "corrupt (data before the fmt chunk)"},
        {"a WAV at 0 Hz", badRate, "corrupt (0 frames a second)"},
        {"a WAV of no channels", noChannels, "corrupt (0 channels)"},
        {"an OGG cut in a page", ogg.substr(0, ogg.size() - 100),
         "truncated (the file ends inside page"},
        {"an OGG claiming 2^40 frames", hugeOgg, "too long (the header claims"},
        {"an OGG that is not Vorbis", "OggS" + std::string(60, '\0'),
         "not a sound (an Ogg stream that is not Vorbis)"},
        {"an OGG with junk between pages", ogg.substr(0, 58) + "junk" + ogg.substr(58),
         "corrupt (page 1 does not start a page)"},
        {"a FLAC cut in its metadata", flac.substr(0, 60),
         "truncated (the file ends inside its metadata)"},
        {"a FLAC claiming 2^35 frames", Flac(std::uint64_t(1) << 35),
         "too long (the header claims"},
        {"a FLAC with an empty comment", emptyComment, "corrupt (a VORBIS_COMMENT block)"},
        {"a FLAC with two STREAMINFO blocks", twoInfos, "corrupt (a second STREAMINFO block)"},
        {"an MP3 cut in its first frame", SilentMp3(1).substr(0, 200),
         "truncated (the file ends inside its first frame)"},
        {"an MP3 claiming 2^31 frames", hugeMp3, "too long (the header claims"},
        {"an MP3 whose Xing header counts 20000 frames", xingMp3,
         "too long (the header claims 522.4 s, the limit is 300.0 s)"},
        {"an MP3 of layer II", std::string("\xFF\xFD\x90\x00", 4) + std::string(500, '\0'),
         "not a sound (MPEG audio that is not layer III)"},
        {"an ID3 tag and nothing",
         std::string("ID3\x03\0\0\0\0\x10\0", 10) + std::string(100, '\0'),
         "truncated (the file ends inside its ID3 tag)"},
    };
}

// Refused from the header alone: no device, nothing decoded, the sound kept.
TEST(SoundFile, BadFilesAreRefusedWithTheirReason)
{
    for (const BadFile& bad : BadFiles()) {
        // Starts from a real tone so that a failed load has something to damage. An empty sound
        // would hide the loss.
        Sound sound = Sound::Tone({});
        const std::uint64_t hash = Hash(sound);
        EXPECT_FALSE(sound.LoadFromMemory(bad.bytes.data(), bad.bytes.size())) << bad.what;
        const std::string expected = std::string("cannot load memory: ") + bad.reason;
        // Compares only the beginning. A message shorter than expected is cut to its own length
        // and fails the comparison without an exception.
        EXPECT_EQ(std::string(sound.Error()).substr(0, expected.size()), expected) << bad.what;
        EXPECT_EQ(std::strchr(sound.Error(), '\n'), nullptr);
        EXPECT_EQ(Hash(sound), hash) << bad.what << ": the sound changed";
    }
}

TEST(SoundFile, PathsThatAreNoSoundFile)
{
    TempFolder folder("bc-sound");
    Sound sound;
    EXPECT_FALSE(sound.Load((folder.path() + "/none.wav").c_str()));
    EXPECT_NE(std::string(sound.Error()).find("none.wav: missing (no such file)"),
              std::string::npos)
        << sound.Error();
    EXPECT_FALSE(sound.Load(folder.path().c_str()));
    EXPECT_NE(std::string(sound.Error()).find(": not a sound (a folder)"), std::string::npos);
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        EXPECT_FALSE(sound.Load(none));
        EXPECT_STREQ(sound.Error(), "cannot load a sound: no file name") << "as Image says it";
    }
    const std::string name = folder.path() + "/line\nbreak.wav";
    std::ofstream(name) << "junk";
    EXPECT_FALSE(sound.Load(name.c_str()));
    EXPECT_EQ(std::strchr(sound.Error(), '\n'), nullptr) << "a control character in the name";
    // A file larger than the limit could need is refused before it is read.
    const std::string big = folder.path() + "/big.wav";
    std::ofstream(big, std::ios::binary) << Bytes("tone.wav");
    ASSERT_EQ(truncate(big.c_str(), 8 << 20), 0);
    sound.SetLoadLimit(Sound::kRate);  // a second: files up to 2.5 MB
    EXPECT_FALSE(sound.Load(big.c_str()));
    EXPECT_NE(std::string(sound.Error()).find("big.wav: too long (a file of 8388608 bytes)"),
              std::string::npos)
        << sound.Error();
    EXPECT_TRUE(sound.Empty());
}

// What is not a regular file is refused from its type alone, before a byte is
// read and without waiting: a FIFO with no writer would block a plain open()
// forever, and a device reads as an empty or endless file. In a child, so that
// a hang ends at the deadline instead of holding the whole run.
TEST(SoundFile, WhatIsNoRegularFileIsRefusedAtOnce)
{
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs or devices on Windows";
#else
    TempFolder folder("bc-sound");
    const std::string fifo = folder.path() + "/fifo.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::pair<std::string, const char*> cases[] = {
        {folder.path(), "not a sound (a folder)"},
        {"/dev/null", "not a sound (not a regular file)"},
        {"/dev/zero", "not a sound (not a regular file)"},
        {fifo, "not a sound (not a regular file)"},
    };
    for (const auto& c : cases) {
        const ChildResult child = RunInChild(
            [&] {
                Sound sound = Sound::Tone({});
                const std::int64_t frames = sound.Frames();
                const bool loaded = sound.Load(c.first.c_str());
                std::printf("%d %d %s", loaded, sound.Frames() == frames, sound.Error());
            },
            std::chrono::seconds(5));
        EXPECT_FALSE(child.timedOut) << c.first << ": Load did not return";
        EXPECT_EQ(child.out, "0 1 cannot load " + c.first + ": " + c.second);
    }
#endif
}

// A PCM WAV at 48 kHz whose data chunk is `bytes` bytes of silence.
std::string PcmWav(int channels, int bits, std::uint32_t bytes)
{
    const int block = channels * bits / 8;
    std::string wav = std::string("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20) + std::string(16, '\0');
    wav[20] = 1;  // PCM
    wav[22] = char(channels);
    Put32(wav, 24, Sound::kRate);
    Put32(wav, 28, std::uint32_t(Sound::kRate * block));
    wav[32] = char(block);
    wav[34] = char(bits);
    wav += std::string("data\0\0\0\0", 8);
    Put32(wav, 40, bytes);
    wav += std::string(bytes, '\0');
    Put32(wav, 4, std::uint32_t(wav.size() - 8));
    return wav;
}

// The frames a WAV claims are its data's whole blocks (bytes over channels
// alone would double a 16-bit stereo file's length): held to the limit to the
// frame, for every sample size and both channel counts.
TEST(SoundFile, AWavIsHeldToTheLimitToTheFrame)
{
    constexpr std::uint32_t kLimit = Sound::kRate / 2;
    const std::string device = "cannot load memory: no audio device open to decode with";
    const std::string tooLong =
        "cannot load memory: too long (the header claims 0.5 s, the limit is 0.5 s)";
    for (int bits : {8, 16, 24})
        for (int channels : {1, 2}) {
            const std::uint32_t block = std::uint32_t(channels * bits / 8);
            const struct {
                const char* what;
                std::uint32_t bytes;
                const std::string& error;
            } cases[] = {
                {"a frame under the limit", (kLimit - 1) * block, device},
                {"at the limit", kLimit * block, device},
                {"at the limit and part of a frame", kLimit * block + block - 1, device},
                {"a frame over the limit", (kLimit + 1) * block, tooLong},
            };
            for (const auto& c : cases) {
                const std::string wav = PcmWav(channels, bits, c.bytes);
                Sound sound;
                sound.SetLoadLimit(kLimit);
                EXPECT_FALSE(sound.LoadFromMemory(wav.data(), wav.size()));
                EXPECT_EQ(sound.Error(), c.error)
                    << bits << "-bit, " << channels << " channels, " << c.what;
            }
        }
}

// Headers that are fine go on to the decoder, which needs the device: the
// header check lets each of these through.
TEST(SoundFile, DecodingNeedsTheDeviceAndSaysSo)
{
    // Relies on no device being open in this process. The decoding test opens one only in a child
    // process, so the order of the tests doesn't matter.
    const std::string wav = Bytes("tone.wav");  // 4800 frames at 48 kHz
    std::string oddChunk = wav;                 // a chunk of 3 bytes and its pad byte
    // Byte 36 is where the data chunk begins, after 12 bytes of RIFF header and 24 of fmt chunk.
    // RIFF pads odd chunks to an even length, so a reader has to step over 4 bytes for a size of
    // 3, or it would take the pad byte for the start of the next id.
    oddChunk.insert(36, std::string("LIST\x03\0\0\0abc\0", 12));
    std::string unfinished = Bytes("tone.ogg");  // no packet ends on the last page
    const std::size_t last = unfinished.rfind("OggS");
    // All ones, -1 as a signed number, is Ogg's mark for a page on which no packet ends. Read as a
    // length it would be enormous, so the check must not take it for one.
    Put32(unfinished, last + 6, 0xFFFFFFFFu);
    Put32(unfinished, last + 10, 0xFFFFFFFFu);
    // The 0x10 flag announces a footer of 10 bytes that the tag's size, 0 here, doesn't count. The
    // first MP3 frame is therefore at 20, not at 10.
    const std::string footer = std::string("ID3\x04\0\x10\0\0\0\0", 10) +
                               std::string("3DI\x04\0\x10\0\0\0\0", 10) + SilentMp3(2);
    const struct {
        const char* what;
        std::string bytes;
        std::int64_t limit;
    } files[] = {
        {"a WAV", wav, Sound::kDefaultLoadLimit},
        {"a WAV whose data ends the file, without its pad byte", wav.substr(0, wav.size() - 1),
         Sound::kDefaultLoadLimit},
        {"a WAV with an odd-sized chunk before its data", oddChunk, Sound::kDefaultLoadLimit},
        {"a WAV exactly as long as the limit", wav, 4800},
        {"an OGG whose last page ends no packet", unfinished, Sound::kDefaultLoadLimit},
        {"an MP3 after an ID3 tag with a footer", footer, Sound::kDefaultLoadLimit},
    };
    for (const auto& f : files) {
        Sound sound;
        // The limit is set before the load it applies to. The row with 4800 pins the boundary: 0.1
        // s at 48 kHz is exactly that many frames, and as many as the limit still pass.
        sound.SetLoadLimit(f.limit);
        EXPECT_FALSE(sound.LoadFromMemory(f.bytes.data(), f.bytes.size())) << f.what;
        EXPECT_STREQ(sound.Error(), "cannot load memory: no audio device open to decode with")
            << f.what;
    }
}

// With the disk driver, in a child: every format decodes into 48 kHz stereo
// of the file's length; a good header over bad data is corrupt; the limit
// holds for what the header does not say.
TEST(SoundFile, EachFormatDecodesAtFortyEightKilohertz)
{
    TempFolder folder("bc-sound");
    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", (folder.path() + "/out.raw").c_str(), 1);
            if (!audio.Open()) std::printf("not open: %s\n", audio.Error());
            const struct {
                const char* name;
                std::string bytes;
                double seconds;
            } files[] = {{"tone.wav", Bytes("tone.wav"), 0.1},
                         {"tone.ogg", Bytes("tone.ogg"), 0.2},
                         {"tone.flac", Bytes("tone.flac"), 0.2},
                         {"silent.mp3", SilentMp3(20), 20 * 1152 / 44100.0}};
            for (const auto& file : files) {
                Sound sound;
                const bool loaded = sound.LoadFromMemory(file.bytes.data(), file.bytes.size());
                std::printf("%s %d %.3f %s\n", file.name, int(loaded),
                            std::fabs(sound.Seconds() - file.seconds) < 0.03 ? 0.0
                                                                             : sound.Seconds(),
                            sound.Error());
            }
            const std::string path = std::string(BC_SOUND_DIR) + "/tone.ogg";
            Sound fromFile;
            std::printf("Load %d\n", int(fromFile.Load(path.c_str())));

            // Pages intact, the setup packet's codebooks not.
            std::string corrupt = Bytes("tone.ogg");
            const std::size_t page = corrupt.find("OggS", 4);
            const std::size_t body =
                page + 27 + std::size_t(static_cast<unsigned char>(corrupt[page + 26]));
            for (std::size_t i = body + 40; i < body + 400; ++i)
                corrupt[i] = char(corrupt[i] ^ 0x5A);
            Sound bad = Sound::Tone({});
            const bool badLoaded = bad.LoadFromMemory(corrupt.data(), corrupt.size());
            std::printf("corrupt %d %s %d\n", int(badLoaded), bad.Error(), int(bad.Frames()));

            // Ten seconds the header does not tell: too long for a limit of
            // one, found while decoding; within the default one.
            const std::string silence = Bytes("silence-unknown-length.flac");
            Sound ten;
            ten.SetLoadLimit(Sound::kRate);
            const bool tenLimited = ten.LoadFromMemory(silence.data(), silence.size());
            std::printf("unknown %d %s\n", int(tenLimited), ten.Error());
            ten.SetLoadLimit(Sound::kDefaultLoadLimit);
            const bool whole = ten.LoadFromMemory(silence.data(), silence.size());
            std::printf("unknown %d %.1f\n", int(whole), ten.Seconds());

            Sound limited;  // decoded whole, then found longer than the limit
            limited.SetLoadLimit(4800);
            const std::string unknown = Flac(0);
            const bool limitedLoaded = limited.LoadFromMemory(unknown.data(), unknown.size());
            std::printf("limited %d %s\n", int(limitedLoaded), limited.Error());
            // The limit holds to the frame: as many as it decodes to load,
            // one fewer does not.
            Sound exact;
            const LoadsToTheFrame loads = LoadToTheFrame(exact, unknown);
            std::printf("to the frame %d %d %d\n", int(loads.whole && loads.frames > 0),
                        int(loads.atLimit), int(loads.pastLimit));
        },
        std::chrono::seconds(15));
    EXPECT_TRUE(child.exited && child.status == 0) << child.err;
    EXPECT_EQ(
        child.out.substr(0, child.out.find("corrupt")),
        "tone.wav 1 0.000 \ntone.ogg 1 0.000 \ntone.flac 1 0.000 \nsilent.mp3 1 0.000 \nLoad 1\n");
    EXPECT_NE(child.out.find("corrupt 0 cannot load memory: corrupt ("), std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find(" 9600\n"), std::string::npos) << "the corrupt file changed the sound";
#if BC_SNDFILE
    // All ten seconds: the tail is not lost.
    EXPECT_NE(child.out.find("unknown 0 cannot load memory: too long (more than the limit of 1.0 s "
                             "decoded)\nunknown 1 10.0\n"),
              std::string::npos)
        << child.out;
#else
    // SDL2_mixer's decoders (BC_SNDFILE off) do not flush their resampler:
    // the last frames of a file at another rate are lost there.
    const std::string tooLong = "unknown 0 cannot load memory: too long (more than the limit of "
                                "1.0 s decoded)\nunknown 1 ";
    const std::size_t at = child.out.find(tooLong);
    ASSERT_NE(at, std::string::npos) << child.out;
    EXPECT_NEAR(std::atof(child.out.c_str() + at + tooLong.size()), 10.0, 0.15) << child.out;
#endif
    EXPECT_NE(child.out.find(
                  "limited 0 cannot load memory: too long (more than the limit of 0.1 s decoded)"),
              std::string::npos)
        << child.out;
    EXPECT_NE(child.out.find("to the frame 1 1 0\n"), std::string::npos) << child.out;
}

}  // namespace
