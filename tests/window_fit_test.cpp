// Windows of any size in a real X server: the fit-window program's window
// resized by the X server (xdotool) and captured, the buffer at the largest
// whole scale that fits, centred on black, pixel for pixel, or shrunk to fit
// when the window is smaller; clicks in the picture arriving as buffer
// pixels; full screen on Xvfb's screen and back; a new title.
#include "tests/support/x11_session.h"
#include "tests/support/xvfb_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 40, kHeight = 30;  // fit-window's buffer

std::uint32_t BufferPixel(int x, int y)
{
    return std::uint32_t(40 + 5 * x) << 16 | std::uint32_t(20 + 7 * y) << 8 | 100u;
}

// Whether `colour` is a buffer pixel (no colour in between: nearest
// neighbour) within a pixel of the point (x, y) of the buffer that a shrunk
// window pixel covers; renderers round the sampling point each their own way.
bool NearestOf(std::uint32_t colour, double x, double y)
{
    const int red = int(colour >> 16 & 0xFF) - 40, green = int(colour >> 8 & 0xFF) - 20;
    if ((colour & 0xFF) != 100 || red < 0 || red % 5 != 0 || green < 0 || green % 7 != 0)
        return false;
    const int bx = red / 5, by = green / 7;
    return bx < kWidth && by < kHeight && std::fabs(bx + 0.5 - x) <= 1.0 &&
           std::fabs(by + 0.5 - y) <= 1.0;
}

// Where the picture lies in a w x h window: the largest whole scale that
// fits, or, in a window smaller than the buffer, the shape kept and shrunk.
struct Placement {
    int x, y, width, height;
};
Placement Place(int w, int h)
{
    const int scale = std::min(w / kWidth, h / kHeight);
    if (scale >= 1)
        return {(w - kWidth * scale) / 2, (h - kHeight * scale) / 2, kWidth * scale,
                kHeight * scale};
    if (kWidth * h > w * kHeight) {  // wider than the window: bands above and below
        const int height = int(std::floor(kHeight * (float(w) / kWidth)));
        return {0, (h - height) / 2, w, height};
    }
    const int width = int(std::floor(kWidth * (float(h) / kHeight)));
    return {(w - width) / 2, 0, width, h};
}

// The first difference from the expected picture, or "" when there is none.
std::string Compare(const std::vector<std::uint32_t>& shot, int w, int h)
{
    const Placement p = Place(w, h);
    const int scale = p.width / kWidth;
    const bool whole = p.width == kWidth * scale && p.height == kHeight * scale && scale >= 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t got = shot[std::size_t(x) + std::size_t(y) * std::size_t(w)];
            const bool inside = x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
            bool good;
            if (!inside)
                good = got == 0;
            else if (whole)
                good = got == BufferPixel((x - p.x) / scale, (y - p.y) / scale);
            else
                good = NearestOf(got, (x - p.x + 0.5) * kWidth / p.width,
                                 (y - p.y + 0.5) * kHeight / p.height);
            if (!good) {
                char text[160];
                std::snprintf(text, sizeof text, "window %dx%d: pixel %d,%d is %06x (%s)", w, h, x,
                              y, got, inside ? "in the picture" : "outside, should be black");
                return text;
            }
        }
    return "";
}

// xdotool from PATH, or "" when it is not installed.
std::string Xdotool()
{
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin";
    for (std::size_t at = 0; at <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', at), folders.size());
        std::string candidate = folders.substr(at, end - at) + "/xdotool";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return "";
}

class WindowFit : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed";
    }

    // The X server resizes the window, as a user dragging its edge would
    // have a window manager do.
    void Resize(int w, int h)
    {
        const XWindowId window = client.CurrentWindow("Fit window");
        ChildProgram resize(
            xdotool, {"windowsize", std::to_string(window), std::to_string(w), std::to_string(h)},
            {"DISPLAY=" + server.Name()});
        ASSERT_TRUE(resize.Wait(std::chrono::seconds(10)));
        ASSERT_EQ(resize.status(), 0) << resize.Err();
    }

    // Captures until the window is w x h and shows the expected picture;
    // then "", else the latest difference.
    std::string WaitForPicture(int w, int h)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        std::string difference = "no capture";
        do {
            int width = 0, height = 0;
            const std::vector<std::uint32_t> shot =
                client.Capture(client.CurrentWindow("Fit window"), width, height);
            if (width != w || height != h || shot.empty())
                difference = "window " + std::to_string(width) + "x" + std::to_string(height) +
                             ", not " + std::to_string(w) + "x" + std::to_string(h);
            else
                difference = Compare(shot, w, h);
            if (difference.empty()) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (Clock::now() < deadline);
        return difference;
    }

    const std::string xdotool = Xdotool();
};

