// FrameClock on a clock the test sets (every reading of it costs one tick,
// a sleep moves it by what was asked plus the case's oversleep), and briefly
// on the real one.
#include "input/frame_clock.h"

#include "input/platform_sleep.h"

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr std::int64_t ms = 1000000;

// In the browser the clock sleeps to each deadline and never spins.
#ifdef __EMSCRIPTEN__
constexpr bool spins = false;
#else
constexpr bool spins = true;
#endif

struct FakeTime {
    std::int64_t now = 5 * ms;  // not 0: a clock that forgot its start would show
    std::int64_t tick = 1000;
    std::int64_t oversleep = 0;
    bool wakeEarly = false;  // every sleep ends halfway
    std::int64_t reads = 0, sleeps = 0;
    std::int64_t readsSinceSleep = 0, mostReadsAfterASleep = 0;

    static std::int64_t Now(void* self)
    {
        auto& t = *static_cast<FakeTime*>(self);
        ++t.reads;
        t.mostReadsAfterASleep = std::max(t.mostReadsAfterASleep, ++t.readsSinceSleep);
        return t.now += t.tick;
    }
    static void Sleep(std::int64_t nanoseconds, void* self)
    {
        auto& t = *static_cast<FakeTime*>(self);
        ASSERT_GT(nanoseconds, 0);
        ++t.sleeps;
        t.readsSinceSleep = 0;
        t.now += t.wakeEarly ? nanoseconds / 2 : nanoseconds + t.oversleep;
    }
    FrameClock::Source Source() { return {Now, Sleep, this}; }
};

class FrameClockFake : public ::testing::Test {
protected:
    // The clock made at fake.now; its start is the reading it took.
    FrameClock Make(double rate)
    {
        FrameClock clock(rate, fake.Source());
        start = fake.now;
        return clock;
    }
    // start + n / rate; the clock's own rounding may put it a nanosecond
    // earlier, which the checks allow.
    std::int64_t Deadline(double rate, std::int64_t n) const
    {
        return start + std::int64_t(double(n) * 1e9 / rate);
    }
    FakeTime fake;
    std::int64_t start = 0;
};

TEST_F(FrameClockFake, ReturnsAtEachDeadlineWithoutDriftWhateverTheWork)
{
    // Work per frame: none, some, nearly all of the period, and varying.
    const std::int64_t works[] = {0, 4 * ms, 16 * ms, 16 * ms + 600000};
    for (std::int64_t work : works) {
        fake = FakeTime();
        FrameClock clock = Make(60);
        for (std::int64_t n = 1; n <= 600; ++n) {
            fake.now += (work + n * 37 * 1000) % (16 * ms + 666000);
            clock.Wait();
            ASSERT_GE(fake.now + 1, Deadline(60, n)) << "work " << work << ", frame " << n;
            ASSERT_LE(fake.now, Deadline(60, n) + fake.tick) << "work " << work << ", frame " << n;
        }
        EXPECT_EQ(clock.Missed(), 0) << "work " << work;
        EXPECT_NEAR(double(fake.now - start), 10e9, double(fake.tick)) << "no drift, work " << work;
    }
}

// The most clock readings after one sleep in a frame of 4 ms work at 60 fps.
std::int64_t ReadsAfterTheSleep(FakeTime& fake, FrameClock& clock)
{
    fake.now += 4 * ms;
    fake.sleeps = 0;
    fake.readsSinceSleep = 0;
    fake.mostReadsAfterASleep = 0;
    clock.Wait();
    EXPECT_EQ(fake.sleeps, 1);
    return fake.mostReadsAfterASleep;
}

