// Triangles with colours and texture coordinates. Each row's run comes from
// the three edge functions, one division an edge a row. Each interpolated
// quantity is held as a whole part and a remainder over A, found exactly at
// the run's first pixel and stepped along the row the way Bresenham's line
// keeps its error term, so every pixel gets the formula's value without a
// division of its own.
#include "display/triangles.h"

#include "display/blend.h"
#include "display/draw/screen_canvas.h"
#include "display/pixels/block.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

using raster::i64;
using u64 = std::uint64_t;
__extension__ typedef __int128 i128;

constexpr i64 kSub = 256;                     // positions and texels in 1/256
constexpr double kFarthest = 1 << 20;         // pixels from the origin a vertex may lie
constexpr double kTexelLimit = 2147483648.0;  // 2^31 (1/256 texels), either way
constexpr i64 kStepLimit = i64(1) << 40;      // larger steps never join two drawn pixels

i64 FloorDiv(i64 n, i64 d)  // d > 0
{
    const i64 q = n / d;
    return q - i64(n % d < 0);
}
i64 CeilDiv(i64 n, i64 d) { return -FloorDiv(-n, d); }  // d > 0

bool ToFixed(float value, i64& out)
{
    if (!std::isfinite(value) || std::fabs(value) > kFarthest) return false;
    out = std::llround(double(value) * double(kSub));  // halves away from zero
    return true;
}

bool ToTexels(float t, int size, i64& out)
{
    if (!std::isfinite(t)) return false;
    const double d = double(t) * double(size) * double(kSub);
    out = d >= kTexelLimit    ? i64(kTexelLimit)
          : d <= -kTexelLimit ? -i64(kTexelLimit)
                              : std::llround(d);
    return true;
}

// E(C) = dx (C.y - y) - dy (C.x - x) for the edge from (x, y) on by (dx, dy):
// positive inside, `least` the smallest value that counts (0 on a left or a
// top edge, where a centre on the edge is drawn; 1 elsewhere).
struct EdgeFunction {
    i64 x, y, dx, dy, least;
    i64 At(i64 cx, i64 cy) const { return dx * (cy - y) - dy * (cx - x); }
    i64 StepX() const { return -dy * kSub; }  // one pixel to the right
};

