// Record and replay inside one small program of the test's own, on SDL's
// real event queue (dummy driver): each run in a child process, since
// BC_RECORD and BC_REPLAY are read once a process. The recording run's view
// of the door (every event's bytes, the clocks, the frame clock's measures)
// must come back whole in its replay; a replay that asks for something else
// ends with one line; and the reader refuses damaged files with one line.
#include "audio/audio.h"
#include "display/screen.h"
#include "input/frame_clock.h"
#include "input/input.h"
#include "media/csdl.h"
#include "media/replay.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/png.h"
#include "tests/support/replay_checked.h"
#include "tests/support/temp_folder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// SDL's dummy video driver with its software renderer: a real event queue
// and window calls, and no graphics driver loaded (whose own allocations
// the leak checker of the sanitizer build would see).
void Headless()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
}

// The events a user could give in frame f: every kind the codec keeps,
// with a dropped file's name, whose pointer SDL hands over.
void PushEvents(int f)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 10 + f * 7;
    e.motion.y = 40 - f;
    e.motion.xrel = 7;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = f % 2 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.state = f % 2 == 0 ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "f%d\xc3\xa9", f);
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = f - 2;
    SDL_PushEvent(&e);
    e = SDL_Event{};  // a finger: down, moved, lifted, frame by frame
    e.type = f % 3 == 0 ? SDL_FINGERDOWN : f % 3 == 1 ? SDL_FINGERMOTION : SDL_FINGERUP;
    e.tfinger.touchId = 3;
    e.tfinger.fingerId = 100 + f / 3;
    e.tfinger.x = 0.125f * float(f % 8);
    e.tfinger.y = 0.75f;
    e.tfinger.pressure = 1.0f;
    SDL_PushEvent(&e);
    if (f == 2) {
        e = SDL_Event{};
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup("/home/someone/a picture.png");
        SDL_PushEvent(&e);
    }
}

// Prints everything the door gives: each event's bytes (a dropped name as
// its text), the clocks, the frame clock's measures. `mismatch`: the frame
// in which it asks for a counter where it polled before.
void Scenario(bool push, int frames, int mismatch = -1)
{
    screen.Open("replay scenario", 64, 48);
    screen.CreateBuffer();
    FrameClock clock(500.0);
    bool quit = false;
    for (int f = 0; f < frames && !quit; ++f) {
        if (push) PushEvents(f);
        if (f == mismatch) (void)sdl.GetPerformanceCounter();
        SDL_Event event;
        while (sdl.PollEvent(&event) != 0) {
            std::printf("event %x:", event.type);
            if (event.type == SDL_DROPFILE) {
                std::printf(" dropped '%s'", event.drop.file);
                SDL_free(event.drop.file);
                event.drop.file = nullptr;
            }
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&event);
            for (std::size_t i = 0; i < sizeof event; ++i) std::printf("%02x", bytes[i]);
            std::printf("\n");
            quit = quit || event.type == SDL_QUIT;
        }
        std::printf("counter %llu frequency %llu ticks %u\n",
                    (unsigned long long)sdl.GetPerformanceCounter(),
                    (unsigned long long)sdl.GetPerformanceFrequency(), sdl.GetTicks());
        clock.Wait();
        std::printf("frame %d seconds %.9f fps %.6f missed %lld\n", f, clock.FrameSeconds(),
                    clock.Fps(), (long long)clock.Missed());
        screen.Present();
    }
    std::fflush(stdout);
    screen.Close();
}

// Idle frames: nothing but an empty poll and the present, but in frame 100,
// where the user does something.
void Idle(bool push)
{
    screen.Open("replay scenario", 64, 48);
    for (int f = 0; f < 200; ++f) {
        if (push && f == 100) PushEvents(3);
        SDL_Event event;
        while (sdl.PollEvent(&event) != 0) std::printf("event %x at frame %d\n", event.type, f);
        screen.Present();
    }
    std::fflush(stdout);
    screen.Close();
}

ChildResult RunScenario(const std::string& variable, const std::string& file, bool push, int frames,
                        int mismatch = -1)
{
    return RunInChild([=] {
        Headless();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (!variable.empty()) setenv(variable.c_str(), file.c_str(), 1);
        Scenario(push, frames, mismatch);
    });
}