TEST_F(FrameClockFake, SleepsMostOfTheWaitAndSpinsOnlyTheLastStretch)
{
    if (!spins) GTEST_SKIP() << "no spin in the browser";
    FrameClock clock = Make(60);
    // A millisecond at first (reads one tick apart, and the one that ends
    // it); on a sleep that wakes on time the stretch shrinks to minSpin.
    EXPECT_EQ(ReadsAfterTheSleep(fake, clock), 1000000 / fake.tick);
    for (int n = 0; n < 300; ++n) ReadsAfterTheSleep(fake, clock);
    EXPECT_EQ(ReadsAfterTheSleep(fake, clock), FrameClock::minSpin / fake.tick);
}

TEST_F(FrameClockFake, ASleepThatWokeLateLengthensTheSpinUntilItIsForgotten)
{
    if (!spins) GTEST_SKIP() << "no spin in the browser";
    FrameClock clock = Make(60);
    for (int n = 0; n < 300; ++n) ReadsAfterTheSleep(fake, clock);
    fake.oversleep = 400000;
    const std::int64_t n0 = 301;
    ReadsAfterTheSleep(fake, clock);
    // Late by what the spin did not cover, and the reading that saw it.
    EXPECT_EQ(fake.now, Deadline(60, n0) + 400000 - FrameClock::minSpin + fake.tick);
    ReadsAfterTheSleep(fake, clock);
    EXPECT_GE(fake.now + 1, Deadline(60, n0 + 1)) << "on time once the spin grew";
    EXPECT_LE(fake.now, Deadline(60, n0 + 1) + fake.tick);
    fake.oversleep = 0;
    // Twice the lateness seen (that reading included) and 0.1 ms.
    EXPECT_EQ(ReadsAfterTheSleep(fake, clock), (2 * (400000 + fake.tick) + 100000) / fake.tick);
    for (int n = 0; n < 300; ++n) ReadsAfterTheSleep(fake, clock);
    EXPECT_EQ(ReadsAfterTheSleep(fake, clock), FrameClock::minSpin / fake.tick);
}

TEST_F(FrameClockFake, LateAndEarlyWakesKeepTheSchedule)
{
    // How late the sleeps wake (or halfway, early), and how late Wait may
    // return: the spin covers up to maxSpin; beyond, every frame is as late
    // as the rest, the deadlines stay.
    struct Case {
        std::int64_t oversleep;
        bool wakeEarly;
        std::int64_t allowed;
    };
    // Without the spin (the browser) a frame is as late as the sleep woke.
    const std::int64_t spin = spins ? FrameClock::maxSpin : 0;
    const Case cases[] = {{0, false, 0},
                          {300000, false, spins ? 0 : 300000},
                          {900000, false, spins ? 0 : 900000},
                          {0, true, 0},
                          {3000000, false, 3000000 - spin}};
    for (const Case& c : cases) {
        fake = FakeTime();
        fake.oversleep = c.oversleep;
        fake.wakeEarly = c.wakeEarly;
        FrameClock clock = Make(60);
        fake.now += 5 * ms;
        clock.Wait();  // the first: the spin learns how late the sleep wakes
        for (std::int64_t n = 2; n <= 120; ++n) {
            fake.now += 5 * ms;
            clock.Wait();
            ASSERT_GE(fake.now + 1, Deadline(60, n)) << c.oversleep << " " << c.wakeEarly;
            ASSERT_LE(fake.now, Deadline(60, n) + c.allowed + fake.tick)
                << c.oversleep << " " << c.wakeEarly << ", frame " << n;
        }
        EXPECT_EQ(clock.Missed(), 0);
    }
}

