// Voices and music while they play, through the real mixer and SDL's disk
// audio driver (each case in a child of its own): a voice's volume and pan
// and the master volume changed mid-sound show at the next device buffer;
// music streams sample for sample, loops, pauses, fades and stops; bad music
// files get their one-line reason.
#include "audio/audio.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;  // left, right, left, ...
constexpr long kBuffer = Audio::kBufferFrames;

// A 48 kHz stereo 16-bit WAV's bytes: `frames` frames of `frame(i)`, the
// header claiming `claimed` frames (0: as many as there are).
std::string Wav(long frames, const std::function<void(long, std::int16_t&, std::int16_t&)>& frame,
                long claimed = 0)
{
    std::string out;
    const auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += char(v >> (8 * i));
    };
    const auto data = std::uint32_t((claimed != 0 ? claimed : frames) * 4);
    out.reserve(std::size_t(frames) * 4 + 44);
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(48000, 4);
    put(48000 * 4, 4);
    put(4, 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    for (long i = 0; i < frames; ++i) {
        std::int16_t left = 0, right = 0;
        frame(i, left, right);
        put(std::uint16_t(left), 2);
        put(std::uint16_t(right), 2);
    }
    return out;
}

// Every frame different and none silent: frame i says which it is.
void Numbered(long i, std::int16_t& left, std::int16_t& right)
{
    left = std::int16_t(i % 32000 + 1);
    right = std::int16_t(i / 32000 + 1);
}

std::function<void(long, std::int16_t&, std::int16_t&)> Level(int level)
{
    return [level](long, std::int16_t& left, std::int16_t& right) {
        left = right = std::int16_t(level);
    };
}

struct Recording {
    Samples out;      // what the device was given
    Samples mixed;    // what the mixer handed it, from the tap's first buffer
    std::string log;  // what the child printed
};

// What the mixer hands the device, taken inside its callback after every
// voice, effect and the music. Its frame count moves exactly when a buffer
// is mixed: the file's size lags behind that by the buffer the driver is
// about to write and the one its stdio buffer still holds.
struct Tap {
    Samples samples;  // the first 8 s, made room for in the child
    std::atomic<long> frames{0};
};
Tap tap;

void TapMix(void*, Uint8* stream, int len)
{
    const long at = tap.frames.load(), frames = len / 4;
    const long kept = std::clamp(long(tap.samples.size()) / 2 - at, 0L, frames);
    if (kept > 0) std::memcpy(tap.samples.data() + 2 * at, stream, std::size_t(kept) * 4);
    tap.frames.store(at + frames);
}

