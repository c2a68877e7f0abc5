// Random: seeded random numbers that are the same on every compiler,
// standard library and platform, so a game seeded alike plays alike
// everywhere (the standard's distributions are not: each library draws its
// own way). Seed it from something fixed, or from a number the program
// prints once, so that a recorded run can be replayed with the same numbers.
//
// The rule: the engine is std::mt19937 seeded with uint32(seed) ^
// uint32(seed >> 32); every value below is made from its 32-bit outputs
// exactly as stated.
#pragma once

#include <cstdint>
#include <random>
#include <utility>

class Random {
public:
    explicit Random(std::uint64_t seed = 0)
        : engine_(std::uint32_t(seed) ^ std::uint32_t(seed >> 32))
    {
    }

    // The engine's next 32 bits.
    std::uint32_t Next() { return std::uint32_t(engine_()); }

    // Uniform in lo..hi, both included, any ints: with n = hi - lo + 1 (in
    // 64 bits), lo + Next() when n is 2^32; otherwise u = Next() drawn until
    // u < 2^32 - 2^32 mod n, then lo + u mod n. hi < lo is taken as
    // Range(hi, lo).
    int Range(int lo, int hi);
    // In [0, 1): (Next() >> 8) · 2^-24, every value a float holds exactly.
    float Unit() { return float(Next() >> 8) * (1.0f / 16777216.0f); }
    // Unit() < p: true with probability p (never for p <= 0 or NaN, always
    // for p >= 1); draws one number whatever p is.
    bool Chance(float p) { return Unit() < p; }
    // Range(0, count - 1): an index into `count` things; -1, drawing
    // nothing, when count is below 1.
    int Pick(int count) { return count < 1 ? -1 : Range(0, count - 1); }
    // Fisher–Yates from the back: for i = n - 1 down to 1, swaps element i
    // with element Range(0, i). Random-access iterators; ranges of up to
    // 2^31 elements (longer ones are shuffled only in their first 2^31).
    template <class It> void Shuffle(It first, It last);

private:
    std::mt19937 engine_;
};

inline int Random::Range(int lo, int hi)
{
    if (hi < lo) std::swap(lo, hi);
    const std::uint64_t n = std::uint64_t(std::int64_t(hi) - lo) + 1;
    const std::uint64_t span = std::uint64_t(1) << 32;
    if (n == span) return int(std::int64_t(lo) + Next());
    const std::uint64_t limit = span - span % n;
    std::uint64_t u = Next();
    while (u >= limit) u = Next();
    return int(std::int64_t(lo) + std::int64_t(u % n));
}

template <class It> void Random::Shuffle(It first, It last)
{
    using std::swap;
    const auto count = last - first;
    if (count < 2) return;
    const decltype(count) most = 2147483647;
    for (auto i = (count - 1 < most ? count - 1 : most); i > 0; --i)
        swap(first[i], first[Range(0, int(i))]);
}
