#include "display/pixels/span.h"

#include <cstdint>

namespace {

// Word stores, not struct copies: GCC vectorises only the former.
inline void Fill(Color* first, std::ptrdiff_t count, Color color)
{
    const std::uint32_t word = color.argb;
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i].argb = word;
}

}  // namespace

// On x86-64 with GCC or Clang the same loop is also compiled for AVX2 and
// chosen when the processor has it: 32-byte stores fill a row about 1.4x
// faster than the baseline's 16-byte ones. Fills larger than the last-level
// cache bypass it with non-temporal stores: the bytes would only push
// everything else out and come back from memory anyway.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// BC_ROW_FILL names loops to force, so that the tests run every loop on
// every machine: "baseline" (no AVX2 even where the processor has it),
// "streaming" (non-temporal stores at any size), or both, comma-separated.
// Read once.
bool Forced(const char* path)
{
    const char* forced = std::getenv("BC_ROW_FILL");
    return forced != nullptr && std::strstr(forced, path) != nullptr;
}

const bool streamAlways = Forced("streaming");

__attribute__((target("avx2"))) void FillAvx2(Color* first, std::ptrdiff_t count, Color color)
{
    Fill(first, count, color);
}

// Non-temporal fills: plain stores up to the first aligned vector, whole
// vectors streamed, plain stores for the tail. The caller fences.
void StreamSse2(Color* first, std::ptrdiff_t count, Color color)
{
    std::ptrdiff_t head =
        std::ptrdiff_t((16 - reinterpret_cast<std::uintptr_t>(first) % 16) % 16 / 4);
    if (head > count) head = count;
    Fill(first, head, color);
    first += head;
    count -= head;
    const __m128i word = _mm_set1_epi32(int(color.argb));
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(first + i), word);
    Fill(first + i, count - i, color);
}

__attribute__((target("avx2"))) void StreamAvx2(Color* first, std::ptrdiff_t count, Color color)
{
    std::ptrdiff_t head =
        std::ptrdiff_t((32 - reinterpret_cast<std::uintptr_t>(first) % 32) % 32 / 4);
    if (head > count) head = count;
    Fill(first, head, color);
    first += head;
    count -= head;
    const __m256i word = _mm256_set1_epi32(int(color.argb));
    auto* vectors = reinterpret_cast<__m256i*>(first);
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count / 8; i += 4) {  // two cache lines a turn
        _mm256_stream_si256(vectors + i, word);
        _mm256_stream_si256(vectors + i + 1, word);
        _mm256_stream_si256(vectors + i + 2, word);
        _mm256_stream_si256(vectors + i + 3, word);
    }
    for (; i < count / 8; ++i) _mm256_stream_si256(vectors + i, word);
    Fill(first + i * 8, count - i * 8, color);
}

const bool useAvx2 = __builtin_cpu_supports("avx2") && !Forced("baseline");

// Bytes from which a fill streams: the last-level cache's size, but at most
// 16 MiB. Virtual machines often report the whole host's cache, and one
// core's fair share of it is what a fill can keep.
std::ptrdiff_t StreamingBytes()
{
    if (streamAlways) return 0;
    const std::ptrdiff_t most = std::ptrdiff_t(16) << 20;
#ifdef _SC_LEVEL3_CACHE_SIZE  // glibc
    const long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (size > 0 && size < most) return std::ptrdiff_t(size);
#endif
    return most;
}

const std::ptrdiff_t streamingBytes = StreamingBytes();

// Whole rows, chosen once: streamed when the block is larger than the cache.
void Rows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
          Color color, bool stream)
{
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) {
        if (stream)
            (useAvx2 ? StreamAvx2 : StreamSse2)(first, width, color);
        else
            (useAvx2 ? FillAvx2 : Fill)(first, width, color);
    }
    if (stream) _mm_sfence();  // streamed stores are weakly ordered: done before we return
}

}  // namespace

void FillSpan(Color* first, std::ptrdiff_t count, Color color)
{
    if (count * std::ptrdiff_t(sizeof(Color)) < streamingBytes) {
        (useAvx2 ? FillAvx2 : Fill)(first, count, color);
        return;
    }
    if (count > 0) Rows(first, count, 1, count, color, true);
}

void FillRows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
              Color color)
{
    if (width <= 0 || rows <= 0) return;
    Rows(first, width, rows, stride, color,
         width * rows * std::ptrdiff_t(sizeof(Color)) >= streamingBytes);
}

const char* FillSpanPath()
{
    if (streamAlways) return useAvx2 ? "avx2,streaming" : "baseline,streaming";
    return useAvx2 ? "avx2" : "baseline";
}

#else

void FillSpan(Color* first, std::ptrdiff_t count, Color color) { Fill(first, count, color); }

void FillRows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
              Color color)
{
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) Fill(first, width, color);
}

const char* FillSpanPath() { return "baseline"; }

#endif
