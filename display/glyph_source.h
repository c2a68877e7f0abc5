// What text drawing needs from a font, as plain data and two functions: a
// line shaped into glyphs and positions, and each glyph's coverage. Font
// (display/font.h) fills one in; the drawing library places the glyphs
// (display/draw/text.cpp) without linking the font libraries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One shaped glyph: its index in the font and HarfBuzz's position, in 26.6
// pixels (1/64).
struct ShapedGlyph {
    std::uint32_t glyph;
    std::int32_t xAdvance;
    std::int32_t xOffset;
    std::int32_t yOffset;
};

// Where a bitmap row's coverage lies: its pixels outside [first, end) are 0
// (first == end for a clear row).
struct GlyphRow {
    std::int32_t first;
    std::int32_t end;
};

// A glyph as its font rendered it: `width` x `height` coverages, row by row
// without gaps, 0 (none) to 255 (full). Its top-left pixel is `left` right of
// the glyph's origin and `top` above it. `rows`, when not null, holds each
// row's extent, found once when the glyph is rendered, so that drawing
// skips the clear ends of the rows.
struct GlyphBitmap {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    const std::uint8_t* coverage = nullptr;
    const GlyphRow* rows = nullptr;
};

struct GlyphSource {
    const void* font = nullptr;  // what the two functions are given
    int ascent = 0;
    int lineHeight = 0;
    // The space glyph's advance in 26.6, one per mode (smooth, crisp): a tab
    // stop is 8 of them.
    std::int32_t spaceAdvance[2] = {};
    // `size` bytes of valid UTF-8, without '\n' or '\t', shaped as one run;
    // the glyphs stay valid until the next call. 0 glyphs for nothing.
    std::size_t (*shape)(const void* font, const char* utf8, std::size_t size, bool smooth,
                         const ShapedGlyph** glyphs) = nullptr;
    // The glyph's bitmap in that mode, valid until the next call.
    const GlyphBitmap* (*render)(const void* font, std::uint32_t glyph, bool smooth) = nullptr;
    // Room for a run with its ill-formed parts replaced, kept by the font
    // (used by one thread at a time) so that no drawing allocates once it
    // has grown; null: the drawing uses a string of its own.
    std::string* scratch = nullptr;
};