TEST_F(FrameClockFake, InTheBrowserEveryReadingOfTheClockFollowsASleep)
{
    if (spins) GTEST_SKIP() << "the desktop spins the last stretch";
    // Sleeps that wake on time, late, and halfway (slept again): one reading
    // after each sleep, never a second before the next sleep.
    struct Case {
        std::int64_t oversleep;
        bool wakeEarly;
    };
    const Case cases[] = {{0, false}, {400000, false}, {0, true}};
    for (const Case& c : cases) {
        fake = FakeTime();
        fake.oversleep = c.oversleep;
        fake.wakeEarly = c.wakeEarly;
        FrameClock clock = Make(60);
        for (std::int64_t n = 1; n <= 120; ++n) {
            fake.now += 4 * ms;
            fake.sleeps = 0;
            fake.readsSinceSleep = fake.mostReadsAfterASleep = 0;
            clock.Wait();
            ASSERT_LE(fake.mostReadsAfterASleep, 1) << c.oversleep << " " << c.wakeEarly;
            ASSERT_GE(fake.sleeps, 1) << "frame " << n;
            if (!c.wakeEarly) {
                ASSERT_EQ(fake.sleeps, 1) << "frame " << n;
            }
            ASSERT_GE(fake.now + 1, Deadline(60, n));
            ASSERT_LE(fake.now, Deadline(60, n) + c.oversleep + fake.tick);
        }
    }
}

TEST_F(FrameClockFake, AFrameLateByLessThanAPeriodIsCaughtUpOnTheSameSchedule)
{
    FrameClock clock = Make(50);  // 20 ms
    fake.now += 5 * ms;
    clock.Wait();
    fake.now += 28 * ms;  // 8 ms past the second deadline
    clock.Wait();
    EXPECT_EQ(clock.Missed(), 1);
    // (In the browser the first Wait ended a reading after its deadline.)
    const std::int64_t firstLate = spins ? 0 : fake.tick;
    EXPECT_EQ(fake.now, Deadline(50, 1) + 28 * ms + fake.tick + firstLate) << "returns at once";
    fake.now += 5 * ms;
    clock.Wait();
    EXPECT_GE(fake.now + 1, Deadline(50, 3)) << "the third deadline is where it was";
    EXPECT_LE(fake.now, Deadline(50, 3) + fake.tick);
    EXPECT_NEAR(clock.FrameSeconds(), 0.012, 2e-6) << "a short frame after the late one";
}

TEST_F(FrameClockFake, AFrameLateByMoreThanAPeriodMovesTheSchedule)
{
    FrameClock clock = Make(50);
    fake.now += 5 * ms;
    clock.Wait();
    fake.now += 70 * ms;  // 50 ms past the second deadline: three deadlines gone by
    clock.Wait();
    const std::int64_t restart = fake.now;
    EXPECT_EQ(clock.Missed(), 3);
    EXPECT_EQ(fake.sleeps, 1) << "no sleep for the late frame";
    for (std::int64_t n = 1; n <= 10; ++n) {
        fake.now += 2 * ms;
        clock.Wait();
        // Full periods from the late frame on: no frames rushed to catch up.
        EXPECT_GE(fake.now, restart + n * 20 * ms);
        EXPECT_LE(fake.now, restart + n * 20 * ms + fake.tick);
    }
    EXPECT_EQ(clock.Missed(), 3);
}

TEST_F(FrameClockFake, ASleepThatWokeMoreThanAPeriodLateMovesTheScheduleToo)
{
    // One sleep woke this late; the next Wait comes 2 ms after. Up to a
    // period late the schedule stays (the next frame comes at its deadline,
    // sooner than a period); later, it starts again from the late return.
    struct Case {
        std::int64_t oversleep;
        bool moved;
    };
    const std::int64_t p = 20 * ms;
    const Case cases[] = {
        {p / 2, false}, {p - 3 * ms, false}, {p + 3 * ms, true}, {3 * p / 2, true}, {5 * p, true}};
    for (const Case& c : cases) {
        fake = FakeTime();
        FrameClock clock = Make(50);
        fake.oversleep = c.oversleep;
        clock.Wait();
        fake.oversleep = 0;
        const std::int64_t returned = fake.now;
        fake.now += 2 * ms;
        clock.Wait();
        const std::int64_t due = c.moved ? returned + p : Deadline(50, 2);
        EXPECT_GE(fake.now + 1, due) << "overslept " << c.oversleep;
        EXPECT_LE(fake.now, due + fake.tick) << "overslept " << c.oversleep;
        EXPECT_EQ(clock.Missed(), 0) << "Wait was called in time, overslept " << c.oversleep;
    }
}