void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.path().empty());
        recorded = RunScenario("BC_RECORD", file, true, kFrames);
        ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    }
    static constexpr int kFrames = 5;
    TempFolder folder{"bc-replay"};
    std::string file = folder.path() + "/run.replay";
    ChildResult recorded;
};

TEST_F(Replay, GivesTheProgramEverythingTheRecordingSawInOrder)
{
    ASSERT_NE(recorded.out.find("dropped '/home/someone/a picture.png'"), std::string::npos)
        << recorded.out;
    ASSERT_NE(recorded.out.find("event 300:"), std::string::npos) << "no key event came";
    ASSERT_NE(recorded.out.find("event 700:"), std::string::npos) << "no finger came";
    ASSERT_NE(recorded.out.find("event 702:"), std::string::npos) << "no finger moved";
    const ChildResult replayed = RunScenario("BC_REPLAY", file, false, kFrames);
    ASSERT_TRUE(replayed.exited) << replayed.err;
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(replayed.err, "");
    // Without the recording the same program sees none of those events.
    const ChildResult plain = RunScenario("", "", false, kFrames);
    EXPECT_EQ(plain.out.find("dropped"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("event 300:"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("event 700:"), std::string::npos) << plain.out;
}

TEST_F(Replay, EndsInAQuitRequestAfterTheLastFrame)
{
    const ChildResult replayed = RunScenario("BC_REPLAY", file, false, kFrames + 3);
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 0);
    ASSERT_EQ(replayed.out.compare(0, recorded.out.size(), recorded.out), 0) << replayed.out;
    const std::string after = replayed.out.substr(recorded.out.size());
    EXPECT_EQ(after.rfind("event 100:", 0), 0u) << "no quit after the end: " << after;
    EXPECT_NE(after.find("frame 5 "), std::string::npos) << after;
    EXPECT_EQ(after.find("frame 6 "), std::string::npos) << "the program went on: " << after;
}

TEST_F(Replay, AskingForAnotherValueEndsWithOneLineNamingTheCallAndTheFrame)
{
    const ChildResult replayed = RunScenario("BC_REPLAY", file, false, kFrames, 2);
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 1);
    // The program read the counter itself (no toolkit call to name); the
    // recording holds what input.Update reads.
    const std::string line =
        "Error in Replay : at frame 2 the program read the performance counter where the "
        "recording has the next events (input.Update) (CSDL::GetPerformanceCounter; the "
        "recording: CSDL::PollEvent)\n";
    ASSERT_GE(replayed.out.size(), line.size());
    EXPECT_EQ(replayed.out.substr(replayed.out.size() - line.size()), line);
    EXPECT_EQ(replayed.out.find("frame 2 seconds"), std::string::npos);
}

// Each idle frame repeats one of the latest: one byte in the file.
TEST(ReplayIdle, IdleFramesTakeAByteEachAndReplayTheSame)
{
    TempFolder folder("bc-replay");
    const std::string file = folder.path() + "/idle.replay";
    const auto run = [&](const char* variable, bool push) {
        return RunInChild([=] {
            Headless();
            setenv(variable, file.c_str(), 1);
            Idle(push);
        });
    };
    const ChildResult recorded = run("BC_RECORD", true);
    ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    ASSERT_NE(recorded.out.find("event 400 at frame 100"), std::string::npos) << recorded.out;
    const std::string bytes = FileBytes(file);
    replay::Summary summary;
    ASSERT_TRUE(Checked(bytes, summary));
    EXPECT_EQ(summary.frames, 200);
    EXPECT_LT(bytes.size(), 200u + 400u) << "idle frames are not one byte each";
    const ChildResult replayed = run("BC_REPLAY", false);
    ASSERT_TRUE(replayed.exited);
    EXPECT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}

