// The end-to-end harness itself: a program that ignores the close request, or
// a child that never ends, costs one failed wait at its deadline, not a hung
// run.
#include "tests/support/child_process.h"
#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Starts programs and children that would outlast their deadline by far, and checks that the wait
// gives up on time and leaves nothing running. Each test takes the time around the wait: the upper
// bounds are looser than the deadlines, to leave room for killing and reaping on a busy machine. A
// last test runs a program that ends by itself, to show that such a one is not reported as killed.
TEST(Harness, AProgramThatIgnoresTheCloseRequestIsKilledAtTheDeadline)
{
    XvfbServer server;
    ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
    XClient client(server.Name());
    ASSERT_TRUE(client.Ok());
    const std::string title = "Deaf window";
    ChildProgram program(BC_DEAF_WINDOW, {title}, {"DISPLAY=" + server.Name()});
    ASSERT_NE(client.WaitForWindow(title, std::chrono::seconds(10)), 0u) << program.Err();

    const auto start = Clock::now();
    EXPECT_FALSE(CloseAndWait(client, program, title, milliseconds(800)));
    const auto took = Clock::now() - start;
    // The program had its whole 800 ms before it was killed.
    EXPECT_GE(took, milliseconds(800));
    EXPECT_LT(took, milliseconds(3000)) << "the deadline was 800 ms";
    EXPECT_FALSE(program.Running());
    EXPECT_TRUE(program.Killed());
    EXPECT_EQ(program.status(), -1);
    // Killed and reaped: its window is gone with its connection.
    const auto gone = Clock::now() + std::chrono::seconds(5);
    // The server may notice the lost connection a little later, so the window is polled for up to
    // 5 seconds.
    while (client.HasWindow(title) && Clock::now() < gone)
        std::this_thread::sleep_for(milliseconds(20));
    EXPECT_FALSE(client.HasWindow(title));
}

TEST(Harness, WaitOnAProgramThatNeverEndsKillsItAtTheDeadline)
{
    ChildProgram program("/bin/sleep", {"600"}, {});
    const auto start = Clock::now();
    EXPECT_FALSE(program.Wait(milliseconds(300)));
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
    EXPECT_TRUE(program.Killed());
    EXPECT_FALSE(program.Running());
}

TEST(Harness, ACodeChildThatNeverEndsIsKilledAtTheDeadline)
{
    const auto start = Clock::now();
    // Ten minutes of sleep against 300 ms: only a kill can end this in time.
    ChildResult child = RunInChild([] { std::this_thread::sleep_for(std::chrono::minutes(10)); },
                                   milliseconds(300));
    EXPECT_LT(Clock::now() - start, milliseconds(2000));
    EXPECT_TRUE(child.timedOut);
    EXPECT_FALSE(child.exited);
}

TEST(Harness, AProgramThatEndsInTimeIsNotKilled)
{
    ChildProgram program("/bin/sh", {"-c", "echo done; exit 3"}, {});
    ASSERT_TRUE(program.Wait(std::chrono::seconds(5)));
    EXPECT_FALSE(program.Killed());
    // The exit code comes through as it was, unlike the -1 of a killed program.
    EXPECT_EQ(program.status(), 3);
    EXPECT_EQ(program.Out(), "done\n");
}

}  // namespace
