// Triangles with colours and texture coordinates. Each row's run comes from
// the three edge functions: where each edge crosses the row is a quotient
// stepped down the rows with a carry, as FillTriangle's edges are. Each
// interpolated quantity is held as a whole part and a remainder over A,
// walked down the box's left column the same way, carried to the run's first
// pixel and stepped along the row as Bresenham's line keeps its error term,
// so every pixel gets the formula's value without a division of its own.
#include "display/triangles.h"

#include "display/blend.h"
#include "display/draw/screen_canvas.h"
#include "display/pixels/block.h"
#include "display/pixels/store_row.h"
#include "display/raster.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

using raster::i64;
using u64 = std::uint64_t;
__extension__ typedef __int128 i128;

constexpr i64 kSub = 256;                     // positions and texels in 1/256
constexpr double kFarthest = 1 << 20;         // pixels from the origin a vertex may lie
constexpr double kTexelLimit = 2147483648.0;  // 2^31 (1/256 texels), either way
constexpr i64 kStepLimit = i64(1) << 40;      // a larger step never joins two drawn pixels

i64 FloorDiv(i64 n, i64 d)  // d > 0
{
    const i64 q = n / d;
    return q - i64(n % d < 0);
}
i64 CeilDiv(i64 n, i64 d) { return -FloorDiv(-n, d); }  // d > 0

