// The edges of a recording: its numbers at their limits (a clock may jump
// anywhere in 64 bits), a program that ignores the quit request at the end
// of a replay, the frames BC_CAPTURE_FRAMES names, one frame included; and
// a gamepad, played on SDL's virtual joystick while recording, back frame
// for frame in the replay without one. Programs run in child processes on
// SDL's dummy video driver.
#include "display/screen.h"
#include "input/gamepads.h"
#include "input/input.h"
#include "media/csdl.h"
#include "media/replay.h"
#include "media/replay_file.h"
#include "tests/support/child_process.h"
#include "tests/support/replay_checked.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_pad.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>

namespace {

void Headless()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Every value a difference can take, written and read back whole: the
// zigzag of INT64_MIN and INT64_MAX takes all ten bytes of a varint.
TEST(ReplayNumbers, EverySigned64BitValueRoundTrips)
{
    const std::int64_t values[] = {0,
                                   1,
                                   -1,
                                   63,
                                   64,
                                   -64,
                                   -65,
                                   INT32_MIN,
                                   INT32_MAX,
                                   INT64_MIN,
                                   INT64_MAX,
                                   INT64_MIN + 1,
                                   INT64_MAX - 1,
                                   std::int64_t(1) << 62,
                                   -(std::int64_t(1) << 62)};
    std::string bytes;
    for (const std::int64_t v : values) replay::PutSigned(bytes, v);
    replay::PutVarint(bytes, UINT64_MAX);
    replay::Cursor in(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    for (const std::int64_t v : values) {
        std::int64_t got = 0;
        ASSERT_TRUE(in.Signed(got)) << v << " does not read back";
        EXPECT_EQ(got, v);
    }
    std::uint64_t widest = 0;
    ASSERT_TRUE(in.Varint(widest));
    EXPECT_EQ(widest, UINT64_MAX);
    EXPECT_TRUE(in.Done());
    // Eleven bytes are no varint of 64 bits.
    const unsigned char eleven[] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
                                    0x80, 0x80, 0x80, 0x80, 0x01};
    replay::Cursor past(eleven, sizeof eleven);
    std::uint64_t value = 0;
    EXPECT_FALSE(past.Varint(value));
}

// A clock that jumps from one end of 64 bits to the other between reads
// replays to the same readings.
TEST(ReplayNumbers, AClockJumpAcrossTheWholeRangeReplays)
{
    TempFolder folder("bc-replay-edges");
    const std::string file = folder.path() + "/jump.replay";
    const auto run = [&](const char* variable) {
        return RunInChild([&] {
            Headless();
            setenv(variable, file.c_str(), 1);
            screen.Open("replay edges", 32, 24);
            for (const std::int64_t real : {INT64_MIN, INT64_MAX, std::int64_t(0), INT64_MIN}) {
                std::printf("%lld ", (long long)replay::Time(replay::Clock, real));
                (void)replay::Time(replay::Ticks, 0);  // ends the run of clock reads
                screen.Present();
            }
            std::printf("\n");
            std::fflush(stdout);
            screen.Close();
        });
    };
    const ChildResult recorded = run("BC_RECORD");
    ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    const ChildResult replayed = run("BC_REPLAY");
    ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsRecorded(replayed, recorded));
}

// A damaged file's frame times at the ends of 64 bits: the replay goes on,
// and its GIF, whose delays come from those times, is whole.
TEST(ReplayNumbers, FrameTimesAtTheLimitsGiveAWholeGif)
{
    TempFolder folder("bc-replay-edges");
    const std::string file = folder.path() + "/times.replay", gif = folder.path() + "/times.gif";
    std::string bytes(replay::kMagic, sizeof replay::kMagic);
    bytes.push_back(char(replay::kVersion));
    const std::string name = "replay_edges_test";
    replay::PutVarint(bytes, name.size());
    bytes += name;
    replay::PutVarint(bytes, 32);
    replay::PutVarint(bytes, 24);
    for (const std::int64_t change :
         {INT64_MAX, std::int64_t(1), std::int64_t(-7), INT64_MIN, std::int64_t(3)}) {
        bytes += std::string{char(replay::Poll), '\0', char(replay::Frame)};
        replay::PutSigned(bytes, change);
    }
    bytes.push_back(char(replay::End));
    std::ofstream(file, std::ios::binary) << bytes;
    const ChildResult replayed = RunInChild([&] {
        Headless();
        setenv("BC_REPLAY", file.c_str(), 1);
        setenv("BC_CAPTURE_GIF", gif.c_str(), 1);
        screen.Open("replay edges", 32, 24);
        screen.CreateBuffer();
        for (int f = 0; f < 5; ++f) {
            SDL_Event event;
            while (sdl.PollEvent(&event) != 0) {}
            screen.Clear(Color(std::uint8_t(40 * f), 0, 0));
            screen.Present();
        }
        screen.Close();
    });
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 0) << replayed.out << replayed.err;
    int error = 0;
    GifFileType* clip = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(DGifSlurp(clip), GIF_OK);
    EXPECT_GE(clip->ImageCount, 1);
    for (int i = 0; i < clip->ImageCount; ++i) {
        GraphicsControlBlock control{};
        (void)DGifSavedExtensionToGCB(clip, i, &control);
        EXPECT_GE(control.DelayTime, 2) << i;
    }
    (void)DGifCloseFile(clip, &error);
}