// A device that failed while recording gives its reason in the replay too,
// though the replay's silent driver opens: the first row fails SDL's audio
// start, the second the device's open.
TEST(ReplayAudio, AFailedOpenSaysTheRecordedReasonAgain)
{
    TempFolder folder("bc-replay");
    const std::string file = folder.path() + "/audio.replay";
    const std::string nowhere = folder.path() + "/no/such/folder/out.raw";
    const struct {
        const char* driver;
        const char* call;
    } rows[] = {{"bogus", "InitSubSystem"}, {"disk", "OpenAudioDevice"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.call);
        const auto run = [&](const char* variable) {
            return RunInChild([=] {
                Headless();
                setenv("SDL_AUDIODRIVER", row.driver, 1);
                setenv("SDL_DISKAUDIOFILE", nowhere.c_str(), 1);
                setenv(variable, file.c_str(), 1);
                screen.Open("replay scenario", 64, 48);
                std::printf("open %d: %s\n", int(audio.Open()), audio.Error());
                for (int f = 0; f < 3; ++f) screen.Present();
                std::fflush(stdout);
                audio.Close();
                screen.Close();
            });
        };
        const ChildResult recorded = run("BC_RECORD");
        ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
        ASSERT_EQ(recorded.out.rfind("open 0: no audio: ", 0), 0u) << recorded.out;
        ASSERT_GT(recorded.out.size(), std::strlen("open 0: no audio: \n")) << "no reason given";
        const ChildResult replayed = run("BC_REPLAY");
        ASSERT_NO_FATAL_FAILURE(ExpectReplayedAsRecorded(replayed, recorded));
    }
}

// A program's own clip: StartGif, three frames of other colours, StopGif;
// refused with one line where the file cannot be made, and StopGif without
// a clip is false.
// The music's answers go through the door too: a replay, which skips the
// sleeps and plays on the silent driver, sees the music playing and ending
// at the frames the recording saw, whatever the device does meanwhile.
TEST(ReplayMusic, WhetherTheMusicPlaysComesBackFrameForFrame)
{
    TempFolder folder("bc-replay-music");
    const std::string wav = folder.path() + "/music.wav", file = folder.path() + "/music.replay";
    // 100 ms of silence, 48 kHz stereo: long enough that the recording run's
    // first frame still finds it playing on a loaded machine, short enough
    // to end within the run's 600 ms.
    std::string bytes = "RIFF....WAVEfmt ";
    for (const int byte : {16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0, 4, 0, 16, 0})
        bytes += char(byte);
    bytes += std::string("data\x00\x4B\0\0", 8) + std::string(std::size_t(4800) * 4, '\0');
    Write(wav, bytes);
    const auto run = [&](const char* variable) {
        return RunInChild([&] {
            Headless();
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", (folder.path() + "/out.raw").c_str(), 1);
            setenv(variable, file.c_str(), 1);
            screen.Open("replay scenario", 64, 48);
            const bool open = audio.Open();
            Music music;
            const bool opened = music.Open(wav.c_str());
            std::printf("open %d %d %d: ", int(open), int(opened), int(audio.PlayMusic(music)));
            FrameClock clock(500.0);
            for (int f = 0; f < 300; ++f) {
                std::printf("%d", int(audio.MusicPlaying()));
                clock.Wait();
                screen.Present();
            }
            std::printf("\n");
            std::fflush(stdout);
            music.Close();
            audio.Close();
            screen.Close();
        });
    };
    const ChildResult recorded = run("BC_RECORD");
    ASSERT_TRUE(recorded.exited && recorded.status == 0) << recorded.out << recorded.err;
    ASSERT_EQ(recorded.out.rfind("open 1 1 1: 1", 0), 0u) << recorded.out;
    ASSERT_NE(recorded.out.find("10"), std::string::npos) << "the music did not end in the run";
    const ChildResult replayed = run("BC_REPLAY");
    ASSERT_TRUE(replayed.exited && replayed.status == 0) << replayed.out << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
}

