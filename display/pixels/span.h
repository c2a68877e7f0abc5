// The word fill under Screen::Clear, FillRect and every row of the shapes:
// the toolkit's one hot loop over contiguous pixels.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <optional>

// Writes `color` into first[0] .. first[count - 1]; nothing when count <= 0.
void FillSpan(Color* first, std::ptrdiff_t count, Color color);

// One row of a shape's column of rows (a disc, a triangle): the loop
// FillRows takes for a block of rows this wide. The loop of the rows below
// kFillLibraryRowBytes is chosen once at start-up, so that a row costs no
// choice.
void FillRow(Color* first, std::ptrdiff_t count, Color color);

// `rows` runs of `width` words, each `stride` words after the one before;
// nothing when width <= 0 or rows <= 0. The loop is chosen once for the
// whole block (ChooseFill); rows that touch (stride == width) are filled as
// one span of width * rows words.
void FillRows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
              Color color);

// The loops a fill can take. Plain is the toolkit's own loop for the
// baseline instruction set, Avx2 the same with 32-byte stores; Library is
// the C library's wmemset; the Streaming ones write with non-temporal
// stores, for a run larger than the last-level cache or a block of rows
// larger than three quarters of it (FillStreamingBytes and
// FillRowsStreamingBytes below); Strings is the
// processor's string store (rep stos of the word), for long runs where it
// has fast string stores (ERMS or FSRM).
enum class FillLoop { Plain, Avx2, Library, Streaming, StreamingAvx2, Strings };

// The loop FillRows(first, width, rows, stride, color) and, with rows = 1,
// FillSpan take in this run. Where the row starts does not change it.
//
// Where the processor has fast string stores, a fill of fewer bytes than
// FillStringsBytes() (its second-level cache) takes the own loop, which
// beats the string store there (but for a single row from
// kFillLibrarySpanBytes below kFillShortSpanBytes, where the library's
// loop is faster still), and a larger one takes Strings when it is a
// single row or its rows are kFillLibraryRowBytes or wider. Elsewhere
// long runs (a single row from kFillLibrarySpanBytes, rows of a block from
// kFillLibraryRowBytes) take the C library.
//
// BC_ROW_FILL forces loops, so that the tests run every one on every
// machine, as comma-separated words: "baseline" (no AVX2 where the
// processor has it), "streaming" (non-temporal stores at any size),
// "library" (the C library below the streaming size), "strings" (rep stos
// below the streaming size), "own" (neither the C library nor rep stos),
// "noavx512" (no AVX-512 in the masked rows, FillMaskedLanes).
// Read once.
FillLoop ChooseFill(std::ptrdiff_t width, std::ptrdiff_t rows, Color color);

// The loop a row of a shape below FillNarrowBelow() words takes in this run
// (ChooseFill for a block of such rows): Plain or Avx2 unless forced. Rows
// from FillNarrowBelow() on take FillRow's choice.
FillLoop FillNarrowLoop();
std::ptrdiff_t FillNarrowBelow();

// Bytes from which a block streams (0 when "streaming" is forced): the
// size of the last-level cache the system reports (Linux's sysfs, then the
// C library's sysconf; 16 MiB when neither tells); -1 where there is no
// streaming loop.
std::ptrdiff_t FillStreamingBytes();
// Bytes from which a block of separate rows streams (stride > width):
// three quarters of FillStreamingBytes(), since rows apart keep less of
// themselves in the cache than one run; 0 when forced, -1 where there is
// no streaming loop.
std::ptrdiff_t FillRowsStreamingBytes();

// The pixels a store of the loops that write rows of masked pixels (the
// built-in font's cells) in this run: 16 where the processor has AVX-512F,
// 8 where it has AVX2, else 4. BC_ROW_FILL's "baseline" makes it 4,
// "noavx512" at most 8.
int FillMaskedLanes();

// Rows of a block this wide (in bytes) or wider go to the C library unless
// forced, and so does a single row from kFillLibrarySpanBytes: there the
// library's one call costs no more than the own loop's, and its loop is
// faster; in a block of narrower rows a call per row would cost more.
constexpr std::ptrdiff_t kFillLibraryRowBytes = 16384;
constexpr std::ptrdiff_t kFillLibrarySpanBytes = 1024;
constexpr std::ptrdiff_t kFillShortSpanBytes = 2048;

// Whether the processor has fast string stores (ERMS or FSRM), and the
// bytes from which a fill takes them there: the second-level cache's size
// the system lists (256 KiB when it tells none); -1 without them.
bool FillFastStrings();
std::ptrdiff_t FillStringsBytes();

// Whether `loop` runs on this processor, and its name.
bool FillLoopAvailable(FillLoop loop);
const char* FillLoopName(FillLoop loop);

// FillRows on the given loop, which must be available: for the tests and
// benchmarks of each loop.
void FillRowsWith(FillLoop loop, Color* first, std::ptrdiff_t width, std::ptrdiff_t rows,
                  std::ptrdiff_t stride, Color color);

// For the tests: while recording, each fill notes the loop it ran, and
// LastFillLoop() tells the last one (none since recording began: nullopt).
void RecordFillLoops(bool on);
std::optional<FillLoop> LastFillLoop();

// What this run was asked for and has: "avx2" or "baseline", then ",erms"
// where the processor has fast string stores, with ",streaming",
// ",library", ",strings" or ",own" when forced.
const char* FillSpanPath();