// Runs `body` in a child with the disk driver writing into a file (`delay`
// ms a buffer; -1: SDL's own, as fast as a real device), and returns what
// the device was given. The body opens `audio` itself.
Recording Recorded(const std::function<void(const std::string& folder)>& body, int delay = -1)
{
    TempFolder folder("bc-live");
#ifdef _WIN32
    // SDL's getenv on Windows hands out one buffer for every variable: the
    // disk driver's file name, read first, is overwritten by the delay read
    // after it. With a delay the driver writes to its own default name in
    // the current folder, the test's folder in the child.
    const bool defaultName = delay >= 0;
#else
    const bool defaultName = false;
#endif
    const std::string file = folder.path() + (defaultName ? "/sdlaudio.raw" : "/out.raw");
    const ChildResult child = RunInChild(
        [&] {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            if (defaultName) {
                if (chdir(folder.path().c_str()) != 0) std::exit(3);
            } else {
                setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
            }
            if (delay >= 0) setenv("SDL_DISKAUDIODELAY", std::to_string(delay).c_str(), 1);
            tap.samples.assign(std::size_t(2) * 8 * Sound::kRate, 0);
            body(folder.path());
            audio.Close();
            const long kept = std::min(tap.frames.load(), long(tap.samples.size()) / 2);
            std::ofstream(folder.path() + "/mixed.raw", std::ios::binary)
                .write(reinterpret_cast<const char*>(tap.samples.data()), kept * 4);
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(child.exited && child.status == 0)
        << "the child " << (child.timedOut ? "timed out" : "failed") << ": " << child.out
        << child.err;
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        Samples samples(bytes.size() / 2);
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    };
    Recording r;
    r.out = read(file);
    r.mixed = read(folder.path() + "/mixed.raw");
    r.log = child.out;
    return r;
}

// In the child: fails the child (status 3) with a line when `ok` is false.
void Require(bool ok, const char* what)
{
    if (ok) return;
    std::printf("%s\n", what);
    std::exit(3);
}

void OpenOrFail()
{
    Require(audio.Open(), audio.Error());
    Mix_SetPostMix(TapMix, nullptr);
}

// In the child: the frames mixed so far.
long Mixed() { return tap.frames.load(); }

// Waits, with a deadline, for `done`; then three buffers more.
void Until(const std::function<bool()>& done, const char* what)
{
    for (int waited = 0; !done(); waited += 5) {
        Require(waited < 50000, what);
        sdl.Delay(5);
    }
    sdl.Delay(3L * 1000 * kBuffer / Sound::kRate + 10);
}

// Runs `change` and prints "NAME BEFORE AFTER": the frames mixed just
// before and just after it.
void Logged(const char* name, const std::function<void()>& change)
{
    const long before = Mixed();
    change();
    std::printf("%s %ld %ld\n", name, before, Mixed());
    std::fflush(stdout);
}

// The frame where a change is allowed to show: `name`'s BEFORE and AFTER.
bool Window(const std::string& log, const char* name, long& before, long& after)
{
    const std::size_t at = log.find(std::string(name) + " ");
    if (at == std::string::npos) return false;
    const char* const first = log.c_str() + at + std::strlen(name);
    char* end = nullptr;
    before = std::strtol(first, &end, 10);
    if (end == first) return false;
    const char* const second = end;
    after = std::strtol(second, &end, 10);
    return end != second;
}

// The first frame from `from` whose left or right is not (left, right).
long Changes(const Samples& out, long from, int left, int right)
{
    for (long i = from; 2 * i + 1 < long(out.size()); ++i)
        if (out[std::size_t(2 * i)] != left || out[std::size_t(2 * i + 1)] != right) return i;
    return -1;
}

long FirstSound(const Samples& out)
{
    for (std::size_t i = 0; i + 1 < out.size(); i += 2)
        if (out[i] != 0 || out[i + 1] != 0) return long(i / 2);
    return -1;
}

// A volume, a pan and the master volume changed while one sound plays: each
// shows on a buffer's first frame, the first buffer mixed after the call,
// and holds until the next.
TEST(LiveVoices, VolumePanAndMasterShowAtTheNextDeviceBuffer)
{
    const Recording r = Recorded([](const std::string& folder) {
        OpenOrFail();
        const std::string wav = Wav(3L * Sound::kRate, Level(8000));
        Sound sound;
        Require(sound.LoadFromMemory(wav.data(), wav.size()), sound.Error());
        (void)folder;
        const int voice = audio.Play(sound);
        Require(voice >= 0, "no voice");
        sdl.Delay(250);
        Logged("volume", [&] { audio.SetVolume(voice, 0.5); });
        sdl.Delay(250);
        Logged("pan", [&] { audio.SetPan(voice, 1); });
        sdl.Delay(250);
        Logged("master", [&] { audio.SetMasterVolume(0.5); });
        sdl.Delay(250);
        audio.Stop(voice);
        audio.SetMasterVolume(1);
    });
    const Samples& out = r.mixed;
    const long start = FirstSound(out);
    ASSERT_GE(start, 0) << "silent";
    // The device was given what was mixed (up to the buffer a close may cut).
    const long heard = FirstSound(r.out);
    ASSERT_GE(heard, 0) << "the device heard nothing";
    const long both = std::min(long(out.size()) / 2 - start, long(r.out.size()) / 2 - heard);
    EXPECT_GT(both, Sound::kRate / 2);
    EXPECT_TRUE(std::equal(out.begin() + 2 * start, out.begin() + 2 * (start + both),
                           r.out.begin() + 2 * heard));
    const struct {
        const char* name;
        int left, right;  // from the change on
    } changes[] = {{"volume", 4000, 4000}, {"pan", 0, 4000}, {"master", 0, 2000}};
    long from = start;
    int left = 8000, right = 8000;
    for (const auto& c : changes) {
        long before = 0, after = 0;
        ASSERT_TRUE(Window(r.log, c.name, before, after)) << r.log;
        const long at = Changes(out, from, left, right);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at % kBuffer, 0) << "mid-buffer, at frame " << at;
        EXPECT_GE(at, before);
        EXPECT_LE(at, after + kBuffer) << "later than the next buffer";
        ASSERT_GE(at, 0);
        EXPECT_EQ(out[std::size_t(2 * at)], c.left);
        EXPECT_EQ(out[std::size_t(2 * at + 1)], c.right);
        from = at;
        left = c.left;
        right = c.right;
    }
}

