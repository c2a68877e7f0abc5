// SpritesOverlap: the rows where the two sprites meet, compared 16 pixels
// between branches, then the first hit found pixel by pixel. The byte-wise
// minimum of two pixels has alpha above 0 exactly when both have, so a
// chunk's minima are ORed together and their alpha bytes looked at once:
// 32 bytes at a time with AVX2, 16 with SSE2 (every x86-64), elsewhere two
// pixels to a 64-bit word. On x86-64 the loops are the blend loops' pick
// (display/pixels/blend.cpp): AVX2 where the processor has it, or the
// lesser ones BC_BLEND names (plain, sse2), so the tests run every one.
#include "game/collide.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) || defined(__clang__)
#define BC_SPRITE_INLINE inline __attribute__((always_inline))
#else
#define BC_SPRITE_INLINE inline
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BC_SPRITE_LOOPS 1
#include <immintrin.h>
#else
#define BC_SPRITE_LOOPS 0
#endif

namespace {

using i64 = std::int64_t;
using u64 = std::uint64_t;

constexpr i64 kChunk = 16;  // pixels between branches

// Two pixels to a 64-bit word: its two alpha bytes are brought down to the
// low byte of each half and 255 added, so bit 8 of a half is set exactly
// when its alpha is above 0, for both halves at once.
struct PlainChunk {
    static u64 Visible(const Color* pixels)
    {
        constexpr u64 kLowBytes = 0x000000FF000000FFull, kCarries = 0x0000010000000100ull;
        u64 word;
        std::memcpy(&word, pixels, sizeof word);
        return (((word >> 24) & kLowBytes) + kLowBytes) & kCarries;
    }
    bool operator()(const Color* a, const Color* b) const
    {
        u64 shared = 0;
        for (i64 k = 0; k < kChunk; k += 2) shared |= Visible(a + k) & Visible(b + k);
        return shared != 0;
    }
};

#if BC_SPRITE_LOOPS

struct Sse2Chunk {
    bool operator()(const Color* a, const Color* b) const
    {
        auto min = [&](i64 k) {
            return _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
        };
        static_assert(kChunk == 16, "four blocks of four pixels");
        const __m128i any =
            _mm_or_si128(_mm_or_si128(min(0), min(4)), _mm_or_si128(min(8), min(12)));
        const __m128i alpha = _mm_and_si128(any, _mm_set1_epi32(int(0xFF000000u)));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(alpha, _mm_setzero_si128())) != 0xFFFF;
    }
};

struct Avx2Chunk {
    __attribute__((target("avx2"))) bool operator()(const Color* a, const Color* b) const
    {
        static_assert(kChunk == 16, "two blocks of eight pixels");
        const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 8));
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 8));
        const __m256i any = _mm256_or_si256(_mm256_min_epu8(a0, b0), _mm256_min_epu8(a1, b1));
        const __m256i alpha = _mm256_and_si256(any, _mm256_set1_epi32(int(0xFF000000u)));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(alpha, _mm256_setzero_si256())) != -1;
    }
};

#endif

bool Visible(Color c) { return c.argb >> 24 != 0; }

// The rows' first pixel with alpha above 0 in both: its column (and *row),
// or -1. n pixels a row.
// Inlined into each loop's own function, compiled for its instruction set.
template <class Chunk>
BC_SPRITE_INLINE i64 Search(const Color* a, i64 strideA, const Color* b, i64 strideB, i64 n,
                            i64 rows, i64* row, Chunk shares)
{
    for (i64 y = 0; y < rows; ++y, a += strideA, b += strideB) {
        i64 i = 0;
        while (i + kChunk <= n && !shares(a + i, b + i)) i += kChunk;
        for (; i < n; ++i)
            if (Visible(a[i]) && Visible(b[i])) {
                *row = y;
                return i;
            }
    }
    return -1;
}

using SearchFunction = i64 (*)(const Color*, i64, const Color*, i64, i64, i64, i64*);

i64 SearchPlain(const Color* a, i64 sa, const Color* b, i64 sb, i64 n, i64 rows, i64* row)
{
    return Search(a, sa, b, sb, n, rows, row, PlainChunk());
}

#if BC_SPRITE_LOOPS

i64 SearchSse2(const Color* a, i64 sa, const Color* b, i64 sb, i64 n, i64 rows, i64* row)
{
    return Search(a, sa, b, sb, n, rows, row, Sse2Chunk());
}
__attribute__((target("avx2"))) i64 SearchAvx2(const Color* a, i64 sa, const Color* b, i64 sb,
                                               i64 n, i64 rows, i64* row)
{
    return Search(a, sa, b, sb, n, rows, row, Avx2Chunk());
}

// The blend loops' rule: the best the processor runs, or the lesser one
// BC_BLEND names. Read once.
SearchFunction Choose()
{
    const char* forced = std::getenv("BC_BLEND");
    if (forced != nullptr && std::strcmp(forced, "plain") == 0) return SearchPlain;
    if (forced != nullptr && std::strcmp(forced, "sse2") == 0) return SearchSse2;
    return __builtin_cpu_supports("avx2") ? SearchAvx2 : SearchSse2;
}

#else

SearchFunction Choose() { return SearchPlain; }

#endif

const SearchFunction search = Choose();

int Saturate(i64 v) { return int(std::clamp<i64>(v, -2147483647 - 1, 2147483647)); }

}  // namespace

bool SpritesOverlap(const Canvas& a, int ax, int ay, const Canvas& b, int bx, int by, Point* first)
{
    if (a.Empty() || b.Empty()) return false;
    const i64 left = std::max<i64>(ax, bx);
    const i64 right = std::min<i64>(i64(ax) + a.width, i64(bx) + b.width);
    const i64 top = std::max<i64>(ay, by);
    const i64 bottom = std::min<i64>(i64(ay) + a.height, i64(by) + b.height);
    if (left >= right || top >= bottom) return false;
    i64 row = 0;
    const i64 at =
        search(a.Row(int(top - ay)) + (left - ax), a.stride, b.Row(int(top - by)) + (left - bx),
               b.stride, right - left, bottom - top, &row);
    if (at < 0) return false;
    if (first != nullptr) *first = Point{Saturate(left + at), Saturate(top + row)};
    return true;
}
