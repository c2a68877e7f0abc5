// Color and Screen: the pixel value and the object that owns the window,
// renderer, texture and the pixel buffer the demos draw into.
#pragma once

#include <cstdint>
#include <type_traits>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Color's byte layout (blue, green, red, alpha) assumes a little-endian machine"
#endif

// One pixel as a single 32-bit word 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888):
// in memory the bytes are blue, green, red, alpha. Kept as one word so that
// buffer loops compile to word stores.
struct Color {
    std::uint32_t argb;

    constexpr Color() : argb(0xFF000000u) {}  // opaque black
    constexpr Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : argb(std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b)
    {
    }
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

// Calling order: Open, optionally CreateBuffer, then Clear / SetPixel /
// GetPixel / Present in any order, then Close once. Without a buffer Clear
// and Present work on the renderer alone.
class Screen {
public:
    // Only the buffer pointer: the other fields are set by Open and
    // CreateBuffer, and the global starts zeroed as static storage.
    // cppcheck-suppress uninitMemberVar
    Screen() : pixels(nullptr), saveError{} {}

    void Open(const char* title, int width, int height);
    // Big pixels: a window of width * scale by height * scale showing the
    // width x height buffer, each pixel an exact scale x scale square
    // (nearest-neighbour), mouse positions in buffer pixels. Scale 1 is the
    // three-argument Open; a scale below 1, or a window too large for an
    // int, ends the program with one line like a failed media call.
    void Open(const char* title, int width, int height, int scale);
    void CreateBuffer();
    void Close();

    void Clear(Color color);
    void Present();

    // Between Open and Close: asks Present to wait for the display's next
    // refresh (on) or not (off); true when the display does as asked. A
    // display that tells no refresh rate (Xvfb, the dummy and offscreen
    // drivers) gets false for on, and vsync is left off, so that a
    // FrameClock paces the program alone. Never ends the program.
    bool SetVsync(bool on);

    // Row-major, no gap between rows. Unchecked in release builds; debug
    // builds assert the buffer and the coordinates.
    int Index(int x, int y) const { return x + y * width; }
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;

    // Writes the buffer to `path` as a PNG file (8-bit RGBA, alpha as it is
    // in the buffer). Never ends the program: false when it failed, with a
    // one-line reason in SaveError(). The bytes go to a file beside `path`
    // that is renamed over it once written and flushed, so a failure leaves
    // whatever was at `path` before untouched.
    bool SavePng(const char* path);
    const char* SaveError() const { return saveError; }

    // The buffer is 64-byte aligned: the texture upload copies it row by row
    // and runs far faster from an aligned source.
    static constexpr unsigned long bufferAlignment = 64;

    int width;
    int height;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Color* pixels;        // width * height colours, or null without a buffer
    char saveError[256];  // why the latest SavePng failed
};

extern Screen screen;
