#include "media/csdl.h"

#include "media/replay.h"
#include "platform/files.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_opengl.h>
// On Windows SDL_opengl.h brings in <windows.h>, whose CreateWindow macro
// would rename the member below.
#undef CreateWindow

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) ||   \
    defined(__DragonFly__)
#include <dlfcn.h>
#define BC_X11_IO_ERROR_LINE 1
#endif

CSDL sdl;

namespace {

// A driver asked for by name, through the hint or the environment variable
// (SDL_GetHint reads both).
bool DriverAsked()
{
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && driver[0] != '\0';
}

// With no driver asked for, SDL falls back to one that shows no window when
// no display answers; a program would then run, unseen and unclosable.
bool OnlyAHeadlessDriver(std::uint32_t flags, bool asked)
{
    if ((flags & SDL_INIT_VIDEO) == 0 || asked) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool Set(const char* variable)
{
    const char* value = SDL_getenv(variable);
    return value != nullptr && value[0] != '\0';
}

// libwayland finds a compositor through XDG_RUNTIME_DIR, unless
// WAYLAND_DISPLAY is a path of its own; without either it cannot connect
// and says so on standard error, before the toolkit's own line.
bool WaylandReachable()
{
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    return (display != nullptr && display[0] == '/') || Set("XDG_RUNTIME_DIR");
}

const char* WaylandDisplay()
{
    return Set("WAYLAND_DISPLAY") ? SDL_getenv("WAYLAND_DISPLAY") : "wayland-0";
}

bool Is(const char* driver, const char* name)
{
    return driver != nullptr && SDL_strcasecmp(driver, name) == 0;
}

// Where no Wayland display is named, or none could be reached, SDL's Wayland
// probe can only fail, and libwayland may complain first. There every driver
// but Wayland is tried, in SDL's order; true when the hint was set for that
// (and is to be reset after the probe).
bool SkipTheWaylandProbe(std::uint32_t flags, bool asked)
{
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) ||   \
    defined(__DragonFly__)
    if ((flags & SDL_INIT_VIDEO) == 0 || asked || (Set("WAYLAND_DISPLAY") && WaylandReachable()))
        return false;
    char drivers[256] = "";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || SDL_strcasecmp(name, "wayland") == 0) continue;
        if (drivers[0] != '\0') SDL_strlcat(drivers, ",", sizeof drivers);
        SDL_strlcat(drivers, name, sizeof drivers);
    }
    return drivers[0] != '\0' &&
           SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE) == SDL_TRUE;
#else
    (void)flags;
    (void)asked;
    return false;
#endif
}

// One line that names the display set but not there, or says none is set.
[[noreturn]] void NoDisplay()
{
    const bool x11 = Set("DISPLAY"), wayland = Set("WAYLAND_DISPLAY");
    if (!x11 && !wayland)
        sdl.Error("CSDL::Init", "no display available (is DISPLAY or WAYLAND_DISPLAY set?); "
                                "SDL_VIDEODRIVER=offscreen runs without one");
    char line[512];
    (void)SDL_snprintf(line, sizeof line,
                       "cannot open the display %s%s%s%s%s; SDL_VIDEODRIVER=offscreen runs "
                       "without one",
                       x11 ? SDL_getenv("DISPLAY") : "", x11 ? " (DISPLAY)" : "",
                       x11 && wayland ? " or " : "", wayland ? SDL_getenv("WAYLAND_DISPLAY") : "",
                       wayland ? " (WAYLAND_DISPLAY)" : "");
    sdl.Error("CSDL::Init", line);
}

// The driver asked for by name could not start: SDL's reason, and for X11
// or Wayland the display it could not open.
[[noreturn]] void AskedDriverFailed()
{
    const char* why = SDL_GetError();  // before any other call could change it
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* display = Is(driver, "x11") && Set("DISPLAY") ? SDL_getenv("DISPLAY")
                          : Is(driver, "wayland")             ? WaylandDisplay()
                                                              : nullptr;
    if (display == nullptr) sdl.Error("CSDL::Init", why);
    char line[512];
    (void)SDL_snprintf(line, sizeof line, "%s (cannot open the display %s)", why, display);
    sdl.Error("CSDL::Init", line);
}

