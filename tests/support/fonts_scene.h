// The fonts picture (docs/fonts.png): one sentence in DejaVu Sans at 9, 12,
// 16, 24 and 48 pixels, smooth and crisp, and in the X11 bitmap font 10x20
// (PCF), each labelled in the built-in font. Drawn by the picture tool and
// checked against the picture by the golden test.
#pragma once

#include "display/font.h"
#include "display/raster.h"
#include "display/text.h"

#include <string>
#include <vector>

namespace fonts_scene {

constexpr int kWidth = 1080;
constexpr int kHeight = 356;
constexpr Color kPaper(0xFF1C2024u);
constexpr Color kInk(0xFFF2EEE4u);
constexpr Color kLabel(0xFF8C96A0u);
constexpr const char* kSentence = "Jackdaws love my big sphinx. AV To Wa";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBitmap = "/usr/share/fonts/X11/misc/10x20-ISO8859-1.pcf.gz";

// Into a kWidth x kHeight canvas; false with the reason when a font cannot
// be loaded (Debian packages fonts-dejavu-core and xfonts-base).
inline bool Draw(const Canvas& target, std::string& error)
{
    const Canvas canvas = target.With(DrawMode::Blend);
    FillRect(canvas, 0, 0, kWidth, kHeight, kPaper);
    constexpr int kText = 132;  // where the sentences start
    int y = 8;
    for (int size : {9, 12, 16, 24, 48}) {
        Font font;
        if (!font.Load(kDejaVu, size)) {
            error = font.Error();
            return false;
        }
        for (bool smooth : {true, false}) {
            TextOptions options;
            options.font = &font;
            options.smooth = smooth;
            const std::string label = std::to_string(size) + " px " + (smooth ? "smooth" : "crisp");
            const int rowHeight = std::max(font.LineHeight(), kGlyphHeight);
            DrawText(canvas, 8, y + (font.Ascent() - 10 > 0 ? font.Ascent() - 10 : 0), label,
                     kLabel);
            DrawText(canvas, kText, y, kSentence, kInk, options);
            y += rowHeight + 4;
        }
        y += 4;
    }
    Font bitmap;
    if (!bitmap.Load(kBitmap, 20)) {
        error = bitmap.Error();
        return false;
    }
    TextOptions options;
    options.font = &bitmap;
    DrawText(canvas, 8, y + bitmap.Ascent() - 10, "10x20 PCF", kLabel);
    DrawText(canvas, kText, y, kSentence, kInk, options);
    return true;
}

}  // namespace fonts_scene
