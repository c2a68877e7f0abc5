// The random choices the randomized blit tests make alike.
#pragma once

#include "display/color.h"

#include <cstdint>
#include <random>

inline int Pick(std::mt19937& random, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

// A tint: any word, white with alpha 0, or (`whites` in whites + 2 of the
// picks) opaque white, the tint that leaves a blit's pixels as they are.
inline Color TintOf(std::mt19937& random, int whites)
{
    switch (Pick(random, 0, whites + 1)) {
    case 0:
        return Color(std::uint32_t(random()));
    case 1:
        return Color(0x00FFFFFFu);  // alpha 0
    default:
        return Color(0xFFFFFFFFu);
    }
}
