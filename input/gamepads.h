// Gamepad buttons and axes for Input::GamepadHeld, GamepadPressed,
// GamepadReleased and GamepadAxis: SDL's game controller numbers, the
// buttons by their place on an Xbox-style pad (GamepadA is the bottom face
// button, whatever the pad prints on it). Any number can be asked for.
#pragma once

constexpr int GamepadA = 0, GamepadB = 1, GamepadX = 2, GamepadY = 3, GamepadBack = 4,
              GamepadGuide = 5, GamepadStart = 6, GamepadLeftStick = 7, GamepadRightStick = 8,
              GamepadLeftShoulder = 9, GamepadRightShoulder = 10;
// The d-pad.
constexpr int GamepadUp = 11, GamepadDown = 12, GamepadLeft = 13, GamepadRight = 14;
// One past the highest button number Input keeps.
constexpr int GamepadButtonCount = 15;

// Sticks from -1 (left, up) to +1 (right, down); triggers from 0 to 1.
constexpr int GamepadLeftX = 0, GamepadLeftY = 1, GamepadRightX = 2, GamepadRightY = 3,
              GamepadLeftTrigger = 4, GamepadRightTrigger = 5;
constexpr int GamepadAxisCount = 6;