// A number whose sound has ended names nothing, even when its channel plays
// another sound: that sound is left as it is.
TEST(LiveVoices, AStaleVoiceNumberChangesNothing)
{
    const Recording r = Recorded([](const std::string&) {
        OpenOrFail();
        const std::string shortWav = Wav(480, Level(1000)), longWav = Wav(24000, Level(8000));
        Sound first, second;
        Require(first.LoadFromMemory(shortWav.data(), shortWav.size()), first.Error());
        Require(second.LoadFromMemory(longWav.data(), longWav.size()), second.Error());
        const int stale = audio.Play(first);
        Until([&] { return !audio.Playing(stale); }, "the first did not end");
        const int voice = audio.Play(second);
        Require(voice % Audio::kVoices == stale % Audio::kVoices, "another channel");
        audio.SetVolume(stale, 0);
        audio.SetPan(stale, -1);
        Until([&] { return !audio.Playing(voice); }, "the second did not end");
    });
    const long first = FirstSound(r.out);
    ASSERT_GE(first, 0);
    const long second = FirstSound(Samples(r.out.begin() + 2 * (first + 480), r.out.end()));
    ASSERT_GE(second, 0);
    const long start = first + 480 + second;
    EXPECT_EQ(Changes(r.out, start, 8000, 8000), start + 24000);
}

// Six minutes, longer than a Sound may load, streamed from the file and
// given to the device sample for sample (the disk driver as fast as it goes).
TEST(LiveMusic, ALongFileStreamsSampleForSample)
{
    const long frames = 6L * 60 * Sound::kRate;
    ASSERT_GT(frames, Sound::kDefaultLoadLimit);
    const Recording r = Recorded(
        [&](const std::string& folder) {
            const std::string path = folder + "/long.wav";
            std::ofstream(path, std::ios::binary) << Wav(frames, Numbered);
            OpenOrFail();
            Music music;
            Require(music.Open(path.c_str()), music.Error());
            std::printf("seconds %.3f\n", music.Seconds());
            Require(audio.PlayMusic(music), audio.Error());
            Until([] { return !audio.MusicPlaying(); }, "the music did not end");
            unlink(path.c_str());
        },
        0);
    EXPECT_NE(r.log.find("seconds 360.000\n"), std::string::npos) << r.log;
    const long start = FirstSound(r.out);
    ASSERT_GE(start, 0) << "silent";
    ASSERT_GE(long(r.out.size()) / 2, start + frames) << "the output ends early";
    long wrong = 0;
    for (long i = 0; i < frames && wrong < 5; ++i) {
        std::int16_t left = 0, right = 0;
        Numbered(i, left, right);
        if (r.out[std::size_t(2 * (start + i))] != left ||
            r.out[std::size_t(2 * (start + i) + 1)] != right) {
            ++wrong;
            ADD_FAILURE() << "frame " << i << " differs";
        }
    }
    EXPECT_EQ(FirstSound(Samples(r.out.begin() + 2 * (start + frames), r.out.end())), -1)
        << "not silent after the music";
}