// SDL drops a pad's buttons and axes while windows exist and none has the
// keyboard focus, so that a game in the background stays still. A headless
// driver's windows never get the focus: there pads would read 0 for good.
// The user's own setting of the hint is kept.
void AllowHeadlessPads(std::uint32_t flags)
{
    if ((flags & SDL_INIT_VIDEO) == 0 || SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS))
        return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (Is(driver, "offscreen") || Is(driver, "dummy"))
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

#ifdef BC_X11_IO_ERROR_LINE
// Xlib's answer to a lost connection (the window killed from outside, the X
// server gone) is two lines of its own on standard error and exit status 1:
// said here in one line, as a failed media call. Xlib exits itself should
// the handler return, and no X call may follow, so it ends the process.
int LostTheDisplay(void*)
{
    const char* display = SDL_getenv("DISPLAY");
    std::printf("Error in CSDL : lost the connection to the display %s (the window was closed "
                "from outside, or the X server ended)\n",
                display != nullptr ? display : "");
    (void)std::fflush(stdout);
    std::_Exit(1);
}
#endif

// SDL loads Xlib itself (its handle is not shared): the handler goes in
// through the library SDL already loaded, never loading one of our own.
void SayWhenTheDisplayIsLost(std::uint32_t flags)
{
#ifdef BC_X11_IO_ERROR_LINE
    if ((flags & SDL_INIT_VIDEO) == 0 || !Is(SDL_GetCurrentVideoDriver(), "x11")) return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    if (set != nullptr) set(LostTheDisplay);
    dlclose(x11);  // only the reference NOLOAD took
#else
    (void)flags;
#endif
}

}  // namespace

