// Screen::SetVsync against the recording stand-in: which calls it makes and
// what it answers when the display cannot, or SDL refuses.
#include "display/screen.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class Vsync : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Reset();
        screen.pixels = nullptr;
        screen.Open("vsync", 64, 48);
        standin::calls.clear();
    }
    void TearDown() override { screen.Close(); }
};

TEST_F(Vsync, OnAsksTheWindowsDisplayForItsRefreshThenTheRenderer)
{
    EXPECT_TRUE(screen.SetVsync(true));
    EXPECT_EQ(standin::calls, (Calls{"GetWindowDisplayIndex(window)", "GetCurrentDisplayMode(0)",
                                     "RenderSetVSync(renderer, 1)"}));
}

TEST_F(Vsync, OffGoesStraightToTheRenderer)
{
    EXPECT_TRUE(screen.SetVsync(false));
    EXPECT_EQ(standin::calls, Calls{"RenderSetVSync(renderer, 0)"});
}

TEST_F(Vsync, ADisplayWithoutARefreshRateGetsFalseAndVsyncOff)
{
    standin::refreshRate = 0;
    EXPECT_FALSE(screen.SetVsync(true));
    EXPECT_EQ(standin::calls, (Calls{"GetWindowDisplayIndex(window)", "GetCurrentDisplayMode(0)",
                                     "RenderSetVSync(renderer, 0)"}));
}

TEST_F(Vsync, EachFailingCallIsAFalseAnswerAndTheProgramGoesOn)
{
    // Which call fails, the request, and the calls that follow it.
    struct Case {
        const char* failing;
        bool on;
        Calls calls;
    };
    const Case cases[] = {
        {"CSDL::GetWindowDisplayIndex",
         true,
         {"GetWindowDisplayIndex(window)", "RenderSetVSync(renderer, 0)"}},
        {"CSDL::GetCurrentDisplayMode",
         true,
         {"GetWindowDisplayIndex(window)", "GetCurrentDisplayMode(0)",
          "RenderSetVSync(renderer, 0)"}},
        {"CSDL::RenderSetVSync",
         true,
         {"GetWindowDisplayIndex(window)", "GetCurrentDisplayMode(0)",
          "RenderSetVSync(renderer, 1)"}},
        {"CSDL::RenderSetVSync", false, {"RenderSetVSync(renderer, 0)"}},
    };
    for (const Case& c : cases) {
        standin::calls.clear();
        standin::failing = c.failing;
        EXPECT_FALSE(screen.SetVsync(c.on)) << c.failing << " " << c.on;
        EXPECT_EQ(standin::calls, c.calls) << c.failing << " " << c.on;
    }
    standin::failing.clear();
    screen.Present();
    EXPECT_EQ(standin::calls.back(), "RenderPresent(renderer)");
}

// On SDL's software renderer there is no refresh to wait for, whatever the
// display's rate: false for on, with vsync off; off is done as asked. A
// renderer SDL cannot describe is taken for one that may wait.
TEST_F(Vsync, TheSoftwareRendererAnswersFalseForOnWithoutAskingTheDisplay)
{
    screen.Close();
    standin::Reset();
    standin::glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    screen.Open("vsync", 64, 48);
    standin::calls.clear();
    EXPECT_FALSE(screen.SetVsync(true));
    EXPECT_EQ(standin::calls, Calls{"RenderSetVSync(renderer, 0)"});
    EXPECT_TRUE(screen.SetVsync(false));
    standin::calls.clear();
    standin::failing = "CSDL::GetRendererInfo";
    EXPECT_TRUE(screen.SetVsync(true));
    EXPECT_EQ(standin::calls, (Calls{"GetWindowDisplayIndex(window)", "GetCurrentDisplayMode(0)",
                                     "RenderSetVSync(renderer, 1)"}));
}

TEST_F(Vsync, AnyRefreshRateAboveZeroCounts)
{
    const int rates[] = {-60, 0, 1, 60, 144, 240};
    for (int rate : rates) {
        standin::refreshRate = rate;
        EXPECT_EQ(screen.SetVsync(true), rate > 0) << rate << " Hz";
    }
}

}  // namespace
