/*
 * Cuts an image into a grid of equal cells and picks which cell an animation shows at a given
 * time. The sheet's constructor settles the grid size once, and the cell lookups check against it
 * before taking a region of the image. Each animation constructor feeds one helper that stores
 * running end times, which the time lookup then searches.
 */
#include "game/sprite_sheet.h"

#include <algorithm>

namespace {

using i64 = std::int64_t;

// Whole cells along one side of `length` pixels.
i64 Fit(i64 length, i64 cell, i64 margin, i64 spacing)
{
    if (cell < 1 || margin < 0 || spacing < 0 || length - margin < cell) return 0;
    // The last cell needs no spacing after it: length 40, cell 12, margin 1, spacing 2 gives 27 /
    // 14 + 1 = 2, as a third cell would end at 41.
    return (length - margin - cell) / (cell + spacing) + 1;
}

}  // namespace

SpriteSheet::SpriteSheet(const Canvas& image, int cellWidth, int cellHeight, int margin,
                         int spacing)
    : image_(image), cellWidth_(cellWidth), cellHeight_(cellHeight), margin_(margin),
      spacing_(spacing)
{
    if (image.Empty()) return;
    const i64 columns = Fit(image.width, cellWidth, margin, spacing);
    const i64 rows = Fit(image.height, cellHeight, margin, spacing);
    if (columns == 0 || rows == 0) return;
    columns_ = int(columns);
    rows_ = int(std::min<i64>(rows, 2147483647 / columns));  // Count() fits an int
}

Canvas SpriteSheet::Cell(int column, int row) const
{
    if (column < 0 || column >= columns_ || row < 0 || row >= rows_)
        return Canvas{nullptr, 0, 0, image_.stride, image_.mode};
    // The cell lies inside the image, so its corner fits an int; the step
    // to the next cell may not (a huge spacing leaves one column).
    const i64 x = margin_ + column * (i64(cellWidth_) + spacing_);
    const i64 y = margin_ + row * (i64(cellHeight_) + spacing_);
    return image_.Region(int(x), int(y), cellWidth_, cellHeight_);
}

Canvas SpriteSheet::Cell(int index) const
{
    // With no columns Count() is 0, so this also keeps the division below from dividing by zero.
    if (index < 0 || index >= Count()) return Cell(-1, -1);
    return Cell(index % columns_, index / columns_);
}

void Animation::Add(int cell, int ms)
{
    cells_.push_back(cell);
    // Adding at least 1 keeps the ends strictly rising, the order Frame's binary search relies on.
    ends_.push_back(Duration() + std::max(ms, 1));
}

Animation::Animation(std::initializer_list<AnimationFrame> frames, bool loop) : loop_(loop)
{
    for (const AnimationFrame& frame : frames) Add(frame.cell, frame.ms);
}

Animation::Animation(const AnimationFrame* frames, int count, bool loop) : loop_(loop)
{
    for (int i = 0; frames != nullptr && i < count; ++i) Add(frames[i].cell, frames[i].ms);
}

Animation::Animation(std::initializer_list<int> cells, int msEach, bool loop) : loop_(loop)
{
    for (int cell : cells) Add(cell, msEach);
}

Animation::Animation(const int* cells, int count, int msEach, bool loop) : loop_(loop)
{
    for (int i = 0; cells != nullptr && i < count; ++i) Add(cells[i], msEach);
}

int Animation::Frame(std::int64_t ms) const
{
    if (cells_.empty()) return -1;
    if (ms < 0) return cells_.front();
    const i64 duration = Duration();
    if (ms >= duration) {
        if (!loop_) return cells_.back();
        ms %= duration;
    }
    // The first frame ending after ms.
    const auto end = std::upper_bound(ends_.begin(), ends_.end(), ms);
    // ms is now below the last end, so a frame is found: ends 120, 240, 360, 480 and time 600
    // leave 120, which picks index 1.
    return cells_[std::size_t(end - ends_.begin())];
}

bool Animation::Done(std::int64_t ms) const
{
    if (cells_.empty()) return true;
    return !loop_ && ms >= Duration();
}
