// The door's windows, renderers and textures, and the display queries a
// recording keeps.
#include "media/csdl.h"

#include "media/csdl_parts.h"
#include "media/replay.h"

#include <SDL_opengl.h>
// On Windows SDL_opengl.h brings in <windows.h>, whose CreateWindow macro
// would rename the member below.
#undef CreateWindow

#include <cstdint>

using csdl_parts::Is;

// Passes window, renderer, texture and display calls on to SDL. The creating calls, and the
// drawing calls that check their result, report a failure through Error, while the others hand
// SDL's answer back. Queries whose answer depends on the system ask SDL first and then send that
// answer through replay, which records it or, in a replay, puts the recorded one in its place. A
// replay therefore still opens real windows and draws into them. CreateWindow and RenderPresent
// also tell replay the window's size and where each frame ends.
const char csdl_parts::video = 0;

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags)
{
    // The size asked for goes to replay::Window, not one read back from the window. A recording
    // keeps the first size it is given, and a replay ends with an error if its first window
    // differs.
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window == nullptr) Error("CSDL::CreateWindow");
    replay::Window(w, h);
    return window;
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, std::uint32_t flags)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    // SDL's offscreen driver where no accelerated renderer can draw into its
    // windows (Windows: Direct3D and OpenGL need a real window, where Linux
    // has EGL): the software renderer, as headless runs need one; its
    // failure reported as the first one's. Other drivers fail as they do.
    if (renderer == nullptr && index == -1 && (flags & SDL_RENDERER_ACCELERATED) != 0 &&
        Is(SDL_GetCurrentVideoDriver(), "offscreen")) {
        // Copied out because the second SDL_CreateRenderer may overwrite SDL's error text.
        // Anything past 255 characters is cut.
        char why[256];
        SDL_strlcpy(why, SDL_GetError(), sizeof why);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // The text goes in as an argument, since a percent sign in it would be read as a format.
        if (renderer == nullptr) SDL_SetError("%s", why);
    }
    // The dummy driver has no accelerated renderer; SDL's words do not say
    // what works instead.
    if (renderer == nullptr && Is(SDL_GetCurrentVideoDriver(), "dummy")) {
        char line[512];
        (void)SDL_snprintf(line, sizeof line,
                           "%s (SDL_VIDEODRIVER=dummy needs SDL_RENDER_DRIVER=software; "
                           "SDL_VIDEODRIVER=offscreen needs nothing)",
                           SDL_GetError());
        Error("CSDL::CreateRenderer", line);
    }
    if (renderer == nullptr) Error("CSDL::CreateRenderer");
    return renderer;
}

int CSDL::SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a)
{
    int result = SDL_SetRenderDrawColor(renderer, r, g, b, a);
    if (result != 0) Error("CSDL::SetRenderDrawColor");
    return result;
}

int CSDL::RenderClear(SDL_Renderer* renderer)
{
    int result = SDL_RenderClear(renderer);
    if (result != 0) Error("CSDL::RenderClear");
    return result;
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, std::uint32_t format, int access, int w,
                                 int h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) Error("CSDL::CreateTexture");
    return texture;
}

int CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    int result = SDL_UpdateTexture(texture, rect, pixels, pitch);
    if (result != 0) Error("CSDL::UpdateTexture");
    return result;
}

int CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                     const SDL_Rect* dst)
{
    int result = SDL_RenderCopy(renderer, texture, src, dst);
    if (result != 0) Error("CSDL::RenderCopy");
    return result;
}

int CSDL::RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h)
{
    int result = SDL_RenderSetLogicalSize(renderer, w, h);
    if (result != 0) Error("CSDL::RenderSetLogicalSize");
    return result;
}

