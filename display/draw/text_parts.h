// The UTF-8 reading both text files share (the built-in font's cells in
// text.cpp, a Font's glyphs in text_font.cpp), and what DrawText with a Font
// hands to text_font.cpp. Internal to the text drawing.
#pragma once

#include "display/canvas.h"
#include "display/color.h"
#include "display/point.h"
#include "display/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text_bytes {

using Byte = unsigned char;
constexpr std::uint32_t kIllFormed = 0xFFFFFFFFu;

// The code point at p, or kIllFormed for one maximal ill-formed subsequence
// (a byte that starts no sequence, or a start and the continuation bytes
// that fit it before a misfit or the end); p moves past what was read.
inline std::uint32_t Decode(const Byte*& p, const Byte* end)
{
    const std::uint32_t lead = *p++;
    if (lead < 0x80) return lead;
    int more;
    std::uint32_t low = 0x80, high = 0xBF, code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return kIllFormed;
    }
    for (; more > 0; --more, low = 0x80, high = 0xBF) {
        if (p == end || *p < low || *p > high) return kIllFormed;
        code = code << 6 | (*p++ & 0x3F);
    }
    return code;
}

inline const Byte* FindNewline(const Byte* p, const Byte* end)
{
    if (p == end) return end;  // an empty view may have no pointer at all
    const void* found = std::memchr(p, '\n', std::size_t(end - p));
    return found != nullptr ? static_cast<const Byte*>(found) : end;
}

inline int Saturate(std::int64_t value)
{
    return int(std::min<std::int64_t>(std::max<std::int64_t>(value, INT_MIN), INT_MAX));
}

template <class T> T Load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

}  // namespace text_bytes

// DrawText and TextSize with a non-empty options.font and scale >= 1 (text.h).
Point DrawTextInFont(const Canvas& target, int x, int y, std::string_view text, Color color,
                     const TextOptions& options);
Size TextSizeInFont(std::string_view text, const TextOptions& options);
