// glyphs-picture OUT.png: every glyph of the built-in font, drawn by
// DrawText at scale 2 in a table of 16 columns, for the README.
#include "display/text.h"
#include "tests/support/png.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Handles code points up to U+07FF, which fit in two UTF-8 bytes; the table below stops at U+00FF.
std::string Utf8(unsigned code)
{
    if (code < 0x80) return std::string(1, char(code));
    // The lead byte carries the bits above the low six, the second byte those six: U+00E9 becomes
    // C3 A9.
    return {char(0xC0 | code >> 6), char(0x80 | (code & 0x3F))};
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyphs-picture OUT.png\n");
        return 2;
    }
    // Each pitch is a scaled glyph plus a 6-pixel gap, so the filled backgrounds of neighbouring
    // cells don't touch.
    constexpr int kScale = 2, kPitchX = kGlyphWidth * kScale + 6,
                  kPitchY = kGlyphHeight * kScale + 6;
    constexpr int kLeft = 8 * kGlyphWidth, kTop = 2 * kGlyphHeight + 8;
    constexpr int kWidth = kLeft + 16 * kPitchX + 8, kHeight = kTop + 12 * kPitchY + 4;
    std::vector<Color> pixels(std::size_t(kWidth) * kHeight, Color(0xFF202020u));
    const Canvas canvas{pixels.data(), kWidth, kHeight, kWidth};
    const Color label(0xFF9098A0u), ink(0xFFF0F0E0u);

    DrawText(canvas, 4, 4,
             "X11 \"fixed\" 6x13, public domain: U+0020-U+007E,\nU+00A0-U+00FF; at 7F the "
             "replacement glyph",
             label);
    for (int row = 0; row < 12; ++row) {
        // Rows 0 to 5 start at U+0020 to U+0070 and rows 6 to 11 at U+00A0 to U+00F0, which skips
        // U+0080 to U+009F; row 7, for instance, starts at U+00B0.
        const unsigned first = (row < 6 ? 0x20 : 0xA0) + 16 * unsigned(row % 6);
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", first);
        const int y = kTop + row * kPitchY;
        // The 8-pixel drop moves the unscaled label towards the middle of its double-height row.
        DrawText(canvas, 4, y + kScale * 4, name, label);
        TextOptions options;
        options.scale = kScale;
        options.fillBackground = true;
        options.background = Color(0xFF303840u);
        for (int column = 0; column < 16; ++column)
            DrawText(canvas, kLeft + column * kPitchX, y, Utf8(first + unsigned(column)), ink,
                     options);
    }

    std::vector<std::uint32_t> rgb(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) rgb[i] = pixels[i].argb & 0xFFFFFFu;
    return WritePng(argv[1], rgb, kWidth, kHeight) ? 0 : 1;
}
