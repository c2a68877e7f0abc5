#include "input/input.h"

#include "display/screen.h"
#include "media/csdl.h"

#include <climits>
#include <cstdint>
#include <cstring>

Input input;

static_assert(KeyA == SDL_SCANCODE_A && KeyZ == SDL_SCANCODE_Z && Key1 == SDL_SCANCODE_1 &&
                  Key0 == SDL_SCANCODE_0 && KeyEnter == SDL_SCANCODE_RETURN &&
                  KeyEscape == SDL_SCANCODE_ESCAPE && KeyBackspace == SDL_SCANCODE_BACKSPACE &&
                  KeyTab == SDL_SCANCODE_TAB && KeySpace == SDL_SCANCODE_SPACE &&
                  KeyRight == SDL_SCANCODE_RIGHT && KeyLeft == SDL_SCANCODE_LEFT &&
                  KeyDown == SDL_SCANCODE_DOWN && KeyUp == SDL_SCANCODE_UP &&
                  KeyLeftCtrl == SDL_SCANCODE_LCTRL && KeyLeftShift == SDL_SCANCODE_LSHIFT &&
                  KeyLeftAlt == SDL_SCANCODE_LALT && KeyRightCtrl == SDL_SCANCODE_RCTRL &&
                  KeyRightShift == SDL_SCANCODE_RSHIFT && KeyRightAlt == SDL_SCANCODE_RALT &&
                  KeyCount == SDL_NUM_SCANCODES,
              "the key numbers are SDL's scancodes");

