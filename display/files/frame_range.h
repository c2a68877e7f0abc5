// A range of frame numbers as BC_CAPTURE_FRAMES and the compare program
// take it: "A-B" with 0 <= A <= B, both decimal, nothing around them. One
// frame is "A-A".
#pragma once

#include <cerrno>
#include <cstdlib>

inline bool ParseFrameRange(const char* text, long long& first, long long& last)
{
    char* end = nullptr;
    errno = 0;
    first = std::strtoll(text, &end, 10);
    if (end == text || *end != '-' || first < 0 || errno == ERANGE) return false;
    const char* second = end + 1;
    last = std::strtoll(second, &end, 10);
    return end != second && *end == '\0' && last >= first && errno != ERANGE;
}
