// The word fill under Screen::Clear, FillRect and every row of the shapes:
// the toolkit's one hot loop over contiguous pixels.
#pragma once

#include "display/color.h"

#include <cstddef>

// Writes `color` into first[0] .. first[count - 1]; nothing when count <= 0.
void FillSpan(Color* first, std::ptrdiff_t count, Color color);

// `rows` runs of `width` words, each `stride` words after the one before.
// The loop is chosen once for the whole block from its byte count: a block
// larger than the last-level cache is written with non-temporal stores.
void FillRows(Color* first, std::ptrdiff_t width, std::ptrdiff_t rows, std::ptrdiff_t stride,
              Color color);

// The loops this run uses: "avx2" or "baseline", with ",streaming" when
// every fill streams. BC_ROW_FILL=baseline, =streaming or =baseline,streaming
// forces them, for the tests.
const char* FillSpanPath();
