// What Audio asks of the media wrapper, against the recording stand-in: the
// mixer's exact format, volume and panning set before a voice starts, and a
// failed open undone, all of which a real device would hide.
#include "audio/audio.h"
#include "audio/levels.h"
#include "tests/support/recording_csdl.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

class AudioCalls : public ::testing::Test {
protected:
    void SetUp() override { standin::Reset(); }
    void TearDown() override { audio.Close(); }
};

TEST_F(AudioCalls, OpensTheMixerAt48kHzSigned16BitStereoWithNoChangesAllowed)
{
    ASSERT_TRUE(audio.Open());
    const std::vector<std::string> expected = {"InitSubSystem(0x10)", "GetCurrentAudioDriver()",
                                               "OpenAudioDevice(48000, 0x8010, 2, 1024, null, 0)",
                                               "AllocateChannels(32)"};
    EXPECT_EQ(standin::calls, expected);
    standin::calls.clear();
    EXPECT_TRUE(audio.Open());  // already open: nothing more
    EXPECT_TRUE(standin::calls.empty());
}

TEST_F(AudioCalls, AFailedOpenIsUndoneAndSaysWhy)
{
    for (const char* failing : {"CSDL::InitSubSystem", "CSDL::OpenAudioDevice"}) {
        standin::Reset();
        standin::failing = failing;
        EXPECT_FALSE(audio.Open()) << failing;
        EXPECT_STREQ(audio.Error(), "no audio: stand-in failure");
        const bool initialised = std::string(failing) != "CSDL::InitSubSystem";
        EXPECT_EQ(standin::calls.back() == "QuitSubSystem(0x10)", initialised) << failing;
        standin::calls.clear();
        audio.Close();  // not open: nothing to close
        EXPECT_TRUE(standin::calls.empty());
    }
}

TEST_F(AudioCalls, VolumeAndPanAreSetBeforeTheVoiceStarts)
{
    ASSERT_TRUE(audio.Open());
    const Sound tone = Sound::Tone({});
    standin::calls.clear();
    audio.Play(tone);  // the first Play makes the chunk over the samples
    EXPECT_EQ(standin::calls.front(), "QuickLoad_RAW(pixels, 38400)");
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double volume, pan;
        int loops;
        const char* volumeCall;
        const char* panCall;
        const char* playCall;
    } cases[] = {
        {1, 0, 0, "Volume(0, 128)", "SetPanning(0, 255, 255)", "PlayChannel(0, chunk, 0)"},
        {0.5, -1, 2, "Volume(0, 64)", "SetPanning(0, 255, 0)", "PlayChannel(0, chunk, 2)"},
        {7, 0.5, -1, "Volume(0, 128)", "SetPanning(0, 128, 255)", "PlayChannel(0, chunk, -1)"},
        {-1, 9, -7, "Volume(0, 0)", "SetPanning(0, 0, 255)", "PlayChannel(0, chunk, 0)"},
        // Not a number: silence and the centre. Infinities: the ends.
        {nan, nan, 0, "Volume(0, 0)", "SetPanning(0, 255, 255)", "PlayChannel(0, chunk, 0)"},
        {inf, inf, 0, "Volume(0, 128)", "SetPanning(0, 0, 255)", "PlayChannel(0, chunk, 0)"},
        {-inf, -inf, 0, "Volume(0, 0)", "SetPanning(0, 255, 0)", "PlayChannel(0, chunk, 0)"},
        {0.25, nan, 0, "Volume(0, 32)", "SetPanning(0, 255, 255)", "PlayChannel(0, chunk, 0)"},
        // To the nearest step: 0.7 is 89.6 steps.
        {0.7, 0.25, 0, "Volume(0, 90)", "SetPanning(0, 191, 255)", "PlayChannel(0, chunk, 0)"},
        {nan, 0.5, 0, "Volume(0, 0)", "SetPanning(0, 128, 255)", "PlayChannel(0, chunk, 0)"},
    };
    for (const auto& c : cases) {
        standin::calls.clear();
        PlayOptions play;
        play.volume = c.volume;
        play.pan = c.pan;
        play.loops = c.loops;
        EXPECT_GE(audio.Play(tone, play), 0);
        const std::vector<std::string> expected = {"Playing(0)", c.volumeCall, c.panCall,
                                                   c.playCall};
        EXPECT_EQ(standin::calls, expected);
    }
}

// The calls of `calls` that name `operation`.
std::vector<std::string> Named(const char* operation)
{
    std::vector<std::string> named;
    for (const std::string& call : standin::calls)
        if (call.rfind(std::string(operation) + "(", 0) == 0) named.push_back(call);
    return named;
}

