// The own row loops, inline, for the shapes whose rows step along edges:
// inlined into such a row loop (compiled for the same instruction set), a
// row costs its stores and no call. The span fills use the same loops.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace row_loops {

using u32 = std::uint32_t;

// One to three words.
inline void Few(u32* p, std::ptrdiff_t n, u32 word)
{
    if (n <= 0) return;
    p[0] = word;
    p[n - 1] = word;
    if (n == 3) p[1] = word;
}

// The own loops: a store that may be unaligned at each end, aligned vectors
// between them, four a turn. The end stores overlap the body rather than
// stepping down word by word.
inline void Sse2(Color* first, std::ptrdiff_t n, u32 word)
{
    u32* p = &first->argb;
    if (n < 4) return Few(p, n, word);
    const __m128i v = _mm_set1_epi32(int(word));
    u32* const end = p + n;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 4), v);
    auto* a = reinterpret_cast<__m128i*>((reinterpret_cast<std::uintptr_t>(p) + 16) &
                                         ~std::uintptr_t(15));
    auto* const last =
        reinterpret_cast<__m128i*>(reinterpret_cast<std::uintptr_t>(end) & ~std::uintptr_t(15));
    for (; a + 4 <= last; a += 4) {
        _mm_store_si128(a, v);
        _mm_store_si128(a + 1, v);
        _mm_store_si128(a + 2, v);
        _mm_store_si128(a + 3, v);
    }
    for (; a < last; ++a) _mm_store_si128(a, v);
}

__attribute__((target("avx2"))) inline void Avx2(Color* first, std::ptrdiff_t n, u32 word)
{
    u32* p = &first->argb;
    if (n < 8) {
        if (n < 4) return Few(p, n, word);
        const __m128i v = _mm_set1_epi32(int(word));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 4), v);
        return;
    }
    const __m256i v = _mm256_set1_epi32(int(word));
    u32* const end = p + n;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), v);
    auto* a = reinterpret_cast<__m256i*>((reinterpret_cast<std::uintptr_t>(p) + 32) &
                                         ~std::uintptr_t(31));
    auto* const last =
        reinterpret_cast<__m256i*>(reinterpret_cast<std::uintptr_t>(end) & ~std::uintptr_t(31));
    for (; a + 4 <= last; a += 4) {
        _mm256_store_si256(a, v);
        _mm256_store_si256(a + 1, v);
        _mm256_store_si256(a + 2, v);
        _mm256_store_si256(a + 3, v);
    }
    for (; a < last; ++a) _mm256_store_si256(a, v);
}

}  // namespace row_loops

#endif
