// FillPolygon and DrawPolygon. The fill is a scanline sweep over the visible
// rows: the row's centres lie at y + 1/2, never on a vertex, so each edge
// that spans the row crosses it once, at S(y), the first centre at or right
// of the edge (display/pixels/edge.h, as for FillTriangle). Sorted by S, the
// crossings cut the row into runs; a run is inside when the edges left of it
// wind around it by the rule. Each edge's S is found exactly at its first
// visible row and stepped after that, so the work follows the visible rows
// and the memory the number of edges.
#include "display/polygon.h"
#include "display/draw/screen_canvas.h"

#include "display/pixels/block.h"
#include "display/pixels/edge.h"
#include "display/pixels/line.h"
#include "display/pixels/offset.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace {

using namespace raster;

struct PolygonEdge {
    EdgePoint top, bottom;  // top.y < bottom.y
    int winding;            // +1 when the outline runs down it, -1 up
};

struct ActiveEdge {
    Edge edge;
    i64 bottom;
    int winding;
    i64 s;  // this row's crossing
};

template <class Pen>
void Polygon(const Target& t, const Point* points, int count, FillRule rule, Pen pen)
{
    std::vector<PolygonEdge> edges;
    edges.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
        if (a.y == b.y) continue;  // no centre lies on a horizontal edge's row
        if (a.y < b.y)
            edges.push_back({{a.x, a.y}, {b.x, b.y}, 1});
        else
            edges.push_back({{b.x, b.y}, {a.x, a.y}, -1});
    }
    std::sort(edges.begin(), edges.end(),
              [](const PolygonEdge& p, const PolygonEdge& q) { return p.top.y < q.top.y; });

    i64 lowest = 0;
    for (const PolygonEdge& e : edges) lowest = std::max(lowest, e.bottom.y);
    const i64 bottom = std::min(lowest, t.height);
    std::vector<ActiveEdge> active;
    std::size_t next = 0;
    const bool evenOdd = rule == FillRule::EvenOdd;
    for (i64 y = edges.empty() ? bottom : std::max<i64>(edges[0].top.y, 0); y < bottom; ++y) {
        // Edges that begin at or above this row join; those over by now leave.
        for (; next < edges.size() && edges[next].top.y <= y; ++next) {
            const PolygonEdge& e = edges[next];
            if (e.bottom.y > y)
                active.push_back({Edge(e.top, e.bottom, y), e.bottom.y, e.winding, 0});
        }
        // One closed outline crosses every row between its top and bottom, so
        // no row here is without edges: there are no gaps to skip.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const ActiveEdge& a) { return a.bottom <= y; }),
                     active.end());
        // Insertion sort by crossing: from one row to the next the order
        // changes only where edges cross, so it is nearly sorted already.
        for (std::size_t i = 0; i < active.size(); ++i) {
            active[i].s = active[i].edge.S();
            for (std::size_t j = i; j > 0 && active[j].s < active[j - 1].s; --j)
                std::swap(active[j], active[j - 1]);
        }
        int winding = 0;
        i64 runStart = 0;
        for (std::size_t i = 0; i < active.size(); ++i) {
            const bool wasInside = evenOdd ? (winding & 1) != 0 : winding != 0;
            winding += active[i].winding;
            const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
            if (inside && !wasInside) runStart = active[i].s;
            if (!inside && wasInside) Span(t, y, runStart, active[i].s, pen);
        }
        for (ActiveEdge& a : active) a.edge.NextRow();
    }
}

// A pen that notes where it would write instead of writing: DrawPolygon
// gathers its lines' pixels with it, so that each is written once.
struct GatherPen {
    std::vector<Color*>* pixels;
    void Put(Color* p) const { pixels->push_back(p); }
    void Run(Color* p, i64 n) const
    {
        for (i64 i = 0; i < n; ++i) pixels->push_back(p + i);
    }
    void Rows(Color* first, i64 width, i64 rows, i64 stride) const
    {
        for (i64 y = 0; y < rows; ++y) Run(first + y * stride, width);
    }
};

template <class Pen> void Outline(const Target& t, const Point* points, int count, Pen pen)
{
    auto lines = [&](auto linePen) {
        for (int i = 0; i < count; ++i) {
            const Point a = points[i], b = points[i + 1 < count ? i + 1 : 0];
            Line(t, a.x, a.y, b.x, b.y, linePen);
        }
    };
    // A copy writes the same word however often it lands on a pixel, so only
    // the other modes need the lines' shared pixels found first.
    if (std::is_same<Pen, CopyPen>::value) {
        lines(pen);
        return;
    }
    std::vector<Color*> pixels;
    lines(GatherPen{&pixels});
    std::sort(pixels.begin(), pixels.end());
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    for (Color* p : pixels) pen.Put(p);
}

}  // namespace

void FillPolygon(const Canvas& canvas, const Point* points, int count, Color color, FillRule rule)
{
    std::vector<Point> moved;
    points = UnshiftPoints(canvas, points, count, moved);
    Target t;
    if (!GetTarget(canvas, t) || points == nullptr || count < 3) return;
    WithPen(canvas.mode, color, [=](auto pen) { Polygon(t, points, count, rule, pen); });
}

void DrawPolygon(const Canvas& canvas, const Point* points, int count, Color color)
{
    std::vector<Point> moved;
    points = UnshiftPoints(canvas, points, count, moved);
    Target t;
    if (!GetTarget(canvas, t) || points == nullptr || count < 1) return;
    WithPen(canvas.mode, color, [=](auto pen) { Outline(t, points, count, pen); });
}

// The forms without a canvas: thin wrappers that draw into the screen.
void FillPolygon(const Point* points, int count, Color color, FillRule rule)
{
    FillPolygon(ScreenCanvas("FillPolygon"), points, count, color, rule);
}
void DrawPolygon(const Point* points, int count, Color color)
{
    DrawPolygon(ScreenCanvas("DrawPolygon"), points, count, color);
}
