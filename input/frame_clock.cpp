#include "input/frame_clock.h"

#include "input/platform_sleep.h"
#include "media/csdl.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

std::int64_t SteadyNow(void*)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void ThreadSleep(std::int64_t nanoseconds, void*) { PlatformSleep(nanoseconds); }

// In the browser nothing may spin on the clock: the page would get no turn,
// and under a browser's virtual time (which stands still while the page's
// code runs) the spin would never end. There the wait is sleeps alone.
#ifdef __EMSCRIPTEN__
constexpr bool spinBeforeDeadline = false;
#else
constexpr bool spinBeforeDeadline = true;
#endif

// Nanoseconds per frame, held where the schedule's arithmetic stays exact
// in 64 bits; 0 for "as fast as possible".
double Period(double rate)
{
    if (!(rate > 0)) return 0;
    return std::min(std::max(1e9 / rate, 1.0), 86400e9);
}

// The default clock and sleep, through the media door, so that a recorded
// run's times come back in its replay.
std::int64_t DoorNow(void*) { return sdl.ReadClock(SteadyNow); }
void DoorSleep(std::int64_t nanoseconds, void*) { sdl.Sleep(ThreadSleep, nanoseconds); }

}  // namespace

FrameClock::FrameClock(double rate) : FrameClock(rate, Source{DoorNow, DoorSleep, nullptr}) {}

FrameClock::FrameClock(double rate, const Source& clockSource)
    : source(clockSource), period(Period(rate)), start(0), next(1), missed(0), worstWake(450000),
      spin(1000000), frames(0), times{}
{
    start = source.now(source.context);
    Record(start);
}

std::int64_t FrameClock::Deadline() const
{
    // From the start each time, never by adding periods up: the rounding of
    // a period that is no whole number of nanoseconds does not add up.
    return start + std::int64_t(double(next) * period);
}

void FrameClock::Wait()
{
    const DoorCaller by("FrameClock::Wait");
    std::int64_t now = source.now(source.context);
    if (period > 0) {
        const std::int64_t deadline = Deadline();
        const std::int64_t late = now - deadline;
        if (late > 0) {
            // Deadlines before now: the one due and any whole periods after.
            missed += std::int64_t(std::ceil(double(late) / period));
            if (double(late) > period) {
                start = now;
                next = 0;
            }
        } else {
            // Sleep again after an early wake; spin only the last stretch,
            // where the sleep's wake-up is too coarse. What the sleeps teach
            // applies from the next frame.
            const std::int64_t stretch = spinBeforeDeadline ? spin : 0;
            while (deadline - now > 0) {
                if (deadline - now > stretch) {
                    const std::int64_t wake = deadline - stretch;
                    source.sleep(wake - now, source.context);
                    now = source.now(source.context);
                    Learn(now - wake);
                } else {
                    now = source.now(source.context);
                }
            }
            // A sleep that woke more than a period late is a late frame as
            // well: the next one would come at once to catch up.
            if (double(now - deadline) > period) {
                start = now;
                next = 0;
            }
        }
        ++next;
    }
    Record(now);
}

void FrameClock::Learn(std::int64_t wokeLate)
{
    // A late wake counts at once; it is forgotten by a sixty-fourth a sleep,
    // so that one stall does not keep the spin long for good.
    worstWake = std::max(std::max<std::int64_t>(wokeLate, 0), worstWake - worstWake / 64);
    spin = std::min(std::max(2 * worstWake + 100000, minSpin), maxSpin);
}

void FrameClock::Record(std::int64_t now)
{
    times[frames % historySize] = now;
    ++frames;
}

double FrameClock::FrameSeconds() const
{
    if (frames < 2) return 0;
    return double(Time(frames - 1) - Time(frames - 2)) * 1e-9;
}

double FrameClock::Fps() const
{
    if (frames < 2) return 0;
    const std::int64_t latest = frames - 1, newest = Time(latest);
    const std::int64_t oldestKept = std::max<std::int64_t>(0, frames - historySize);
    std::int64_t first = latest;
    while (first > oldestKept && newest - Time(first - 1) <= 1000000000) --first;
    if (first == latest) {  // the latest frame alone took more than a second
        const double seconds = FrameSeconds();
        return seconds > 0 ? 1 / seconds : 0;
    }
    return double(latest - first) * 1e9 / double(newest - Time(first));
}
