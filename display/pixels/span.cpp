#include "display/pixels/span.h"

#include "display/pixels/row_loops.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

// Which loop is fastest depends on the row's width and the fill's size,
// not on where it starts. The rows of a block below kFillLibraryRowBytes
// take the own loop, whose few stores cost less than a call per row. Where
// the processor has fast string stores, the own loop also beats them (and
// memset, which runs them from 2 KiB) as long as the fill fits the
// second-level cache: 40 KiB in 0.65x memset's time, 300 KiB in 0.7x, on
// an AMD EPYC. Past it the string store (rep stos), which writes whole
// lines without reading them first, is the fastest; glibc's wmemset
// (wchar_t is 32 bits here) keeps to vector loops that fell up to 1.4x
// behind memset there. Without fast string stores wmemset serves the long
// runs. Blocks larger than the last-level cache stream past it: the bytes
// would only push everything else out and come back from memory anyway. A
// smaller block stays in the cache for Present, which reads it right
// after.

namespace {

using u32 = std::uint32_t;

// What the tests read back: the loop each fill ran, noted by the loop's
// own block function only while they ask for it (a store from every
// thread's fills into one line would cost more than some fills).
std::atomic<bool> recording{false};
std::atomic<int> lastLoop{-1};

inline void Ran(FillLoop loop)
{
    if (recording.load(std::memory_order_relaxed))
        lastLoop.store(int(loop), std::memory_order_relaxed);
}

bool Forced(const char* word)
{
    const char* forced = std::getenv("BC_ROW_FILL");
    return forced != nullptr && std::strstr(forced, word) != nullptr;
}

const bool forceStreaming = Forced("streaming");
const bool forceLibrary = Forced("library");
const bool forceStrings = Forced("strings");
const bool forceOwn = Forced("own");

// Word stores, not struct copies: GCC vectorises only the former.
inline void Portable(Color* first, std::ptrdiff_t count, u32 word)
{
    for (std::ptrdiff_t i = 0; i < count; ++i) first[i].argb = word;
}

// wchar_t is 32 bits on the systems this is built for; elsewhere the own
// loop stands in.
inline void Library(Color* first, std::ptrdiff_t count, u32 word)
{
#ifdef __EMSCRIPTEN__
    // The browser's wmemset is a plain word loop, 4x slower than this: a
    // few words stored, then copies of what is filled, up to 4 KiB at a
    // time, each a single memory.copy (bulk memory) that the browser runs
    // at its memmove's speed.
    const std::ptrdiff_t chunk = 1024;
    std::ptrdiff_t filled = count < 16 ? count : 16;
    Portable(first, filled, word);
    while (filled < count) {
        const std::ptrdiff_t n = std::min(std::min(filled, chunk), count - filled);
        std::memcpy(first + filled, first, std::size_t(n) * sizeof(Color));
        filled += n;
    }
#else
    if constexpr (sizeof(wchar_t) == sizeof(u32)) {
        static_assert(sizeof(Color) == sizeof(u32), "a Color is one word");
        std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(word),
                     std::size_t(count));
    } else {
        Portable(first, count, word);
    }
#endif
}

}  // namespace

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include "platform/files.h"

#include <cpuid.h>
#include <immintrin.h>

namespace {

using row_loops::Avx2;
using row_loops::Sse2;

const bool cpuAvx2 = __builtin_cpu_supports("avx2");
const bool haveAvx2 = cpuAvx2 && !Forced("baseline");

// Enhanced rep movsb/stosb (leaf 7, EBX bit 9) or fast short rep mov
// (EDX bit 4): the string store then runs at the cache's store limit.
bool CpuFastStrings()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & (1u << 9)) != 0 || (d & (1u << 4)) != 0;
}

const bool cpuStrings = CpuFastStrings();

// rep stos of the word: count words from first up.
inline void Strings(Color* first, std::ptrdiff_t count, u32 word)
{
    void* to = first;
    std::size_t n = std::size_t(count);
    __asm__ volatile("rep stosl" : "+D"(to), "+c"(n) : "a"(word) : "memory");
}

