// Breakout's step accounting on frames of steady lengths: at every frame the
// steps taken so far are the time gone by in whole steps, to within half a
// step, so the same game is played at any frame rate.
#include "examples/breakout/steps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BreakoutSteps, AnyFrameRateStepsWithTheClock)
{
    struct RateCase {
        double frameMs;
        int fewest, most;  // steps a frame
        int total;         // after 600 frames
    };
    const RateCase cases[] = {
        {1000.0 / 60, 1, 1, 600},  // the game's own rate: one a frame
        {16.5, 0, 1, 594},         // a little fast: now and then a frame without one
        {20, 1, 2, 720},           // 50 fps: every third frame two
        {25, 1, 2, 900},           // 40 fps: every other frame two
        {8, 0, 1, 288},            // 125 fps: about every other frame one
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.frameMs);
        StepAccount account;
        int total = 0;
        for (int frame = 1; frame <= 600; ++frame) {
            const int steps = account.Take(c.frameMs / 1000);
            EXPECT_GE(steps, c.fewest) << "frame " << frame;
            EXPECT_LE(steps, c.most) << "frame " << frame;
            total += steps;
            const double gone = frame * c.frameMs / 1000;
            ASSERT_LE(std::fabs(total * StepAccount::kStepSeconds - gone),
                      StepAccount::kStepSeconds / 2 + 1e-9)
                << "frame " << frame << ": " << total << " steps for " << gone << " s";
        }
        EXPECT_EQ(total, c.total);
    }
}

// A stall is not caught up in a rush: at most four steps, the rest let go,
// and the next frame starts afresh.
TEST(BreakoutSteps, AStallTakesAtMostFourStepsAndDropsTheRest)
{
    StepAccount account;
    EXPECT_EQ(account.Take(0.010), 1);
    EXPECT_EQ(account.Take(1.0), StepAccount::kMaxSteps);
    EXPECT_EQ(account.owed, 0);
    EXPECT_EQ(account.Take(StepAccount::kStepSeconds), 1);
    EXPECT_EQ(account.Take(0), 0);
    EXPECT_EQ(account.Take(-1.0), 0) << "a clock going back takes no steps";
    EXPECT_EQ(account.Take(StepAccount::kStepSeconds), 1) << "and owes none";
}

}  // namespace