// SetVolume and SetPan take every value as Play takes it, not a number and
// infinities included; a voice that has ended gets no call at all.
TEST_F(AudioCalls, SetVolumeAndSetPanTakeValuesAsPlayDoes)
{
    ASSERT_TRUE(audio.Open());
    const Sound tone = Sound::Tone({});
    for (const double v : {std::nan(""), HUGE_VAL, -HUGE_VAL, 7.0, -7.0, 0.25, -0.5}) {
        SCOPED_TRACE(v);
        standin::playing = false;
        standin::calls.clear();
        PlayOptions options;
        options.volume = options.pan = v;
        ASSERT_GE(audio.Play(tone, options), 0);
        const std::vector<std::string> volume = Named("Volume"), pan = Named("SetPanning");
        const int voice = audio.Play(tone);
        standin::playing = true;
        standin::calls.clear();
        audio.SetVolume(voice, v);
        audio.SetPan(voice, v);
        EXPECT_EQ(Named("Volume"), volume);
        EXPECT_EQ(Named("SetPanning"), pan);

        standin::playing = false;  // ended
        standin::calls.clear();
        audio.SetVolume(voice, v);
        audio.SetPan(voice, v);
        audio.SetVolume(-1, v);
        audio.SetPan(1 << 30, v);
        EXPECT_TRUE(Named("Volume").empty() && Named("SetPanning").empty());
    }
}

// The master volume scales every voice and the music, in the mixer's steps,
// and is taken as the voices' volumes are.
TEST_F(AudioCalls, TheMasterVolumeScalesEveryVoiceAndTheMusic)
{
    ASSERT_TRUE(audio.Open());
    const struct {
        double master;
        const char* voice;  // channel 0, played at volume 0.5
        const char* music;  // music at 1
    } cases[] = {{0.5, "Volume(0, 32)", "VolumeMusic(64)"},
                 {std::nan(""), "Volume(0, 0)", "VolumeMusic(0)"},
                 {HUGE_VAL, "Volume(0, 64)", "VolumeMusic(128)"},
                 {-1, "Volume(0, 0)", "VolumeMusic(0)"}};
    const Sound tone = Sound::Tone({});
    PlayOptions half;
    half.volume = 0.5;
    ASSERT_GE(audio.Play(tone, half), 0);
    for (const auto& c : cases) {
        standin::calls.clear();
        audio.SetMasterVolume(c.master);
        EXPECT_EQ(Named("Volume").size(), std::size_t(Audio::kVoices));
        EXPECT_EQ(Named("Volume").front(), c.voice);
        EXPECT_EQ(Named("VolumeMusic"), std::vector<std::string>{c.music});
    }
    audio.SetMasterVolume(1);
}

// The master volume set before Open is the one the device opens with, and a
// voice started then gets it.
TEST_F(AudioCalls, TheMasterVolumeSetBeforeOpenHoldsAfterOpen)
{
    audio.SetMasterVolume(0.25);
    EXPECT_EQ(audio.MasterVolume(), 0.25);
    ASSERT_TRUE(audio.Open());
    EXPECT_EQ(audio.MasterVolume(), 0.25);
    const Sound tone = Sound::Tone({});
    standin::calls.clear();
    ASSERT_GE(audio.Play(tone), 0);
    EXPECT_EQ(Named("Volume"), std::vector<std::string>{"Volume(0, 32)"});
    audio.Close();
    EXPECT_EQ(audio.MasterVolume(), 0.25);  // kept across Close
    audio.SetMasterVolume(1);
}

// Four frames of silence in a WAV in `folder`; its path.
std::string MusicFile(const TempFolder& folder)
{
    std::string path = folder.path() + "/music.wav";
    std::string wav = "RIFF....WAVEfmt ";
    for (const int byte : {16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0, 4, 0, 16, 0})
        wav += char(byte);
    wav += std::string("data\x10\0\0\0", 8) + std::string(16, '\0');
    std::ofstream(path, std::ios::binary) << wav;
    return path;
}

