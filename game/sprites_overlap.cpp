// SpritesOverlap: the rows where the two sprites meet, compared 16 pixels
// between branches: with SSE2 (every x86-64) 16 bytes at a time, elsewhere
// two pixels to a 64-bit word. The first hit is then found pixel by pixel.
#include "game/collide.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr i64 kChunk = 16;  // pixels between branches

#if defined(__SSE2__)

// 16 bytes at a time: the byte-wise minimum of two pixels has alpha above
// 0 exactly when both have, so the chunk's minima are ORed together and
// their alpha bytes looked at once.
bool ChunkShares(const Color* a, const Color* b)
{
    auto min = [&](i64 k) {
        return _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
    };
    static_assert(kChunk == 16, "four blocks of four pixels");
    const __m128i any = _mm_or_si128(_mm_or_si128(min(0), min(4)), _mm_or_si128(min(8), min(12)));
    const __m128i alpha = _mm_and_si128(any, _mm_set1_epi32(int(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_setzero_si128())) != 0xFFFF;
}

#else

// Two pixels to a 64-bit word: its two alpha bytes are brought down to the
// low byte of each half and 255 added, so bit 8 of a half is set exactly
// when its alpha is above 0, for both halves at once.
constexpr u64 kLowBytes = 0x000000FF000000FFull;
constexpr u64 kCarries = 0x0000010000000100ull;

u64 Visible(const Color* pixels)
{
    u64 word;
    std::memcpy(&word, pixels, sizeof word);
    return (((word >> 24) & kLowBytes) + kLowBytes) & kCarries;
}

bool ChunkShares(const Color* a, const Color* b)
{
    u64 shared = 0;
    for (i64 k = 0; k < kChunk; k += 2) shared |= Visible(a + k) & Visible(b + k);
    return shared != 0;
}

#endif

bool Visible(Color c) { return c.argb >> 24 != 0; }

// The first i < n where both rows have alpha above 0, or -1.
i64 FirstShared(const Color* a, const Color* b, i64 n)
{
    i64 i = 0;
    while (i + kChunk <= n && !ChunkShares(a + i, b + i)) i += kChunk;
    for (; i < n; ++i)
        if (Visible(a[i]) && Visible(b[i])) return i;
    return -1;
}

int Saturate(i64 v) { return int(std::clamp<i64>(v, -2147483647 - 1, 2147483647)); }

}  // namespace

bool SpritesOverlap(const Canvas& a, int ax, int ay, const Canvas& b, int bx, int by, Point* first)
{
    if (a.Empty() || b.Empty()) return false;
    const i64 left = std::max<i64>(ax, bx),
              right = std::min<i64>(i64(ax) + a.width, i64(bx) + b.width);
    const i64 top = std::max<i64>(ay, by),
              bottom = std::min<i64>(i64(ay) + a.height, i64(by) + b.height);
    if (left >= right || top >= bottom) return false;
    for (i64 y = top; y < bottom; ++y) {
        const Color* rowA = a.Row(int(y - ay)) + (left - ax);
        const Color* rowB = b.Row(int(y - by)) + (left - bx);
        const i64 at = FirstShared(rowA, rowB, right - left);
        if (at < 0) continue;
        if (first != nullptr) *first = Point{Saturate(left + at), Saturate(y)};
        return true;
    }
    return false;
}
