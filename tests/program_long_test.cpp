// Long runs of the real program under a private Xvfb: valgrind memcheck for
// a few hundred frames, and a soak of over 3,000 frames watching resident
// memory. Both end with the window manager's close request. Run by the full
// check (ctest label "long"), not by the everyday test command.
#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string kTitle = "Bresenham circle";

class LongRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
        ASSERT_TRUE(client.Ok());
        probeOut = ::testing::TempDir() + "present-probe-" + std::to_string(getpid()) + ".txt";
        std::remove(probeOut.c_str());
    }

    std::vector<std::string> Env()
    {
        return {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER", "LP_NUM_THREADS=0",
                std::string("LD_PRELOAD=") + BC_PRESENT_PROBE, "PRESENT_PROBE_OUT=" + probeOut};
    }

    // Frames presented so far, as the preloaded probe last reported them.
    long Frames()
    {
        std::ifstream in(probeOut);
        long frames = 0;
        in >> frames;
        return frames;
    }

    bool WaitForFrames(long frames, std::chrono::seconds timeout, ChildProgram& program)
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Frames() < frames) {
            // Ended() also keeps the program's pipes drained.
            if (std::chrono::steady_clock::now() > deadline ||
                program.Ended(std::chrono::milliseconds(100)))
                return false;
        }
        return true;
    }

    XvfbServer server;
    XClient client{server.Name()};
    std::string probeOut;
};

long ResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

TEST_F(LongRun, ValgrindFindsNoInvalidAccessAndNoLeakOfOurs)
{
    const std::string log = ::testing::TempDir() + "valgrind-" + std::to_string(getpid()) + ".log";
    ChildProgram program(
        "/usr/bin/valgrind",
        {"--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite,possible",
         // Possible too: a leaked pixel buffer counts as possibly lost,
         // since a pointer into its middle survives.
         "--errors-for-leak-kinds=definite,possible", "--error-exitcode=99", "--num-callers=40",
         std::string("--suppressions=") + BC_VALGRIND_SUPPRESSIONS, "--log-file=" + log,
         BC_PROGRAM},
        Env());
    ASSERT_NE(client.WaitForWindow(kTitle, std::chrono::seconds(180)), 0u) << program.Err();
    ASSERT_TRUE(WaitForFrames(300, std::chrono::seconds(600), program)) << "frames: " << Frames();
    ASSERT_TRUE(CloseAndWait(client, program, kTitle, std::chrono::seconds(120)))
        << "still running under valgrind 120 s after the first close request";

    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(program.status(), 0) << text.str();
    EXPECT_NE(text.str().find("ERROR SUMMARY: 0 errors"), std::string::npos) << text.str();
    EXPECT_EQ(program.Out(), "");
}

TEST_F(LongRun, ResidentMemoryStaysFlatOver3000Frames)
{
    ChildProgram program(BC_PROGRAM, {}, Env());
    ASSERT_NE(client.WaitForWindow(kTitle, std::chrono::seconds(20)), 0u) << program.Err();
    ASSERT_TRUE(WaitForFrames(300, std::chrono::seconds(60), program));  // warm-up
    const long before = ResidentKiB(program.Pid());
    ASSERT_TRUE(WaitForFrames(3300, std::chrono::seconds(300), program)) << "frames: " << Frames();
    const long after = ResidentKiB(program.Pid());
    EXPECT_GT(before, 0);
    EXPECT_LE(after - before, 256) << "resident memory grew from " << before << " KiB to " << after
                                   << " KiB over 3,000 frames";

    ASSERT_TRUE(CloseAndWait(client, program, kTitle, std::chrono::seconds(5)))
        << "still running 5 s after the first close request";
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(program.Out(), "");
}

}  // namespace
