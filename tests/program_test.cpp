// The real program in a real X server: its window, its picture, how it ends.
#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

// Serves both to find the window and as its expected title.
const std::string kTitle = "Bresenham circle";
const std::uint32_t kWhite = 0xFFFFFF;
const std::uint32_t kBlack = 0x000000;

// The octant as the integer circle test gives it, written independently of
// the program: one pixel per column, stepping up once x² + y² exceeds r².
std::set<Pixel> ExpectedOctant()
{
    // The circle's centre (320, 240) is the middle of the 640 x 480 window, and y grows downwards,
    // so this octant starts at the bottom of the circle.
    std::set<Pixel> pixels;
    int y = 150;
    for (int x = 0; x <= y; ++x) {
        pixels.insert({320 + x, 240 + y});
        // Looks ahead to the next column. At x = 0, 1 + 22500 exceeds 22500, so y drops to 149; it
        // stays there up to x = 17, because 18 * 18 + 149 * 149 = 22525 is the next sum above the
        // limit. One step per column is enough while x <= y.
        if ((x + 1) * (x + 1) + y * y > 150 * 150) --y;
    }
    return pixels;
}

class RealProgram : public ::testing::Test {
protected:
    // The members are built before this runs and report trouble through Ok(). A fatal failure here
    // makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
        ASSERT_TRUE(client.Ok()) << "cannot connect to Xvfb on " << server.Name();
    }

    // An entry with '=' sets a variable, and a bare name unsets it. Without a driver,
    // SDL_VIDEODRIVER is therefore cleared, and a value in the tester's own environment cannot
    // change the result.
    std::vector<std::string> Env(const char* driver = nullptr)
    {
        std::vector<std::string> env = {"DISPLAY=" + server.Name()};
        env.push_back(driver ? std::string("SDL_VIDEODRIVER=") + driver : "SDL_VIDEODRIVER");
        return env;
    }

    // The settled picture's white and otherwise-coloured pixels.
    void Picture(std::set<Pixel>& white, int& other)
    {
        white.clear();
        other = 0;
        // Starting from zero, a capture that leaves the size alone yields no white pixels, and the
        // comparison with the octant then fails.
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels =
            client.CaptureSettled(kTitle, width, height, std::chrono::seconds(10));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Pixels lie row after row: (2, 1) in a 640-wide capture is at 642.
                std::uint32_t p = pixels[std::size_t(x) + std::size_t(y) * std::size_t(width)];
                if (p == kWhite)
                    white.insert({x, y});
                else if (p != kBlack)
                    ++other;
            }
    }

    // The whole life of one run: start, wait for the window, compare the picture, then ask it to
    // close. The checks on the window have to come before the close request. A failed ASSERT
    // leaves only this helper, so a caller that loops goes on to its next case.
    void ExpectPictureThenCloseRequestEndsIt(const std::vector<std::string>& args,
                                             const char* renderDriver = nullptr)
    {
        std::vector<std::string> env = Env();
        env.push_back(renderDriver ? std::string("SDL_RENDER_DRIVER=") + renderDriver
                                   : "SDL_RENDER_DRIVER");
        ChildProgram program(BC_PROGRAM, args, env);
        ASSERT_NE(client.WaitForWindow(kTitle, std::chrono::seconds(10)), 0u) << program.Err();
        std::set<Pixel> white;
        int other = 0;
        Picture(white, other);
        // Looked up again once the picture has settled: SDL may recreate a window while making its
        // renderer, so the id from the first wait could be out of date.
        XWindowId window = client.CurrentWindow(kTitle);
        EXPECT_EQ(client.Title(window), kTitle);
        int width = 0, height = 0;
        client.Size(window, width, height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
        // The count gives a short message before the full comparison of sets: columns x = 0 to
        // 106, one pixel in each.
        EXPECT_EQ(white.size(), 107u);
        EXPECT_EQ(white, ExpectedOctant());
        EXPECT_EQ(other, 0) << "every other pixel is black";

        ASSERT_TRUE(CloseAndWait(client, program, kTitle, std::chrono::seconds(5)))
            << "still running 5 s after the first close request";
        EXPECT_EQ(program.status(), 0);
        EXPECT_EQ(program.Out(), "");
    }

    // The server must be declared before the client, whose initialiser needs its name. Members are
    // destroyed in reverse, so the client goes first while the server still exists.
    XvfbServer server;
    XClient client{server.Name()};
};

TEST_F(RealProgram, ShowsTheOctantAndEndsOnTheCloseRequest)
{
    ExpectPictureThenCloseRequestEndsIt({});
}