// Frames late at random (work of up to 60 periods, sleeps waking up to three
// periods late) from fixed seeds: no two frames in a row come sooner than a
// period apart, so n frames after any frame take at least n - 1 periods, and
// Fps stays within one frame over its second of the rate.
TEST_F(FrameClockFake, CatchingUpNeverRushesMoreThanOneFrame)
{
    for (double rate : {30.0, 60.0, 100.0, 144.0}) {
        const std::int64_t p = std::int64_t(1e9 / rate);
        const double most = rate + 1 / (1 - 2 / rate);
        for (std::uint64_t seed = 1; seed <= 40; ++seed) {
            std::mt19937_64 random(seed);
            auto upTo = [&](std::int64_t limit) { return std::int64_t(random() % limit); };
            fake = FakeTime();
            FrameClock clock = Make(rate);
            std::vector<std::int64_t> times{start};
            for (int n = 1; n <= 300; ++n) {
                const std::int64_t roll = upTo(100);
                fake.oversleep = upTo(10) == 0 ? upTo(3 * p) : 0;
                fake.now += roll < 70 ? upTo(p) : roll < 95 ? upTo(3 * p) : upTo(60 * p);
                clock.Wait();
                times.push_back(fake.now);
                ASSERT_LE(clock.Fps(), most) << rate << " fps, seed " << seed << ", frame " << n;
                if (n >= 2) {
                    ASSERT_GE(fake.now - times[std::size_t(n) - 2], p - 1)
                        << rate << " fps, seed " << seed << ", frame " << n;
                }
            }
        }
    }
}

TEST_F(FrameClockFake, CountsTheDeadlinesThatWentByBeforeWait)
{
    // Lateness at the call (beyond the tick of reading the clock) against
    // the deadlines counted: the one due, and one more for each further
    // period begun. Then a frame of a millisecond: late again only when the
    // late frame came exactly at the next deadline.
    struct Case {
        std::int64_t late;
        std::int64_t missed, missedAfter;
    };
    const std::int64_t p = 20 * ms;
    const Case cases[] = {{-fake.tick, 0, 0},
                          {0, 0, 0},
                          {1, 1, 1},
                          {p / 2, 1, 1},
                          {p - ms, 1, 1},
                          {p, 1, 2},
                          {p + 1, 2, 2},
                          {2 * p, 2, 2},
                          {2 * p + 1, 3, 3},
                          {10 * p + p / 5, 11, 11},
                          {1000 * p, 1000, 1000}};
    for (const Case& c : cases) {
        fake = FakeTime();
        FrameClock clock = Make(50);
        fake.now = Deadline(50, 1) + c.late - fake.tick;  // Wait's own reading adds the tick
        clock.Wait();
        EXPECT_EQ(clock.Missed(), c.missed) << "late by " << c.late << " ns";
        fake.now += ms - 2 * fake.tick;
        clock.Wait();
        EXPECT_EQ(clock.Missed(), c.missedAfter) << "the next frame, after " << c.late << " ns";
    }
}

TEST_F(FrameClockFake, RateZeroOrLessNeverWaitsAndStillMeasures)
{
    const double rates[] = {0, -60, -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double rate : rates) {
        fake = FakeTime();
        FrameClock clock = Make(rate);
        EXPECT_EQ(clock.FrameSeconds(), 0) << rate;
        EXPECT_EQ(clock.Fps(), 0) << rate;
        for (int n = 0; n < 2000; ++n) {
            fake.now += ms - fake.tick;  // a millisecond a frame, the reading included
            const std::int64_t before = fake.now;
            clock.Wait();
            ASSERT_EQ(fake.now, before + fake.tick) << "one reading, no wait, rate " << rate;
        }
        EXPECT_EQ(fake.sleeps, 0) << rate;
        EXPECT_EQ(clock.Missed(), 0) << rate;
        EXPECT_DOUBLE_EQ(clock.FrameSeconds(), 0.001) << rate;
        EXPECT_NEAR(clock.Fps(), 1000, 1e-6) << rate;
    }
}