// A frame of 256 colours is kept exactly, every pixel; one of 257 gets a
// palette of its own, each pixel near its own colour. The frames are 30 ms
// apart: closer ones would be merged into one.
TEST(ScreenGif, UpTo256ColoursAreExactAndMoreGetAPaletteOfTheirOwn)
{
    TempFolder folder("bc-gif");
    const std::string clip = folder.path() + "/colours.gif";
    const auto colour = [](int i) {
        return Color(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7 + i / 256));
    };
    const ChildResult run = RunInChild([&] {
        Headless();
        screen.Open("clip", 32, 16);
        screen.CreateBuffer();
        std::printf("start %d\n", screen.StartGif(clip.c_str()) ? 1 : 0);
        for (const int colours : {256, 257}) {
            for (int i = 0; i < 32 * 16; ++i) screen.SetPixel(i % 32, i / 32, colour(i % colours));
            screen.Present();
            SDL_Delay(30);
        }
        std::printf("stop %d\n", screen.StopGif() ? 1 : 0);
        screen.Close();
    });
    ASSERT_TRUE(run.exited && run.status == 0) << run.out << run.err;
    EXPECT_EQ(run.out, "start 1\nstop 1\n");
    int error = 0;
    GifFileType* gif = DGifOpenFileName(clip.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 2);
    for (int frame = 0; frame < 2; ++frame) {
        const SavedImage& image = gif->SavedImages[frame];
        int wrong = 0;
        for (int i = 0; i < 32 * 16; ++i) {
            const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[i]];
            const Color want = colour(i % (frame == 0 ? 256 : 257));
            const int slack = frame == 0 ? 0 : 8;
            if (std::abs(c.Red - int(want.Red())) > slack ||
                std::abs(c.Green - int(want.Green())) > slack ||
                std::abs(c.Blue - int(want.Blue())) > slack)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "frame " << frame;
    }
    DGifCloseFile(gif, &error);
}

// BC_CAPTURE saves what the window shows, as SavePng does: the buffer
// opaque, whatever alpha its pixels hold.
TEST(ScreenCapture, FramesAreSavedOpaque)
{
    TempFolder folder("bc-capture");
    const ChildResult run = RunInChild([&] {
        Headless();
        setenv("BC_CAPTURE", (folder.path() + "/frames").c_str(), 1);
        screen.Open("capture", 4, 2);
        screen.CreateBuffer();
        screen.Clear(Color(10, 20, 30, 0));
        screen.SetPixel(1, 1, Color(200, 100, 50, 128));
        screen.Present();
        screen.Close();
    });
    ASSERT_TRUE(run.exited && run.status == 0) << run.out << run.err;
    std::vector<std::uint32_t> argb;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPng(folder.path() + "/frames/frame-000000.png", argb, width, height));
    ASSERT_EQ(argb.size(), 8u);
    EXPECT_EQ(argb[0], 0xFF0A141Eu);
    EXPECT_EQ(argb[5], 0xFFC86432u);
}

// A StartGif while a clip is open finishes that clip first: both files are
// whole GIFs, each with its own frames.
TEST(ScreenGif, ANewStartGifFinishesTheClipBefore)
{
    TempFolder folder("bc-gif");
    const std::string first = folder.path() + "/first.gif", second = folder.path() + "/second.gif";
    const ChildResult run = RunInChild([&] {
        Headless();
        screen.Open("clip", 16, 8);
        screen.CreateBuffer();
        std::printf("start %d\n", screen.StartGif(first.c_str()) ? 1 : 0);
        for (const Color c : {Color(200, 0, 0), Color(0, 200, 0)}) {
            screen.Clear(c);
            screen.Present();
            SDL_Delay(30);  // closer frames would be merged into one
        }
        std::printf("start %d\n", screen.StartGif(second.c_str()) ? 1 : 0);
        screen.Clear(Color(0, 0, 200));
        screen.Present();
        std::printf("stop %d\n", screen.StopGif() ? 1 : 0);
        screen.Close();
    });
    ASSERT_TRUE(run.exited && run.status == 0) << run.out << run.err;
    EXPECT_EQ(run.out, "start 1\nstart 1\nstop 1\n");
    for (const auto& [path, frames] : {std::pair<std::string, int>{first, 2}, {second, 1}}) {
        SCOPED_TRACE(path);
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->ImageCount, frames);
        DGifCloseFile(gif, &error);
    }
}

