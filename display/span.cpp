#include "display/span.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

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
// faster than the baseline's 16-byte ones.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

__attribute__((target("avx2"))) void FillAvx2(Color* first, std::ptrdiff_t count, Color color)
{
    Fill(first, count, color);
}

// BC_ROW_FILL=baseline forces the baseline loop, so that the tests run it on
// machines whose processor would pick AVX2. Read once.
bool BaselineForced()
{
    const char* forced = std::getenv("BC_ROW_FILL");
    return forced != nullptr && std::strcmp(forced, "baseline") == 0;
}

const bool useAvx2 = __builtin_cpu_supports("avx2") && !BaselineForced();

}  // namespace

void FillSpan(Color* first, std::ptrdiff_t count, Color color)
{
    if (useAvx2)
        FillAvx2(first, count, color);
    else
        Fill(first, count, color);
}

const char* FillSpanPath() { return useAvx2 ? "avx2" : "baseline"; }

#else

void FillSpan(Color* first, std::ptrdiff_t count, Color color) { Fill(first, count, color); }

const char* FillSpanPath() { return "baseline"; }

#endif