// At the end of a replay the program is asked to quit; one that goes on
// presenting is ended after 120 frames more, with one line.
TEST(ReplayEnd, AProgramThatWillNotQuitIsEndedAfter120FramesMore)
{
    TempFolder folder("bc-replay-edges");
    const std::string file = folder.path() + "/five.replay";
    const auto run = [&](const char* variable, int frames) {
        return RunInChild([=] {
            Headless();
            setenv(variable, file.c_str(), 1);
            screen.Open("replay edges", 32, 24);
            for (int f = 0; f < frames; ++f) {
                SDL_Event event;
                while (sdl.PollEvent(&event) != 0) {}
                screen.Present();
                std::printf("presented %d\n", f + 1);
                std::fflush(stdout);
            }
            screen.Close();
        });
    };
    const ChildResult recorded = run("BC_RECORD", 5);
    ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    const ChildResult replayed = run("BC_REPLAY", 1000);
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 1);
    const std::string tail = "presented 125\nError in Replay : the program did not quit at the end "
                             "of the recording (frame 5)\n";
    ASSERT_GE(replayed.out.size(), tail.size()) << replayed.out;
    EXPECT_EQ(replayed.out.substr(replayed.out.size() - tail.size()), tail);
}

// The pad plugged in at frame 3, A pressed at 8 and released at 12, the
// left stick swept from frame 6, unplugged at 30; what Input answers, each
// frame, printed.
void PlayPad(bool play)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    screen.Open("replay edges", 32, 24);
    SDL_Joystick* pad = nullptr;
    int device = -1;
    for (int f = 0; f < 36; ++f) {
        if (f == 0) (void)input.Gamepads();  // starts the pads
        if (play && f == 3) {
            device = AttachVirtualPad("virtual pad");
            pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        }
        if (pad != nullptr && (f == 8 || f == 12))
            SDL_JoystickSetVirtualButton(pad, GamepadA, f == 8 ? SDL_PRESSED : SDL_RELEASED);
        if (pad != nullptr && f >= 6)
            SDL_JoystickSetVirtualAxis(pad, 0, std::int16_t(f * 900 - 20000));
        if (pad != nullptr && f == 30) {
            SDL_JoystickClose(pad);
            pad = nullptr;
            (void)SDL_JoystickDetachVirtual(device);
        }
        SDL_PumpEvents();
        input.Update();
        std::printf("%d: pads %d A %d%d%d x %.5f\n", f, input.Gamepads(),
                    int(input.GamepadHeld(0, GamepadA)), int(input.GamepadPressed(0, GamepadA)),
                    int(input.GamepadReleased(0, GamepadA)),
                    double(input.GamepadAxis(0, GamepadLeftX)));
        screen.Present();
    }
    std::fflush(stdout);
    screen.Close();
}

TEST(ReplayGamepad, APadPlayedWhileRecordingComesBackInTheReplay)
{
    TempFolder folder("bc-replay-edges");
    const std::string file = folder.path() + "/pad.replay";
    const auto run = [&](const char* variable, bool play) {
        return RunInChild([=] {
            Headless();
            if (variable[0] != '\0') setenv(variable, file.c_str(), 1);
            PlayPad(play);
        });
    };
    const ChildResult recorded = run("BC_RECORD", true);
    ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    // The pad was there and did what it was told.
    ASSERT_NE(recorded.out.find("8: pads 1 A 110"), std::string::npos) << recorded.out;
    ASSERT_NE(recorded.out.find("12: pads 1 A 001"), std::string::npos) << recorded.out;
    ASSERT_NE(recorded.out.find("31: pads 0"), std::string::npos) << recorded.out;
    const ChildResult replayed = run("BC_REPLAY", false);
    ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsRecorded(replayed, recorded));
    // Without the recording the same program sees no pad.
    const ChildResult plain = run("", false);
    EXPECT_EQ(plain.out.find("pads 1"), std::string::npos) << plain.out;
}

std::set<std::string> Files(const std::string& path)
{
    std::set<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.insert(entry->d_name);
    closedir(dir);
    return names;
}

// BC_CAPTURE_FRAMES=A-B saves frames A to B of the eight presented, a single
// frame where A is B; a setting that is not such a range is one line.
TEST(Capture, TheRangeNamesTheFramesSaved)
{
    const struct {
        const char* range;
        std::set<std::string> frames;
    } rows[] = {
        {"5-5", {"frame-000005.png"}},
        {"0-0", {"frame-000000.png"}},
        {"6-100", {"frame-000006.png", "frame-000007.png"}},
        {"2-4", {"frame-000002.png", "frame-000003.png", "frame-000004.png"}},
        {"9-9", {}},
    };
    const char* const bad[] = {"5-4", "5", "-1-3", "a-b", "3-", "1-2x", "99999999999999999999-1"};
    TempFolder folder("bc-capture-range");
    const auto run = [&](const std::string& range, const std::string& into) {
        return RunInChild([&] {
            Headless();
            setenv("BC_CAPTURE", into.c_str(), 1);
            setenv("BC_CAPTURE_FRAMES", range.c_str(), 1);
            screen.Open("capture", 8, 4);
            screen.CreateBuffer();
            for (int f = 0; f < 8; ++f) screen.Present();
            screen.Close();
        });
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.range);
        const std::string into = folder.path() + "/" + std::to_string(n++);
        const ChildResult result = run(row.range, into);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        EXPECT_EQ(Files(into), row.frames);
    }
    for (const char* range : bad) {
        SCOPED_TRACE(range);
        const std::string into = folder.path() + "/" + std::to_string(n++);
        const ChildResult result = run(range, into);
        ASSERT_TRUE(result.exited);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, std::string("Error in Capture : BC_CAPTURE_FRAMES=") + range +
                                  " is not a range of frames like 0-99\n");
        EXPECT_TRUE(Files(into).empty());
    }
}

}  // namespace