TEST_F(WindowFit, AnySizeShowsTheBufferAtTheLargestWholeScaleCentredOnBlack)
{
    ChildProgram program(BC_FIT_WINDOW, {}, {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitForOutput(program, "ready\n")) << program.Err();
    EXPECT_EQ(WaitForPicture(40, 30), "") << "as opened";
    // Whole scales with bands on either side, then smaller than the buffer.
    const int sizes[][2] = {{100, 100}, {163, 95}, {81, 61}, {41, 200},
                            {30, 20},   {20, 30},  {40, 30}};
    for (const auto& size : sizes) {
        Resize(size[0], size[1]);
        EXPECT_EQ(WaitForPicture(size[0], size[1]), "");
    }

    // Clicks arrive in buffer pixels: at scale 2 with bands of 10 and 20,
    // and shrunk to half in a band of 7.
    const XWindowId window = client.CurrentWindow("Fit window");
    client.Focus(window);
    Resize(100, 100);
    ASSERT_EQ(WaitForPicture(100, 100), "");
    client.Click(client.CurrentWindow("Fit window"), 10 + 2 * 7 + 1, 20 + 2 * 5 + 1, 1);
    EXPECT_TRUE(WaitForOutput(program, "click 7 5\n")) << program.Out();
    client.Click(client.CurrentWindow("Fit window"), 10 + 2 * 39 + 1, 20 + 2 * 29 + 1, 1);
    EXPECT_TRUE(WaitForOutput(program, "click 39 29\n")) << program.Out();
    Resize(20, 30);
    ASSERT_EQ(WaitForPicture(20, 30), "");
    client.Click(client.CurrentWindow("Fit window"), 10, 7 + 7, 1);
    EXPECT_TRUE(WaitForOutput(program, "click 20 14\n")) << program.Out();

    EXPECT_TRUE(CloseAndWait(client, program, "Fit window", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0) << program.Err();
}

TEST_F(WindowFit, BigPixelsKeepTheirScaleWhereItFits)
{
    // Opened at scale 3 (120 x 90): a larger window keeps 3 while 4 does
    // not fit, a window of 4 times the buffer takes 4.
    ChildProgram program(BC_FIT_WINDOW, {"--scale", "3"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitForOutput(program, "ready\n")) << program.Err();
    EXPECT_EQ(WaitForPicture(120, 90), "") << "as opened";
    for (const auto& size : {std::pair<int, int>{200, 100}, {160, 120}, {100, 100}}) {
        Resize(size.first, size.second);
        EXPECT_EQ(WaitForPicture(size.first, size.second), "");
    }
    EXPECT_TRUE(CloseAndWait(client, program, "Fit window", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0) << program.Err();
}

TEST_F(WindowFit, FullScreenCoversXvfbsScreenAndComesBackAndTheTitleChanges)
{
    ChildProgram program(BC_FIT_WINDOW, {"--fullscreen"},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitForOutput(program, "ready\n")) << program.Err();
    EXPECT_NE(program.Out().find("fullscreen on true\n"), std::string::npos) << program.Out();
    // Xvfb's screen is 1024 x 768: scale 25 (1000 x 750), bands of 12 and 9.
    EXPECT_EQ(WaitForPicture(1024, 768), "");
    const XWindowId window = client.CurrentWindow("Fit window");
    client.Focus(window);
    client.Click(window, 12 + 25 * 3, 9 + 25 * 2, 1);
    EXPECT_TRUE(WaitForOutput(program, "click 3 2\n")) << program.Out();

    ASSERT_TRUE(client.Tap("f"));
    EXPECT_TRUE(WaitForOutput(program, "fullscreen off true\n")) << program.Out();
    EXPECT_EQ(WaitForPicture(40, 30), "") << "back to its size before";
    client.Focus(client.CurrentWindow("Fit window"));
    ASSERT_TRUE(client.Tap("f"));
    EXPECT_TRUE(WaitForOutput(program, "fullscreen on true\n", std::chrono::seconds(10)));
    EXPECT_EQ(WaitForPicture(1024, 768), "") << "full screen again";

    ASSERT_TRUE(client.Tap("t"));
    EXPECT_NE(client.WaitForWindow("Fit window, titled", std::chrono::seconds(5)), 0u);
    EXPECT_TRUE(CloseAndWait(client, program, "Fit window, titled", std::chrono::seconds(5)));
    EXPECT_EQ(program.status(), 0) << program.Err();
}

}  // namespace
