// The built-in font as its Debian package ships it: xfonts-base's 6x13.pcf.gz
// decoded by pcf2bdf and read here, so that drawn text is compared with the
// font's source rather than with the generated table. Also a slow model of
// where DrawText puts each cell, worked out per pixel in 64-bit arithmetic.
#pragma once

#include "display/text.h"
#include "tests/support/utf8.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace font_reference {

using i64 = std::int64_t;

constexpr const char* kFontFile = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

struct Glyph {
    bool pixel[kGlyphHeight][kGlyphWidth] = {};
};

// The font file as pcf2bdf prints it: decoded by the build on the host
// where the test cannot start pcf2bdf itself (Windows: BC_FONT_BDF names
// that file), otherwise read from pcf2bdf here.
inline bool Decoded(std::string& text, std::string& error)
{
#ifdef BC_FONT_BDF
    std::ifstream file(BC_FONT_BDF, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file) error = std::string("cannot read ") + BC_FONT_BDF;
    return bool(file);
#else
    const std::string command = std::string("pcf2bdf ") + kFontFile + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        error = "cannot run pcf2bdf";
        return false;
    }
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    return true;
#endif
}

// Every glyph of the font file by code point; empty, with `error` set, when
// the file or pcf2bdf is missing or a glyph leaves its cell.
inline std::map<std::uint32_t, Glyph> Load(std::string& error)
{
    std::map<std::uint32_t, Glyph> glyphs;
    std::string text;
    if (!Decoded(text, error)) return {};
    std::istringstream in(text);
    std::string line, word;
    int ascent = -1;
    std::uint32_t code = 0;
    int width = 0, height = 0, left = 0, bottom = 0, row = -1;
    Glyph glyph;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        words >> word;
        if (word == "FONT_ASCENT") {
            words >> ascent;
        } else if (word == "ENCODING") {
            words >> code;
        } else if (word == "BBX") {
            words >> width >> height >> left >> bottom;
        } else if (word == "BITMAP") {
            glyph = Glyph();
            row = 0;
        } else if (word == "ENDCHAR") {
            glyphs[code] = glyph;
            row = -1;
        } else if (row >= 0) {
            const unsigned long bits = std::stoul(word, nullptr, 16);
            const int nbits = int(word.size()) * 4;
            for (int col = 0; col < width; ++col) {
                if ((bits >> (nbits - 1 - col) & 1) == 0) continue;
                const int x = left + col, y = ascent - (bottom + height) + row;
                if (x < 0 || x >= kGlyphWidth || y < 0 || y >= kGlyphHeight) {
                    error = "glyph " + std::to_string(code) + " leaves its cell";
                    return {};
                }
                glyph.pixel[y][x] = true;
            }
            ++row;
        }
    }
    if (ascent < 0 || glyphs.size() < 256) {
        error = "pcf2bdf gave no font for " + std::string(kFontFile) + ": " + text.substr(0, 200);
        return {};
    }
    return glyphs;
}

// The glyph a code point is drawn with.
inline std::uint32_t Shown(std::uint32_t code)
{
    return (code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF) ? code : 0xFFFD;
}

// Cells by line, each the code point of its glyph; a tab's cells are spaces.
struct Layout {
    std::vector<std::vector<std::uint32_t>> lines{1};

    explicit Layout(const std::u32string& text)
    {
        for (const char32_t c : text) {
            if (c == '\n') {
                lines.emplace_back();
            } else if (c == '\t') {
                do lines.back().push_back(' ');
                while (lines.back().size() % 8 != 0);
            } else {
                lines.back().push_back(Shown(c));
            }
        }
    }
    i64 Widest() const
    {
        std::size_t widest = 0;
        for (const auto& line : lines) widest = std::max(widest, line.size());
        return i64(widest);
    }
    // Lines up to the last one that holds a cell.
    i64 Height() const
    {
        for (std::size_t n = lines.size(); n > 0; --n)
            if (!lines[n - 1].empty()) return i64(n);
        return 0;
    }
};

enum class Part { None, Background, Ink };

// What DrawText at (x, y) with `scale` puts at pixel (px, py).
inline Part PartAt(const std::map<std::uint32_t, Glyph>& font, const Layout& layout, i64 x, i64 y,
                   i64 scale, i64 px, i64 py)
{
    const i64 dx = px - x, dy = py - y, cellW = kGlyphWidth * scale, cellH = kGlyphHeight * scale;
    if (dx < 0 || dy < 0) return Part::None;
    const i64 line = dy / cellH, col = dx / cellW;
    if (line >= i64(layout.lines.size()) || col >= i64(layout.lines[line].size()))
        return Part::None;
    const Glyph& glyph = font.at(layout.lines[line][col]);
    return glyph.pixel[dy % cellH / scale][dx % cellW / scale] ? Part::Ink : Part::Background;
}

// UTF-8 of a code point sequence (no checks: the tests pass valid ones).
inline std::string Utf8(const std::u32string& text)
{
    std::string out;
    for (const char32_t c : text) out += ::Utf8(c);
    return out;
}

}  // namespace font_reference
