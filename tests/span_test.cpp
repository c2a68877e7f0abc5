// The row fill under Clear, FillRect and every span: each length and start
// offset writes exactly its words, on whichever loop this run uses. ctest
// runs this (and the other pixel tests) once per loop: as the processor
// picks, and with BC_ROW_FILL=baseline, =streaming and =baseline,streaming.
#include "display/pixels/span.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(RowFill, RunsTheLoopThisRunAskedFor)
{
    const char* forced = std::getenv("BC_ROW_FILL");
    const std::string path = FillSpanPath();
    if (forced == nullptr) {
        EXPECT_EQ(path.find("streaming"), std::string::npos) << path;
        return;
    }
    const std::string asked = forced;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const bool avx2 = __builtin_cpu_supports("avx2");
#else
    const bool avx2 = false;
    if (asked.find("streaming") != std::string::npos)
        GTEST_SKIP() << "no streaming loop on this architecture";
#endif
    const bool baseline = asked.find("baseline") != std::string::npos || !avx2;
    const bool streaming = asked.find("streaming") != std::string::npos;
    EXPECT_EQ(path, std::string(baseline ? "baseline" : "avx2") + (streaming ? ",streaming" : ""));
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

// Blocks of rows with a stride, as FillRect hands them over: every row's
// words and nothing between the rows.
TEST(RowFill, BlocksOfRowsWriteTheirRowsOnly)
{
    const Color ink(0xFF654321u), paper(0x00FEDCBAu);
    std::vector<Color> words(std::size_t(40) * 30);
    for (std::ptrdiff_t width : {0, 1, 7, 16, 17, 33})
        for (std::ptrdiff_t rows : {0, 1, 2, 5})
            for (std::ptrdiff_t left : {0, 1, 3}) {
                std::fill(words.begin(), words.end(), paper);
                FillRows(words.data() + 40 + left, width, rows, 40, ink);
                for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(words.size()); ++i) {
                    const std::ptrdiff_t y = i / 40 - 1, x = i % 40 - left;
                    const bool inside = y >= 0 && y < rows && x >= 0 && x < width;
                    ASSERT_EQ(words[std::size_t(i)], inside ? ink : paper)
                        << width << " x " << rows << " at " << left << ": word " << i;
                }
            }
}

}  // namespace
