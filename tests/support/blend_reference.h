// The blend formula written out again for the tests, with another rounding
// (floor((2x + 255) / 510) is round(x / 255), halves up), and each DrawMode
// applied to one pixel with it.
#pragma once

#include "display/canvas.h"
#include "display/color.h"

#include <algorithm>
#include <cstdint>

namespace blend_reference {

using u32 = std::uint32_t;

inline u32 Round255(u32 x) { return (2 * x + 255) / 510; }
inline u32 Alpha(u32 a, u32 da) { return a + Round255(da * (255 - a)); }
inline u32 BlendChannel(u32 s, u32 d, u32 a) { return Round255(s * a + d * (255 - a)); }
inline u32 AddChannel(u32 s, u32 d, u32 a) { return std::min<u32>(255, d + Round255(s * a)); }
inline u32 Ch(Color c, int shift) { return (c.argb >> shift) & 0xFF; }

inline Color Blend(Color d, Color s)
{
    const u32 a = s.Alpha();
    return Color(std::uint8_t(BlendChannel(Ch(s, 16), Ch(d, 16), a)),
                 std::uint8_t(BlendChannel(Ch(s, 8), Ch(d, 8), a)),
                 std::uint8_t(BlendChannel(Ch(s, 0), Ch(d, 0), a)),
                 std::uint8_t(Alpha(a, d.Alpha())));
}

inline Color Add(Color d, Color s)
{
    const u32 a = s.Alpha();
    return Color(std::uint8_t(AddChannel(Ch(s, 16), Ch(d, 16), a)),
                 std::uint8_t(AddChannel(Ch(s, 8), Ch(d, 8), a)),
                 std::uint8_t(AddChannel(Ch(s, 0), Ch(d, 0), a)),
                 std::uint8_t(Alpha(a, d.Alpha())));
}

inline Color Tint(Color c, Color t)
{
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Round255(Ch(c, shift) * Ch(t, shift)) << shift;
    return Color(out);
}

// Source colour s put on destination d in `mode`.
inline Color Put(DrawMode mode, Color d, Color s)
{
    switch (mode) {
    case DrawMode::Copy:
        return s;
    case DrawMode::Mask:
        return s.Alpha() != 0 ? s : d;
    case DrawMode::Blend:
        return blend_reference::Blend(d, s);
    case DrawMode::Add:
        return blend_reference::Add(d, s);
    }
    return d;
}

}  // namespace blend_reference
