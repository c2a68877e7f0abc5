#include "display/screen.h"

#include "display/files/capture.h"
#include "display/pixels/span.h"

#include "media/csdl.h"

#include <cassert>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

namespace {

// Elements in a width x height buffer; none when either side is not positive.
std::size_t PixelCount(int width, int height)
{
    if (width <= 0 || height <= 0) return 0;
    return std::size_t(width) * std::size_t(height);
}

std::string Lower(const char* text)
{
    std::string lower(text);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Whether what draws (OpenGL's GL_RENDERER string, a Direct3D adapter's
// name) is one of Mesa's rasterizers that run on the processor, Windows' own
// (OpenGL's "GDI Generic", Direct3D's WARP) or another that calls itself a
// software rasterizer.
bool SoftwareRasterizer(const char* drawer)
{
    if (drawer == nullptr) return false;
    const std::string name = Lower(drawer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                 "gdi generic", "microsoft basic render driver"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

// Whether the accelerated renderer draws on the processor: its OpenGL, or
// for Direct3D (Windows) what draws that (platform/files.h; under Wine the
// host's OpenGL).
bool DrawnInSoftware(SDL_Renderer* renderer)
{
    if (SoftwareRasterizer(sdl.GL_GetString(0x1F01 /* GL_RENDERER */))) return true;
    SDL_RendererInfo info{};
    return sdl.GetRendererInfo(renderer, &info) == 0 && info.name != nullptr &&
           std::strncmp(info.name, "direct3d", 8) == 0 && SoftwareRasterizer(sdl.GraphicsAdapter());
}

// The accelerated renderer, or SDL's software renderer where that shows
// the same pixels for far less: when the OpenGL or Direct3D under the
// accelerated one is itself drawn by the processor (Xvfb, virtual machines,
// no GPU driver, Wine on such a machine), the software renderer writes into
// the window's native framebuffer (XShm on X11, a DIB on Windows) and a
// frame costs a tenth of the CPU time. A driver named in
// SDL_RENDER_DRIVER is taken as asked; for "software" the native
// framebuffer is asked for first, as SDL picks its kind once, at the first
// window surface. Where Direct3D's adapter is known to be software before
// any renderer (Windows, Wine), the accelerated renderer is not made at all:
// under Wine making Direct3D's device alone costs more CPU time than
// hundreds of frames.
SDL_Renderer* CreateCheapestRenderer(SDL_Window* window)
{
    const char* asked = sdl.GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = asked != nullptr && asked[0] != '\0';
    if (named && Lower(asked) == "software") sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool knownSoftware = !named && SoftwareRasterizer(sdl.GraphicsAdapter());
    SDL_Renderer* renderer =
        knownSoftware ? nullptr : sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!knownSoftware && (named || !DrawnInSoftware(renderer))) return renderer;
    if (renderer != nullptr) sdl.DestroyRenderer(renderer);  // one renderer per window
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* software = sdl.TryCreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    // Without it the accelerated renderer serves as before.
    return software != nullptr ? software
                               : sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

// The line for a call made out of order, before any media call: the
// media library's own words would name its handle, not the missing call.
[[noreturn]] void NotOpen(const char* where)
{
    sdl.Error(where, "the screen is not open (call Open first)");
}

[[noreturn]] void AlreadyOpen() { sdl.Error("Screen::Open", "already open (call Close first)"); }

}  // namespace

void Screen::Open(const char* title, int w, int h)
{
    if (renderer != nullptr) AlreadyOpen();
    // Checked before any media call: the texture call's message about
    // dimensions would not say which number is wrong, and without a buffer
    // the program would run on with no screen at all.
    if (w <= 0 || h <= 0) sdl.Error("Screen::Open", "the width and height must be 1 or more");
    sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                              height, SDL_WINDOW_SHOWN);
    renderer = CreateCheapestRenderer(window);
}

void Screen::Open(const char* title, int w, int h, int scale)
{
    // Checked before any media call, each with its own line.
    if (renderer != nullptr) AlreadyOpen();
    if (w <= 0 || h <= 0) sdl.Error("Screen::Open", "the width and height must be 1 or more");
    if (scale < 1) sdl.Error("Screen::Open", "the scale must be 1 or more");
    if (scale == 1) {
        Open(title, w, h);
        return;
    }
    const long long windowWidth = (long long)w * scale, windowHeight = (long long)h * scale;
    if (windowWidth > INT_MAX)
        sdl.Error("Screen::Open", "the scaled width is too large for an int");
    if (windowHeight > INT_MAX)
        sdl.Error("Screen::Open", "the scaled height is too large for an int");
    sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              int(windowWidth), int(windowHeight), SDL_WINDOW_SHOWN);
    renderer = CreateCheapestRenderer(window);
    // Textures made from here on are scaled by picking the nearest pixel,
    // and the renderer maps the buffer's size onto the window, mouse
    // positions included.
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    sdl.RenderSetLogicalSize(renderer, w, h);
}

void Screen::CreateBuffer()
{
    if (renderer == nullptr) NotOpen("Screen::CreateBuffer");
    texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                                height);
    std::size_t count = PixelCount(width, height);
    // An allocation failure ends the program like a failed media call, with
    // one line, instead of an uncaught bad_alloc.
    Color* buffer = new (std::align_val_t(bufferAlignment), std::nothrow) Color[count];
    if (buffer == nullptr) sdl.Error("Screen::CreateBuffer", "out of memory");
    pixels = buffer;
    // Every byte 0: black with alpha 0. Color is trivially copyable, so raw
    // bytes are a valid value; only its default constructor is non-trivial.
    std::memset(static_cast<void*>(pixels), 0, count * sizeof(Color));
}

void Screen::Close()
{
    if (renderer == nullptr) return;  // never opened, or closed already
    if (pixels != nullptr) {
        // The matching release for the aligned array-new above.
        ::operator delete[](pixels, std::align_val_t(bufferAlignment));
        pixels = nullptr;
        sdl.DestroyTexture(texture);
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
    // The handles name nothing now: the calls check them for an open screen.
    window = nullptr;
    renderer = nullptr;
    texture = nullptr;
    fitting = fullscreen = false;  // a next Open starts as a plain window
}

void Screen::Clear(Color color)
{
    if (pixels == nullptr) {
        if (renderer == nullptr) NotOpen("Screen::Clear");
        sdl.SetRenderDrawColor(renderer, color.Red(), color.Green(), color.Blue(), color.Alpha());
        sdl.RenderClear(renderer);
        return;
    }
    FillSpan(pixels, std::ptrdiff_t(PixelCount(width, height)), color);
}

void Screen::Present()
{
    const DoorCaller by("Screen::Present");
    if (renderer == nullptr) NotOpen("Screen::Present");
    if (fitting) Letterbox();
    if (pixels != nullptr) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * int(sizeof(Color)));
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
    CaptureFrame(*this);  // BC_CAPTURE and StartGif's clip
}

namespace {

bool FindVsync(SDL_Renderer* renderer, SDL_Window* window, bool on)
{
    if (on) {
        // The software renderer has no refresh to wait for: SDL would only
        // sleep. SDL accepts vsync for displays without a refresh rate too,
        // and then either does not wait at all (offscreen) or waits with its
        // own millisecond sleeps.
        SDL_RendererInfo info{};
        const bool software =
            sdl.GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        SDL_DisplayMode mode{};
        const int display = software ? -1 : sdl.GetWindowDisplayIndex(window);
        if (display < 0 || sdl.GetCurrentDisplayMode(display, &mode) != 0 ||
            mode.refresh_rate <= 0) {
            sdl.RenderSetVSync(renderer, 0);
            return false;
        }
    }
    return sdl.RenderSetVSync(renderer, on ? 1 : 0) == 0;
}

}  // namespace

bool Screen::SetVsync(bool on)
{
    if (renderer == nullptr) return false;
    // Whether the display waits is a question of the system's: the search
    // is setup, its answer what the program sees.
    const DoorCaller by("Screen::SetVsync");
    sdl.BeginSetup();
    return sdl.EndSetup(FindVsync(renderer, window, on) ? 1 : 0) != 0;
}

void Screen::SetPixel(int x, int y, Color color)
{
    assert(pixels != nullptr && x >= 0 && x < width && y >= 0 && y < height);
    pixels[Index(x, y)] = color;
}

Color Screen::GetPixel(int x, int y) const
{
    assert(pixels != nullptr && x >= 0 && x < width && y >= 0 && y < height);
    return pixels[Index(x, y)];
}
