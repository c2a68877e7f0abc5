/*
 * Waits through one of two sleeps, chosen at compile time.
 */
#include "input/platform_sleep.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <chrono>
#include <thread>
#endif

void PlatformSleep(std::int64_t nanoseconds)
{
    if (nanoseconds <= 0) return;
#ifdef __EMSCRIPTEN__
    // 1 ns gives 1 ms, 1000001 ns gives 2.
    const std::int64_t ms = (nanoseconds + 999999) / 1000000;
    // Capped before the cast, which could drop a longer wait's high bits.
    emscripten_sleep(unsigned(ms > 0x7fffffff ? 0x7fffffff : ms));
#else
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds));
#endif
}
