// One row of source pixels written over target pixels through a DrawMode:
// what every blit ends in. Copy moves rather than copies, so a blit of an
// image onto itself reads each row before writing it.
#pragma once

#include "display/blend.h"
#include "display/canvas.h"

#include <cstdint>
#include <cstring>

inline void StoreRow(DrawMode mode, Color* dst, const Color* src, std::int64_t n)
{
    switch (mode) {
    case DrawMode::Copy:
        std::memmove(static_cast<void*>(dst), src, std::size_t(n) * sizeof(Color));
        return;
    case DrawMode::Mask:
        MaskRow(dst, src, n);
        return;
    case DrawMode::Blend:
        BlendRow(dst, src, n);
        return;
    case DrawMode::Add:
        AddRow(dst, src, n);
        return;
    }
}
