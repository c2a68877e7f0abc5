// The row fill under Clear, FillRect and every span: each loop, at each
// length and start offset, writes exactly its words; and the loop a fill
// takes is the one its size and BC_ROW_FILL call for. ctest runs this (and
// the other pixel tests) once as the processor picks and once more for each
// forced set of loops (see bc_test's EVERY_ROW_FILL).
#include "display/pixels/span.h"

#include <gtest/gtest.h>

#include <unistd.h>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr FillLoop kLoops[] = {FillLoop::Plain,     FillLoop::Avx2,          FillLoop::Library,
                               FillLoop::Streaming, FillLoop::StreamingAvx2, FillLoop::Strings};

bool Asked(const char* word)
{
    const char* forced = std::getenv("BC_ROW_FILL");
    return forced != nullptr && std::strstr(forced, word) != nullptr;
}

bool IsStreaming(FillLoop loop)
{
    return loop == FillLoop::Streaming || loop == FillLoop::StreamingAvx2;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
constexpr bool kStreams = true;
const bool kAvx2 = __builtin_cpu_supports("avx2");
const bool kAvx512 = kAvx2 && __builtin_cpu_supports("avx512f");
// ERMS (leaf 7, EBX bit 9) or FSRM (EDX bit 4).
const bool kFastStrings = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && ((b >> 9 & 1) != 0 || (d >> 4 & 1) != 0);
}();
#else
constexpr bool kStreams = false;
const bool kAvx2 = FillLoopAvailable(FillLoop::Avx2);  // none to have here
constexpr bool kAvx512 = false;
constexpr bool kFastStrings = false;
#endif

// The size in bytes of the cache sysfs lists at `wanted` (0: the highest
// level), or 0.
std::ptrdiff_t ListedCache(int wanted)
{
    int highest = 0;
    std::ptrdiff_t bytes = 0;
    for (int i = 0; i < 8; ++i) {
        const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(i);
        std::ifstream levelFile(folder + "/level"), sizeFile(folder + "/size");
        int level = 0;
        long long kib = 0;
        char unit = 0;
        if (levelFile >> level && sizeFile >> kib >> unit && unit == 'K' && level > highest &&
            kib > 0 && (wanted == 0 || level == wanted)) {
            highest = level;
            bytes = std::ptrdiff_t(kib) * 1024;
        }
    }
    return bytes;
}

// What the fill's size calls for, from the rule rather than the code: the
// last-level cache sysfs lists, else sysconf's, else 16 MiB; 0 when
// streaming is forced.
std::ptrdiff_t ExpectedStreamingBytes()
{
    if (!kStreams) return -1;
    if (Asked("streaming")) return 0;
    if (ListedCache(0) > 0) return ListedCache(0);
#ifdef _SC_LEVEL3_CACHE_SIZE
    const long size = sysconf(_SC_LEVEL3_CACHE_SIZE);
    if (size > 0) return size;
#endif
    return std::ptrdiff_t(16) << 20;
}

// Where fast string stores begin: the second-level cache sysfs lists, else
// 256 KiB; -1 without them.
std::ptrdiff_t ExpectedStringsBytes()
{
    if (!kFastStrings) return -1;
    return ListedCache(2) > 0 ? ListedCache(2) : std::ptrdiff_t(256) << 10;
}

// The loop the rule picks for a block of `bytes` in rows of `rowBytes`.
FillLoop Expected(std::ptrdiff_t rowBytes, std::ptrdiff_t bytes)
{
    const bool avx2 = kAvx2 && !Asked("baseline");
    const std::ptrdiff_t streamFrom =
        bytes == rowBytes ? ExpectedStreamingBytes() : ExpectedStreamingBytes() / 4 * 3;
    if (kStreams && bytes >= streamFrom)
        return avx2 ? FillLoop::StreamingAvx2 : FillLoop::Streaming;
    if (Asked("strings")) return FillLoop::Strings;
    if (Asked("library")) return FillLoop::Library;
    const FillLoop own = avx2 ? FillLoop::Avx2 : FillLoop::Plain;
    const bool span = bytes == rowBytes;
    if (Asked("own")) return own;
    if (kFastStrings) {
        if (span && rowBytes >= kFillLibrarySpanBytes && rowBytes < kFillShortSpanBytes)
            return FillLoop::Library;
        if (bytes < ExpectedStringsBytes()) return own;
        return span || rowBytes >= kFillLibraryRowBytes ? FillLoop::Strings : own;
    }
    const std::ptrdiff_t longFrom = span ? kFillLibrarySpanBytes : kFillLibraryRowBytes;
    return rowBytes >= longFrom ? FillLoop::Library : own;
}

