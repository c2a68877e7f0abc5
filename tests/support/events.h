// Events for the SDL queue, as the drain tests push them.
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <vector>

// Builds events from an all-zero SDL_Event, so fields not set here, such as the timestamp and
// window ID, stay 0. MouseUp starts from MouseDown's event.
inline SDL_Event MouseDown(std::uint8_t button, int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = button;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MouseUp(std::uint8_t button, int x, int y)
{
    // Only the type and state then differ from the press.
    SDL_Event e = MouseDown(button, x, y);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    return e;
}

inline SDL_Event Move(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

inline SDL_Event Of(std::uint32_t type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

// A drain test's table: each case a name and its drains in turn, each drain
// the events it finds queued and the State it leaves.
template <class State> struct DrainOf {
    std::vector<SDL_Event> events;
    State after;
};
template <class State> struct DrainCase {
    const char* name;
    std::vector<DrainOf<State>> drains;
};
