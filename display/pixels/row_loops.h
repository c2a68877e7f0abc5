// The own row loops, inline, for the shapes whose rows step along edges:
// inlined into such a row loop (compiled for the same instruction set), a
// row costs its stores and no call. The span fills use the same loops.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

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

}  // namespace row_loops

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace row_loops {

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

#elif defined(__wasm_simd128__)

#include <wasm_simd128.h>

namespace row_loops {

// The browser's own loop: wasm's 16-byte stores need no alignment, so a
// row is whole vectors from its start, four a turn, and one last store that
// may overlap them. The compiler's vectorised word loop steps its tail a
// word at a time, and memory.fill is a call into the browser per row.
inline void Simd128(Color* first, std::ptrdiff_t n, u32 word)
{
    u32* p = &first->argb;
    if (n < 4) return Few(p, n, word);
    const v128_t v = wasm_i32x4_splat(int(word));
    u32* const end = p + n;
    for (; p + 16 <= end; p += 16) {
        wasm_v128_store(p, v);
        wasm_v128_store(p + 4, v);
        wasm_v128_store(p + 8, v);
        wasm_v128_store(p + 12, v);
    }
    for (; p + 4 <= end; p += 4) wasm_v128_store(p, v);
    wasm_v128_store(end - 4, v);
}

// A row copy (no overlap), the same way: memory.copy, one call into the
// browser per row, costs more than the copy itself for a sprite's rows.
inline void CopySimd128(Color* to, const Color* from, std::ptrdiff_t n)
{
    if (n < 4) {
        for (std::ptrdiff_t i = 0; i < n; ++i) to[i] = from[i];
        return;
    }
    std::ptrdiff_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const v128_t a = wasm_v128_load(from + i), b = wasm_v128_load(from + i + 4);
        const v128_t c = wasm_v128_load(from + i + 8), d = wasm_v128_load(from + i + 12);
        wasm_v128_store(to + i, a);
        wasm_v128_store(to + i + 4, b);
        wasm_v128_store(to + i + 8, c);
        wasm_v128_store(to + i + 12, d);
    }
    for (; i + 4 <= n; i += 4) wasm_v128_store(to + i, wasm_v128_load(from + i));
    wasm_v128_store(to + n - 4, wasm_v128_load(from + n - 4));
}

}  // namespace row_loops

#endif