// Non-temporal fills: plain stores up to the first aligned vector, whole
// vectors streamed, plain stores for the tail. The caller fences.
inline void StreamSse2(Color* first, std::ptrdiff_t count, u32 word)
{
    std::ptrdiff_t head =
        std::ptrdiff_t((16 - reinterpret_cast<std::uintptr_t>(first) % 16) % 16 / 4);
    if (head > count) head = count;
    Portable(first, head, word);
    first += head;
    count -= head;
    const __m128i v = _mm_set1_epi32(int(word));
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) _mm_stream_si128(reinterpret_cast<__m128i*>(first + i), v);
    Portable(first + i, count - i, word);
}

__attribute__((target("avx2"))) inline void StreamAvx2(Color* first, std::ptrdiff_t count, u32 word)
{
    std::ptrdiff_t head =
        std::ptrdiff_t((32 - reinterpret_cast<std::uintptr_t>(first) % 32) % 32 / 4);
    if (head > count) head = count;
    Portable(first, head, word);
    first += head;
    count -= head;
    const __m256i v = _mm256_set1_epi32(int(word));
    auto* vectors = reinterpret_cast<__m256i*>(first);
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count / 8; i += 4) {  // two cache lines a turn
        _mm256_stream_si256(vectors + i, v);
        _mm256_stream_si256(vectors + i + 1, v);
        _mm256_stream_si256(vectors + i + 2, v);
        _mm256_stream_si256(vectors + i + 3, v);
    }
    for (; i < count / 8; ++i) _mm256_stream_si256(vectors + i, v);
    Portable(first + i * 8, count - i * 8, word);
}

// The whole block on one loop: the loop is inlined into its own row loop.
template <FillLoop kLoop, void (*Row)(Color*, std::ptrdiff_t, u32)>
inline void Block(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
                  u32 word)
{
    Ran(kLoop);
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) Row(first, width, word);
}

// The AVX2 block loops are compiled for AVX2 as a whole, so that their
// rows inline.
__attribute__((target("avx2"))) void BlockAvx2(Color* first, std::ptrdiff_t width,
                                               std::ptrdiff_t rows, std::ptrdiff_t stride, u32 word)
{
    Ran(FillLoop::Avx2);
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) Avx2(first, width, word);
}

__attribute__((target("avx2"))) void BlockStreamAvx2(Color* first, std::ptrdiff_t width,
                                                     std::ptrdiff_t rows, std::ptrdiff_t stride,
                                                     u32 word)
{
    Ran(FillLoop::StreamingAvx2);
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) StreamAvx2(first, width, word);
    _mm_sfence();  // streamed stores are weakly ordered: done before we return
}

void BlockStreamSse2(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
                     u32 word)
{
    Block<FillLoop::Streaming, StreamSse2>(first, width, rows, stride, word);
    _mm_sfence();
}

std::ptrdiff_t StreamingBytes()
{
    if (forceStreaming) return 0;
    // The last-level cache this core has or shares (platform/files.h).
    const std::ptrdiff_t listed = platform::CacheBytes(0);
    return listed > 0 ? listed : std::ptrdiff_t(16) << 20;
}

const std::ptrdiff_t streamingBytes = StreamingBytes();
// Separate rows keep less of themselves in the cache than one run of as many
// bytes (on a Zen 5 rows at twice their width's stride stream faster from
// about three quarters of the last-level cache on, one run only past all of
// it), so a block of rows streams from three quarters of it.
const std::ptrdiff_t rowsStreamingBytes = streamingBytes / 4 * 3;

std::ptrdiff_t StringsBytes()
{
    if (!cpuStrings) return -1;
    const std::ptrdiff_t listed = platform::CacheBytes(2);
    return listed > 0 ? listed : std::ptrdiff_t(256) << 10;
}

const std::ptrdiff_t stringsBytes = StringsBytes();

constexpr bool kCanStream = true;

}  // namespace

#else