int CSDL::Init(std::uint32_t flags)
{
    const bool asked = DriverAsked();
    // Wayland asked for where it cannot be reached: said here, before
    // libwayland's own complaint.
    if ((flags & SDL_INIT_VIDEO) != 0 && Is(SDL_GetHint(SDL_HINT_VIDEODRIVER), "wayland") &&
        !WaylandReachable()) {
        char line[256];
        (void)SDL_snprintf(line, sizeof line,
                           "wayland not available (cannot open the display %s: "
                           "XDG_RUNTIME_DIR is not set)",
                           WaylandDisplay());
        Error("CSDL::Init", line);
    }
    const bool withoutWayland = SkipTheWaylandProbe(flags, asked);
    (void)replay::Current();  // a bad BC_RECORD or BC_REPLAY is told before a window opens
    int result = SDL_Init(flags);
    if (withoutWayland) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // nothing was asked for
    // With no display to be reached, a failure of every other driver is that.
    if (result != 0 && (withoutWayland || (!asked && (flags & SDL_INIT_VIDEO) != 0))) NoDisplay();
    if (result != 0 && asked && (flags & SDL_INIT_VIDEO) != 0) AskedDriverFailed();
    if (result != 0) Error("CSDL::Init");
    if (OnlyAHeadlessDriver(flags, asked)) NoDisplay();
    AllowHeadlessPads(flags);
    SayWhenTheDisplayIsLost(flags);
    return result;
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags)
{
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
        char why[256];
        SDL_strlcpy(why, SDL_GetError(), sizeof why);
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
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
    return SDL_CreateRenderer(window, index, flags);
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }
void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }
void CSDL::RenderPresent(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
    replay::Present();
}
void CSDL::Quit()
{
    replay::Finish();
    SDL_Quit();
}
void CSDL::Delay(std::uint32_t ms)
{
    if (replay::Wait(replay::Delay)) SDL_Delay(ms);
}
int CSDL::PollEvent(SDL_Event* event)
{
    const int got = SDL_PollEvent(event);
    return replay::Off() ? got : replay::Event(event, got);
}
std::uint64_t CSDL::GetPerformanceCounter()
{
    return std::uint64_t(replay::Time(replay::Counter, std::int64_t(SDL_GetPerformanceCounter())));
}
std::uint64_t CSDL::GetPerformanceFrequency()
{
    return std::uint64_t(
        replay::Value(replay::Frequency, std::int64_t(SDL_GetPerformanceFrequency())));
}
std::uint32_t CSDL::GetTicks()
{
    return std::uint32_t(replay::Time(replay::Ticks, SDL_GetTicks()));
}
std::int64_t CSDL::ReadClock(std::int64_t (*now)(void* context))
{
    return replay::Time(replay::Clock, now(nullptr));
}
void CSDL::Sleep(void (*sleep)(std::int64_t nanoseconds, void* context), std::int64_t nanoseconds)
{
    if (replay::Wait(replay::Sleep)) sleep(nanoseconds, nullptr);
}
std::int64_t CSDL::PresentMilliseconds() { return replay::FrameMilliseconds(); }
bool CSDL::SetHint(const char* name, const char* value)
{
    return SDL_SetHint(name, value) == SDL_TRUE;
}
const char* CSDL::GetError() { return SDL_GetError(); }
int CSDL::RenderSetVSync(SDL_Renderer* renderer, int vsync)
{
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
    std::int64_t v[5] = {mode->w, mode->h, mode->refresh_rate, mode->format, result};
    replay::Values(replay::DisplayMode, v, 5);
    mode->w = int(v[0]), mode->h = int(v[1]), mode->refresh_rate = int(v[2]);
    mode->format = std::uint32_t(v[3]);
    return int(v[4]);
}
int CSDL::GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info)
{
    const int result = SDL_GetRendererInfo(renderer, info);
    if (replay::Off()) return result;
    std::int64_t v[2] = {info->flags, result};
    replay::Values(replay::RendererInfo, v, 2);
    info->flags = std::uint32_t(v[0]);
    return int(v[1]);
}
const char* CSDL::GetHint(const char* name) { return SDL_GetHint(name); }
const char* CSDL::GL_GetString(unsigned name)
{
    // Asking with no context current would crash some drivers.
    if (SDL_GL_GetCurrentContext() == nullptr) return nullptr;
    using GetString = decltype(&glGetString);  // its calling convention included
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return nullptr;
    return reinterpret_cast<const char*>(getString(GLenum(name)));
}
void CSDL::Free(void* memory) { SDL_free(memory); }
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
void CSDL::SetWindowSize(SDL_Window* window, int w, int h) { SDL_SetWindowSize(window, w, h); }
namespace {

// A query's two outputs through the door; either may be null.
void Pair(replay::Call call, int* a, int* b)
{
    if (replay::Off()) return;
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
// A replay has no pads: the pad calls answer from the recording, and a
// recorded handle is this stand-in, never passed to SDL.
namespace {

unsigned char recordedPad[1];

template <class T> T* Handle(replay::Call call, T* real)
{
    if (replay::Off()) return real;
    const bool some = replay::Value(call, real != nullptr ? 1 : 0) != 0;
    return replay::Replaying() ? (some ? reinterpret_cast<T*>(recordedPad) : nullptr) : real;
}

}  // namespace

std::uint32_t CSDL::WasInit(std::uint32_t flags)
{
    return std::uint32_t(replay::Value(replay::WasInit, SDL_WasInit(flags)));
}
SDL_GameController* CSDL::GameControllerOpen(int joystickIndex)
{
    return Handle(replay::PadOpen,
                  replay::Replaying() ? nullptr : SDL_GameControllerOpen(joystickIndex));
}
void CSDL::GameControllerClose(SDL_GameController* controller)
{
    if (!replay::Replaying()) SDL_GameControllerClose(controller);
}
SDL_GameController* CSDL::GameControllerFromInstanceID(SDL_JoystickID id)
{
    return Handle(replay::PadFromId,
                  replay::Replaying() ? nullptr : SDL_GameControllerFromInstanceID(id));
}
SDL_Joystick* CSDL::GameControllerGetJoystick(SDL_GameController* controller)
{
    return Handle(replay::PadJoystick,
                  replay::Replaying() ? nullptr : SDL_GameControllerGetJoystick(controller));
}
SDL_JoystickID CSDL::JoystickInstanceID(SDL_Joystick* joystick)
{
    return SDL_JoystickID(replay::Value(
        replay::JoystickId, replay::Replaying() ? -1 : SDL_JoystickInstanceID(joystick)));
}
std::int16_t CSDL::GameControllerGetAxis(SDL_GameController* controller,
                                         SDL_GameControllerAxis axis)
{
    return std::int16_t(replay::Value(
        replay::PadAxis, replay::Replaying() ? 0 : SDL_GameControllerGetAxis(controller, axis)));
}
std::uint8_t CSDL::GameControllerGetButton(SDL_GameController* controller,
                                           SDL_GameControllerButton button)
{
    return std::uint8_t(
        replay::Value(replay::PadButton,
                      replay::Replaying() ? 0 : SDL_GameControllerGetButton(controller, button)));
}
SDL_RWops* CSDL::RWFromConstMem(const void* memory, int size)
{
    return SDL_RWFromConstMem(memory, size);
}
int CSDL::RWclose(SDL_RWops* source) { return SDL_RWclose(source); }
SDL_Surface* CSDL::LoadJPG_RW(SDL_RWops* source) { return IMG_LoadJPG_RW(source); }
SDL_Surface* CSDL::LoadBMP_RW(SDL_RWops* source) { return IMG_LoadBMP_RW(source); }
SDL_Surface* CSDL::LoadTGA_RW(SDL_RWops* source) { return IMG_LoadTGA_RW(source); }
SDL_Surface* CSDL::LoadQOI_RW(SDL_RWops* source) { return IMG_LoadQOI_RW(source); }
SDL_Surface* CSDL::LoadWEBP_RW(SDL_RWops* source) { return IMG_LoadWEBP_RW(source); }
SDL_Surface* CSDL::ConvertSurfaceFormat(SDL_Surface* surface, std::uint32_t format,
                                        std::uint32_t flags)
{
    return SDL_ConvertSurfaceFormat(surface, format, flags);
}
void CSDL::FreeSurface(SDL_Surface* surface) { SDL_FreeSurface(surface); }

// After a failed call whose reason the program shows (audio's "no audio:
// ..."): a recording keeps SDL's reason, and a replay hands it back, since
// the replay's own silent driver would give none.
namespace {

void KeepFailure()
{
    if (replay::Off()) return;
    const char* why = replay::Text(replay::Failure, SDL_GetError());
    if (replay::Replaying()) (void)SDL_SetError("%s", why != nullptr ? why : "");
}

}  // namespace

int CSDL::InitSubSystem(std::uint32_t flags)
{
    (void)replay::Current();  // a replay picks the silent audio driver first
    const int result = int(replay::Value(replay::InitSubSystem, SDL_InitSubSystem(flags)));
    if (result != 0) KeepFailure();
    return result;
}
void CSDL::QuitSubSystem(std::uint32_t flags) { SDL_QuitSubSystem(flags); }
const char* CSDL::GetCurrentAudioDriver()
{
    return replay::Text(replay::AudioDriver, SDL_GetCurrentAudioDriver());
}
int CSDL::OpenAudioDevice(int frequency, std::uint16_t format, int channels, int chunksize,
                          const char* device, int allowedChanges)
{
    const int result = int(
        replay::Value(replay::OpenAudio, Mix_OpenAudioDevice(frequency, format, channels, chunksize,
                                                             device, allowedChanges)));
    if (result != 0) KeepFailure();
    return result;
}
void CSDL::CloseAudio() { Mix_CloseAudio(); }
int CSDL::AllocateChannels(int count)
{
    return int(replay::Value(replay::Channels, Mix_AllocateChannels(count)));
}
Mix_Chunk* CSDL::LoadWAV_RW(SDL_RWops* source, int freeSource)
{
    return Mix_LoadWAV_RW(source, freeSource);
}
Mix_Chunk* CSDL::QuickLoad_RAW(std::uint8_t* samples, std::uint32_t bytes)
{
    return Mix_QuickLoad_RAW(samples, bytes);
}
void CSDL::FreeChunk(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }
int CSDL::PlayChannel(int channel, Mix_Chunk* chunk, int loops)
{
    return int(replay::Value(replay::PlayChannel, Mix_PlayChannel(channel, chunk, loops)));
}
int CSDL::HaltChannel(int channel)
{
    return int(replay::Value(replay::HaltChannel, Mix_HaltChannel(channel)));
}
int CSDL::Playing(int channel) { return int(replay::Value(replay::Playing, Mix_Playing(channel))); }
int CSDL::Volume(int channel, int volume)
{
    return int(replay::Value(replay::Volume, Mix_Volume(channel, volume)));
}
int CSDL::SetPanning(int channel, std::uint8_t left, std::uint8_t right)
{
    return int(replay::Value(replay::Panning, Mix_SetPanning(channel, left, right)));
}
_Mix_Music* CSDL::LoadMUS(const char* file)
{
#ifdef _WIN32
    // SDL opens a file on Windows without sharing it for deleting: opened
    // here instead, a music's file may be deleted while it plays, and the
    // music streams on from it, as on POSIX. The type from the name first,
    // as Mix_LoadMUS takes it, else from the bytes.
    const int fd = platform::OpenToRead(file);
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "rb");
    if (stream == nullptr) {
        if (fd >= 0) (void)platform::Close(fd);
        SDL_SetError("Couldn't open '%s'", file);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (source == nullptr) {
        (void)std::fclose(stream);
        return nullptr;
    }
    Mix_MusicType type = MUS_NONE;
    const char* dot = std::strrchr(file, '.');
    if (dot != nullptr) {
        if (SDL_strcasecmp(dot, ".wav") == 0) type = MUS_WAV;
        if (SDL_strcasecmp(dot, ".ogg") == 0) type = MUS_OGG;
        if (SDL_strcasecmp(dot, ".flac") == 0) type = MUS_FLAC;
        if (SDL_strcasecmp(dot, ".mp3") == 0) type = MUS_MP3;
    }
    return Mix_LoadMUSType_RW(source, type, 1);
#else
    return Mix_LoadMUS(file);
#endif
}
void CSDL::FreeMusic(_Mix_Music* music) { Mix_FreeMusic(music); }
double CSDL::MusicDuration(_Mix_Music* music) { return Mix_MusicDuration(music); }
int CSDL::FadeInMusic(_Mix_Music* music, int loops, int ms)
{
    return int(replay::Value(replay::FadeInMusic, Mix_FadeInMusic(music, loops, ms)));
}
void CSDL::PauseMusic() { Mix_PauseMusic(); }
void CSDL::ResumeMusic() { Mix_ResumeMusic(); }
int CSDL::HaltMusic() { return Mix_HaltMusic(); }
int CSDL::FadeOutMusic(int ms)
{
    return int(replay::Value(replay::FadeOutMusic, Mix_FadeOutMusic(ms)));
}
int CSDL::PlayingMusic() { return int(replay::Value(replay::PlayingMusic, Mix_PlayingMusic())); }
int CSDL::VolumeMusic(int volume) { return Mix_VolumeMusic(volume); }

namespace {

SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;
// Per thread on the desktop, where SDL's audio thread allocates too and must
// not meet a limit set around a load on the main thread. The browser build
// (bulk memory, no threads) has one thread, on which every media call is
// made, and Debian's emscripten refuses a thread_local there: one static.
#ifdef __EMSCRIPTEN__
std::size_t allocationLimit = 0;
#else
thread_local std::size_t allocationLimit = 0;
#endif

void* LimitedMalloc(std::size_t size)
{
    return allocationLimit != 0 && size > allocationLimit ? nullptr : sdlMalloc(size);
}
void* LimitedCalloc(std::size_t count, std::size_t size)
{
    const bool over = allocationLimit != 0 && size != 0 && count > allocationLimit / size;
    return over ? nullptr : sdlCalloc(count, size);
}
void* LimitedRealloc(void* memory, std::size_t size)
{
    return allocationLimit != 0 && size > allocationLimit ? nullptr : sdlRealloc(memory, size);
}
void LimitedFree(void* memory) { sdlFree(memory); }

}  // namespace

void CSDL::SetAllocationLimit(std::size_t bytes)
{
    static const bool installed = [] {
        SDL_GetMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
        return SDL_SetMemoryFunctions(LimitedMalloc, LimitedCalloc, LimitedRealloc, LimitedFree) ==
               0;
    }();
    allocationLimit = installed ? bytes : 0;
}

namespace {

// An SDL_RWops that collects what is written into one growing SDL_malloc'd
// block: where IMG_SavePNG_RW writes the file's bytes.
struct MemorySink {
    unsigned char* bytes = nullptr;
    std::size_t size = 0, capacity = 0;
    bool failed = false;
};

std::size_t SinkWrite(SDL_RWops* rw, const void* data, std::size_t size, std::size_t count)
{
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    const std::size_t n = size * count;
    if (count != 0 && n / count != size) return 0;
    if (sink->size + n > sink->capacity) {
        std::size_t capacity = sink->capacity == 0 ? 65536 : sink->capacity;
        while (capacity < sink->size + n) capacity *= 2;
        void* grown = SDL_realloc(sink->bytes, capacity);
        if (grown == nullptr) {
            sink->failed = true;
            return 0;
        }
        sink->bytes = static_cast<unsigned char*>(grown);
        sink->capacity = capacity;
    }
    std::memcpy(sink->bytes + sink->size, data, n);
    sink->size += n;
    return count;
}

Sint64 SinkSize(SDL_RWops* rw)
{
    return Sint64(static_cast<MemorySink*>(rw->hidden.unknown.data1)->size);
}
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence)
{
    // Writers ask where they are; moving back is not supported.
    const Sint64 at = Sint64(static_cast<MemorySink*>(rw->hidden.unknown.data1)->size);
    return (whence == RW_SEEK_CUR && offset == 0) || (whence == RW_SEEK_END && offset == 0) ? at
                                                                                            : -1;
}
std::size_t SinkRead(SDL_RWops*, void*, std::size_t, std::size_t) { return 0; }
int SinkClose(SDL_RWops* rw)
{
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

int CSDL::EncodePNG(const void* pixels, int w, int h, int pitch, void** png, std::size_t* size)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), w, h, 32,
                                                              pitch, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return -1;
    MemorySink sink;
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr) {
        SDL_FreeSurface(surface);
        return -1;
    }
    rw->size = SinkSize;
    rw->read = SinkRead;
    rw->seek = SinkSeek;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &sink;
    const int result = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (result != 0 || sink.failed) {
        if (sink.failed) SDL_SetError("out of memory while encoding the PNG");
        SDL_free(sink.bytes);
        return -1;
    }
    *png = sink.bytes;
    *size = sink.size;
    return 0;
}

void CSDL::Error(const char* where)
{
    // Fetched first: nothing may run between the failure and reading its text.
    const char* what = SDL_GetError();
    Error(where, what);
}

void CSDL::Error(const char* where, const char* what)
{
    std::printf("Error in %s : %s\n", where, what);
    std::exit(1);  // the normal exit flushes standard output
}
