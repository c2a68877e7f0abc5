// The blend formula, straight alpha, exactly rounded: the one definition
// every drawing call, blit and glyph goes through in Blend and Add modes.
//
// Source s with alpha a over destination d, per colour channel:
//   Blend: out = round((s·a + d·(255 − a)) / 255)
//   Add:   out = min(255, d + round(s·a / 255))
// and in both out_a = a + round(d_a·(255 − a) / 255), halves rounded up.
// So a = 0 changes nothing, Blend with a = 255 copies, and an opaque
// destination stays opaque.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>

namespace blend {

// round(x / 255), halves up, exact for 0 <= x <= 255 · 255 + 127.
constexpr std::uint32_t Div255(std::uint32_t x)
{
    const std::uint32_t t = x + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr std::uint32_t Channel(std::uint32_t word, int shift) { return (word >> shift) & 0xFF; }

constexpr std::uint32_t OutAlpha(std::uint32_t a, std::uint32_t da)
{
    return a + Div255(da * (255 - a));
}

}  // namespace blend

constexpr Color Blend(Color d, Color s)
{
    const std::uint32_t a = s.Alpha(), ia = 255 - a;
    std::uint32_t out = blend::OutAlpha(a, d.Alpha()) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= blend::Div255(blend::Channel(s.argb, shift) * a + blend::Channel(d.argb, shift) * ia)
               << shift;
    return Color(out);
}

constexpr Color Add(Color d, Color s)
{
    const std::uint32_t a = s.Alpha();
    std::uint32_t out = blend::OutAlpha(a, d.Alpha()) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t sum =
            blend::Channel(d.argb, shift) + blend::Div255(blend::Channel(s.argb, shift) * a);
        out |= (sum < 255 ? sum : 255) << shift;
    }
    return Color(out);
}

// Each channel of c, alpha included, times tint / 255, rounded as above.
constexpr Color Tint(Color c, Color tint)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= blend::Div255(blend::Channel(c.argb, shift) * blend::Channel(tint.argb, shift))
               << shift;
    return Color(out);
}

// Runs of pixels through the formula: first[0 .. count-1] with one colour,
// or dst[i] with src[i]. Nothing when count <= 0. Vector loops where the
// processor has them; every loop gives the formula's result exactly.
void BlendSpan(Color* first, std::ptrdiff_t count, Color color);
void AddSpan(Color* first, std::ptrdiff_t count, Color color);
void BlendRow(Color* dst, const Color* src, std::ptrdiff_t count);
void AddRow(Color* dst, const Color* src, std::ptrdiff_t count);
// dst[i] = src[i] wherever src[i]'s alpha is not 0: Mask mode's row.
void MaskRow(Color* dst, const Color* src, std::ptrdiff_t count);
// dst[i] = Tint(src[i], tint). dst and src may be the same row.
void TintRow(Color* dst, const Color* src, std::ptrdiff_t count, Color tint);

// The loops this run uses: "avx2", "sse2" or "plain". BC_BLEND=plain or
// =sse2 forces a lesser one (and =avx2 the best), so that the tests run
// every loop on every machine; a loop the processor lacks is never chosen.
const char* BlendPath();
