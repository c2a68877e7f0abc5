// The word fill under Screen::Clear, FillRect and horizontal runs: the
// toolkit's one hot loop over contiguous pixels.
#pragma once

#include "display/screen.h"

#include <cstddef>

// Writes `color` into first[0] .. first[count - 1]; nothing when count <= 0.
void FillSpan(Color* first, std::ptrdiff_t count, Color color);

// The loop FillSpan runs on this machine: "avx2" or "baseline" (forced with
// BC_ROW_FILL=baseline).
const char* FillSpanPath();
