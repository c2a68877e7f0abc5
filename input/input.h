// Input: drains the window's event queue once a frame into a quit flag, the
// left/right mouse-button masks and the mouse position, the keys, the wheel
// and the typed text, and the gamepads; also the pause between frames and a
// millisecond timer. Needs no Open of its own: before Screen::Open (or after
// Close) Update finds no events and leaves the state as it was, and the
// pause, the timer and the gamepads work as ever.
#pragma once

#include "input/gamepads.h"
#include "input/keys.h"

#include <cstdint>

union SDL_Event;

// One finger on a touch screen (or on a page's canvas). id is the system's
// number for the finger while it is down (a later finger may get it again);
// x, y its position in buffer pixels, mapped through the window's scale and
// letterbox as the mouse is and held to the buffer's edge; pressed and
// released say it came down and went up during the latest Update, as for
// keys (both for a tap within one frame).
struct Touch {
    std::int64_t id = 0;
    int x = 0;
    int y = 0;
    bool pressed = false;
    bool released = false;
};

// Bits of Input::held, Input::pressed and Input::released. Other buttons have
// no bit.
constexpr std::uint8_t ButtonLeft = 1;
constexpr std::uint8_t ButtonRight = 2;
// The middle button's bit: only in Input::ButtonHeld, ButtonPressed and
// ButtonReleased, which know all three buttons.
constexpr std::uint8_t ButtonMiddle = 4;

class Input {
public:
    Input()
        : held(0), pressed(0), released(0), mouseX(0), mouseY(0), quit(false), timerStart(0),
          wheelX(0), wheelY(0), buttonsHeld(0), buttonsPressed(0),
          buttonsReleased(0), keysHeld{}, keysPressed{}, keysReleased{}, textLength(0), text{}
    {
    }

    // Takes every queued event. pressed and released describe this drain
    // only; held, the position and quit carry over. A left or right press
    // fixes the position for the rest of the drain: later motion is ignored,
    // a later button-down of any button still moves it.
    void Update();
    bool QuitRequested() const { return quit; }

    // Any of the buttons in `buttons` (ButtonLeft | ButtonRight | ButtonMiddle)
    // down, gone down or gone up, with the rules of held, pressed and
    // released; for left and right the same answer as those masks. A middle
    // press moves the position like any press but does not fix it.
    bool ButtonHeld(std::uint8_t buttons) const { return (buttonsHeld & buttons) != 0; }
    bool ButtonPressed(std::uint8_t buttons) const { return (buttonsPressed & buttons) != 0; }
    bool ButtonReleased(std::uint8_t buttons) const { return (buttonsReleased & buttons) != 0; }

    void Delay(std::uint32_t ms);

    // Milliseconds since StartTimer (or since counter 0 before the first
    // call). The tick count is rounded to single precision before scaling,
    // so above 2^24 ticks the result moves in steps.
    void StartTimer();
    float ElapsedMs();

    // Keys by physical position (KeyA, KeyEscape, ... in input/keys.h), with
    // the mouse buttons' rules: pressed and released describe the latest
    // Update, held carries over; down and up in one drain is pressed and
    // released, not held; auto-repeat changes nothing. Any int may be asked:
    // outside 0 to KeyCount - 1 the answer is false.
    bool KeyHeld(int key) const { return Test(keysHeld, key); }
    bool KeyPressed(int key) const { return Test(keysPressed, key); }
    bool KeyReleased(int key) const { return Test(keysReleased, key); }

    // UTF-8 text typed during the latest Update, in order; "" when none.
    // Holds up to textCapacity bytes: text beyond is dropped from the first
    // character that does not fit, so no character is cut. Invalid UTF-8
    // from the event queue is left out.
    const char* Text() const { return text; }
    static constexpr int textCapacity = 255;

    // Gamepads (input/gamepads.h for the buttons and axes), numbered from 0
    // in the order they were plugged in: an unplugged pad frees its number,
    // the others keep theirs, and the next pad plugged in takes the lowest
    // free number. Up to gamepadCapacity pads: one more is left out (plug it
    // in again once a number is free). Buttons have the rules of keys
    // (pressed and released cover the latest Update, held carries over);
    // sticks read -1 to +1 and triggers 0 to 1, exactly 0 at rest and
    // exactly -1 or +1 at full deflection. Any pad, button or axis
    // number may be asked: false, or 0, where there is none. No call opens a
    // pad; the first of these calls starts SDL's game controller subsystem
    // (a program that never asks makes no gamepad call), so pads plugged in
    // before it arrive with the next Update.
    int Gamepads();  // how many are plugged in
    bool GamepadHeld(int pad, int button);
    bool GamepadPressed(int pad, int button);
    bool GamepadReleased(int pad, int button);
    float GamepadAxis(int pad, int axis);
    static constexpr int gamepadCapacity = 8;

    // The fingers down during the latest Update, in the order they came
    // down, and those that went up in it (released, listed this once, at
    // the position where they left). GetTouch(i) for 0 <= i < TouchCount();
    // any other i gives Touch{}. Up to touchCapacity fingers: one more is
    // left out, its motion and its lift too. A finger that comes down again
    // under an id still held (its lift was lost) is pressed again where it
    // now is, not listed twice. The first finger also moves the mouse and a
    // tap is a left click, once (SDL's default, SDL_HINT_TOUCH_MOUSE_EVENTS);
    // the touches SDL makes from the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS) are
    // not listed here. Before Screen::Open positions are 0.
    int TouchCount() const { return touchCount; }
    Touch GetTouch(int i) const { return i >= 0 && i < touchCount ? fingers[i].touch : Touch{}; }
    static constexpr int touchCapacity = 16;

    std::uint8_t held;      // buttons down, as far as the events tell
    std::uint8_t pressed;   // went down during the latest Update
    std::uint8_t released;  // went up during the latest Update
    int mouseX;
    int mouseY;
    bool quit;  // set by the first quit event, never cleared
    std::uint64_t timerStart;

    // Wheel steps of the latest Update, summed (saturating at the int range):
    // y > 0 away from the user, x > 0 to the right, whatever the system's
    // "natural scrolling" setting says.
    int wheelX;
    int wheelY;

private:
    using KeySet = std::uint8_t[KeyCount / 8];
    static bool Test(const KeySet& set, int key)
    {
        return key >= 0 && key < KeyCount && (set[key >> 3] >> (key & 7) & 1) != 0;
    }
    void Key(int key, bool down);
    void AddText(const char* typed, int size);

    struct Gamepad {
        bool plugged;
        std::int32_t id;  // SDL's joystick instance id
        std::uint32_t held, pressed, released;
        std::int16_t axes[GamepadAxisCount];  // as SDL reports them
    };
    void StartGamepads();
    void GamepadEvent(const SDL_Event& event);
    void PlugGamepad(int deviceIndex);
    Gamepad* GamepadOf(std::int32_t id);
    const Gamepad* PluggedGamepad(int pad);

    // held, pressed and released with the middle button's bit as well.
    std::uint8_t buttonsHeld;
    std::uint8_t buttonsPressed;
    std::uint8_t buttonsReleased;
    KeySet keysHeld;
    KeySet keysPressed;
    KeySet keysReleased;
    int textLength;
    char text[textCapacity + 1];
    bool gamepadsStarted = false;
    Gamepad gamepads[gamepadCapacity] = {};

    struct Finger {
        std::int64_t device;  // SDL's touch device: ids are the device's own
        Touch touch;
    };
    void TouchEvent(const SDL_Event& event);
    void StartTouchDrain();
    Finger fingers[touchCapacity] = {};
    int touchCount = 0;
};

extern Input input;
