// SpriteSheet: an image cut into equal cells; Animation: which cell to show
// at a time. Neither owns pixels or keeps a clock: the sheet is a view of
// the caller's image (display/canvas.h), and an animation is asked for the
// frame at a time the caller passes (FrameClock's, or input.ElapsedMs()), so
// a replay animates exactly as the run it replays.
#pragma once

#include "display/canvas.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// Cells of cellWidth x cellHeight, `margin` pixels in from the image's left
// and top edges, `spacing` pixels between neighbours: cell (column, row) is
// the image's region at (margin + column · (cellWidth + spacing), margin +
// row · (cellHeight + spacing)). Only whole cells count: a sheet has as many
// columns and rows as fit inside the image. A cell size below 1, a negative
// margin or spacing, an empty image or a cell larger than the image gives
// no cells. Cells are numbered row by row from 0.
class SpriteSheet {
public:
    SpriteSheet() = default;
    SpriteSheet(const Canvas& image, int cellWidth, int cellHeight, int margin = 0,
                int spacing = 0);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // Columns() x Rows(); rows past 2^31 - 1 cells in all are left out.
    int Count() const { return columns_ * rows_; }
    // The cell as a region of the image (drawn with the image's mode); an
    // empty canvas when index is not below Count() or is negative.
    Canvas Cell(int index) const;
    // Cell (column, row); empty outside the sheet.
    Canvas Cell(int column, int row) const;

private:
    Canvas image_;
    int cellWidth_ = 0, cellHeight_ = 0, margin_ = 0, spacing_ = 0;
    int columns_ = 0, rows_ = 0;
};

// One frame of an animation: the sheet's cell to show and for how long.
struct AnimationFrame {
    int cell = 0;
    int ms = 0;
};

// Frames shown one after another for their durations, from time 0, looping
// or once. Frame(ms) is the cell at time ms: before 0, the first frame's; at
// or past Duration(), a looping animation starts again (ms modulo
// Duration()), one played once stays on its last frame. A duration below
// 1 ms counts as 1 ms, so every frame is shown. With no frames at all,
// Frame is -1 (SpriteSheet's Cell(-1) is empty: nothing drawn), Duration 0
// and Done true.
class Animation {
public:
    Animation() = default;
    Animation(std::initializer_list<AnimationFrame> frames, bool loop = true);
    // `count` frames from an array (none when frames is null or count < 1).
    Animation(const AnimationFrame* frames, int count, bool loop = true);
    // The cells, msEach milliseconds each.
    Animation(std::initializer_list<int> cells, int msEach, bool loop = true);
    Animation(const int* cells, int count, int msEach, bool loop = true);

    int Frame(std::int64_t ms) const;
    // The sum of the frames' durations (each at least 1 ms).
    std::int64_t Duration() const { return ends_.empty() ? 0 : ends_.back(); }
    // True once an animation played once has shown its last frame to the
    // end (ms >= Duration()); never for a looping one with frames.
    bool Done(std::int64_t ms) const;
    int FrameCount() const { return int(cells_.size()); }
    bool Loops() const { return loop_; }

private:
    void Add(int cell, int ms);

    std::vector<int> cells_;
    std::vector<std::int64_t> ends_;  // where each frame ends, from 0
    bool loop_ = true;
};
