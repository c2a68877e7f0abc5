// Triangles with a colour and a texture coordinate at each corner: the
// shaded and textured triangles of a raster course, and what a UI toolkit's
// draw lists are made of. Interpolated exactly, in integers, the same on
// every machine:
//
// - Positions are rounded to 1/256 pixel (halves away from zero). A vertex
//   that is not finite or lies beyond ±2^20 pixels drops its triangle. On an
//   offset canvas (Canvas::Offset) positions and a batch's clip are in the
//   view's coordinates; the offset is taken off exactly once rounded, and the
//   limit is then the canvas's own pixels'.
// - Coverage: a pixel is drawn when its centre (x + 1/2, y + 1/2) is inside,
//   by FillTriangle's rule (a centre on an edge counts for a left or a top
//   edge), decided on the exact integer edge functions. So whole-number
//   vertices cover exactly what FillTriangle covers, and two triangles that
//   share an edge never both draw a pixel of it. Zero area draws nothing.
// - Interpolation: at the centre, each corner weighs the exact edge function
//   of the opposite edge, w_a + w_b + w_c = A (twice the area); a colour
//   channel is floor((Σ w_i·c_i + A/2) / A), A/2 rounded down. A texture
//   coordinate is first made 1/256 texels, round(u · width · 256) (halves
//   away from zero, in double arithmetic, cut to ±2^31), interpolated the
//   same way; the texel is that over 256, rounded down, then clamped to the
//   texture (TextureEdge::Repeat: taken modulo its size).
// - Colour: the texel times the interpolated colour per channel, alpha too,
//   rounded as Blit's tint (Tint in display/blend.h: white keeps the texel);
//   without a texture, the interpolated colour. Then the target's DrawMode.
//
// Work is bounded by the rows and pixels drawn within the clip; any float
// input writes nothing outside the target.
#pragma once

#include "display/canvas.h"
#include "display/color.h"
#include "display/rect.h"

#include <cstdint>

struct Vertex {
    float x, y;
    float u = 0, v = 0;  // 0..1 across the texture
    Color color{255, 255, 255, 255};
};

// Outside the texture: its edge texels go on (Clamp) or it tiles (Repeat).
enum class TextureEdge : std::uint8_t { Clamp, Repeat };

// One triangle, by the rule above. `texture` null: colours alone. A texture
// that is empty (0 x 0), or that shares pixels with the target, draws
// nothing; so does a texture coordinate that is not finite.
void FillTriangle(const Canvas& target, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Canvas* texture = nullptr, TextureEdge edge = TextureEdge::Clamp);
void FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c,
                  const Canvas* texture = nullptr, TextureEdge edge = TextureEdge::Clamp);

// A batch: triangle k is vertices[indices[3k]], [3k + 1], [3k + 2], or with
// null indices vertices 3k, 3k + 1, 3k + 2; a count that is not a multiple
// of three leaves its last one or two out. Only the pixels inside `clip`
// (target coordinates) and on the target are drawn, so a clip off the
// target draws nothing. A null vertex list or a count of 0 or less draws
// nothing; a triangle with an index below 0 or at vertexCount or above is
// skipped, never read. Returns how many were skipped so.
int DrawTriangles(const Canvas& target, const Vertex* vertices, int vertexCount, const int* indices,
                  int indexCount, const Canvas* texture, const Rect& clip,
                  TextureEdge edge = TextureEdge::Clamp);
// The same with 16-bit indices (what Dear ImGui's draw lists hold).
int DrawTriangles(const Canvas& target, const Vertex* vertices, int vertexCount,
                  const std::uint16_t* indices, int indexCount, const Canvas* texture,
                  const Rect& clip, TextureEdge edge = TextureEdge::Clamp);
// Into the screen's buffer.
int DrawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount,
                  const Canvas* texture, const Rect& clip, TextureEdge edge = TextureEdge::Clamp);