TEST(ScreenGif, AClipHoldsTheFramesPresentedBetweenStartAndStop)
{
    TempFolder folder("bc-gif");
    const std::string clip = folder.path() + "/clip.gif";
    const std::string missing = folder.path() + "/no/such/folder/clip.gif";
    const ChildResult run = RunInChild([&] {
        Headless();
        screen.Open("clip", 16, 8);
        screen.CreateBuffer();
        screen.Present();  // before the clip: not in it
        std::printf("stop %d\n", screen.StopGif() ? 1 : 0);
        std::printf("missing %d %s\n", screen.StartGif(missing.c_str()) ? 1 : 0,
                    screen.SaveError());
        std::printf("start %d\n", screen.StartGif(clip.c_str()) ? 1 : 0);
        for (const Color c : {Color(200, 0, 0), Color(0, 200, 0), Color(0, 0, 200)}) {
            screen.Clear(c);
            screen.Present();
            SDL_Delay(30);  // closer frames would be merged into one
        }
        std::printf("stop %d\n", screen.StopGif() ? 1 : 0);
        screen.Clear(Color(255, 255, 255));
        screen.Present();  // after it: not in it either
        screen.Close();
    });
    ASSERT_TRUE(run.exited && run.status == 0) << run.out << run.err;
    EXPECT_EQ(run.out, "stop 0\nmissing 0 cannot write the GIF " + missing +
                           ": No such file or directory\nstart 1\nstop 1\n");
    int error = 0;
    GifFileType* gif = DGifOpenFileName(clip.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->SWidth, 16);
    EXPECT_EQ(gif->SHeight, 8);
    ASSERT_EQ(gif->ImageCount, 3);
    const GifByteType want[3][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}};
    for (int i = 0; i < 3; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifColorType c = image.ImageDesc.ColorMap->Colors[image.RasterBits[5]];
        EXPECT_EQ(c.Red, want[i][0]) << i;
        EXPECT_EQ(c.Green, want[i][1]) << i;
        EXPECT_EQ(c.Blue, want[i][2]) << i;
    }
    DGifCloseFile(gif, &error);
}

// A file cut anywhere replays to its last whole entry, says once on
// standard error that it was cut, and ends in the quit request; a cut
// through a frame's entries still gives every earlier frame.
TEST_F(Replay, ACutFileReplaysAsFarAsItGoes)
{
    const std::string whole = FileBytes(file);
    replay::Summary summary;
    ASSERT_TRUE(Checked(whole, summary));
    EXPECT_TRUE(summary.ended);
    EXPECT_FALSE(summary.cut);
    EXPECT_EQ(summary.frames, kFrames);
    EXPECT_EQ(summary.width, 64);
    EXPECT_EQ(summary.height, 48);
    EXPECT_EQ(summary.program, "replay_file_test");
    for (const std::size_t keep : {whole.size() - 1, whole.size() * 2 / 3, whole.size() / 3}) {
        SCOPED_TRACE(keep);
        const std::string cut = folder.path() + "/cut.replay";
        Write(cut, whole.substr(0, keep));
        const ChildResult replayed = RunScenario("BC_REPLAY", cut, false, kFrames);
        ASSERT_TRUE(replayed.exited);
        EXPECT_EQ(replayed.status, 0) << replayed.out;
        EXPECT_NE(replayed.err.find("without its end mark"), std::string::npos) << replayed.err;
        EXPECT_EQ(std::count(replayed.err.begin(), replayed.err.end(), '\n'), 1) << replayed.err;
        // Every frame the cut replay printed is the recording's, but for
        // the one the cut went through (its times from past the cut) and
        // the one that took the quit.
        std::vector<std::string> lines;
        for (std::size_t at = 0; (at = replayed.out.find("\nframe ", at)) != std::string::npos;) {
            const std::size_t end = replayed.out.find('\n', at + 1);
            lines.push_back(replayed.out.substr(at, end - at));
            at = end;
        }
        ASSERT_FALSE(lines.empty());
        for (std::size_t i = 0; i + 2 < lines.size(); ++i)
            EXPECT_NE(recorded.out.find(lines[i]), std::string::npos) << lines[i];
        EXPECT_GE(int(lines.size()), int(keep * kFrames / whole.size()) - 1);
    }
}