TEST(RowFill, NamesWhatThisRunAskedFor)
{
    std::string expected = kAvx2 && !Asked("baseline") ? "avx2" : "baseline";
    if (kFastStrings) expected += ",erms";
    for (const char* word : {"streaming", "library", "strings", "own", "noavx512"})
        if (Asked(word)) expected += std::string(",") + word;
    EXPECT_EQ(FillSpanPath(), expected);
    EXPECT_EQ(FillStreamingBytes(), ExpectedStreamingBytes());
    EXPECT_EQ(FillRowsStreamingBytes(),
              kStreams ? ExpectedStreamingBytes() / 4 * 3 : std::ptrdiff_t(-1));
    EXPECT_EQ(FillFastStrings(), kFastStrings);
    const int lanes = !kAvx2 || Asked("baseline") ? 4 : kAvx512 && !Asked("noavx512") ? 16 : 8;
    EXPECT_EQ(FillMaskedLanes(), lanes);
    EXPECT_EQ(FillStringsBytes(), ExpectedStringsBytes());
}

// The sizes on both sides of each switch, and the forcing: a forced
// "streaming" run streams even a single word, a forced "library" one calls
// the library even for a short row.
TEST(RowFill, EachSizeTakesTheLoopItsSizeAndTheForcingCallFor)
{
    const Color ink(0xFF123456u);
    const std::ptrdiff_t streaming = ExpectedStreamingBytes() / 4;
    const std::ptrdiff_t library = kFillLibraryRowBytes / 4, span = kFillLibrarySpanBytes / 4;
    struct Case {
        std::ptrdiff_t width, rows;
    };
    std::vector<Case> cases = {{1, 1},       {16, 1},    {100, 100},   {span - 1, 1},
                               {span, 1},    {span, 2},  {library, 1}, {library - 1, 3},
                               {library, 3}, {641, 481}, {3840, 2160}};
    // Both sides of the string stores' start, as a span and as blocks of
    // narrow and of wide rows.
    const std::ptrdiff_t strings = ExpectedStringsBytes() / 4;
    if (strings > library)
        for (Case c : {Case{strings - 1, 1}, Case{strings, 1}, Case{library, strings / library},
                       Case{library, strings / library - 1}, Case{library - 1, strings / library},
                       Case{library / 2, 2 * strings / library + 1}})
            cases.push_back(c);
    if (streaming > 1)
        for (Case c : {Case{streaming - 1, 1}, Case{streaming, 1}, Case{streaming / 4, 3},
                       Case{streaming / 4, 4}, Case{streaming / 4 - 1, 4},
                       Case{640, streaming / 640}, Case{640, streaming / 640 + 1}})
            cases.push_back(c);
    // A block of separate rows streams from three quarters of that.
    const std::ptrdiff_t rowsStreaming = ExpectedStreamingBytes() / 4 * 3 / 4;
    if (rowsStreaming > 640)
        for (Case c : {Case{640, rowsStreaming / 640}, Case{640, rowsStreaming / 640 + 1},
                       Case{rowsStreaming / 2 - 1, 2}, Case{rowsStreaming / 2, 2}})
            cases.push_back(c);
    // Each fill run for real, as a block with a gap between its rows, as
    // one whose rows touch (a span), as a span and as one row of a shape
    // (the loop of a block of such rows): the loop it ran is the one chosen.
    std::vector<Color> words;
    RecordFillLoops(true);
    for (Case c : cases) {
        const FillLoop expected = Expected(c.width * 4, c.width * c.rows * 4);
        const FillLoop asSpan = Expected(c.width * c.rows * 4, c.width * c.rows * 4);
        EXPECT_STREQ(FillLoopName(ChooseFill(c.width, c.rows, ink)), FillLoopName(expected))
            << c.width << " x " << c.rows;
        words.resize(std::size_t((c.width + 1) * c.rows));
        FillRows(words.data(), c.width, c.rows, c.width + 1, ink);
        EXPECT_EQ(LastFillLoop(), c.rows == 1 ? asSpan : expected)
            << "FillRows " << c.width << " x " << c.rows;
        FillRows(words.data(), c.width, c.rows, c.width, ink);
        EXPECT_EQ(LastFillLoop(), asSpan) << "touching FillRows " << c.width << " x " << c.rows;
        FillSpan(words.data(), c.width * c.rows, ink);
        EXPECT_EQ(LastFillLoop(), asSpan) << "FillSpan " << c.width * c.rows;
        FillRow(words.data(), c.width, ink);
        EXPECT_EQ(LastFillLoop(), Expected(c.width * 4, c.width * 8)) << "FillRow " << c.width;
    }
    RecordFillLoops(false);
    if (!Asked("streaming") && !Asked("library") && !Asked("strings") && !Asked("own")) {
        // Unforced, both sides of each switch are met at these sizes.
        const FillLoop own = kAvx2 && !Asked("baseline") ? FillLoop::Avx2 : FillLoop::Plain;
        EXPECT_EQ(ChooseFill(span - 1, 1, ink), own);
        EXPECT_EQ(ChooseFill(span, 2, ink), own);
        EXPECT_EQ(ChooseFill(library - 1, 2, ink), own);
        // cppcheck-suppress redundantCondition ; kStreams differs by architecture
        if (!kFastStrings && (!kStreams || streaming > 2 * library)) {
            EXPECT_EQ(ChooseFill(span, 1, ink), FillLoop::Library);
            EXPECT_EQ(ChooseFill(library, 2, ink), FillLoop::Library);
        }
        if (kFastStrings && strings > library && (!kStreams || streaming > 2 * strings)) {
            EXPECT_EQ(ChooseFill(span - 1, 1, ink), own);
            EXPECT_EQ(ChooseFill(span, 1, ink), FillLoop::Library);
            EXPECT_EQ(ChooseFill(kFillShortSpanBytes / 4 - 1, 1, ink), FillLoop::Library);
            EXPECT_EQ(ChooseFill(kFillShortSpanBytes / 4, 1, ink), own);
            EXPECT_EQ(ChooseFill(strings - 1, 1, ink), own);
            EXPECT_EQ(ChooseFill(strings, 1, ink), FillLoop::Strings);
            EXPECT_EQ(ChooseFill(library, strings / library, ink), FillLoop::Strings);
            EXPECT_EQ(ChooseFill(library - 1, strings / library + 1, ink), own);
        }
        if (kStreams) {
            EXPECT_FALSE(IsStreaming(ChooseFill(streaming - 1, 1, ink)));
            EXPECT_TRUE(IsStreaming(ChooseFill(streaming, 1, ink)));
        }
    }
    if (Asked("streaming") && kStreams) {
        EXPECT_TRUE(IsStreaming(ChooseFill(1, 1, ink)));
    }
    if (Asked("baseline")) {
        for (Case c : cases) {
            const FillLoop loop = ChooseFill(c.width, c.rows, ink);
            EXPECT_TRUE(loop != FillLoop::Avx2 && loop != FillLoop::StreamingAvx2)
                << FillLoopName(loop);
        }
    }
}

