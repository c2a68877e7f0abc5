// Color: one pixel as a single 32-bit word 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <type_traits>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Color's byte layout (blue, green, red, alpha) assumes a little-endian machine"
#endif

// One pixel as a single 32-bit word 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888):
// in memory the bytes are blue, green, red, alpha. Kept as one word so that
// buffer loops compile to word stores. Alpha is straight (not premultiplied).
struct Color {
    std::uint32_t argb;

    constexpr Color() : argb(0xFF000000u) {}  // opaque black
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : argb(std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b)
    {
    }
    // Opaque: alpha 255.
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b) : Color(r, g, b, 255) {}
    constexpr explicit Color(std::uint32_t packed) : argb(packed) {}

    constexpr std::uint8_t Red() const { return std::uint8_t(argb >> 16); }
    constexpr std::uint8_t Green() const { return std::uint8_t(argb >> 8); }
    constexpr std::uint8_t Blue() const { return std::uint8_t(argb); }
    constexpr std::uint8_t Alpha() const { return std::uint8_t(argb >> 24); }

    constexpr bool operator==(Color other) const { return argb == other.argb; }
    constexpr bool operator!=(Color other) const { return argb != other.argb; }
};

static_assert(sizeof(Color) == 4, "a Color is one 32-bit word");
static_assert(std::is_trivially_copyable<Color>::value, "a Color is plain bytes");

// A few opaque colours by name, and the one fully transparent colour.
namespace colors {
constexpr Color black(0, 0, 0);
constexpr Color white(255, 255, 255);
constexpr Color grey(128, 128, 128);
constexpr Color red(255, 0, 0);
constexpr Color green(0, 255, 0);
constexpr Color blue(0, 0, 255);
constexpr Color yellow(255, 255, 0);
constexpr Color cyan(0, 255, 255);
constexpr Color magenta(255, 0, 255);
constexpr Color orange(255, 165, 0);
constexpr Color transparent(0, 0, 0, 0);
}  // namespace colors
