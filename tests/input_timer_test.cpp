// Input's delay and timer against a stand-in performance counter.
#include "input/input.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class InputTimer : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Reset();
        input = Input();
    }
};

TEST_F(InputTimer, DelayGoesToTheMediaLibrary)
{
    input.Delay(20);
    EXPECT_EQ(standin::calls, Calls{"Delay(20)"});
}

TEST_F(InputTimer, BeforeAnyStartTimerMeasuresFromCounterZero)
{
    standin::counter = 5000;
    standin::frequency = 1000000;
    EXPECT_FLOAT_EQ(input.ElapsedMs(), 5.0f);
}

TEST_F(InputTimer, ReadsCounterThenFrequencyOnEveryCall)
{
    input.StartTimer();
    input.ElapsedMs();
    EXPECT_EQ(standin::calls, (Calls{"GetPerformanceCounter()", "GetPerformanceCounter()",
                                     "GetPerformanceFrequency()"}));
}

struct ElapsedCase {
    std::uint64_t start, now, frequency;
    float expected;
};

// StartTimer at `start`, ElapsedMs at `now` with that counter frequency.
void ExpectElapsed(const ElapsedCase& c)
{
    standin::counter = c.start;
    input.StartTimer();
    standin::counter = c.now;
    standin::frequency = c.frequency;
    EXPECT_EQ(input.ElapsedMs(), c.expected)
        << c.start << " -> " << c.now << " at " << c.frequency << " Hz";
}

TEST_F(InputTimer, ElapsedMsRoundsTicksToSinglePrecisionFirst)
{
    const std::uint64_t p24 = std::uint64_t(1) << 24;
    const ElapsedCase cases[] = {
        {1000, 1000, 1000000, 0.0f},               // right after StartTimer
        {1000, 1000 + 1000000, 1000000, 1000.0f},  // one frequency's worth
        {0, 3, 3000, 1.0f},
        // One tick a millisecond: above 2^24 the tick count moves in steps of 2,
        // rounded to nearest, ties to even.
        {0, p24, 1000, 16777216.0f},
        {0, p24 + 1, 1000, 16777216.0f},
        {0, p24 + 2, 1000, 16777218.0f},
        {0, p24 + 3, 1000, 16777220.0f},
        {5, 5 + p24 + 1, 1000, 16777216.0f},  // the difference is rounded, not the reading
        // The counter is read as unsigned and wraps: 2^64 - 5 ticks, not -5.
        {10, 5, 1000000000, 18446744073709.551616f},
    };
    for (const ElapsedCase& c : cases) ExpectElapsed(c);
}

// The counter frequencies real machines have. Above 2^24 ticks the rounding
// of the tick count to single precision shows in the result: each expected
// value differs from the one computed wholly in double precision (given in
// the comment), so a timer that skipped the single-precision step fails.
TEST_F(InputTimer, ElapsedMsAtTheFrequenciesRealCountersRun)
{
    const std::uint64_t p24 = std::uint64_t(1) << 24;
    const ElapsedCase cases[] = {
        {0, 1000000, 1000000000, 1.0f},                       // 1 GHz
        {0, 123456789, 1000000000, 123.45679473876953f},      // double: 123.456787109375
        {0, p24 + 1, 1000000000, 16.7772159576416f},          // double: 16.777217864990234
        {7, 7 + 4294967531u, 1000000000, 4294.96728515625f},  // double: 4294.9677734375
        {0, 24000, 24000000, 1.0f},                           // 24 MHz
        {0, p24 + 1, 24000000, 699.0506591796875f},           // double: 699.0507202148438
        {0, 4294967438u, 24000000, 178956.96875f},            // double: 178956.984375
        {0, 10000, 10000000, 1.0f},                           // 10 MHz
        {0, p24 + 1, 10000000, 1677.7215576171875f},          // double: 1677.7216796875
        {0, 68719477502u, 10000000, 6871947.5f},              // double: 6871948.0
    };
    for (const ElapsedCase& c : cases) ExpectElapsed(c);
}

}  // namespace