// Damaged, empty and foreign files, and settings that cannot work: one
// line each, and the program does not start.
TEST_F(Replay, BadFilesAndSettingsAreRefusedWithOneLine)
{
    const std::string whole = FileBytes(file);
    const std::string header = whole.substr(0, 8 + 1 + 1 + std::strlen("replay_file_test") + 2);
    struct Case {
        const char* name;
        std::string bytes;
        std::string line;  // after "Error in Replay : FILE "
    };
    std::string versioned = whole, first = whole;
    versioned[8] = 9;
    first[8] = 1;
    std::string unknown = header + std::string(1, char(0x7f));
    std::string afterEnd = whole + std::string(1, char(replay::Frame)) + std::string(1, '\0');
    // A mouse motion (type 0x400) whose mask names 16 words.
    std::string badEvent = header + std::string(1, char(replay::Poll)) + "\x80\x08\xff\xff\x03";
    std::string otherProgram = whole;
    otherProgram.replace(10, 6, "breako");
    // The window's width and height, one byte each after the program's name.
    const std::size_t sides = header.size() - 2;
    std::string wider = whole, taller = whole;
    wider[sides] = char(65);
    taller[sides + 1] = char(47);
    const Case cases[] = {
        {"empty", "", "is empty, not a recording"},
        {"foreign", std::string("GIF89a\x01\x00\x01\x00", 10),
         "is not a recording (it does not start with BCREPLAY)"},
        {"another version", versioned,
         "is a recording of format version 9; this build reads version 2"},
        {"format version 1", first,
         "is a recording of format version 1, made by an earlier build; this build reads "
         "version 2 (record the run again)"},
        {"cut in its header", whole.substr(0, 12), "is cut short inside its header"},
        {"an unknown entry", unknown,
         "is damaged at byte " + std::to_string(header.size() + 1) + " (an unknown entry)"},
        {"entries after the end", afterEnd, "is damaged: entries follow its end mark"},
        {"an event of more words than SDL's", badEvent,
         "is damaged at byte " + std::to_string(header.size() + 6) +
             " (an event with more words than SDL's)"},
        {"another program's", otherProgram,
         "is a recording of breako_file_test, not of replay_file_test"},
        {"another window's width", wider, "was recorded with a 65 x 48 window, not 64 x 48"},
        {"another window's height", taller, "was recorded with a 64 x 47 window, not 64 x 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path() + "/bad.replay";
        Write(path, c.bytes);
        const ChildResult replayed = RunScenario("BC_REPLAY", path, false, kFrames);
        ASSERT_TRUE(replayed.exited);
        EXPECT_EQ(replayed.status, 1);
        EXPECT_EQ(replayed.out, "Error in Replay : " + path + " " + c.line + "\n");
    }
    const std::string missing = folder.path() + "/no/such/folder/run.replay";
    const std::string both = folder.path() + "/both.replay";
    const struct {
        std::vector<std::string> set;
        std::string line;
    } settings[] = {
        {{"BC_RECORD", missing},
         "Error in Record : " + missing + " cannot be written: No such file or directory\n"},
        {{"BC_REPLAY", missing},
         "Error in Replay : " + missing + " cannot be read: No such file or directory\n"},
        {{"BC_RECORD", both, "BC_REPLAY", file},
         "Error in Replay : BC_RECORD and BC_REPLAY are both set; a run records or replays\n"},
        {{"BC_RECORD", folder.path()},
         "Error in Record : " + folder.path() + " cannot be written: Is a directory\n"},
        {{"BC_REPLAY", folder.path()},
         "Error in Replay : " + folder.path() + " cannot be read: Is a directory\n"},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.line);
        const ChildResult run = RunInChild([&] {
            Headless();
            for (std::size_t i = 0; i + 1 < s.set.size(); i += 2)
                setenv(s.set[i].c_str(), s.set[i + 1].c_str(), 1);
            Scenario(true, kFrames);
        });
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, s.line) << "the program started";
        EXPECT_NE(access(both.c_str(), F_OK), 0) << "a recording was begun";
    }
    EXPECT_EQ(FileBytes(file), whole) << "the recording changed";
}

}  // namespace
