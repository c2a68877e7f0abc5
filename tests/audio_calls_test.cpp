// What Audio asks of the media wrapper, against the recording stand-in: the
// mixer's exact format, volume and panning set before a voice starts, and a
// failed open undone, all of which a real device would hide.
#include "audio/audio.h"
#include "audio/levels.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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
