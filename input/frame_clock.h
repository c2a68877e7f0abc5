// FrameClock: paces a frame loop at a fixed rate and measures its frames.
// Deadlines are start + n / rate on a monotonic clock, so a loop paced by it
// does not drift, whatever each frame's work takes.
#pragma once

#include <cstdint>

class FrameClock {
public:
    // Where the clock reads the time and how it sleeps: now() in nanoseconds
    // on a clock that never goes back, sleep() for about that many
    // nanoseconds (it may wake early or late). The one-argument constructor
    // uses std::chrono::steady_clock and the thread's sleep; a test passes
    // its own pair to run the same code on a clock it sets.
    struct Source {
        std::int64_t (*now)(void* context);
        void (*sleep)(std::int64_t nanoseconds, void* context);
        void* context;
    };

    // rate in frames per second. 0, less or NaN: as fast as possible (Wait
    // returns at once, frames are still measured). Rates above 1e9 count as
    // 1e9, below one frame a day as one a day. The schedule starts here.
    explicit FrameClock(double rate);
    FrameClock(double rate, const Source& source);

    // Returns at the next deadline: sleeps until a stretch before it, then
    // reads the clock until it is reached. The stretch starts at maxSpin
    // (1 ms) and follows how late the sleeps wake: twice the latest worst
    // lateness plus 0.1 ms, down to minSpin, so that an accurate sleep leaves
    // little to spin. Called past the
    // deadline it returns at once and counts the deadlines gone by; past it
    // by more than one period, the schedule starts again from this call,
    // so that no frames are rushed to catch up. A sleep that wakes more than
    // a period late starts it again from the return as well. So a late
    // frame is followed by at most one frame sooner than a period: a frame
    // and the one after the next are at least a period apart, and any n
    // frames after a frame take at least n - 1 periods. Never ends the
    // program.
    void Wait();

    // Seconds from the previous Wait to the latest (the first Wait: from the
    // clock's making); 0 before the first Wait.
    double FrameSeconds() const;
    // Frames per second over the second before the latest Wait (over the
    // latest historySize - 1 frames when more came in that second); 0 before
    // the first Wait. Never above the rate by more than the one frame a late
    // frame may rush, however late the frames: at most rate + 1 / (1 s - 2
    // periods) for rates from 2 to 500 (101.02 at 100), at most rate * 511 /
    // 510 above.
    double Fps() const;
    // Deadlines that went by before Wait was called, so far.
    std::int64_t Missed() const { return missed; }

    static constexpr std::int64_t minSpin = 200000, maxSpin = 1000000;  // nanoseconds
    static constexpr int historySize = 512;

private:
    std::int64_t Deadline() const;
    void Record(std::int64_t now);
    void Learn(std::int64_t wokeLate);
    std::int64_t Time(std::int64_t frame) const { return times[frame % historySize]; }

    Source source;
    double period;  // nanoseconds; 0: no deadlines
    std::int64_t start;
    std::int64_t next;  // the next deadline is start + next * period
    std::int64_t missed;
    std::int64_t worstWake;  // the sleeps' recent worst lateness, decaying
    std::int64_t spin;
    std::int64_t frames;  // timestamps recorded: the making and every Wait
    std::int64_t times[historySize];
};
