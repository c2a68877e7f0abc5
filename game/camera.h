// Camera: which part of a world larger than the screen is seen. It is a view
// of width x height pixels whose top-left corner is the world point (Left(),
// Top()); Apply turns a canvas into that view (Canvas::Offset), so a game
// draws everything at its world coordinates and the camera decides what
// shows. Mouse and touch positions, which are screen pixels, go back into
// the world through ToWorld. Any ints: the sums are worked out in 64 bits
// and a result beyond an int is held to the int's end.
#pragma once

#include "display/canvas.h"
#include "display/point.h"
#include "display/rect.h"

#include <cstdint>

class Camera {
public:
    // A view of width x height pixels (a side below 0 is 0) at the world's
    // origin.
    Camera(int width, int height) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0)
    {
    }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The world's pixels seen: Left() <= x < Left() + Width(), likewise down.
    Rect View() const { return Rect{left_, top_, width_, height_}; }

    // The view's top-left corner put at the world point (left, top).
    void MoveTo(int left, int top)
    {
        left_ = left;
        top_ = top;
    }

    // The point (x, y) at the view's centre: at screen pixel (Width() / 2,
    // Height() / 2), halves rounded down.
    void CenterOn(int x, int y)
    {
        left_ = Held(std::int64_t(x) - width_ / 2);
        top_ = Held(std::int64_t(y) - height_ / 2);
    }

    // Moves only as far as keeps the point (x, y) inside `deadZone`, a box
    // in screen pixels (0, 0 being the view's top-left): a point already in
    // it leaves the camera where it is; one outside it moves the camera on
    // each axis until the point is on the zone's nearest edge pixel. A zone
    // of width or height 0 or less is its column x (row y) alone, so the
    // camera keeps the point on it.
    void Follow(int x, int y, const Rect& deadZone)
    {
        left_ = FollowAxis(left_, x, deadZone.x, deadZone.w);
        top_ = FollowAxis(top_, y, deadZone.y, deadZone.h);
    }

    // Keeps the view inside `world`: on each axis where the world is at
    // least as large as the view, the view is moved the least that puts it
    // wholly inside; where the world is smaller, the world is centred in the
    // view (the spare pixels split, the odd one to the right or below). An
    // empty world leaves the camera where it is.
    void Clamp(const Rect& world)
    {
        if (world.Empty()) return;
        left_ = ClampAxis(left_, width_, world.x, world.w);
        top_ = ClampAxis(top_, height_, world.y, world.h);
    }

    // The canvas seen through the camera: drawing at world (x, y) on the
    // result writes screen pixel ToScreen({x, y}) of `canvas`.
    Canvas Apply(const Canvas& canvas) const { return canvas.Offset(left_, top_); }

    // A screen pixel (the mouse's, a finger's) as a world point, and back.
    Point ToWorld(Point screen) const
    {
        return Point{Held(std::int64_t(screen.x) + left_), Held(std::int64_t(screen.y) + top_)};
    }
    Point ToScreen(Point world) const
    {
        return Point{Held(std::int64_t(world.x) - left_), Held(std::int64_t(world.y) - top_)};
    }

private:
    static int Held(std::int64_t v)
    {
        constexpr std::int64_t low = -2147483647 - 1, high = 2147483647;
        return int(v < low ? low : v > high ? high : v);
    }
    static int FollowAxis(int corner, int point, int zoneStart, int zoneSize)
    {
        const std::int64_t first = std::int64_t(corner) + zoneStart;  // the zone in the world
        const std::int64_t last = first + (zoneSize > 0 ? zoneSize : 1) - 1;
        if (point < first) return Held(std::int64_t(corner) + (point - first));
        if (point > last) return Held(std::int64_t(corner) + (point - last));
        return corner;
    }
    static int ClampAxis(int corner, int view, int start, int size)
    {
        if (size <= view) return Held(std::int64_t(start) - (std::int64_t(view) - size) / 2);
        const std::int64_t highest = std::int64_t(start) + size - view;
        return corner < start ? start : corner > highest ? Held(highest) : corner;
    }

    int left_ = 0;
    int top_ = 0;
    int width_;
    int height_;
};