namespace {

constexpr bool cpuAvx2 = false;
constexpr bool haveAvx2 = false;
constexpr bool cpuStrings = false;
constexpr std::ptrdiff_t stringsBytes = -1;
constexpr bool kCanStream = false;
constexpr std::ptrdiff_t streamingBytes = 0;
constexpr std::ptrdiff_t rowsStreamingBytes = 0;

#ifdef __wasm_simd128__
inline void Sse2(Color* first, std::ptrdiff_t n, u32 word) { row_loops::Simd128(first, n, word); }
#else
inline void Sse2(Color* first, std::ptrdiff_t n, u32 word) { Portable(first, n, word); }
#endif
inline void Strings(Color* first, std::ptrdiff_t n, u32 word) { Library(first, n, word); }

template <FillLoop kLoop, void (*Row)(Color*, std::ptrdiff_t, u32)>
inline void Block(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
                  u32 word)
{
    Ran(kLoop);
    for (std::ptrdiff_t row = 0; row < rows; ++row, first += stride) Row(first, width, word);
}

}  // namespace

#endif

FillLoop ChooseFill(std::ptrdiff_t width, std::ptrdiff_t rows, Color /*color*/)
{
    const std::ptrdiff_t rowBytes = width * std::ptrdiff_t(sizeof(Color));
    // cppcheck-suppress duplicateValueTernary ; both 0 only where there is no streaming loop
    if (kCanStream && rowBytes * rows >= (rows == 1 ? streamingBytes : rowsStreamingBytes))
        return haveAvx2 ? FillLoop::StreamingAvx2 : FillLoop::Streaming;
    if (forceStrings) return FillLoop::Strings;
    if (forceLibrary) return FillLoop::Library;
    const FillLoop own = haveAvx2 ? FillLoop::Avx2 : FillLoop::Plain;
    if (forceOwn) return own;
    // cppcheck-suppress knownConditionTrueFalse ; false only where there is no rep stos
    if (cpuStrings) {
        const bool shortSpan =
            rows == 1 && rowBytes >= kFillLibrarySpanBytes && rowBytes < kFillShortSpanBytes;
        if (shortSpan) return FillLoop::Library;
        if (rowBytes * rows < stringsBytes) return own;
        return rows == 1 || rowBytes >= kFillLibraryRowBytes ? FillLoop::Strings : own;
    }
    const std::ptrdiff_t longFrom = rows == 1 ? kFillLibrarySpanBytes : kFillLibraryRowBytes;
    return rowBytes >= longFrom ? FillLoop::Library : own;
}

bool FillFastStrings() { return cpuStrings; }
int FillMaskedLanes()
{
    // Asked for during other files' static initialisation too: worked out here.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const int lanes = [] {
        if (!__builtin_cpu_supports("avx2") || Forced("baseline")) return 4;
        return __builtin_cpu_supports("avx512f") && !Forced("noavx512") ? 16 : 8;
    }();
    return lanes;
#else
    return 4;
#endif
}
std::ptrdiff_t FillStringsBytes() { return stringsBytes; }

std::ptrdiff_t FillStreamingBytes() { return kCanStream ? streamingBytes : -1; }
std::ptrdiff_t FillRowsStreamingBytes() { return kCanStream ? rowsStreamingBytes : -1; }

bool FillLoopAvailable(FillLoop loop)
{
    switch (loop) {
    case FillLoop::Plain:
    case FillLoop::Library:
    case FillLoop::Strings:  // rep stos runs on every x86, only slower without ERMS
        return true;
    case FillLoop::Avx2:
    case FillLoop::StreamingAvx2:
        return cpuAvx2;
    case FillLoop::Streaming:
        return kCanStream;
    }
    return false;
}

const char* FillLoopName(FillLoop loop)
{
    switch (loop) {
    case FillLoop::Plain:
        return "plain";
    case FillLoop::Avx2:
        return "avx2";
    case FillLoop::Library:
        return "wmemset";
    case FillLoop::Streaming:
        return "streaming";
    case FillLoop::StreamingAvx2:
        return "streaming-avx2";
    case FillLoop::Strings:
        return "rep-stos";
    }
    return "?";
}