// Xvfb's OpenGL is Mesa's software rasterizer: the software renderer
// presents by default (above), and OpenGL when asked for.
TEST_F(RealProgram, ShowsTheSameOctantOnEitherRendererAsked)
{
    for (const char* driver : {"opengl", "software"}) {
        SCOPED_TRACE(driver);
        ExpectPictureThenCloseRequestEndsIt({}, driver);
    }
}

TEST_F(RealProgram, CommandLineArgumentsChangeNothing)
{
    ExpectPictureThenCloseRequestEndsIt({"--help", "-v", "640", "480"});
}

TEST_F(RealProgram, TermAndIntEndItWithStatusZero)
{
    for (int signal : {SIGTERM, SIGINT}) {
        ChildProgram program(BC_PROGRAM, {}, Env());
        ASSERT_NE(client.WaitForWindow(kTitle, std::chrono::seconds(10)), 0u) << program.Err();
        // Sent only after the window is up, so the signal reaches a running program and not one
        // still starting.
        program.Signal(signal);
        ASSERT_TRUE(program.Wait(std::chrono::seconds(5)))
            << "still running 5 s after signal " << signal;
        EXPECT_EQ(program.status(), 0) << "signal " << signal;
        EXPECT_EQ(program.Out(), "");
    }
}

// The window destroyed from outside (xkill, xdotool windowkill): the X
// server drops the program's connection; Xlib's two lines become one.
TEST_F(RealProgram, AWindowKilledFromOutsideEndsWithOneLine)
{
    ChildProgram program(BC_PROGRAM, {}, Env());
    ASSERT_NE(client.WaitForWindow(kTitle, std::chrono::seconds(10)), 0u) << program.Err();
    std::set<Pixel> white;
    int other = 0;
    Picture(white, other);  // drawn and presented: the program is in its loop
    client.KillClient(client.CurrentWindow(kTitle));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after 10 s";
    EXPECT_EQ(program.status(), 1);
    EXPECT_EQ(program.Out(), "Error in CSDL : lost the connection to the display " + server.Name() +
                                 " (the window was closed from outside, or the X server ended)\n");
    EXPECT_EQ(program.Err(), "") << "Xlib's own lines";
}

TEST_F(RealProgram, UnknownVideoDriverFailsInitWithOneLine)
{
    ChildProgram program(BC_PROGRAM, {}, Env("bogus"));
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after 10 s";
    EXPECT_EQ(program.status(), 1);
    EXPECT_EQ(program.Out(), "Error in CSDL::Init : bogus not available\n") << program.Err();
    EXPECT_FALSE(client.HasWindow(kTitle));
}

TEST_F(RealProgram, DriverWithoutAcceleratedRendererFailsCreateRenderer)
{
    std::vector<std::string> env = Env("dummy");
    env.push_back("SDL_RENDER_DRIVER");
    ChildProgram program(BC_PROGRAM, {}, env);
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after 10 s";
    EXPECT_EQ(program.status(), 1);
    // SDL's words, and what works instead.
    EXPECT_EQ(program.Out(), "Error in CSDL::CreateRenderer : Couldn't find matching render "
                             "driver (SDL_VIDEODRIVER=dummy needs SDL_RENDER_DRIVER=software; "
                             "SDL_VIDEODRIVER=offscreen needs nothing)\n")
        << program.Err();
}

// With no display reachable and no driver asked for, the media library would
// fall back to a driver that shows nothing: the program says so and ends.
TEST_F(RealProgram, WithoutADisplayItEndsAtOnceWithOneLine)
{
    // XDG_RUNTIME_DIR unset too: a Wayland probe would complain about it.
    // Without the check it would run on unseen; a loaded machine may take
    // a while to start it, so the deadline is generous.
    ChildProgram program(BC_PROGRAM, {},
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"});
    ASSERT_TRUE(program.Wait(std::chrono::seconds(10))) << "still running after 10 s";
    EXPECT_EQ(program.status(), 1);
    EXPECT_EQ(program.Out(),
              "Error in CSDL::Init : no display available (is DISPLAY or WAYLAND_DISPLAY set?); "
              "SDL_VIDEODRIVER=offscreen runs without one\n")
        << program.Err();
    EXPECT_EQ(program.Err(), "") << "nothing but the toolkit's line";
}

// Asked for, the offscreen driver is honoured: the program runs headless
// until a signal ends it.
TEST_F(RealProgram, TheOffscreenDriverRunsWithoutADisplay)
{
    ChildProgram program(BC_PROGRAM, {},
                         {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=offscreen"});
    // True would mean that it ended within the 1.5 s. An EXPECT lets the test go on to send the
    // signal.
    EXPECT_FALSE(program.Ended(std::chrono::milliseconds(1500))) << program.Out() << program.Err();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.Wait(std::chrono::seconds(5))) << "still running 5 s after SIGTERM";
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(program.Out(), "");
}

}  // namespace
