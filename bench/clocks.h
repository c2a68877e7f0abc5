// The whole-process benchmarks' two clocks, in nanoseconds: the wall
// (monotonic) and the CPU time this process has used.
#pragma once

#include <cstdint>
#include <ctime>

inline std::int64_t ReadClock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
inline std::int64_t Now() { return ReadClock(CLOCK_MONOTONIC); }
inline std::int64_t Cpu() { return ReadClock(CLOCK_PROCESS_CPUTIME_ID); }