// Music's calls: the loops counted as the mixer counts plays, the fades in
// milliseconds, a paused music stopped at once rather than faded.
TEST_F(AudioCalls, MusicPlaysFadesAndStopsThroughTheMixersMusicCalls)
{
    Music music;
    EXPECT_FALSE(audio.PlayMusic(music));
    ASSERT_TRUE(audio.Open());
    EXPECT_FALSE(audio.PlayMusic(music));
    EXPECT_STREQ(audio.Error(), "no music: it is not open");
    const struct {
        int loops;
        double fadeIn;
        const char* call;
    } cases[] = {{0, 0, "FadeInMusic(music, 1, 0)"},
                 {2, 0.25, "FadeInMusic(music, 3, 250)"},
                 {-1, -3, "FadeInMusic(music, -1, 0)"},
                 {-9, std::nan(""), "FadeInMusic(music, 1, 0)"},
                 {1, HUGE_VAL, "FadeInMusic(music, 2, 3600000)"}};
    TempFolder folder("bc-calls");
    const std::string path = MusicFile(folder);
    standin::calls.clear();
    ASSERT_TRUE(music.Open(path.c_str())) << music.Error();
    // Where the toolkit decodes, the mixer is given its WAV stream and
    // the length comes from the decoder.
    const std::vector<std::string> opening =
        BC_SNDFILE ? std::vector<std::string>{"LoadWAVMusic(stream)"}
                   : std::vector<std::string>{"LoadMUS(" + path + ")", "MusicDuration(music)"};
    EXPECT_EQ(standin::calls, opening);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        standin::calls.clear();
        MusicOptions options;
        options.loops = c.loops;
        options.fadeIn = c.fadeIn;
        EXPECT_TRUE(audio.PlayMusic(music, options));
        EXPECT_EQ(standin::calls, (std::vector<std::string>{"VolumeMusic(128)", c.call}));
    }
    standin::calls.clear();
    audio.StopMusic(0.5);
    audio.PauseMusic();
    audio.StopMusic(0.5);  // paused: at once
    EXPECT_EQ(standin::calls,
              (std::vector<std::string>{"FadeOutMusic(500)", "PauseMusic()", "HaltMusic()"}));
    // A music played anew after a pause is not paused: it fades.
    audio.PauseMusic();
    ASSERT_TRUE(audio.PlayMusic(music));
    standin::calls.clear();
    audio.StopMusic(0.5);
    EXPECT_EQ(standin::calls, std::vector<std::string>{"FadeOutMusic(500)"});
    ASSERT_TRUE(audio.PlayMusic(music));
    standin::calls.clear();
    music.Close();  // while it plays: halted, then freed
    EXPECT_EQ(standin::calls, (std::vector<std::string>{"HaltMusic()", "FreeMusic(music)"}));
}

// A Music moved, by construction or assignment, leaves the one it came from
// closed: the mixer's music is freed once, by the last holder.
TEST_F(AudioCalls, AMovedMusicIsFreedOnce)
{
    ASSERT_TRUE(audio.Open());
    TempFolder folder("bc-calls");
    const std::string path = MusicFile(folder);
    Music first;
    ASSERT_TRUE(first.Open(path.c_str())) << first.Error();
    Music second(std::move(first));
    Music third;
    third = std::move(second);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from music's state is what is tested
    EXPECT_FALSE(first.IsOpen());
    // NOLINTNEXTLINE(bugprone-use-after-move): as above
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(third.IsOpen());
    standin::calls.clear();
    first.Close();
    second.Close();
    EXPECT_TRUE(standin::calls.empty());
    third.Close();
    EXPECT_EQ(standin::calls, std::vector<std::string>{"FreeMusic(music)"});
}

// Every call is harmless while the device is not open, before Open and after
// Close alike: no media call, no voice, nothing ends.
TEST_F(AudioCalls, EveryCallBeforeOpenAndAfterCloseMakesNoMediaCall)
{
    const Sound tone = Sound::Tone({});
    for (bool opened : {false, true}) {
        if (opened) {
            ASSERT_TRUE(audio.Open());
            audio.Close();
        }
        standin::calls.clear();
        EXPECT_EQ(audio.Play(tone), -1);
        audio.Stop(0);
        audio.Stop(-1);
        audio.StopAll();
        audio.SetVolume(0, 0.5);
        audio.SetPan(0, 0.5);
        audio.SetMasterVolume(0.5);
        audio.PauseMusic();
        audio.ResumeMusic();
        audio.StopMusic(0.5);
        EXPECT_FALSE(audio.MusicPlaying());
        EXPECT_FALSE(audio.Playing(0));
        EXPECT_FALSE(audio.IsOpen());
        audio.Close();
        EXPECT_EQ(standin::calls, std::vector<std::string>{})
            << (opened ? "after Close" : "before Open");
    }
}

// The one rule every level follows, whatever call it comes through: a NaN
// that reached the mixer would come out as whatever the conversion to an
// integer makes of it (0 on x86 by chance).
TEST(AudioLevels, EveryDoubleComesIntoRange)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    const struct {
        double in, unit, pan;
    } cases[] = {
        {nan, 0, 0},       {-nan, 0, 0},
        {inf, 1, 1},       {-inf, 0, -1},
        {0, 0, 0},         {1, 1, 1},
        {-1, 0, -1},       {0.25, 0.25, 0.25},
        {-0.25, 0, -0.25}, {1.5, 1, 1},
        {-1.5, 0, -1},     {1e308, 1, 1},
        {-1e308, 0, -1},   {4.9e-324, 4.9e-324, 4.9e-324},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClampUnit(c.in), c.unit) << c.in;
        EXPECT_EQ(ClampPan(c.in), c.pan) << c.in;
    }
}

}  // namespace
