// Exact integer square roots for the curves and thick lines: the double's
// root corrected to the integer one. Only the drawing calls and the
// collisions that must agree with them (game/collide.cpp) include this.
#pragma once

#include <cmath>
#include <cstdint>

namespace raster {

__extension__ typedef unsigned __int128 u128;

// floor(sqrt(n)).
inline std::int64_t ISqrt(std::uint64_t n)
{
    constexpr std::uint64_t kMaxRoot = 0xFFFFFFFFu;
    std::uint64_t x = std::uint64_t(std::sqrt(double(n)));
    if (x > kMaxRoot) x = kMaxRoot;
    while (x * x > n) --x;
    while (x < kMaxRoot && (x + 1) * (x + 1) <= n) ++x;
    return std::int64_t(x);
}

// floor(sqrt(n)) for n < 2^126: one Newton step from the double's root
// leaves it a few units off at most, then it is corrected exactly.
inline std::int64_t ISqrt(u128 n)
{
    if (n >> 64 == 0) return ISqrt(std::uint64_t(n));
    std::uint64_t x = std::uint64_t(std::sqrt(double(n)));
    x = std::uint64_t((x + n / x) / 2);
    while (u128(x) * x > n) --x;
    while (u128(x + 1) * (x + 1) <= n) ++x;
    return std::int64_t(x);
}

}  // namespace raster
