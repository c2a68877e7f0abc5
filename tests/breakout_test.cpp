// The breakout example: headless autoplay runs that must repeat exactly for
// one seed and differ for another, and a real game under Xvfb driven
// through XTest (arrow keys and the mouse move the paddle, Space serves,
// Escape quits).
#include "tests/support/png.h"
#include "tests/support/program_ends.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_session.h"
#include "tests/support/xvfb_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What one headless run leaves behind. The defaults stand for "nothing seen": a score of -1 means
// the output held no score, and an empty picture means no 640 x 480 PNG could be read.
struct Autoplay {
    bool ended = false;
    int status = -1;
    int score = -1;
    std::vector<std::uint32_t> picture;
    std::string out, err;
};

// Runs the game to its end, or for at most 40 s, and gathers its results without asserting
// anything, so the caller checks ended and status before trusting the rest. The pixels are in
// memory on return, so a second run with the same seed and folder can write to the same file name
// without touching the first run's result.
Autoplay RunAutoplay(const std::string& folder, const std::string& seed, const char* frames,
                     const std::vector<std::string>& extra = {})
{
    const std::string file = folder + "/seed-" + seed + ".png";
    std::vector<std::string> args = {"--seed", seed, "--autoplay", frames, "--out", file};
    args.insert(args.end(), extra.begin(), extra.end());
    ChildProgram program(BC_BREAKOUT, args, {"SDL_VIDEODRIVER=offscreen", "DISPLAY"});
    Autoplay run;
    run.ended = program.Wait(std::chrono::seconds(40));
    run.status = program.status();
    run.out = program.Out();
    run.err = program.Err();
    // The number is read from just past the six characters of "score ": "score 120" gives 120.
    // strtol yields 0 where no digits follow, so -1 remains just when the word itself is absent.
    const std::size_t at = run.out.find("score ");
    if (at != std::string::npos)
        run.score = int(std::strtol(run.out.c_str() + at + 6, nullptr, 10));
    int w = 0, h = 0;
    // An unreadable file and a picture of the wrong size both end as an empty vector, so callers
    // have one thing to test.
    if (!ReadPng(file, run.picture, w, h) || w != 640 || h != 480) run.picture.clear();
    return run;
}

TEST(BreakoutAutoplay, OneSeedPlaysTheSameGameTwiceAndAnotherSeedAnother)
{
    TempFolder folder("bc-breakout");
    ASSERT_FALSE(folder.path().empty());
    const Autoplay first = RunAutoplay(folder.path(), "7", "600");
    ASSERT_TRUE(first.ended) << "still running after 40 s";
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    ASSERT_FALSE(first.picture.empty()) << "no 640 x 480 picture saved\n" << first.out;
    // Being above 0 also rules out the -1 of a missing score, and shows that something happened in
    // the game the two runs are compared on.
    EXPECT_GT(first.score, 0) << first.out;

    // Same seed, same frames: the same picture, pixel for pixel.
    const Autoplay same = RunAutoplay(folder.path(), "7", "600");
    ASSERT_TRUE(same.ended);
    ASSERT_EQ(same.status, 0) << same.out << same.err;
    // Compared inside EXPECT_TRUE so that a failure prints the sentence and not a dump of pixel
    // values.
    EXPECT_TRUE(same.picture == first.picture) << "seed 7 played differently the second time";
    EXPECT_EQ(same.score, first.score);

    // The scores of the two seeds are not compared, since different games can end on equal scores;
    // the pictures decide.
    const Autoplay other = RunAutoplay(folder.path(), "8", "600");
    ASSERT_EQ(other.status, 0) << other.out << other.err;
    // Without this an empty picture would count as different from the first, and the next check
    // would pass for the wrong reason.
    ASSERT_FALSE(other.picture.empty());
    EXPECT_FALSE(other.picture == first.picture) << "seed 8 drew what seed 7 drew";
}

TEST(BreakoutAutoplay, RecordsEveryFrame)
{
    TempFolder folder("bc-breakout");
    ASSERT_FALSE(folder.path().empty());
    const Autoplay run = RunAutoplay(folder.path(), "3", "5", {"--record", folder.path()});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // Frames are numbered from 0 with five digits, so five frames are frame-00000.png to
    // frame-00004.png.
    for (int frame = 0; frame < 5; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPng(folder.path() + name, pixels, w, h)) << name;
    }
    // access returns 0 when the file exists, so any other result here means that it is absent.
    EXPECT_NE(access((folder.path() + "/frame-00005.png").c_str(), F_OK), 0)
        << "a sixth frame for five frames of play";
}

