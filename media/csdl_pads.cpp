// The door's game controller calls, recorded and answered from the
// recording in a replay.
#include "media/csdl.h"

#include "media/csdl_parts.h"
#include "media/replay.h"

#include <cstdint>

const char csdl_parts::pads = 0;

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

// Asked by the gamepads' own start only: not recorded (see InitSubSystem).
std::uint32_t CSDL::WasInit(std::uint32_t flags) { return SDL_WasInit(flags); }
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