// Loops repeat the file back to back; a pause loses and repeats nothing.
TEST(LiveMusic, LoopsAndPauseLoseAndRepeatNothing)
{
    const long frames = Sound::kRate / 2;
    const struct {
        const char* what;
        int loops;
        bool pause;
        int plays;
    } cases[] = {{"two loops", 2, false, 3}, {"a pause", 0, true, 1}, {"no loops", -7, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording r = Recorded([&](const std::string& folder) {
            const std::string path = folder + "/music.wav";
            std::ofstream(path, std::ios::binary) << Wav(frames, Numbered);
            OpenOrFail();
            Music music;
            Require(music.Open(path.c_str()), music.Error());
            MusicOptions options;
            options.loops = c.loops;
            Require(audio.PlayMusic(music, options), audio.Error());
            if (c.pause) {
                sdl.Delay(200);
                audio.PauseMusic();
                Require(audio.MusicPlaying(), "paused is still playing");
                sdl.Delay(200);
                audio.ResumeMusic();
            }
            Until([] { return !audio.MusicPlaying(); }, "the music did not end");
        });
        // The sound with every silent frame left out: the file, as many
        // times as it plays.
        Samples heard;
        long silent = 0;
        for (std::size_t i = 0; i + 1 < r.out.size(); i += 2) {
            const bool quiet = r.out[i] == 0 && r.out[i + 1] == 0;
            if (quiet && !heard.empty()) ++silent;
            if (quiet) continue;
            heard.push_back(r.out[i]);
            heard.push_back(r.out[i + 1]);
        }
        ASSERT_EQ(long(heard.size()) / 2, c.plays * frames);
        long wrong = 0;
        for (long i = 0; i < c.plays * frames && wrong < 5; ++i) {
            std::int16_t left = 0, right = 0;
            Numbered(i % frames, left, right);
            if (heard[std::size_t(2 * i)] != left || heard[std::size_t(2 * i + 1)] != right) {
                ++wrong;
                ADD_FAILURE() << "frame " << i << " differs";
            }
        }
        if (c.pause) {
            EXPECT_GT(silent, 2 * kBuffer) << "the pause made no gap";
        }
    }
}

// Closing a Music that is not the one playing leaves the playing one alone;
// closing the one that plays stops it.
TEST(LiveMusic, ClosingAnotherMusicLeavesThePlayingOneAlone)
{
    const Recording r = Recorded([](const std::string& folder) {
        const std::string path = folder + "/music.wav";
        std::ofstream(path, std::ios::binary) << Wav(Sound::kRate / 10, Level(1000));
        OpenOrFail();
        Music playing, other;
        Require(playing.Open(path.c_str()), playing.Error());
        Require(other.Open(path.c_str()), other.Error());
        MusicOptions options;
        options.loops = -1;
        Require(audio.PlayMusic(playing, options), audio.Error());
        other.Close();
        std::printf("after the other's Close %d\n", int(audio.MusicPlaying()));
        playing.Close();
        std::printf("after its own Close %d\n", int(audio.MusicPlaying()));
    });
    EXPECT_EQ(r.log, "after the other's Close 1\nafter its own Close 0\n");
}

// The mean level of each device buffer from the music's first sound.
std::vector<double> Buffers(const Samples& out, long from)
{
    std::vector<double> levels;
    for (long at = from; 2 * (at + kBuffer) <= long(out.size()); at += kBuffer) {
        double sum = 0;
        for (long i = at; i < at + kBuffer; ++i) sum += out[std::size_t(2 * i)];
        levels.push_back(sum / kBuffer);
    }
    return levels;
}

// A fade in rises buffer by buffer from silence to the full level over its
// time; a fade out falls to silence over its time and then the music stops.
// The master volume and the music's own volume multiply.
TEST(LiveMusic, FadesStopAndVolumesHaveTheirShapes)
{
    const double full = 16000;
    const Recording r = Recorded([&](const std::string& folder) {
        const std::string path = folder + "/level.wav";
        std::ofstream(path, std::ios::binary) << Wav(3L * Sound::kRate, Level(int(full)));
        OpenOrFail();
        Music music;
        Require(music.Open(path.c_str()), music.Error());
        MusicOptions options;
        options.fadeIn = 0.5;
        Require(audio.PlayMusic(music, options), audio.Error());
        sdl.Delay(800);
        Logged("master", [] { audio.SetMasterVolume(0.5); });
        sdl.Delay(200);
        Logged("volume", [] { audio.SetMusicVolume(0.5); });
        sdl.Delay(200);
        audio.SetMasterVolume(1);
        audio.SetMusicVolume(1);
        sdl.Delay(200);
        Logged("fade", [] { audio.StopMusic(0.5); });
        Until([] { return !audio.MusicPlaying(); }, "the fade did not end");
        std::printf("stopped\n");
        // Stopped at once: silence from the next buffer.
        Require(audio.PlayMusic(music), audio.Error());
        sdl.Delay(200);
        Logged("stop", [] { audio.StopMusic(); });
        Require(!audio.MusicPlaying(), "still playing after StopMusic");
        sdl.Delay(100);
    });
    const Samples& out = r.mixed;
    const long start = FirstSound(out);
    ASSERT_GE(start, 0) << "silent";
    const std::vector<double> levels = Buffers(out, start - start % kBuffer);
    const int fadeBuffers = int(0.5 * Sound::kRate / kBuffer);  // 23
    ASSERT_GT(levels.size(), std::size_t(fadeBuffers + 2));
    EXPECT_LT(levels[0], 0.1 * full) << "a fade in starts from silence";
    for (int i = 1; i <= fadeBuffers; ++i) EXPECT_GE(levels[i], levels[i - 1]) << "buffer " << i;
    EXPECT_NEAR(levels[fadeBuffers / 2], full / 2, 0.12 * full) << "a straight rise";
    EXPECT_EQ(levels[fadeBuffers + 2], full) << "the full level after the fade";

    long before = 0, after = 0;
    ASSERT_TRUE(Window(r.log, "master", before, after)) << r.log;
    const long master = Changes(out, before, std::int16_t(full), std::int16_t(full));
    EXPECT_EQ(out[std::size_t(2 * master)], full / 2);
    EXPECT_LE(master, after + kBuffer);
    ASSERT_TRUE(Window(r.log, "volume", before, after));
    const long volume = Changes(out, before, std::int16_t(full / 2), std::int16_t(full / 2));
    EXPECT_EQ(out[std::size_t(2 * volume)], full / 4);
    EXPECT_LE(volume, after + kBuffer);

    ASSERT_TRUE(Window(r.log, "fade", before, after));
    const long fade = Changes(out, before, std::int16_t(full), std::int16_t(full));
    const std::vector<double> falling = Buffers(out, fade);
    ASSERT_GT(falling.size(), std::size_t(fadeBuffers + 2));
    for (int i = 1; i <= fadeBuffers; ++i) EXPECT_LE(falling[i], falling[i - 1]) << "buffer " << i;
    EXPECT_NEAR(falling[fadeBuffers / 2], full / 2, 0.12 * full) << "a straight fall";
    EXPECT_EQ(falling[fadeBuffers + 1], 0) << "silent after the fade";
    EXPECT_NE(r.log.find("stopped\n"), std::string::npos);

    ASSERT_TRUE(Window(r.log, "stop", before, after));
    const long stop = Changes(out, before, std::int16_t(full), std::int16_t(full));
    EXPECT_EQ(stop % kBuffer, 0);
    EXPECT_LE(stop, after + kBuffer);
    EXPECT_EQ(FirstSound(Samples(out.begin() + 2 * stop, out.end())), -1);
}

// Files that are no music are refused with their reason, before any device
// is needed; a file that ends early plays what it has and stops, and one
// deleted while it plays plays on from the file it opened, to its end.
TEST(LiveMusic, BadFilesGetTheirReason)
{
    TempFolder folder("bc-music");
    const std::string& dir = folder.path();
    std::ofstream(dir + "/junk.ogg") << std::string(600, 'x');
    std::string zeroRate = Wav(100, Numbered);
    for (int i = 0; i < 4; ++i) zeroRate[24 + std::size_t(i)] = '\0';
    std::ofstream(dir + "/zero.wav", std::ios::binary) << zeroRate;
    std::ofstream(dir + "/short.wav", std::ios::binary) << Wav(100, Numbered, 200);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir + "/none.ogg", "missing (no such file)"},
        {dir, "not a sound (a folder)"},
        {dir + "/junk.ogg", "not a sound (not WAV, OGG Vorbis, FLAC or MP3)"},
        {dir + "/zero.wav", "corrupt (0 frames a second)"},
        {dir + "/short.wav", "truncated (the data chunk claims 800 bytes, 400 are there)"},
        {dir + "/../" + dir.substr(5) + "/junk.ogg",
         "not a sound (not WAV, OGG Vorbis, FLAC or MP3)"},
    };
    for (const auto& c : cases) {
        Music music;
        EXPECT_FALSE(music.Open(c.path.c_str())) << c.path;
        EXPECT_EQ(std::string(music.Error()), "cannot open " + c.path + ": " + c.reason);
        EXPECT_FALSE(music.IsOpen());
        EXPECT_FALSE(audio.PlayMusic(music));
    }
    Music none;
    EXPECT_FALSE(none.Open(nullptr));

    const long frames = Sound::kRate;  // a second; the header claims two
    const Recording r = Recorded([&](const std::string& in) {
        const std::string cut = in + "/cut.wav", gone = in + "/gone.wav";
        std::ofstream(cut, std::ios::binary) << Wav(frames, Numbered, 2 * frames);
        std::ofstream(gone, std::ios::binary) << Wav(frames, Numbered);
        Music music;
        Require(!music.Open(cut.c_str()), "opened without a device");
        std::printf("%s\n", music.Error());
        OpenOrFail();
        for (const std::string& path : {cut, gone}) {
            Require(music.Open(path.c_str()), music.Error());
            Require(audio.PlayMusic(music), audio.Error());
            if (path == gone) Require(unlink(path.c_str()) == 0, "not deleted");
            Until([] { return !audio.MusicPlaying(); }, "the music did not end");
        }
    });
    EXPECT_NE(r.log.find(": no audio device open to play with\n"), std::string::npos) << r.log;
    Samples heard;
    for (std::size_t i = 0; i + 1 < r.out.size(); i += 2)
        if (r.out[i] != 0 || r.out[i + 1] != 0) heard.insert(heard.end(), {r.out[i], r.out[i + 1]});
    ASSERT_EQ(long(heard.size()) / 2, 2 * frames) << "each plays its one second, no more";
    for (long i = 0; i < 2 * frames; i += 997) {
        std::int16_t left = 0, right = 0;
        Numbered(i % frames, left, right);
        EXPECT_EQ(heard[std::size_t(2 * i)], left) << "frame " << i;
        EXPECT_EQ(heard[std::size_t(2 * i + 1)], right) << "frame " << i;
    }
}

}  // namespace