TEST(BreakoutAutoplay, AFolderItCannotRecordIntoEndsItWithOneLine)
{
    TempFolder folder("bc-breakout");
    ASSERT_FALSE(folder.path().empty());
    // A hundred frames are asked for so that a game which carried on after the first failed save
    // would have many chances to report it again; the count below would then exceed one.
    const Autoplay run =
        RunAutoplay(folder.path(), "3", "100", {"--record", folder.path() + "/missing"});
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1) << run.out;
    std::size_t lines = 0;
    // Counts the occurrences by searching again from one character past the last match; starting
    // at the match itself would find it for ever.
    for (std::size_t at = run.out.find("not saved: "); at != std::string::npos;
         at = run.out.find("not saved: ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "one reason, then the end\n" << run.out;
    EXPECT_NE(run.out.find("No such file or directory"), std::string::npos) << run.out;
}

TEST(BreakoutArguments, HelpAndBadArguments)
{
    ChildProgram help(BC_BREAKOUT, {"--help"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_TRUE(help.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(help.status(), 0);
    EXPECT_NE(help.Out().find("usage: breakout"), std::string::npos) << help.Out();
    // Each case and the line it ends with; a number past long's range is
    // refused rather than read as the largest long.
    const struct {
        std::vector<std::string> args;
        // The text that standard error must begin with. A beginning is enough, which is why the
        // 20-digit numbers are cut to '9999' and the whole-number cases stop in the middle of the
        // bracket.
        std::string line;
    } cases[] = {
        {{"--bogus"}, "breakout: bad argument '--bogus'\n"},
        {{"--autoplay"}, "breakout: bad argument '--autoplay'\n"},
        {{"--autoplay", "-3"}, "breakout: bad argument '--autoplay -3' (a whole number"},
        {{"--seed", "x"}, "breakout: bad argument '--seed x' (a whole number"},
        {{"--seed", "99999999999999999999"}, "breakout: bad argument '--seed 9999"},
        {{"--autoplay", "99999999999999999999"}, "breakout: bad argument '--autoplay 9999"},
    };
    for (const auto& c : cases) {
        ChildProgram bad(BC_BREAKOUT, c.args, {"SDL_VIDEODRIVER=offscreen"});
        ASSERT_TRUE(bad.Wait(std::chrono::seconds(10)));
        // Bad arguments end with 2, which keeps them apart from the 1 of a run that could not save
        // its frames.
        EXPECT_EQ(bad.status(), 2) << c.args[0];
        // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
        // with" test: 0 if the text begins with the line, npos otherwise.
        EXPECT_EQ(bad.Err().rfind(c.line, 0), 0u) << bad.Err();
        EXPECT_NE(bad.Err().find("usage: breakout"), std::string::npos) << bad.Err();
    }
}

// Heard through SDL's disk audio driver: --watch serves at once, so its
// output has sound within the first second; --mute's has none, and
// --autoplay opens no device at all (its file is never written).
TEST(BreakoutSound, TheGameIsHeardUnlessMuted)
{
    TempFolder folder("bc-breakout-sound");
    const struct {
        std::vector<std::string> args;
        // Whether the file holds any byte other than zero, and whether it exists at all; the two
        // are checked separately below.
        bool heard, written;
    } cases[] = {{{"--watch"}, true, true},
                 {{"--watch", "--mute"}, false, false},
                 {{"--autoplay", "120", "--out", folder.path() + "/last.png"}, false, false}};
    for (const auto& c : cases) {
        // The address difference is the case's index, so the files are out-0.raw, out-1.raw and
        // out-2.raw. With one shared name, the file of the first case would still be there when
        // the silent cases check that none was written.
        const std::string file = folder.path() + "/out-" + std::to_string(&c - cases) + ".raw";
        ChildProgram program(BC_BREAKOUT, c.args,
                             {"SDL_VIDEODRIVER=offscreen", "DISPLAY", "SDL_AUDIODRIVER=disk",
                              "SDL_DISKAUDIOFILE=" + file});
        // --watch plays on until told to stop, so it gets time to make sound and then a signal;
        // --autoplay ends by itself after its 120 frames.
        if (c.args[0] == "--watch") {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            program.Signal(SIGTERM);  // SDL turns it into a quit
        }
        // The file is opened after the program has ended, so nothing is still being written to it
        // while it is read.
        ASSERT_TRUE(program.Wait(std::chrono::seconds(20))) << c.args[0];
        EXPECT_EQ(program.status(), 0) << program.Out() << program.Err();
        std::FILE* in = std::fopen(file.c_str(), "rb");
        EXPECT_EQ(in != nullptr, c.written) << c.args[0] << (c.args.size() > 1 ? c.args[1] : "");
        bool heard = false;
        // Silence is taken to be all zero bytes. b is an int so that EOF stays distinct from a
        // byte of 0xFF, and a missing file skips the loop and counts as not heard.
        for (int b = 0; in != nullptr && (b = std::fgetc(in)) != EOF;) heard = heard || b != 0;
        if (in != nullptr) std::fclose(in);
        EXPECT_EQ(heard, c.heard) << c.args[0];
    }
}

// Runs the game in a real window on the fixture's X server. The helpers learn the game's state
// from captured pixels alone, so they depend on its layout and colours: a change to the paddle's
// row or colour, or to the background, has to be made here too.
class BreakoutWindow : public XvfbTest {
protected:
    // The paddle's centre, read off the window's paddle row; -1 when the
    // row shows no paddle.
    int PaddleCentre()
    {
        // Finds the first and last pixel of the paddle's colour in row 445 and takes the middle.
        // last is inside the paddle, hence the + 1: columns 280 to 359 give (280 + 359 + 1) / 2 =
        // 320. The mask drops the top byte, which is no part of the colour.
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot =
            client.Capture(client.CurrentWindow("Breakout"), w, h);
        // The size is checked before indexing, since row 445 has to lie inside the capture. The -1
        // lets a polling caller simply try again.
        if (w != 640 || h != 480) return -1;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
            if ((shot[std::size_t(x) + 445 * std::size_t(w)] & 0xFFFFFF) == 0xDCE1EB) {
                if (first < 0) first = x;
                last = x;
            }
        return first < 0 ? -1 : (first + last + 1) / 2;
    }

    // Polls the paddle until `done(centre)` or the deadline.
    template <class Done>
    int WaitForPaddle(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Returns the last centre read, also when the time ran out, so the caller must check the
        // value itself. done is given the -1 of an unreadable paddle too: a condition such as c <
        // 250 needs c >= 0 beside it, or a failed capture would satisfy it.
        const auto deadline = Clock::now() + timeout;
        int centre = PaddleCentre();
        while (!done(centre) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            centre = PaddleCentre();
        }
        return centre;
    }

    // Whether the "press Space" band darkens the left edge at y = 320.
    bool PromptShown()
    {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot =
            client.Capture(client.CurrentWindow("Breakout"), w, h);
        // The pixel at (2, 320) has the plain background colour 0x101428 unless the band covers
        // it. A capture of another size gives false as well.
        return w == 640 && h == 480 && (shot[2 + 320 * std::size_t(w)] & 0xFFFFFF) != 0x101428;
    }
};

TEST_F(BreakoutWindow, KeysAndTheMouseMoveThePaddleSpaceServesEscapeQuits)
{
    ChildProgram program(BC_BREAKOUT, {"--seed", "5"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Breakout", w, h, std::chrono::seconds(10)).empty())
        << program.Err();
    const XWindowId window = client.CurrentWindow("Breakout");
    client.Focus(window);
    // Column 320 is the middle of the 640-pixel window, so a paddle that follows the pointer still
    // stands where the centred start puts it.
    client.MoveTo(window, 320, 200);
    ASSERT_EQ(WaitForPaddle([](int c) { return c == 320; }), 320) << "the paddle starts centred";
    EXPECT_TRUE(PromptShown()) << "no prompt before the serve";

    ASSERT_TRUE(client.Key("Left", true));
    // The key stays down while the paddle is polled and is released afterwards, so the distance
    // does not depend on the speed of the machine, just on getting there within the 5 s.
    const int left = WaitForPaddle([](int c) { return c >= 0 && c < 250; });
    ASSERT_TRUE(client.Key("Left", false));
    EXPECT_LT(left, 250) << "Left held for a while, the paddle still at " << left;
    ASSERT_TRUE(client.Key("Right", true));
    // Measured from where Left brought the paddle, not from the centre. No c >= 0 is needed, since
    // -1 can never exceed left + 60.
    const int right = WaitForPaddle([left](int c) { return c > left + 60; });
    ASSERT_TRUE(client.Key("Right", false));
    EXPECT_GT(right, left + 60) << "Right held for a while";

    client.MoveTo(window, 500, 200);
    EXPECT_EQ(WaitForPaddle([](int c) { return c == 500; }), 500) << "the mouse moves the paddle";
    // The pointer at 5 would put half the paddle outside. Held at the edge, its centre is half its
    // width from the border: columns 0 to 79 give (0 + 79 + 1) / 2 = 40.
    client.MoveTo(window, 5, 200);
    EXPECT_EQ(WaitForPaddle([](int c) { return c == 40; }), 40) << "held inside the window";

    ASSERT_TRUE(client.Tap("space"));
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (PromptShown() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(PromptShown()) << "Space did not serve";

    EndWithEscape(client, program);
}

// --watch (what the process benchmark runs): it serves and moves the paddle
// by itself, with no key or mouse, and ends on the close request.
TEST_F(BreakoutWindow, WatchPlaysByItself)
{
    ChildProgram program(BC_BREAKOUT, {"--watch", "--seed", "4"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    // It never stands still: plain captures, each checked, no settled one.
    ASSERT_NE(client.WaitForWindow("Breakout", std::chrono::seconds(10)), 0u) << program.Err();
    // Not simply the opposite of PromptShown, which is also false for a capture of the wrong size.
    // This one asks for a proper capture with the background visible, so a failed capture cannot
    // pass for a serve.
    auto served = [&] {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot =
            client.Capture(client.CurrentWindow("Breakout"), w, h);
        return w == 640 && h == 480 && (shot[2 + 320 * std::size_t(w)] & 0xFFFFFF) == 0x101428;
    };
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!served() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(served()) << "no serve without Space";
    // Any readable position will do as the start. The second wait ends at the first readable
    // position that differs; if the paddle stands still it times out and returns the same value,
    // which fails the check.
    const int first = WaitForPaddle([](int c) { return c >= 0; });
    EXPECT_NE(WaitForPaddle([first](int c) { return c >= 0 && c != first; }), first)
        << "the paddle never moved";
    EXPECT_TRUE(CloseAndWait(client, program, "Breakout", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0) << program.Out() << program.Err();
}

// A pad (SDL's virtual one, plugged in by the preloaded probe): the d-pad
// and the left stick move the paddle, A serves.
TEST_F(BreakoutWindow, AGamepadsDpadAndStickMoveThePaddleAndAServes)
{
    TempFolder folder("bc-breakout-pad");
    ASSERT_FALSE(folder.path().empty());
    const std::string commands = folder.path() + "/pad";
    // The command file is created before the game starts, so it is there when the probe is given
    // its path, and it stays open for writing until the last command is sent.
    std::FILE* pad = std::fopen(commands.c_str(), "w");
    ASSERT_NE(pad, nullptr);
    const auto send = [&](const char* line) {
        // Flushed line by line: otherwise a command would sit in the stdio buffer while the test
        // waits for the paddle to react to it.
        std::fputs(line, pad);
        std::fflush(pad);
    };
    ChildProgram program(BC_BREAKOUT, {"--seed", "5"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER",
                          std::string("LD_PRELOAD=") + BC_PAD_PROBE, "PAD_PROBE_IN=" + commands});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Breakout", w, h, std::chrono::seconds(10)).empty())
        << program.Err();
    ASSERT_EQ(WaitForPaddle([](int c) { return c == 320; }), 320) << "the paddle starts centred";

    send("button 13 1\n");  // the d-pad's left
    const int left = WaitForPaddle([](int c) { return c >= 0 && c < 250; });
    send("button 13 0\n");
    EXPECT_LT(left, 250) << "the d-pad's left held for a while, the paddle still at " << left;
    // 32767 is the largest value of SDL's 16-bit axis; the 0 sent later is the stick at rest.
    send("axis 0 32767\n");  // the left stick, all the way right
    const int right = WaitForPaddle([left](int c) { return c > left + 60; });
    send("axis 0 0\n");
    EXPECT_GT(right, left + 60) << "the stick held right for a while";
    // Once the centred stick has reached the game, the paddle stays put.
    int resting = PaddleCentre();
    // Takes captures 150 ms apart until two agree, so a paddle still moving when the axis command
    // was sent has time to stop. The position found is then checked once more after a further 300
    // ms.
    for (const auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const int now = PaddleCentre();
        if (now == resting) break;
        resting = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(PaddleCentre(), resting) << "the stick at rest moves nothing";

    EXPECT_TRUE(PromptShown());
    send("button 0 1\n");  // A
    send("button 0 0\n");
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (PromptShown() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(PromptShown()) << "A did not serve";
    std::fclose(pad);
    EXPECT_TRUE(CloseAndWait(client, program, "Breakout", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0) << program.Out() << program.Err();
}

// F11 and Alt+Enter during a game: full screen on Xvfb's 1024 x 768
// screen, the game's 640 x 480 at scale 1 in the middle (192, 144) on
// black, and back.
TEST_F(BreakoutWindow, F11AndAltEnterToggleFullScreen)
{
    ChildProgram program(BC_BREAKOUT, {"--watch", "--seed", "2"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    // Declared outside the lambda and filled through its reference, so the failure messages below
    // can print the size of the last capture.
    int w = 0, h = 0;
    ASSERT_NE(client.WaitForWindow("Breakout", std::chrono::seconds(10)), 0u) << program.Err();
    // The window's size and whether the picture lies in its middle on black.
    auto shown = [&](int width, int height) {
        // Polls because the window's size and its new picture can arrive at different moments;
        // both must be right in one and the same capture.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        do {
            const std::vector<std::uint32_t> shot =
                client.Capture(client.CurrentWindow("Breakout"), w, h);
            if (w == width && h == height && !shot.empty()) {
                // On the 1024 x 768 screen this gives (1024 - 640) / 2 = 192 and (768 - 480) / 2 =
                // 144; in the 640 x 480 window both are 0.
                const int left = (w - 640) / 2, top = (h - 480) / 2;
                const auto at = [&](int x, int y) {
                    return shot[std::size_t(x) + std::size_t(y) * std::size_t(w)] & 0xFFFFFF;
                };
                // With left at 0 there is no border to look at, and the test stops there, before
                // at(left - 1, top) could ask for column -1.
                const bool black =
                    left == 0 || (at(0, 0) == 0 && at(left - 1, top) == 0 && at(w - 1, h - 1) == 0);
                // Opposite corners of the picture, (192, 144) and (831, 623) in full screen, must
                // show the game's background. Together with the black pixel just left of the first
                // one, this pins down the picture's place.
                if (black && at(left, top) == 0x101428 && at(left + 639, top + 479) == 0x101428)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (Clock::now() < deadline);
        return false;
    };
    // Key presses go to the window that has the focus, so before each toggle the window is looked
    // up and focused again.
    client.Focus(client.CurrentWindow("Breakout"));
    ASSERT_TRUE(client.Tap("F11"));
    EXPECT_TRUE(shown(1024, 768)) << "F11: the window is " << w << "x" << h;
    // scripts/pictures takes the README's picture of it from here, a few
    // seconds into the game.
    if (const char* shot = std::getenv("BC_BREAKOUT_FULLSCREEN_SHOT")) {
        // This wait is spent just when the variable is set; an ordinary run goes straight on to
        // the second F11.
        std::this_thread::sleep_for(std::chrono::seconds(6));
        const std::vector<std::uint32_t> pixels =
            client.Capture(client.CurrentWindow("Breakout"), w, h);
        EXPECT_TRUE(!pixels.empty() && WritePng(shot, pixels, w, h)) << shot;
    }
    client.Focus(client.CurrentWindow("Breakout"));
    ASSERT_TRUE(client.Tap("F11"));
    EXPECT_TRUE(shown(640, 480)) << "F11 again: the window is " << w << "x" << h;
    client.Focus(client.CurrentWindow("Breakout"));
    // Alt is held down around the tap so that Return arrives with it, and released before the
    // check so that it does not colour the Escape sent later.
    ASSERT_TRUE(client.Key("Alt_L", true));
    ASSERT_TRUE(client.Tap("Return"));
    ASSERT_TRUE(client.Key("Alt_L", false));
    EXPECT_TRUE(shown(1024, 768)) << "Alt+Enter: the window is " << w << "x" << h;
    client.Focus(client.CurrentWindow("Breakout"));
    // Escape is sent from full screen here, while the key and mouse test sends it from the window.
    EndWithEscape(client, program);
}

TEST_F(BreakoutWindow, TheWindowManagersCloseRequestEndsIt)
{
    // Started without arguments, the game waits for a serve and its picture can settle, unlike
    // under --watch.
    ChildProgram program(BC_BREAKOUT, {}, {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    int w = 0, h = 0;
    ASSERT_FALSE(client.CaptureSettled("Breakout", w, h, std::chrono::seconds(10)).empty());
    EXPECT_TRUE(CloseAndWait(client, program, "Breakout", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0);
}

}  // namespace