TEST_F(FrameClockFake, HighRatesKeepTheirFractionalPeriods)
{
    // 144 Hz is 6944444.44 ns, 1000 Hz a whole millisecond, 240 Hz
    // 4166666.67 ns: ten seconds' worth of frames end ten seconds on.
    const double rates[] = {144, 1000, 240};
    for (double rate : rates) {
        fake = FakeTime();
        FrameClock clock = Make(rate);
        const auto frames = std::int64_t(rate * 10);
        for (std::int64_t n = 1; n <= frames; ++n) {
            fake.now += ms / 4;
            clock.Wait();
            ASSERT_GE(fake.now + 1, Deadline(rate, n)) << rate << " Hz, frame " << n;
            ASSERT_LE(fake.now, Deadline(rate, n) + fake.tick) << rate << " Hz, frame " << n;
        }
        EXPECT_NEAR(double(fake.now - start), 10e9, double(fake.tick)) << rate;
        EXPECT_EQ(clock.Missed(), 0) << rate;
        EXPECT_NEAR(clock.Fps(), rate, rate * 1e-5) << rate;
        EXPECT_NEAR(clock.FrameSeconds(), 1 / rate, 2e-6) << rate;
    }
}

TEST_F(FrameClockFake, FpsIsTheMeanOverTheLastSecond)
{
    FrameClock clock = Make(0);
    fake.tick = 1;
    auto run = [&](int frames, std::int64_t each) {
        for (int n = 0; n < frames; ++n) {
            fake.now += each - fake.tick;
            clock.Wait();
        }
    };
    run(1, 250 * ms);
    EXPECT_DOUBLE_EQ(clock.FrameSeconds(), 0.25);
    EXPECT_DOUBLE_EQ(clock.Fps(), 4) << "from the making to the first Wait";
    run(60, 100 * ms);  // six seconds at 10 fps
    EXPECT_NEAR(clock.Fps(), 10, 1e-9);
    run(30, 20 * ms);  // 0.6 s at 50 fps, so the last second holds four 100 ms frames too
    EXPECT_NEAR(clock.Fps(), 34.0, 1e-9);
    run(1, 3000 * ms);  // one frame longer than a second
    EXPECT_NEAR(clock.Fps(), 1.0 / 3, 1e-9);
    run(5000, ms / 10);  // more frames in the second than the history holds
    EXPECT_NEAR(clock.Fps(), 10000, 1e-6);
}

TEST_F(FrameClockFake, OutlandishRatesAreHeldToTheirBounds)
{
    struct Case {
        double rate;
        std::int64_t period;
    };
    const Case cases[] = {{1e-300, 86400000 * ms},
                          {1e300, 1},
                          {std::numeric_limits<double>::infinity(), 1},
                          {std::numeric_limits<double>::denorm_min(), 86400000 * ms}};
    for (const Case& c : cases) {
        fake = FakeTime();
        fake.tick = 1;
        FrameClock clock = Make(c.rate);
        clock.Wait();
        // (In the browser: the reading after the sleep to the deadline, where
        // there was one.)
        EXPECT_EQ(fake.now, start + c.period + (spins || c.period <= fake.tick ? 0 : fake.tick))
            << c.rate;
    }
}