// A position on the target's pixels, `origin` (an offset canvas's) taken
// off exactly after rounding, in 128 bits: the limit is the pixels'.
bool ToFixed(float value, i64 origin, i64& out)
{
    if (!std::isfinite(value) || std::fabs(value) > 0x1p100) return false;  // far past any origin
    const i128 rounded =
        std::fabs(value) < 0x1p24
            ? i128(std::llround(double(value) * double(kSub)))  // halves away from zero
            : i128(value) * kSub;                               // a float this large is whole
    const i128 fixed = rounded - i128(origin) * kSub;
    if (fixed > i128(kFarthest) * kSub || fixed < -i128(kFarthest) * kSub) return false;
    out = i64(fixed);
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

// floor(n / d) and its remainder, d > 0, clamped to ±kStepLimit; false
// when it was cut. Where the
// quotient is small (every value inside a triangle is) a double's estimate,
// put right by a step, costs a fraction of a 128-bit division; it is off by
// less than one, so the remainder tells whether the step made it exact.
bool Divide(i128 n, i64 d, i64& q, i64& r)
{
    const double estimate = std::floor(double(n) / double(d));
    if (std::fabs(estimate) < double(kStepLimit)) {
        i64 guess = i64(estimate);
        i128 rest = n - i128(guess) * d;
        if (rest < 0) {
            --guess;
            rest += d;
        } else if (rest >= d) {
            ++guess;
            rest -= d;
        }
        if (rest >= 0 && rest < d) {
            q = guess;
            r = i64(rest);
            return true;
        }
    }
    i128 whole = n / d, rest = n - whole * d;
    if (rest < 0) {
        --whole;
        rest += d;
    }
    q = i64(std::max<i128>(-kStepLimit, std::min<i128>(whole, kStepLimit)));
    r = i64(rest);
    return -kStepLimit <= whole && whole <= kStepLimit;
}

// floor((Σ w_i·c_i + A/2) / A) as q with remainder r in [0, A), and its step
// one pixel right (dq is cut to ±kStepLimit: a larger step never joins two
// drawn pixels, whose values lie between the corners').
struct Stepper {
    i64 q, r, dq, dr;
    bool Start(const i64 (&w)[3], const i64 (&c)[3], i64 area)
    {
        return Divide(i128(w[0]) * c[0] + i128(w[1]) * c[1] + i128(w[2]) * c[2] + area / 2, area, q,
                      r);
    }
    bool SetStep(const i64 (&s)[3], const i64 (&c)[3], i64 area)
    {
        return Divide(i128(s[0]) * c[0] + i128(s[1]) * c[1] + i128(s[2]) * c[2], area, dq, dr);
    }
};

// floor(n / d) for an n that grows by the same amount each row: where an
// edge crosses the row, stepped with a carry, as FillTriangle's edges are.
struct RowStepper {
    i64 q, r, dq, dr, d;
    void Start(i64 n, i64 delta, i64 divisor)
    {
        d = divisor;
        q = FloorDiv(n, d);
        r = n - q * d;
        dq = FloorDiv(delta, d);
        dr = delta - dq * d;
    }
    void Next()
    {
        r += dr;
        q += dq;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

// The target read once, the clip cut to it, and what every triangle shares.
struct Job {
    raster::Target t;
    i64 left, top, right, bottom;  // the clip on the target, half-open
    i64 originX, originY;          // an offset canvas's, taken off every corner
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

// A null clip is the whole target.
bool MakeJob(const Canvas& target, const Rect* clip, const Canvas* texture, TextureEdge edge,
             Job& job)
{
    if (!raster::GetTarget(target, job.t)) return false;
    if (texture && (texture->Empty() || Shares(*texture, target))) return false;
    // A clip is given as the caller sees the target: through its offset.
    job.left = 0;
    job.top = 0;
    job.right = target.width;
    job.bottom = target.height;
    if (clip) {
        if (clip->Empty()) return false;
        job.left = std::max<i64>(clip->x - target.originX, 0);
        job.top = std::max<i64>(clip->y - target.originY, 0);
        job.right = std::min<i64>(clip->Right() - target.originX, target.width);
        job.bottom = std::min<i64>(clip->Bottom() - target.originY, target.height);
        if (job.left >= job.right || job.top >= job.bottom) return false;
    }
    job.originX = target.originX;
    job.originY = target.originY;
    job.mode = target.mode;
    job.texture = texture;
    job.edge = edge;
    return true;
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

// One interpolated quantity: `at` for the run being drawn, and where the
// run starts are walked (no division a row but one for the run's offset),
// its value at column `left` of the row and its step one row down.
struct Quantity {
    i64 c[3] = {};  // at the corners
    Stepper at{};
    i64 q = 0, r = 0, dqy = 0, dry = 0;  // column `left`, and one row down

    // False where walking could leave 64 bits (a sliver's steep gradient
    // over a wide box): those rows start from the formula instead.
    bool Set(const i64 (&atLeft)[3], const i64 (&step)[3], const i64 (&down)[3], i64 area,
             i64 width, i64 height)
    {
        // The box's corner may lie far outside the triangle, where the value
        // and its steps need not be small: walked only when none was cut.
        const bool exact = at.SetStep(step, c, area);
        Stepper d{};
        const bool exactDown = d.SetStep(down, c, area);
        dqy = d.dq;
        dry = d.dr;
        const bool exactStart = d.Start(atLeft, c, area);
        q = d.q;
        r = d.r;
        const i128 largest = i128(std::abs(q)) + i128(std::abs(at.dq) + 1) * width +
                             i128(std::abs(dqy) + 1) * height;
        return exact && exactDown && exactStart && largest < (i128(1) << 61) &&
               i128(width) * area < (i128(1) << 62);
    }
    void RunAt(i64 first, i64 area)
    {
        at.q = q + first * at.dq;
        at.r = r;
        if (at.dr != 0) {
            const i64 rest = r + first * at.dr;
            at.q += rest / area;
            at.r = rest % area;
        }
    }
    void NextRow(i64 area)
    {
        r += dry;
        q += dqy;
        if (r >= area) {
            r -= area;
            ++q;
        }
    }
};

// q and r one pixel on, the carry by a mask (its pattern defeats a branch).
BC_ALWAYS_INLINE void Advance(i64& q, i64& r, i64 dq, i64 dr, i64 area)
{
    r += dr;
    const i64 carry = -i64(r >= area);
    r -= carry & area;
    q += dq - carry;
}

// m pixels of a run into `to`, the steppers in locals so that they stay in
// registers. Unshaded, the colour is applied afterwards (by the caller).
template <bool kShaded, bool kTextured>
void RunPixels(Color* to, i64 m, Quantity (&quantity)[6], Color flat, i64 area,
               const Canvas* texture, TextureEdge edge)
{
    Stepper s[6];
    for (int j = 0; j < 6; ++j) s[j] = quantity[j].at;
    const i64 tw = kTextured ? texture->width : 1, th = kTextured ? texture->height : 1;
    const Color* texels = kTextured ? texture->pixels : nullptr;
    const i64 stride = kTextured ? texture->stride : 0;
    const bool repeat = edge == TextureEdge::Repeat;
    for (i64 i = 0; i < m; ++i) {
        Color c = flat;
        if (kShaded) {
            c = Color(std::uint32_t(s[0].q | s[1].q << 8 | s[2].q << 16 | s[3].q << 24));
            for (int j = 0; j < 4; ++j) Advance(s[j].q, s[j].r, s[j].dq, s[j].dr, area);
        }
        if (kTextured) {
            i64 tx = Texel(s[4].q), ty = Texel(s[5].q);
            if (repeat) {
                tx = Place(tx, tw, edge);
                ty = Place(ty, th, edge);
            } else {
                tx = std::min(std::max<i64>(tx, 0), tw - 1);
                ty = std::min(std::max<i64>(ty, 0), th - 1);
            }
            const Color texel = texels[ty * stride + tx];
            c = kShaded ? Tint(texel, c) : texel;
            Advance(s[4].q, s[4].r, s[4].dq, s[4].dr, area);
            Advance(s[5].q, s[5].r, s[5].dq, s[5].dr, area);
        }
        to[i] = c;
    }
    for (int j = 0; j < 6; ++j) quantity[j].at = s[j];
}

struct Corner {
    i64 x, y;
    const Vertex* v;
};

void Draw(const Job& job, const Vertex& va, const Vertex& vb, const Vertex& vc)
{
    Corner k[3] = {{0, 0, &va}, {0, 0, &vb}, {0, 0, &vc}};
    for (Corner& corner : k)
        if (!ToFixed(corner.v->x, job.originX, corner.x) ||
            !ToFixed(corner.v->y, job.originY, corner.y))
            return;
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
    Quantity quantity[6];  // blue, green, red, alpha; then u and v in 1/256 texels
    if (texture)
        for (int i = 0; i < 3; ++i)
            if (!ToTexels(k[i].v->u, texture->width, quantity[4].c[i]) ||
                !ToTexels(k[i].v->v, texture->height, quantity[5].c[i]))
                return;
    Color c0 = k[0].v->color;
    const bool flat = c0 == k[1].v->color && c0 == k[2].v->color;
    // One texel for the whole triangle (what a UI's solid shapes take, its
    // atlas's white pixel): its colour is known, and a white one is no
    // texture at all. The interpolated coordinate is then exactly the
    // corners'.
    const auto same = [](const i64(&c)[3]) { return c[0] == c[1] && c[0] == c[2]; };
    if (texture && same(quantity[4].c) && same(quantity[5].c)) {
        const Color texel = texture->Row(
            int(Place(Texel(quantity[5].c[0]), texture->height,
                      job.edge)))[Place(Texel(quantity[4].c[0]), texture->width, job.edge)];
        if (texel.argb == 0xFFFFFFFFu) {
            texture = nullptr;
        } else if (flat) {
            c0 = Tint(texel, c0);
            texture = nullptr;
        }
    }
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 3; ++i) quantity[ch].c[i] = blend::Channel(k[i].v->color.argb, 8 * ch);
    // One colour on whole-number corners: what the integer FillTriangle
    // covers (the rule's own promise), drawn by its row loops into the clip.
    const auto whole = [](i64 v) { return v % kSub == 0; };
    if (!texture && flat && whole(k[0].x) && whole(k[0].y) && whole(k[1].x) && whole(k[1].y) &&
        whole(k[2].x) && whole(k[2].y)) {
        const raster::Target& t = job.t;
        const Canvas clip{t.pixels + job.top * t.stride + job.left, int(job.right - job.left),
                          int(job.bottom - job.top), int(t.stride), job.mode};
        const auto at = [](i64 v, i64 origin) { return int(v / kSub - origin); };
        FillTriangle(clip, at(k[0].x, job.left), at(k[0].y, job.top), at(k[1].x, job.left),
                     at(k[1].y, job.top), at(k[2].x, job.left), at(k[2].y, job.top), c0);
        return;
    }
    const int firstQuantity = flat ? 4 : 0, endQuantity = texture ? 6 : 4;

    // Along column `left`: each edge's value, stepped dx·256 a row, and the
    // first (s > 0) or last (s < 0) pixel past `left` where it counts.
    i64 atLeft[3], down[3];
    RowStepper bound[3] = {};
    for (int i = 0; i < 3; ++i) {
        atLeft[i] = e[i].At(kSub * left + kSub / 2, kSub * top + kSub / 2);
        down[i] = e[i].dx * kSub;
        if (step[i] > 0)  // first = ceil((least - E) / s)
            bound[i].Start(e[i].least - atLeft[i] + step[i] - 1, -down[i], step[i]);
        else if (step[i] < 0)  // last = floor((E - least) / -s)
            bound[i].Start(atLeft[i] - e[i].least, down[i], -step[i]);
    }
    bool walk = true;
    for (int j = firstQuantity; j < endQuantity; ++j)
        walk = quantity[j].Set(atLeft, step, down, area, right - left, bottom - top) && walk;

    // Texel-aligned along the row: one texel a pixel, the same texture row.
    const Stepper &u = quantity[4].at, &v = quantity[5].at;
    const bool aligned = texture && flat && u.dq == kSub && u.dr == 0 && v.dq == 0 && v.dr == 0;
    const bool white = c0.argb == 0xFFFFFFFFu;
    const raster::Target& t = job.t;
    constexpr i64 kChunk = 256;
    Color buffer[kChunk];

    // Each row's run, its first pixel's quantities, and `paint` for it.
    const auto rows = [&](auto paint) {
        for (i64 y = top; y < bottom; ++y) {
            i64 first = 0, last = right - left - 1;  // the run, as pixels past `left`
            i64 w[3];
            for (int i = 0; i < 3; ++i) {
                w[i] = atLeft[i];
                atLeft[i] += down[i];
                if (step[i] > 0)
                    first = std::max(first, bound[i].q);
                else if (step[i] < 0)
                    last = std::min(last, bound[i].q);
                else if (w[i] < e[i].least)
                    last = -1;
                if (step[i] != 0) bound[i].Next();
            }
            if (first <= last) {
                if (walk) {
                    for (int j = firstQuantity; j < endQuantity; ++j)
                        quantity[j].RunAt(first, area);
                } else {
                    for (int i = 0; i < 3; ++i) w[i] += first * step[i];
                    for (int j = firstQuantity; j < endQuantity; ++j)
                        quantity[j].at.Start(w, quantity[j].c, area);
                }
                paint(t.pixels + y * t.stride + left + first, last - first + 1);
            }
            if (walk)
                for (int j = firstQuantity; j < endQuantity; ++j) quantity[j].NextRow(area);
        }
    };

    if (!texture && flat) {
        raster::WithPen(job.mode, c0,
                        [&](auto pen) { rows([&](Color* out, i64 n) { pen.Run(out, n); }); });
        return;
    }
    // Into the target's row where the mode is Copy, else through the buffer.
    const auto chunks = [&](Color* out, i64 n, auto fill) {
        if (job.mode == DrawMode::Copy) {
            fill(out, n);
            return;
        }
        for (i64 done = 0; done < n; done += kChunk) {
            const i64 m = std::min(kChunk, n - done);
            fill(buffer, m);
            StoreRow(job.mode, out + done, buffer, m);
        }
    };
    const auto pixels = [&](auto shaded, auto textured) {
        rows([&](Color* out, i64 n) {
            if (aligned) {
                const i64 tx = Texel(u.q), ty = Texel(v.q);
                if (tx >= 0 && tx + n <= texture->width && ty >= 0 && ty < texture->height) {
                    const Color* src = texture->Row(int(ty)) + tx;
                    if (white)
                        StoreRow(job.mode, out, src, n);
                    else
                        chunks(out, n, [&](Color* to, i64 m) {
                            TintRow(to, src, m, c0);
                            src += m;
                        });
                    return;
                }
            }
            chunks(out, n, [&](Color* to, i64 m) {
                RunPixels<decltype(shaded)::value, decltype(textured)::value>(
                    to, m, quantity, c0, area, texture, job.edge);
                if (!decltype(shaded)::value && !white) TintRow(to, to, m, c0);
            });
        });
    };
    if (flat)
        pixels(std::false_type{}, std::true_type{});
    else if (texture)
        pixels(std::true_type{}, std::true_type{});
    else
        pixels(std::true_type{}, std::false_type{});
}

template <class Index>
int DrawIndexed(const Canvas& target, const Vertex* vertices, int vertexCount, const Index* indices,
                int indexCount, const Canvas* texture, const Rect& clip, TextureEdge edge)
{
    if (!vertices || vertexCount <= 0) return 0;
    Job job{};
    const bool draws = MakeJob(target, &clip, texture, edge, job);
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
    if (MakeJob(target, nullptr, texture, edge, job)) Draw(job, a, b, c);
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