namespace {

// SDL's button number to our mask bit; 0 for buttons we do not track.
std::uint8_t ButtonBit(std::uint8_t button)
{
    if (button == SDL_BUTTON_LEFT) return ButtonLeft;
    if (button == SDL_BUTTON_RIGHT) return ButtonRight;
    return 0;
}

// The bit for Input::ButtonHeld and the others: the middle button too.
std::uint8_t AnyButtonBit(std::uint8_t button)
{
    return button == SDL_BUTTON_MIDDLE ? ButtonMiddle : ButtonBit(button);
}

// a + b, held to the int range: a flood of huge wheel steps must not overflow.
int SaturatingAdd(int a, std::int64_t b)
{
    const std::int64_t sum = std::int64_t(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : int(sum);
}

// Bytes in the well-formed UTF-8 character at s[0..size), or 0 when it is not
// one (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut).
int CharacterSize(const unsigned char* s, int size)
{
    const unsigned char lead = s[0];
    int length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (length > size || s[1] < low || s[1] > high) return 0;
    for (int i = 2; i < length; ++i)
        if (s[i] < 0x80 || s[i] > 0xBF) return 0;
    return length;
}

// The scancode's raw number: a queued event may carry one that is no
// SDL_Scancode at all, which must not be loaded as the enum.
int Scancode(const SDL_Keysym& keysym)
{
    static_assert(sizeof keysym.scancode == sizeof(std::int32_t), "scancodes are 32-bit");
    std::int32_t number;
    std::memcpy(&number, &keysym.scancode, sizeof number);
    return number;
}

// A finger's coordinate, 0 to 1 across the buffer (SDL's renderer has
// already mapped it through the logical size, letterbox included), as a
// pixel of a side `size` pixels long; anything else, NaN too, held to it.
// Systems report a finger at a window pixel's corner, k / width in a float,
// which may fall a hair short of k: 1/256 of a pixel more keeps it on its
// own pixel (a float's error there is far below that).
int TouchPixel(float position, int size)
{
    if (size <= 0 || !(position > 0)) return 0;
    if (position >= 1) return size - 1;
    const int pixel = int(double(position) * size + 1.0 / 256);
    return pixel < size ? pixel : size - 1;
}

}  // namespace

void Input::StartTouchDrain()
{
    int kept = 0;
    for (int i = 0; i < touchCount; ++i) {
        if (fingers[i].touch.released) continue;  // listed once, in the drain it left
        fingers[kept] = fingers[i];
        fingers[kept].touch.pressed = false;
        ++kept;
    }
    touchCount = kept;
}

void Input::TouchEvent(const SDL_Event& event)
{
    const SDL_TouchFingerEvent& finger = event.tfinger;
    if (finger.touchId == SDL_MOUSE_TOUCHID) return;  // the mouse, seen as a finger
    Finger* found = nullptr;
    for (int i = 0; i < touchCount; ++i)
        if (fingers[i].device == finger.touchId && fingers[i].touch.id == finger.fingerId &&
            !fingers[i].touch.released)
            found = &fingers[i];
    if (found == nullptr) {
        if (event.type != SDL_FINGERDOWN || touchCount == touchCapacity) return;
        found = &fingers[touchCount++];
        *found = Finger{finger.touchId, Touch{finger.fingerId, 0, 0, false, false}};
    }
    found->touch.x = TouchPixel(finger.x, screen.width);
    found->touch.y = TouchPixel(finger.y, screen.height);
    if (event.type == SDL_FINGERDOWN) found->touch.pressed = true;
    if (event.type == SDL_FINGERUP) found->touch.released = true;
}

void Input::Key(int key, bool down)
{
    if (key < 0 || key >= KeyCount) return;  // unknown to us: ignored
    const std::uint8_t bit = std::uint8_t(1u << (key & 7));
    const int byte = key >> 3;
    if (down) {
        keysPressed[byte] |= bit;
        keysHeld[byte] |= bit;
    } else {
        keysReleased[byte] |= bit;
        keysHeld[byte] &= std::uint8_t(~bit);
    }
}

void Input::AddText(const char* typed, int size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(typed);
    for (int i = 0; i < size && bytes[i] != 0;) {
        const int length = CharacterSize(bytes + i, size - i);
        if (length == 0) {  // not UTF-8: skip the byte
            ++i;
            continue;
        }
        if (textLength < 0 || textLength + length > textCapacity) {
            textLength = -1;  // full: nothing more this drain, so no holes
            return;
        }
        std::memcpy(text + textLength, typed + i, std::size_t(length));
        textLength += length;
        text[textLength] = '\0';
        i += length;
    }
}

void Input::Update()
{
    const DoorCaller by("input.Update");
    pressed = 0;
    released = 0;
    buttonsPressed = 0;
    buttonsReleased = 0;
    wheelX = 0;
    wheelY = 0;
    std::memset(keysPressed, 0, sizeof keysPressed);
    std::memset(keysReleased, 0, sizeof keysReleased);
    textLength = 0;
    text[0] = '\0';
    for (Gamepad& pad : gamepads) pad.pressed = pad.released = 0;
    StartTouchDrain();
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
            buttonsPressed |= AnyButtonBit(event.button.button);
            buttonsHeld |= AnyButtonBit(event.button.button);
            mouseX = event.button.x;
            mouseY = event.button.y;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            std::uint8_t bit = ButtonBit(event.button.button);
            released |= bit;
            held &= std::uint8_t(~bit);
            buttonsReleased |= AnyButtonBit(event.button.button);
            buttonsHeld &= std::uint8_t(~AnyButtonBit(event.button.button));
            break;
        }
        case SDL_MOUSEMOTION:
            if (pressed == 0) {
                mouseX = event.motion.x;
                mouseY = event.motion.y;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat == 0) Key(Scancode(event.key.keysym), event.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            // Flipped events count the other way; turned back, the sign
            // always means the same. Negated in 64 bits: -INT_MIN is no int.
            const std::int64_t sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            wheelX = SaturatingAdd(wheelX, sign * event.wheel.x);
            wheelY = SaturatingAdd(wheelY, sign * event.wheel.y);
            break;
        }
        case SDL_TEXTINPUT:
            AddText(event.text.text, int(sizeof event.text.text));
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            GamepadEvent(event);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            TouchEvent(event);
            break;
        default:
            break;
        }
    }
}

void Input::Delay(std::uint32_t ms)
{
    const DoorCaller by("input.Delay");
    sdl.Delay(ms);
}

void Input::StartTimer()
{
    const DoorCaller by("input.StartTimer");
    timerStart = sdl.GetPerformanceCounter();
}

float Input::ElapsedMs()
{
    const DoorCaller by("input.ElapsedMs");
    std::uint64_t ticks = sdl.GetPerformanceCounter() - timerStart;  // wraps, never negative
    float roundedTicks = float(ticks);
    double ms = double(roundedTicks) * 1000.0;
    return float(ms / double(sdl.GetPerformanceFrequency()));
}