// floor((Σ w_i·c_i + A/2) / A) as q with remainder r in [0, A), and its step
// one pixel right.
struct Stepper {
    i64 q, r, dq, dr;
    void Start(const i64 (&w)[3], const i64 (&c)[3], i64 area)
    {
        const i128 n = i128(w[0]) * c[0] + i128(w[1]) * c[1] + i128(w[2]) * c[2] + area / 2;
        i128 whole = n / area;
        if (n % area < 0) --whole;
        q = i64(whole);
        r = i64(n - whole * area);
    }
    void SetStep(const i64 (&s)[3], const i64 (&c)[3], i64 area)
    {
        const i128 n = i128(s[0]) * c[0] + i128(s[1]) * c[1] + i128(s[2]) * c[2];
        i128 whole = n / area;
        if (n % area < 0) --whole;
        dr = i64(n - whole * area);
        dq = i64(std::max<i128>(-kStepLimit, std::min<i128>(whole, kStepLimit)));
    }
    void Next(i64 area)
    {
        r += dr;
        q += dq;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

// The target read once, the clip cut to it, and what every triangle shares.
struct Job {
    raster::Target t;
    i64 left, top, right, bottom;  // the clip on the target, half-open
    DrawMode mode;
    const Canvas* texture;
    TextureEdge edge;
};

bool Shares(const Canvas& a, const Canvas& b)
{
    const auto first = [](const Canvas& c) { return reinterpret_cast<std::uintptr_t>(c.pixels); };
    const auto last = [](const Canvas& c) {
        return reinterpret_cast<std::uintptr_t>(c.Row(c.height - 1) + c.width);
    };
    return first(a) < last(b) && first(b) < last(a);
}

bool MakeJob(const Canvas& target, const Rect& clip, const Canvas* texture, TextureEdge edge,
             Job& job)
{
    if (!raster::GetTarget(target, job.t)) return false;
    if (texture && (texture->Empty() || Shares(*texture, target))) return false;
    const Rect cut = clip.Intersection(Rect{0, 0, target.width, target.height});
    if (cut.Empty()) return false;
    job.left = cut.x;
    job.top = cut.y;
    job.right = cut.Right();
    job.bottom = cut.Bottom();
    job.mode = target.mode;
    job.texture = texture;
    job.edge = edge;
    return true;
}

// src[0 .. n-1] onto dst through the mode.
void WriteRow(DrawMode mode, Color* dst, const Color* src, i64 n)
{
    switch (mode) {
    case DrawMode::Copy:
        std::memcpy(static_cast<void*>(dst), src, std::size_t(n) * sizeof(Color));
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

// floor(q / 256) for |q| <= 2^31, without shifting a negative number.
i64 Texel(i64 q) { return i64(u64(q + (i64(1) << 32)) >> 8) - (i64(1) << 24); }

i64 Place(i64 texel, i64 size, TextureEdge edge)
{
    if (edge == TextureEdge::Repeat) {
        const i64 m = texel % size;
        return m < 0 ? m + size : m;
    }
    return texel < 0 ? 0 : texel >= size ? size - 1 : texel;
}

struct Corner {
    i64 x, y;
    const Vertex* v;
};

void Draw(const Job& job, const Vertex& va, const Vertex& vb, const Vertex& vc)
{
    Corner k[3] = {{0, 0, &va}, {0, 0, &vb}, {0, 0, &vc}};
    for (Corner& corner : k)
        if (!ToFixed(corner.v->x, corner.x) || !ToFixed(corner.v->y, corner.y)) return;
    i64 area = (k[1].x - k[0].x) * (k[2].y - k[0].y) - (k[1].y - k[0].y) * (k[2].x - k[0].x);
    if (area == 0) return;
    if (area < 0) {
        std::swap(k[1], k[2]);
        area = -area;
    }

    // Edge i is the one opposite corner i; its function is corner i's weight.
    EdgeFunction e[3];
    i64 step[3];
    for (int i = 0; i < 3; ++i) {
        const Corner& from = k[(i + 1) % 3];
        const Corner& to = k[(i + 2) % 3];
        const i64 dx = to.x - from.x, dy = to.y - from.y;
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        e[i] = {from.x, from.y, dx, dy, topLeft ? 0 : 1};
        step[i] = e[i].StepX();
    }

    // The pixels whose centres (256 p + 128) lie within the corners' box.
    const auto low = [&](i64 Corner::*axis) {
        return CeilDiv(std::min({k[0].*axis, k[1].*axis, k[2].*axis}) - kSub / 2, kSub);
    };
    const auto high = [&](i64 Corner::*axis) {
        return FloorDiv(std::max({k[0].*axis, k[1].*axis, k[2].*axis}) - kSub / 2, kSub) + 1;
    };
    const i64 left = std::max(low(&Corner::x), job.left),
              right = std::min(high(&Corner::x), job.right);
    const i64 top = std::max(low(&Corner::y), job.top),
              bottom = std::min(high(&Corner::y), job.bottom);
    if (left >= right || top >= bottom) return;

    const Canvas* texture = job.texture;
    i64 tu[3] = {}, tv[3] = {};
    if (texture)
        for (int i = 0; i < 3; ++i)
            if (!ToTexels(k[i].v->u, texture->width, tu[i]) ||
                !ToTexels(k[i].v->v, texture->height, tv[i]))
                return;

    const Color c0 = k[0].v->color;
    const bool flat = c0 == k[1].v->color && c0 == k[2].v->color;
    i64 channel[4][3];
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 3; ++i) channel[ch][i] = blend::Channel(k[i].v->color.argb, 8 * ch);

    Stepper colour[4] = {}, u{}, v{};
    if (!flat)
        for (int ch = 0; ch < 4; ++ch) colour[ch].SetStep(step, channel[ch], area);
    if (texture) {
        u.SetStep(step, tu, area);
        v.SetStep(step, tv, area);
    }
    // Texel-aligned along the row: one texel a pixel, the same texture row.
    const bool aligned = texture && u.dq == kSub && u.dr == 0 && v.dq == 0 && v.dr == 0;

    const raster::Target& t = job.t;
    const i64 tw = texture ? texture->width : 0, th = texture ? texture->height : 0;
    constexpr i64 kChunk = 256;
    Color buffer[kChunk];

    for (i64 y = top; y < bottom; ++y) {
        const i64 cy = kSub * y + kSub / 2, cx = kSub * left + kSub / 2;
        i64 first = 0, last = right - left - 1;  // the run, as pixels past `left`
        i64 w[3];
        for (int i = 0; i < 3; ++i) {
            w[i] = e[i].At(cx, cy);
            if (step[i] > 0)
                first = std::max(first, CeilDiv(e[i].least - w[i], step[i]));
            else if (step[i] < 0)
                last = std::min(last, FloorDiv(w[i] - e[i].least, -step[i]));
            else if (w[i] < e[i].least)
                last = -1;
        }
        if (first > last) continue;
        for (int i = 0; i < 3; ++i) w[i] += first * step[i];
        Color* out = t.pixels + y * t.stride + left + first;
        const i64 n = last - first + 1;

        if (!texture && flat) {
            raster::WithPen(job.mode, c0, [&](auto pen) { pen.Run(out, n); });
            continue;
        }
        if (!flat)
            for (int ch = 0; ch < 4; ++ch) colour[ch].Start(w, channel[ch], area);
        if (texture) {
            u.Start(w, tu, area);
            v.Start(w, tv, area);
        }
        if (aligned && flat) {
            const i64 tx = Texel(u.q), ty = Texel(v.q);
            if (tx >= 0 && tx + n <= tw && ty >= 0 && ty < th) {
                const Color* src = texture->Row(int(ty)) + tx;
                if (c0.argb == 0xFFFFFFFFu) {
                    WriteRow(job.mode, out, src, n);
                } else if (job.mode == DrawMode::Copy) {
                    TintRow(out, src, n, c0);
                } else {
                    for (i64 done = 0; done < n; done += kChunk) {
                        const i64 m = std::min(kChunk, n - done);
                        TintRow(buffer, src + done, m, c0);
                        WriteRow(job.mode, out + done, buffer, m);
                    }
                }
                continue;
            }
        }
        for (i64 done = 0; done < n; done += kChunk) {
            const i64 m = std::min(kChunk, n - done);
            for (i64 i = 0; i < m; ++i) {
                Color c = c0;
                if (!flat) {
                    c = Color(std::uint32_t(colour[0].q | colour[1].q << 8 | colour[2].q << 16 |
                                            colour[3].q << 24));
                    for (Stepper& s : colour) s.Next(area);
                }
                if (texture) {
                    const i64 tx = Place(Texel(u.q), tw, job.edge);
                    const i64 ty = Place(Texel(v.q), th, job.edge);
                    const Color texel = texture->Row(int(ty))[tx];
                    c = c.argb == 0xFFFFFFFFu ? texel : Tint(texel, c);
                    u.Next(area);
                    v.Next(area);
                }
                buffer[i] = c;
            }
            WriteRow(job.mode, out + done, buffer, m);
        }
    }
}

template <class Index>
int DrawIndexed(const Canvas& target, const Vertex* vertices, int vertexCount, const Index* indices,
                int indexCount, const Canvas* texture, const Rect& clip, TextureEdge edge)
{
    if (!vertices || vertexCount <= 0) return 0;
    Job job{};
    const bool draws = MakeJob(target, clip, texture, edge, job);
    if (!indices) {
        if (draws)
            for (int i = 0; i + 2 < vertexCount; i += 3)
                Draw(job, vertices[i], vertices[i + 1], vertices[i + 2]);
        return 0;
    }
    int skipped = 0;
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const i64 a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            ++skipped;
            continue;
        }
        if (draws) Draw(job, vertices[a], vertices[b], vertices[c]);
    }
    return skipped;
}

}  // namespace

