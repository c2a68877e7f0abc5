// For the tests that link the drawing library alone: a canvas inside a guard
// band of a colour of the test's choosing, on every side (so the canvas is a
// region of a larger picture, with a stride of its own), and the colours of
// its pixels.
#pragma once

#include "display/canvas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GuardedCanvas {
public:
    GuardedCanvas(int width, int height, Color paper, Color guard)
        : width_(width), height_(height), stride_(width + 2 * kSide), guard_(guard),
          words_(std::size_t(stride_) * std::size_t(height + 2 * kSide), guard)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) At(x, y) = paper;
    }

    Canvas Get(DrawMode mode = DrawMode::Copy)
    {
        return Canvas{&At(0, 0), width_, height_, stride_, mode};
    }
    Color& At(int x, int y)
    {
        return words_[std::size_t(y + kSide) * std::size_t(stride_) + std::size_t(x + kSide)];
    }
    bool GuardIntact() const
    {
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::ptrdiff_t x = std::ptrdiff_t(i % std::size_t(stride_)) - kSide;
            const std::ptrdiff_t y = std::ptrdiff_t(i / std::size_t(stride_)) - kSide;
            const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
            if (!inside && words_[i] != guard_) return false;
        }
        return true;
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    static constexpr int kSide = 4;
    int width_, height_, stride_;
    Color guard_;
    std::vector<Color> words_;
};
