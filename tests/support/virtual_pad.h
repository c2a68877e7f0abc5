// A virtual pad with every button and axis of SDL's game controller, in
// SDL's order (SDL gives such a pad a mapping of its own), for the tests
// that play a gamepad without one plugged in.
#pragma once

#include <SDL.h>

// The pad attached under `name`: its device index, or -1 with SDL's error.
inline int AttachVirtualPad(const char* name)
{
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}
