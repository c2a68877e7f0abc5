// Canvas: a view of pixels that the drawing calls draw into and blits read
// from, and DrawMode: how its drawing calls combine a colour with what is
// there. A canvas owns nothing; whoever made its pixels keeps them alive.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

// How a drawing call puts a source colour s onto a destination pixel d.
enum class DrawMode : std::uint8_t {
    Copy,   // d = s, alpha included: the word is stored as it is
    Mask,   // s with alpha 0 draws nothing; any other s is copied
    Blend,  // s over d, straight alpha, exactly rounded (display/blend.h)
    Add,    // d + s·a/255 per colour channel, saturated; alpha as in Blend
};

// `width` x `height` pixels, `stride` pixels from one row to the next:
// pixel (x, y) is pixels[x + y * stride]. Empty (every call leaves it alone)
// when pixels is null or a side is 0 or less.
struct Canvas {
    Color* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    DrawMode mode = DrawMode::Copy;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }

    // The part of this canvas inside the rectangle of w x h pixels at (x, y),
    // cut to the canvas; empty, with the same mode, when they do not meet.
    // Any ints: the sums are worked out in 64 bits.
    Canvas Region(int x, int y, int w, int h) const
    {
        if (Empty() || w <= 0 || h <= 0) return Canvas{nullptr, 0, 0, stride, mode};
        const std::int64_t left = x > 0 ? x : 0, top = y > 0 ? y : 0;
        const std::int64_t right = std::int64_t(x) + w < width ? std::int64_t(x) + w : width;
        const std::int64_t bottom = std::int64_t(y) + h < height ? std::int64_t(y) + h : height;
        if (left >= right || top >= bottom) return Canvas{nullptr, 0, 0, stride, mode};
        return Canvas{pixels + top * stride + left, int(right - left), int(bottom - top), stride,
                      mode};
    }

    // The same pixels, drawn on with another mode.
    Canvas With(DrawMode drawMode) const
    {
        Canvas canvas = *this;
        canvas.mode = drawMode;
        return canvas;
    }

    // Row y's first pixel; 0 <= y < height.
    Color* Row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }
};
