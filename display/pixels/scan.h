// Scans along a row for where a word starts or stops: what the flood fill
// spends its time in. Four pixels a compare with SSE2 where the target has
// it (every x86-64), one at a time elsewhere; the same answers either way.
// Only the primitives' own files include this.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

namespace scan_detail {

inline int TrailingZeros(unsigned w)  // w != 0
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(w);
#else
    int n = 0;
    for (; (w & 1) == 0; w >>= 1) ++n;
    return n;
#endif
}

inline int LeadingZeros4(unsigned w)  // 0 < w < 16: zeros above bit 3
{
    return w >= 8 ? 0 : w >= 4 ? 1 : w >= 2 ? 2 : 3;
}

}  // namespace scan_detail

// How many of first[0], first[1], ... first[n - 1] hold `word` before the
// first that does not (`equal`), or do not before the first that does.
inline std::ptrdiff_t Leading(const Color* first, std::ptrdiff_t n, std::uint32_t word, bool equal)
{
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(int(word));
    auto same = [&](std::ptrdiff_t at) {  // lanes of first[at .. at + 3] that hold `word`
        return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at)), w);
    };
    auto bits = [](__m128i lanes) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(lanes))); };
    const unsigned go = equal ? 0xFu : 0u;  // the four lanes while the scan goes on
    // Four (most runs in a maze end there), then sixteen at a time while all
    // go on, then four, then one.
    if (n >= 4) {
        const unsigned lanes = bits(same(0));
        if (lanes != go) return scan_detail::TrailingZeros(equal ? ~lanes & 0xFu : lanes);
        i = 4;
    }
    for (; i + 16 <= n; i += 16) {
        const __m128i a = same(i), b = same(i + 4), c = same(i + 8), d = same(i + 12);
        const __m128i all = equal ? _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, d))
                                  : _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
        if (bits(all) != go) break;
    }
    for (; i + 4 <= n; i += 4) {
        const unsigned lanes = bits(same(i));
        if (lanes != go) return i + scan_detail::TrailingZeros(equal ? ~lanes & 0xFu : lanes);
    }
#endif
    for (; i < n && (first[i].argb == word) == equal; ++i) {}
    return i;
}

// How many of last[-1], last[-2], ... last[-n] hold `word` before the first
// that does not: the same scan leftward.
inline std::ptrdiff_t LeadingEqualLeftward(const Color* last, std::ptrdiff_t n, std::uint32_t word)
{
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(int(word));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(last - i - 4));
        const unsigned same = unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, w))));
        if (same != 0xFu) return i + scan_detail::LeadingZeros4(~same & 0xFu);
    }
#endif
    for (; i < n && last[-i - 1].argb == word; ++i) {}
    return i;
}

}  // namespace raster
