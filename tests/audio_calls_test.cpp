// What Audio asks of the media wrapper, against the recording stand-in: the
// mixer's exact format, volume and panning set before a voice starts, and a
// failed open undone, all of which a real device would hide.
#include "audio/audio.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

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
        EXPECT_FALSE(audio.Playing(0));
        EXPECT_FALSE(audio.IsOpen());
        audio.Close();
        EXPECT_EQ(standin::calls, std::vector<std::string>{})
            << (opened ? "after Close" : "before Open");
    }
}

}  // namespace