// Each loop notes itself, so that the checks above see the loop that ran.
TEST(RowFill, EachLoopRunsAsAsked)
{
    Color words[8];
    RecordFillLoops(true);
    EXPECT_EQ(LastFillLoop(), std::nullopt);
    for (FillLoop loop : kLoops) {
        if (!FillLoopAvailable(loop)) continue;
        FillRowsWith(loop, words, 5, 1, 5, Color(0xFF000000u));
        EXPECT_EQ(LastFillLoop(), loop) << FillLoopName(loop);
    }
    RecordFillLoops(false);
    FillRowsWith(FillLoop::Plain, words, 5, 1, 5, Color(0xFF000000u));
    EXPECT_EQ(LastFillLoop(), std::nullopt) << "noted while not recording";
}

// Each loop this processor has, at each of the 16 word offsets a 64-byte
// line holds, for every length up to 520 words: its words and no others.
TEST(RowFill, EveryLoopLengthAndOffsetWritesExactlyItsWords)
{
    const Color ink(0xFF123456u), paper(0x00ABCDEFu);
    std::vector<Color> words(640 + 16);
    Color* const line =
        words.data() + (64 - reinterpret_cast<std::uintptr_t>(words.data()) % 64) % 64 / 4;
    for (FillLoop loop : kLoops) {
        if (!FillLoopAvailable(loop)) continue;
        for (std::ptrdiff_t offset = 0; offset < 16; ++offset)
            for (std::ptrdiff_t count = -2; count <= 520; ++count) {
                std::fill(words.begin(), words.end(), paper);
                FillRowsWith(loop, line + 32 + offset, count, 1, count, ink);
                for (std::ptrdiff_t i = 0; i < 600; ++i) {
                    const bool inside = i >= 32 + offset && i < 32 + offset + count;
                    ASSERT_EQ(line[i], inside ? ink : paper)
                        << FillLoopName(loop) << ": offset " << offset << ", count " << count
                        << ", word " << i;
                }
            }
    }
}

