// Input's gamepads: SDL's game controller events folded into numbered pads.
#include "input/input.h"

#include "media/csdl.h"

static_assert(GamepadA == SDL_CONTROLLER_BUTTON_A && GamepadStart == SDL_CONTROLLER_BUTTON_START &&
                  GamepadRightShoulder == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
                  GamepadUp == SDL_CONTROLLER_BUTTON_DPAD_UP &&
                  GamepadRight == SDL_CONTROLLER_BUTTON_DPAD_RIGHT &&
                  GamepadLeftX == SDL_CONTROLLER_AXIS_LEFTX &&
                  GamepadRightY == SDL_CONTROLLER_AXIS_RIGHTY &&
                  GamepadLeftTrigger == SDL_CONTROLLER_AXIS_TRIGGERLEFT &&
                  GamepadRightTrigger == SDL_CONTROLLER_AXIS_TRIGGERRIGHT &&
                  GamepadAxisCount == SDL_CONTROLLER_AXIS_MAX,
              "the gamepad numbers are SDL's");

void Input::StartGamepads()
{
    if (gamepadsStarted) return;
    gamepadsStarted = true;  // once: a failure means no pads, not a retry a frame
    if (sdl.WasInit(SDL_INIT_GAMECONTROLLER) == 0) sdl.InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Input::Gamepad* Input::GamepadOf(std::int32_t id)
{
    for (Gamepad& pad : gamepads)
        if (pad.plugged && pad.id == id) return &pad;
    return nullptr;
}

const Input::Gamepad* Input::PluggedGamepad(int pad)
{
    StartGamepads();
    if (pad < 0 || pad >= gamepadCapacity || !gamepads[pad].plugged) return nullptr;
    return &gamepads[pad];
}

void Input::PlugGamepad(int deviceIndex)
{
    SDL_GameController* controller = sdl.GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;  // pulled out again already
    const std::int32_t id = sdl.JoystickInstanceID(sdl.GameControllerGetJoystick(controller));
    Gamepad* free = nullptr;
    for (Gamepad& pad : gamepads)
        if (!pad.plugged && free == nullptr) free = &pad;
    // One open a pad: a second event for it only counted it twice.
    if (id < 0 || GamepadOf(id) != nullptr || free == nullptr) {
        sdl.GameControllerClose(controller);
        return;
    }
    *free = Gamepad{};
    free->plugged = true;
    free->id = id;
    // Events report changes only: a button, a stick or a trigger held while
    // the pad is plugged in is read as it is (held, not pressed).
    for (int axis = 0; axis < GamepadAxisCount; ++axis)
        free->axes[axis] = sdl.GameControllerGetAxis(controller, SDL_GameControllerAxis(axis));
    for (int button = 0; button < GamepadButtonCount; ++button)
        if (sdl.GameControllerGetButton(controller, SDL_GameControllerButton(button)) != 0)
            free->held |= 1u << button;
}

void Input::GamepadEvent(const SDL_Event& event)
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        PlugGamepad(event.cdevice.which);  // a device index here, an instance id below
        return;
    }
    Gamepad* pad = GamepadOf(event.type == SDL_CONTROLLERDEVICEREMOVED ? event.cdevice.which
                             : event.type == SDL_CONTROLLERAXISMOTION  ? event.caxis.which
                                                                       : event.cbutton.which);
    if (pad == nullptr) return;  // not one of ours
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        sdl.GameControllerClose(sdl.GameControllerFromInstanceID(pad->id));
        *pad = Gamepad{};
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.axis < GamepadAxisCount) pad->axes[event.caxis.axis] = event.caxis.value;
    } else if (event.cbutton.button < GamepadButtonCount) {
        const std::uint32_t bit = 1u << event.cbutton.button;
        if (event.type == SDL_CONTROLLERBUTTONDOWN) {
            pad->pressed |= bit;
            pad->held |= bit;
        } else {
            pad->released |= bit;
            pad->held &= ~bit;
        }
    }
}

int Input::Gamepads()
{
    StartGamepads();
    int count = 0;
    for (const Gamepad& pad : gamepads) count += pad.plugged ? 1 : 0;
    return count;
}

namespace {

bool Has(std::uint32_t buttons, int button)
{
    return button >= 0 && button < GamepadButtonCount && (buttons >> button & 1u) != 0;
}

}  // namespace

bool Input::GamepadHeld(int pad, int button)
{
    const Gamepad* p = PluggedGamepad(pad);
    return p != nullptr && Has(p->held, button);
}

bool Input::GamepadPressed(int pad, int button)
{
    const Gamepad* p = PluggedGamepad(pad);
    return p != nullptr && Has(p->pressed, button);
}

bool Input::GamepadReleased(int pad, int button)
{
    const Gamepad* p = PluggedGamepad(pad);
    return p != nullptr && Has(p->released, button);
}

float Input::GamepadAxis(int pad, int axis)
{
    const Gamepad* p = PluggedGamepad(pad);
    if (p == nullptr || axis < 0 || axis >= GamepadAxisCount) return 0.0f;
    const int value = p->axes[axis];
    // SDL's range is -32768 to 32767: each side scaled on its own, so that
    // both ends are exactly -1 and +1. Triggers never go below 0.
    if (axis >= GamepadLeftTrigger) return value <= 0 ? 0.0f : float(value) / 32767.0f;
    return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
}
