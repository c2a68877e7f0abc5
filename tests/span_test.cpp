// The row fill under Clear, FillRect and every span: each length and start
// offset writes exactly its words, on whichever loop this run uses. ctest
// runs this (and the other pixel tests) once per loop: as the processor
// picks, and with BC_ROW_FILL=baseline.
#include "display/span.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(RowFill, RunsTheLoopThisRunAskedFor)
{
    const char* forced = std::getenv("BC_ROW_FILL");
    if (forced == nullptr) {
        SUCCEED() << "the processor's choice: " << FillSpanPath();
        return;
    }
    if (std::strcmp(forced, "avx2") == 0) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
#else
        GTEST_SKIP() << "no AVX2 loop on this architecture";
#endif
    }
    EXPECT_STREQ(FillSpanPath(), forced);
}

TEST(RowFill, EveryLengthAndOffsetWritesExactlyItsWords)
{
    const Color ink(0xFF123456u), paper(0x00ABCDEFu);
    std::vector<Color> words(600);
    for (std::ptrdiff_t offset = 0; offset < 17; ++offset)
        for (std::ptrdiff_t count = -2; count < 520; ++count) {
            std::fill(words.begin(), words.end(), paper);
            FillSpan(words.data() + 32 + offset, count, ink);
            for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(words.size()); ++i) {
                const bool inside = i >= 32 + offset && i < 32 + offset + count;
                ASSERT_EQ(words[std::size_t(i)], inside ? ink : paper)
                    << "offset " << offset << ", count " << count << ", word " << i;
            }
        }
}

}  // namespace