TEST(PlatformSleep, SleepsAtLeastWhatIsAskedAndNothingForNoTime)
{
    using Clock = std::chrono::steady_clock;
    // In the browser (and under node) a timer may fire up to a millisecond
    // before the clock says it is due.
    const std::int64_t some[] = {1, ms + 1, 3 * ms};
    for (std::int64_t nanoseconds : some) {
        const std::int64_t least =
            spins ? nanoseconds : std::max<std::int64_t>(0, nanoseconds - ms);
        const Clock::time_point before = Clock::now();
        PlatformSleep(nanoseconds);
        const auto slept =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - before).count();
        EXPECT_GE(slept, least) << "asked " << nanoseconds;
    }
    const std::int64_t none[] = {0, -1, std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t nanoseconds : none) {
        const Clock::time_point before = Clock::now();
        PlatformSleep(nanoseconds);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 0.5) << nanoseconds;
    }
}

#ifdef __EMSCRIPTEN__
// A timer due at once, and whether it has run.
EM_JS(void, SetTimerDueAtOnce, (), {
    Module.timerRan = 0;
    setTimeout(
        function() { Module.timerRan = 1; }, 0);
});
EM_JS(int, TimerRan, (), { return Module.timerRan; });

// In the browser a sleep gives the page its turn: what waits for it (a
// timer due at once) runs during the sleep. A sleep of no time gives none,
// so a loop that asks for nothing is not slowed by a trip to the browser.
TEST(PlatformSleep, InTheBrowserOnlyASleepOfSomeTimeGivesThePageItsTurn)
{
    const auto pageRan = [](std::int64_t nanoseconds) {
        SetTimerDueAtOnce();
        PlatformSleep(nanoseconds);
        return TimerRan() != 0;
    };
    for (const std::int64_t nanoseconds : {std::int64_t(0), std::int64_t(-1)})
        EXPECT_FALSE(pageRan(nanoseconds)) << nanoseconds;
    EXPECT_TRUE(pageRan(1));  // a millisecond, rounded up
}
#endif

// Seconds this thread has waited for a processor while ready to run (the
// kernel's scheduler statistics): what a loaded machine adds to any wait.
double SecondsWaitingForAProcessor()
{
    std::ifstream stats("/proc/thread-self/schedstat");
    long long running = 0, waiting = 0;
    if (!(stats >> running >> waiting)) return -1;
    return double(waiting) * 1e-9;
}

TEST(FrameClockReal, PacesAHundredAndTwentyFramesAtAHundredFps)
{
    using Clock = std::chrono::steady_clock;
    const double waitedBefore = SecondsWaitingForAProcessor();
    const Clock::time_point before = Clock::now();
    FrameClock clock(100);
    for (int n = 1; n <= 120; ++n) {
        clock.Wait();
        const Clock::time_point now = Clock::now();
        const double due = std::chrono::duration<double>(now - before).count() - n * 0.01;
        if (clock.Missed() == 0) {
            ASSERT_GE(due, 0) << "frame " << n << " came before its deadline";
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - before).count();
    // What the clock promises, whatever the load: never sooner than the
    // schedule, Fps within one frame over its second of the rate. Later than
    // the schedule only by what the machine kept the thread waiting, plus
    // the sleeps' own lateness (a generous half second in all).
    // Where the kernel does not tell (no /proc), only the lower bounds.
    const double waitedAfter = SecondsWaitingForAProcessor();
    const double late = waitedBefore >= 0 && waitedAfter >= 0
                            ? waitedAfter - waitedBefore + 0.5
                            : std::numeric_limits<double>::infinity();
    EXPECT_GE(elapsed, 1.2);
    EXPECT_LT(elapsed, 1.2 + late);
    EXPECT_GT(clock.FrameSeconds(), 0);
    EXPECT_LT(clock.FrameSeconds(), 0.01 + late);
    EXPECT_GT(clock.Fps(), 0);
    EXPECT_LE(clock.Fps(), 100 + 1 / (1 - 2 * 0.01));
    EXPECT_GE(clock.Missed(), 0);
}

}  // namespace