void FillTriangle(const Canvas& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Canvas* texture, TextureEdge edge)
{
    Job job{};
    if (MakeJob(target, Rect{0, 0, target.width, target.height}, texture, edge, job))
        Draw(job, a, b, c);
}

int DrawTriangles(const Canvas& target, const Vertex* vertices, int vertexCount, const int* indices,
                  int indexCount, const Canvas* texture, const Rect& clip, TextureEdge edge)
{
    return DrawIndexed(target, vertices, vertexCount, indices, indexCount, texture, clip, edge);
}

int DrawTriangles(const Canvas& target, const Vertex* vertices, int vertexCount,
                  const std::uint16_t* indices, int indexCount, const Canvas* texture,
                  const Rect& clip, TextureEdge edge)
{
    return DrawIndexed(target, vertices, vertexCount, indices, indexCount, texture, clip, edge);
}

// The forms without a canvas: thin wrappers that draw into the screen.
void FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, const Canvas* texture,
                  TextureEdge edge)
{
    FillTriangle(ScreenCanvas("FillTriangle"), a, b, c, texture, edge);
}

int DrawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                  const Canvas* texture, const Rect& clip, TextureEdge edge)
{
    return DrawTriangles(ScreenCanvas("DrawTriangles"), vertices, vertexCount, indices, indexCount,
                         texture, clip, edge);
}
