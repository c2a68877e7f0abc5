// Physical key positions for Input::KeyHeld, KeyPressed and KeyReleased: the
// media library's scancode numbers, which are the USB usage numbers of the
// keys. A key keeps its number whatever the keyboard layout, so KeyW is the
// key left of KeyE on QWERTY, AZERTY and Dvorak alike; read Input::Text() for
// what the user typed. Any number from 0 to 511 can be asked for.
#pragma once

constexpr int KeyA = 4, KeyB = 5, KeyC = 6, KeyD = 7, KeyE = 8, KeyF = 9, KeyG = 10, KeyH = 11,
              KeyI = 12, KeyJ = 13, KeyK = 14, KeyL = 15, KeyM = 16, KeyN = 17, KeyO = 18,
              KeyP = 19, KeyQ = 20, KeyR = 21, KeyS = 22, KeyT = 23, KeyU = 24, KeyV = 25,
              KeyW = 26, KeyX = 27, KeyY = 28, KeyZ = 29;

// The digit row: 1 to 9, then 0 (as on the keyboard).
constexpr int Key1 = 30, Key2 = 31, Key3 = 32, Key4 = 33, Key5 = 34, Key6 = 35, Key7 = 36,
              Key8 = 37, Key9 = 38, Key0 = 39;

constexpr int KeyEnter = 40, KeyEscape = 41, KeyBackspace = 42, KeyTab = 43, KeySpace = 44;

constexpr int KeyRight = 79, KeyLeft = 80, KeyDown = 81, KeyUp = 82;

constexpr int KeyLeftCtrl = 224, KeyLeftShift = 225, KeyLeftAlt = 226, KeyRightCtrl = 228,
              KeyRightShift = 229, KeyRightAlt = 230;

// One past the highest key number Input keeps.
constexpr int KeyCount = 512;
