// Input: drains the window's event queue once a frame into a quit flag, the
// left/right mouse-button masks and the mouse position; also the pause
// between frames and a millisecond timer.
#pragma once

#include <cstdint>

// Bits of Input::held, Input::pressed and Input::released. Other buttons have
// no bit.
constexpr std::uint8_t ButtonLeft = 1;
constexpr std::uint8_t ButtonRight = 2;

class Input {
public:
    Input() : held(0), pressed(0), released(0), mouseX(0), mouseY(0), quit(false), timerStart(0) {}

    // Takes every queued event. pressed and released describe this drain
    // only; held, the position and quit carry over. A left or right press
    // fixes the position for the rest of the drain: later motion is ignored,
    // a later button-down of any button still moves it.
    void Update();
    bool QuitRequested() const { return quit; }

    void Delay(std::uint32_t ms);

    // Milliseconds since StartTimer (or since counter 0 before the first
    // call). The tick count is rounded to single precision before scaling,
    // so above 2^24 ticks the result moves in steps.
    void StartTimer();
    float ElapsedMs();

    std::uint8_t held;      // buttons down, as far as the events tell
    std::uint8_t pressed;   // went down during the latest Update
    std::uint8_t released;  // went up during the latest Update
    int mouseX;
    int mouseY;
    bool quit;  // set by the first quit event, never cleared
    std::uint64_t timerStart;
};

extern Input input;
