// Text in the built-in font: the X11 "fixed" 6 x 13 font (public domain),
// one cell per character, every printable character of ASCII and Latin-1
// (U+0020-U+007E, U+00A0-U+00FF) and a replacement glyph for the rest.
#pragma once

#include "display/canvas.h"
#include "display/color.h"
#include "display/point.h"

#include <string_view>

class Font;  // display/font.h

struct Size {
    int width = 0;
    int height = 0;
};

// One character's cell at scale 1, in pixels.
constexpr int kGlyphWidth = 6;
constexpr int kGlyphHeight = 13;

// Where each line of a text of several lines sits inside the width of its
// widest line (TextSize's box). Left is every line starting at x.
enum class TextAlign { Left, Center, Right };

// The defaults change nothing. Each font pixel is a scale x scale block;
// a scale below 1 draws nothing. With fillBackground each cell (a tab's too)
// is filled with `background` before its glyph, terminal-style; otherwise
// only the glyphs' own pixels are written. With Center or Right each line is
// moved right by the width it lacks of the widest line's (half of it for
// Center, rounded down to a pixel), and the background fills the whole of
// TextSize's box, the lines' ragged ends included.
struct TextOptions {
    int scale = 1;
    bool fillBackground = false;
    Color background = colors::black;
    TextAlign align = TextAlign::Left;
    // Null (or an empty Font): the built-in font. Otherwise text in that font,
    // placed as below; `smooth` chooses anti-aliased glyphs (false: one-bit,
    // crisp; a bitmap font is always crisp).
    const Font* font = nullptr;
    bool smooth = true;
};

// With a font, each line is shaped as one run by HarfBuzz (a '\t' ends a run
// and moves the pen to the next multiple of 8 space advances from the line's
// start). The baseline is Ascent() below the line's top and lines are
// LineHeight() apart. Glyph k's origin is (x + ((pen + xOffset + 32) >> 6),
// baseline - ((yOffset + 32) >> 6)), the pen in 26.6 pixels from the line's
// start, and its bitmap's pixel (i, j) goes to (origin x + left + i,
// origin y - top + j). A coverage c is written as the colour with alpha
// round(alpha * c / 255), as DrawLineAA does: blended over what is there on
// Copy, Mask and Blend canvases, added on Add ones; 0 writes nothing. A
// line's box is its pen advance ((pen + 32) >> 6) by LineHeight(), the
// background filled over it; TextSize is the widest box across by the lines
// down to the last with an advance, times the scale.

// `text` is UTF-8, any bytes and any length, NULs included in the
// string_view form; (x, y) is the first cell's top-left corner. '\n' starts
// the next line at x (moved by options.align), '\t' goes on to the next
// multiple of 8 cells from the line's start;
// anything without a glyph (control characters too) and each maximal
// ill-formed subsequence draws one replacement glyph. Pixels go through the
// canvas's DrawMode and are cut to it; the work is bounded by the cells on
// it. Returns where the next character would go (saturated to int), so a
// further call continues the line. A null pointer is an empty text.
Point DrawText(const Canvas& target, int x, int y, std::string_view text, Color color,
               const TextOptions& options = {});
Point DrawText(const Canvas& target, int x, int y, const char* text, Color color,
               const TextOptions& options = {});
Point DrawText(int x, int y, std::string_view text, Color color, const TextOptions& options = {});
Point DrawText(int x, int y, const char* text, Color color, const TextOptions& options = {});

// The box DrawText covers from (x, y): the widest line's cells across and
// the lines down to the last one holding a cell, times the scale (saturated
// to int); with a background, the smallest box from (x, y) around every
// cell filled. 0 x 0 for a text without cells ("", "\n\n") or a scale below 1.
Size TextSize(std::string_view text, const TextOptions& options = {});
Size TextSize(const char* text, const TextOptions& options = {});