// The same through the entry points, on whatever loop this run takes.
TEST(RowFill, SpansWriteExactlyTheirWords)
{
    const Color ink(0xFF123456u), paper(0x00ABCDEFu);
    std::vector<Color> words(600);
    for (auto fill : {FillSpan, FillRow})
        for (std::ptrdiff_t offset = 0; offset < 17; ++offset)
            for (std::ptrdiff_t count = -2; count < 520; ++count) {
                std::fill(words.begin(), words.end(), paper);
                fill(words.data() + 32 + offset, count, ink);
                for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(words.size()); ++i) {
                    const bool inside = i >= 32 + offset && i < 32 + offset + count;
                    ASSERT_EQ(words[std::size_t(i)], inside ? ink : paper)
                        << "offset " << offset << ", count " << count << ", word " << i;
                }
            }
}

// Blocks of rows with a stride, as FillRect hands them over: every row's
// words and nothing between the rows, on each loop and through FillRows.
TEST(RowFill, BlocksOfRowsWriteTheirRowsOnly)
{
    const Color ink(0xFF654321u), paper(0x00FEDCBAu);
    std::vector<Color> words(std::size_t(40) * 30);
    for (int loop = -1; loop < int(std::size(kLoops)); ++loop) {
        if (loop >= 0 && !FillLoopAvailable(kLoops[loop])) continue;
        for (std::ptrdiff_t width : {0, 1, 3, 7, 16, 17, 33})
            for (std::ptrdiff_t rows : {0, 1, 2, 5})
                for (std::ptrdiff_t left : {0, 1, 3}) {
                    std::fill(words.begin(), words.end(), paper);
                    if (loop < 0)
                        FillRows(words.data() + 40 + left, width, rows, 40, ink);
                    else
                        FillRowsWith(kLoops[loop], words.data() + 40 + left, width, rows, 40, ink);
                    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(words.size()); ++i) {
                        const std::ptrdiff_t y = i / 40 - 1, x = i % 40 - left;
                        const bool inside = y >= 0 && y < rows && x >= 0 && x < width;
                        ASSERT_EQ(words[std::size_t(i)], inside ? ink : paper)
                            << (loop < 0 ? "FillRows" : FillLoopName(kLoops[loop])) << ": " << width
                            << " x " << rows << " at " << left << ": word " << i;
                    }
                }
    }
}

// A block past the streaming size, through FillRows: streamed on this
// machine, and its rows and the words between them are right.
TEST(RowFill, ABlockPastTheCacheIsWrittenWhole)
{
    const std::ptrdiff_t streaming = FillStreamingBytes();
    if (streaming < 0) GTEST_SKIP() << "no streaming loop on this architecture";
    const std::ptrdiff_t width = 1001, stride = 1003;
    const std::ptrdiff_t rows = streaming / (width * 4) + 1;
    const Color ink(0xFF0A0B0Cu), paper(0x00010203u);
    std::vector<Color> words(std::size_t(stride * rows), paper);
    ASSERT_TRUE(IsStreaming(ChooseFill(width, rows, ink)));
    FillRows(words.data() + 1, width, rows, stride, ink);
    for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(words.size()); ++i) {
        const std::ptrdiff_t x = i % stride - 1;
        ASSERT_EQ(words[std::size_t(i)], x >= 0 && x < width ? ink : paper) << "word " << i;
    }
}

}  // namespace
