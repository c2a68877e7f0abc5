// Preloaded into the real program by the gamepad tests of the examples: when
// the program starts SDL's game controller subsystem, plugs in one of SDL's
// virtual pads, then plays the commands a test appends to $PAD_PROBE_IN,
// one a line ("button N 0|1", "axis N VALUE", SDL's game controller
// numbers), read before each of the program's event polls, each command its
// own event.
#include "tests/support/virtual_pad.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

SDL_Joystick* pad = nullptr;
long done = 0;  // bytes of $PAD_PROBE_IN already played

void Play()
{
    const char* path = std::getenv("PAD_PROBE_IN");
    std::FILE* in = path != nullptr && pad != nullptr ? std::fopen(path, "r") : nullptr;
    if (in == nullptr) return;
    char line[128];  // a line not yet ended is read again the next time
    while (std::fseek(in, done, SEEK_SET) == 0 && std::fgets(line, sizeof line, in) != nullptr &&
           std::strchr(line, '\n') != nullptr) {
        done += long(std::strlen(line));
        const bool button = std::strncmp(line, "button ", 7) == 0;
        if (!button && std::strncmp(line, "axis ", 5) != 0) continue;
        char* end = nullptr;
        const long number = std::strtol(line + (button ? 7 : 5), &end, 10);
        const long value = std::strtol(end, nullptr, 10);
        if (button)
            SDL_JoystickSetVirtualButton(pad, int(number), value != 0 ? SDL_PRESSED : SDL_RELEASED);
        else
            SDL_JoystickSetVirtualAxis(pad, int(number), Sint16(value));
        SDL_JoystickUpdate();  // each command an event: down and up in one read are two
    }
    std::fclose(in);
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags)
{
    using Init = int (*)(Uint32);
    static Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    // The test's X server may not give the window the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int result = real(flags);
    if (result == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0 && pad == nullptr) {
        const int index = AttachVirtualPad("probe pad");
        if (index >= 0) pad = SDL_JoystickOpen(index);
    }
    return result;
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    using Poll = int (*)(SDL_Event*);
    static Poll real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    Play();
    return real(event);
}
