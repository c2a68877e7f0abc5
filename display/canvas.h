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
//
// originX and originY (0 unless set by Offset) are the coordinates the
// drawing calls give to pixel (0, 0): a coordinate pair (x, y) handed to a
// drawing call, a blit's target position, a flood fill's seed, SetPixel,
// GetPixel or Region stands for pixel (x - originX, y - originY), worked out
// in 64 bits. pixels, width, height, Row and Empty are the pixels
// themselves, whatever the origin; a blit's source is read whole. A drawing
// call whose moved coordinates do not all fit an int draws nothing at all
// (DrawText still returns where its text ends), so nothing is ever drawn in
// a wrong place. FillRect, SetPixel, GetPixel and Region need no such rule:
// they work in 64 bits throughout, exact at any origin.
struct Canvas {
    Color* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    DrawMode mode = DrawMode::Copy;
    std::int64_t originX = 0;
    std::int64_t originY = 0;

    bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }

    // The part of this canvas inside the rectangle of w x h pixels at (x, y),
    // cut to the canvas; empty, with the same mode, when they do not meet.
    // Any ints: the sums are worked out in 64 bits. On an offset canvas the
    // rectangle is the one at (x - originX, y - originY); the part returned
    // has no offset, its (0, 0) being its own top-left pixel.
    Canvas Region(int x, int y, int w, int h) const
    {
        return Cut(std::int64_t(x) - originX, std::int64_t(y) - originY, w, h);
    }

    // The same pixels seen with the point (left, top) at their top-left:
    // drawing at (x, y) on the result writes the pixel that drawing at
    // (x - left, y - top) writes on this canvas. Offsets compose (the
    // origins add up, held within +-2^62, which changes no pixel: past 2^33
    // every int coordinate is off the canvas). A camera's view of a world.
    Canvas Offset(int left, int top) const
    {
        Canvas canvas = *this;
        canvas.originX = HeldOrigin(originX + left);
        canvas.originY = HeldOrigin(originY + top);
        return canvas;
    }

    // The same pixels, drawn on with another mode.
    Canvas With(DrawMode drawMode) const
    {
        Canvas canvas = *this;
        canvas.mode = drawMode;
        return canvas;
    }

    // Row y's first pixel; 0 <= y < height (the pixels' own rows: the
    // origin plays no part).
    Color* Row(int y) const { return pixels + std::ptrdiff_t(y) * stride; }

private:
    Canvas Cut(std::int64_t x, std::int64_t y, int w, int h) const
    {
        if (Empty() || w <= 0 || h <= 0) return Canvas{nullptr, 0, 0, stride, mode};
        const std::int64_t left = x > 0 ? x : 0, top = y > 0 ? y : 0;
        const std::int64_t right = x + w < width ? x + w : width;
        const std::int64_t bottom = y + h < height ? y + h : height;
        if (left >= right || top >= bottom) return Canvas{nullptr, 0, 0, stride, mode};
        return Canvas{pixels + top * stride + left, int(right - left), int(bottom - top), stride,
                      mode};
    }
    static std::int64_t HeldOrigin(std::int64_t origin)
    {
        constexpr std::int64_t far = std::int64_t(1) << 62;
        return origin > far ? far : origin < -far ? -far : origin;
    }
};
