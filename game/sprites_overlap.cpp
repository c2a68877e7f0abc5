// SpritesOverlap: the rows where the two sprites meet, two pixels to a
// 64-bit word. A word's two alpha bytes are brought down to the low byte of
// each half and 255 added: bit 8 of a half is set exactly when its alpha is
// above 0, for both halves at once. Several words are tested between
// branches; the first hit is then found pixel by pixel.
#include "game/collide.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr u64 kLowBytes = 0x000000FF000000FFull;
constexpr u64 kCarries = 0x0000010000000100ull;
constexpr i64 kChunk = 16;  // pixels between branches

inline u64 Visible(const Color* pixels)
{
    u64 word;
    std::memcpy(&word, pixels, sizeof word);
    return (((word >> 24) & kLowBytes) + kLowBytes) & kCarries;
}

bool Visible(Color c) { return c.argb >> 24 != 0; }

// The first i < n where both rows have alpha above 0, or -1.
i64 FirstShared(const Color* a, const Color* b, i64 n)
{
    i64 i = 0;
    for (; i + kChunk <= n; i += kChunk) {
        u64 shared = 0;
        for (i64 k = 0; k < kChunk; k += 2) shared |= Visible(a + i + k) & Visible(b + i + k);
        if (shared != 0) break;
    }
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
