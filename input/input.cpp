#include "input/input.h"

#include "media/csdl.h"

Input input;

namespace {

// SDL's button number to our mask bit; 0 for buttons we do not track.
std::uint8_t ButtonBit(std::uint8_t button)
{
    if (button == SDL_BUTTON_LEFT) return ButtonLeft;
    if (button == SDL_BUTTON_RIGHT) return ButtonRight;
    return 0;
}

}  // namespace

void Input::Update()
{
    pressed = 0;
    released = 0;
    SDL_Event event;
    while (sdl.PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            std::uint8_t bit = ButtonBit(event.button.button);
            pressed |= bit;
            held |= bit;
            mouseX = event.button.x;
            mouseY = event.button.y;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            std::uint8_t bit = ButtonBit(event.button.button);
            released |= bit;
            held &= std::uint8_t(~bit);
            break;
        }
        case SDL_MOUSEMOTION:
            if (pressed == 0) {
                mouseX = event.motion.x;
                mouseY = event.motion.y;
            }
            break;
        default:
            break;
        }
    }
}

void Input::Delay(std::uint32_t ms) { sdl.Delay(ms); }

void Input::StartTimer() { timerStart = sdl.GetPerformanceCounter(); }

float Input::ElapsedMs()
{
    std::uint64_t ticks = sdl.GetPerformanceCounter() - timerStart;  // wraps, never negative
    float roundedTicks = float(ticks);
    double ms = double(roundedTicks) * 1000.0;
    return float(ms / double(sdl.GetPerformanceFrequency()));
}
