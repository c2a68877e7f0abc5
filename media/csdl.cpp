// The door itself: the one CSDL, its start (the video driver picked and
// checked, a display that cannot be reached said in one line), the clocks,
// events and hints, the setup steps a recording leaves out, and the failure
// policy. The windows and renderers, pads, images and sound are in
// csdl_video.cpp, csdl_pads.cpp, csdl_images.cpp and csdl_audio.cpp.
#include "media/csdl.h"

#include "media/csdl_parts.h"
#include "media/replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) ||   \
    defined(__DragonFly__)
#include <dlfcn.h>
#define BC_X11_IO_ERROR_LINE 1
#endif

// The shared instance: Input polls and times through it, and the helpers below report through its
// Error.
CSDL sdl;

// Every part of the door comes in with the one CSDL, which each caller names:
// a library that calls the door may come after bc_media on a program's link
// line (bc_input under bc_imgui, after the toolkit), where a static link no
// longer looks for a part it has not taken.
extern const char* const csdlParts[];
const char* const csdlParts[] = {&csdl_parts::video, &csdl_parts::pads, &csdl_parts::images,
                                 &csdl_parts::audio};

namespace {

// A driver asked for by name, through the hint or the environment variable
// (SDL_GetHint reads both).
bool DriverAsked()
{
    // An empty value counts as no driver asked for, so SDL_VIDEODRIVER= behaves as if the variable
    // were unset.
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && driver[0] != '\0';
}

// With no driver asked for, SDL falls back to one that shows no window when
// no display answers; a program would then run, unseen and unclosable.
bool OnlyAHeadlessDriver(std::uint32_t flags, bool asked)
{
    // Asking for offscreen or dummy by name is a deliberate choice and passes; the same driver
    // picked by SDL itself does not.
    if ((flags & SDL_INIT_VIDEO) == 0 || asked) return false;
    // Meaningful only after SDL_Init has succeeded; before that there is no current driver and the
    // answer is null.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// True when the environment variable holds at least one character; set but empty counts as not
// set.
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
    // Looks at the variables only and tries no connection. With WAYLAND_DISPLAY=wayland-1 the
    // answer depends on XDG_RUNTIME_DIR; with /tmp/wayland-1 it is true without it.
    const char* display = SDL_getenv("WAYLAND_DISPLAY");
    return (display != nullptr && display[0] == '/') || Set("XDG_RUNTIME_DIR");
}

// The display name for error messages: libwayland itself falls back to wayland-0 when none is
// given.
const char* WaylandDisplay()
{
    return Set("WAYLAND_DISPLAY") ? SDL_getenv("WAYLAND_DISPLAY") : "wayland-0";
}

using csdl_parts::Is;

// Where no Wayland display is named, or none could be reached, SDL's Wayland
// probe can only fail, and libwayland may complain first. There every driver
// but Wayland is tried, in SDL's order; true when the hint was set for that
// (and is to be reset after the probe).
bool SkipTheWaylandProbe(std::uint32_t flags, bool asked)
{
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) ||   \
    defined(__DragonFly__)
    // Leaves SDL's own choice alone when video is not wanted, when the user named a driver, or
    // when a Wayland display is both named and reachable.
    if ((flags & SDL_INIT_VIDEO) == 0 || asked || (Set("WAYLAND_DISPLAY") && WaylandReachable()))
        return false;
    // Collects a comma-separated list, which SDL tries from left to right: x11, wayland and
    // offscreen become "x11,offscreen".
    char drivers[256] = "";
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (name == nullptr || SDL_strcasecmp(name, "wayland") == 0) continue;
        // The comma goes in front of a name only once the list has one, so skipping Wayland in
        // first place leaves no leading comma.
        if (drivers[0] != '\0') SDL_strlcat(drivers, ",", sizeof drivers);
        SDL_strlcat(drivers, name, sizeof drivers);
    }
    // Override priority is needed because SDL lets an existing environment variable win over a
    // hint of lower priority. An empty list sets no hint, and false tells Init there is nothing to
    // reset.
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
    // Error ends the program, so the code below runs with at least one of the two variables set.
    if (!x11 && !wayland)
        sdl.Error("CSDL::Init", "no display available (is DISPLAY or WAYLAND_DISPLAY set?); "
                                "SDL_VIDEODRIVER=offscreen runs without one");
    // With DISPLAY=:1 and WAYLAND_DISPLAY=wayland-1 the line names ":1 (DISPLAY) or wayland-1
    // (WAYLAND_DISPLAY)"; with one variable set, the other's parts are empty strings. Longer text
    // is cut to fit.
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
    // X11 has no name to show when DISPLAY is unset, while Wayland has its default. For other
    // drivers, and for a list such as "x11,wayland", display stays null and SDL's reason stands
    // alone.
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
void CSDL::BeginSetup() { ++replay::setup; }
const char* CSDL::Caller(const char* name)
{
    const char* was = replay::caller;
    replay::caller = name;
    return was;
}
int CSDL::EndSetup(int result)
{
    --replay::setup;
    return int(replay::Value(replay::SetupAnswer, result));
}
bool CSDL::SetHint(const char* name, const char* value)
{
    return SDL_SetHint(name, value) == SDL_TRUE;
}
const char* CSDL::GetError() { return SDL_GetError(); }
const char* CSDL::GetHint(const char* name) { return SDL_GetHint(name); }

void CSDL::Error(const char* where)
{
    // Fetched first: nothing may run between the failure and reading its text.
    const char* what = SDL_GetError();
    Error(where, what);
}

// Does not return, which the [[noreturn]] helpers above and the unchecked results of the drawing
// calls rely on.
void CSDL::Error(const char* where, const char* what)
{
    std::printf("Error in %s : %s\n", where, what);
    std::exit(1);  // the normal exit flushes standard output
}