SDL_Renderer* CSDL::TryCreateRenderer(SDL_Window* window, int index, std::uint32_t flags)
{
    // A null goes straight back to the caller, with no software fallback and no Error, so the
    // caller can try something else.
    return SDL_CreateRenderer(window, index, flags);
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }
void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }
void CSDL::RenderPresent(SDL_Renderer* renderer)
{
    // SDL shows the frame before replay::Present takes the time, so a wait for vsync inside SDL
    // counts towards this frame. When recording, replay::Present also writes out the entries
    // gathered since the last frame.
    SDL_RenderPresent(renderer);
    replay::Present();
}
int CSDL::RenderSetVSync(SDL_Renderer* renderer, int vsync)
{
    // SDL is called in a replay too, but its answer gives way to the recorded one: if SDL returns
    // -1 here and the recording holds 0, the caller gets 0.
    return int(replay::Value(replay::VSync, SDL_RenderSetVSync(renderer, vsync)));
}
int CSDL::GetWindowDisplayIndex(SDL_Window* window)
{
    return int(replay::Value(replay::DisplayIndex, SDL_GetWindowDisplayIndex(window)));
}
int CSDL::GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode)
{
    const int result = SDL_GetCurrentDisplayMode(displayIndex, mode);
    if (replay::Off()) return result;
    // The order of the slots is part of the recording: each value is written as its difference
    // from the same slot of the previous call, so asking twice with the same answer writes five
    // zeros the second time. The reads below must use the same order.
    std::int64_t v[5] = {mode->w, mode->h, mode->refresh_rate, mode->format, result};
    // Past the end of the recording, or during a setup step, v is left alone and SDL's own answer
    // stands.
    replay::Values(replay::DisplayMode, v, 5);
    mode->w = int(v[0]), mode->h = int(v[1]), mode->refresh_rate = int(v[2]);
    mode->format = std::uint32_t(v[3]);
    return int(v[4]);
}
// Which renderer SDL picked, and what it can, is the toolkit's own choice
// (the same pixels either way), and differs between systems: not recorded.
int CSDL::GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info)
{
    return SDL_GetRendererInfo(renderer, info);
}
const char* CSDL::GL_GetString(unsigned name)
{
    // Asking with no context current would crash some drivers.
    if (SDL_GL_GetCurrentContext() == nullptr) return nullptr;
    using GetString = decltype(&glGetString);  // its calling convention included
    // Looked up at run time, so the program needs no link to an OpenGL library; glGetString is
    // named above only for its type.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return nullptr;
    return reinterpret_cast<const char*>(getString(GLenum(name)));
}
void CSDL::SetWindowResizable(SDL_Window* window, SDL_bool resizable)
{
    SDL_SetWindowResizable(window, resizable);
}
int CSDL::SetWindowFullscreen(SDL_Window* window, std::uint32_t flags)
{
    return int(replay::Value(replay::Fullscreen, SDL_SetWindowFullscreen(window, flags)));
}
void CSDL::SetWindowBordered(SDL_Window* window, SDL_bool bordered)
{
    SDL_SetWindowBordered(window, bordered);
}
void CSDL::SetWindowPosition(SDL_Window* window, int x, int y)
{
    SDL_SetWindowPosition(window, x, y);
}
// Not recorded, and in a replay it doesn't change what GetWindowSize answers: that still comes
// from the recording.
void CSDL::SetWindowSize(SDL_Window* window, int w, int h) { SDL_SetWindowSize(window, w, h); }
namespace {

// A query's two outputs through the door; either may be null.
void Pair(replay::Call call, int* a, int* b)
{
    if (replay::Off()) return;
    // A null output counts as 0, so the entry has two values whichever the caller wants. With a
    // null and *b at 40, v is {0, 40} and only b is written back.
    std::int64_t v[2] = {a != nullptr ? *a : 0, b != nullptr ? *b : 0};
    replay::Values(call, v, 2);
    if (a != nullptr) *a = int(v[0]);
    if (b != nullptr) *b = int(v[1]);
}

}  // namespace

void CSDL::GetWindowPosition(SDL_Window* window, int* x, int* y)
{
    SDL_GetWindowPosition(window, x, y);
    Pair(replay::WindowPosition, x, y);
}
void CSDL::GetWindowSize(SDL_Window* window, int* w, int* h)
{
    SDL_GetWindowSize(window, w, h);
    Pair(replay::WindowSize, w, h);
}
void CSDL::SetWindowTitle(SDL_Window* window, const char* title)
{
    SDL_SetWindowTitle(window, title);
}
int CSDL::GetDisplayBounds(int displayIndex, SDL_Rect* rect)
{
    const int result = SDL_GetDisplayBounds(displayIndex, rect);
    if (replay::Off()) return result;
    // The result travels in the last slot, so a replay returns the recorded success or failure
    // together with the recorded rectangle.
    std::int64_t v[5] = {rect->x, rect->y, rect->w, rect->h, result};
    replay::Values(replay::DisplayBounds, v, 5);
    *rect = SDL_Rect{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return int(v[4]);
}
int CSDL::ShowCursor(int toggle) { return SDL_ShowCursor(toggle); }
int CSDL::GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    const int result = SDL_GetRendererOutputSize(renderer, w, h);
    if (replay::Off()) return result;
    // Here too null outputs are kept as 0, and the result comes last.
    std::int64_t v[3] = {w != nullptr ? *w : 0, h != nullptr ? *h : 0, result};
    replay::Values(replay::OutputSize, v, 3);
    if (w != nullptr) *w = int(v[0]);
    if (h != nullptr) *h = int(v[1]);
    return int(v[2]);
}
int CSDL::RenderSetIntegerScale(SDL_Renderer* renderer, SDL_bool enable)
{
    return SDL_RenderSetIntegerScale(renderer, enable);
}
SDL_bool CSDL::RenderGetIntegerScale(SDL_Renderer* renderer)
{
    return SDL_RenderGetIntegerScale(renderer);
}
int CSDL::SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode)
{
    return SDL_SetTextureScaleMode(texture, scaleMode);
}