void FillRowsWith(FillLoop loop, Color* first, std::ptrdiff_t width, std::ptrdiff_t rows,
                  std::ptrdiff_t stride, Color color)
{
    if (width <= 0 || rows <= 0) return;
    const u32 word = color.argb;
    switch (loop) {
    case FillLoop::Plain:
        return Block<FillLoop::Plain, Sse2>(first, width, rows, stride, word);
    case FillLoop::Library:
        return Block<FillLoop::Library, Library>(first, width, rows, stride, word);
    case FillLoop::Strings:
        return Block<FillLoop::Strings, Strings>(first, width, rows, stride, word);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    case FillLoop::Avx2:
        return BlockAvx2(first, width, rows, stride, word);
    case FillLoop::Streaming:
        return BlockStreamSse2(first, width, rows, stride, word);
    case FillLoop::StreamingAvx2:
        return BlockStreamAvx2(first, width, rows, stride, word);
#else
    default:
        return Block<FillLoop::Plain, Sse2>(first, width, rows, stride, word);
#endif
    }
}

void FillSpan(Color* first, std::ptrdiff_t count, Color color)
{
    FillRowsWith(ChooseFill(count, 1, color), first, count, 1, count, color);
}

void FillRows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
              Color color)
{
    // Rows that touch (a full-width rectangle) are one run: a single long
    // fill instead of a start per row.
    if (stride == width && rows > 1 && width > 0) {
        width *= rows;
        rows = 1;
    }
    FillRowsWith(ChooseFill(width, rows, color), first, width, rows, stride, color);
}

namespace {

// The loop of a shape's narrow rows, and the width from which a row needs
// the choice: below it, ChooseFill(width, 2) is the same for every width.
using RowsLoop = void (*)(Color*, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, u32);

RowsLoop NarrowRowsLoop()
{
    switch (ChooseFill(1, 2, Color())) {
    case FillLoop::Plain:
        return Block<FillLoop::Plain, Sse2>;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    case FillLoop::Avx2:
        return BlockAvx2;
    case FillLoop::Streaming:
        return BlockStreamSse2;
    case FillLoop::StreamingAvx2:
        return BlockStreamAvx2;
#endif
    case FillLoop::Library:
        return Block<FillLoop::Library, Library>;
    case FillLoop::Strings:
        return Block<FillLoop::Strings, Strings>;
    default:  // no other loop is chosen where these are missing
        return Block<FillLoop::Plain, Sse2>;
    }
}

const RowsLoop narrowRows = NarrowRowsLoop();
const std::ptrdiff_t narrowBelow =
    rowsStreamingBytes > 0 && rowsStreamingBytes / 8 < kFillLibraryRowBytes / 4
        ? rowsStreamingBytes / 8
        : kFillLibraryRowBytes / 4;

}  // namespace

void FillRow(Color* first, std::ptrdiff_t count, Color color)
{
    if (count <= 0) return;
    if (count < narrowBelow) return narrowRows(first, count, 1, count, color.argb);
    FillRowsWith(ChooseFill(count, 2, color), first, count, 1, count, color);
}

FillLoop FillNarrowLoop() { return ChooseFill(1, 2, Color()); }
std::ptrdiff_t FillNarrowBelow() { return narrowBelow; }

void RecordFillLoops(bool on)
{
    lastLoop.store(-1, std::memory_order_relaxed);
    recording.store(on, std::memory_order_relaxed);
}

std::optional<FillLoop> LastFillLoop()
{
    const int loop = lastLoop.load(std::memory_order_relaxed);
    if (loop < 0) return std::nullopt;
    return FillLoop(loop);
}

const char* FillSpanPath()
{
    static const std::string path =
        std::string(haveAvx2 ? "avx2" : "baseline") + (cpuStrings ? ",erms" : "") +
        (forceStreaming ? ",streaming" : "") + (forceLibrary ? ",library" : "") +
        (forceStrings ? ",strings" : "") + (forceOwn ? ",own" : "") +
        (Forced("noavx512") ? ",noavx512" : "");
    return path.c_str();
}
