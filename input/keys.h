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

// The punctuation keys, by their place on a US keyboard: KeyMinus is the key
// right of Key0, KeyGrave the one left of Key1, KeyNonUsHash and
// KeyNonUsBackslash the two extra keys of ISO keyboards.
constexpr int KeyMinus = 45, KeyEquals = 46, KeyLeftBracket = 47, KeyRightBracket = 48,
              KeyBackslash = 49, KeyNonUsHash = 50, KeySemicolon = 51, KeyApostrophe = 52,
              KeyGrave = 53, KeyComma = 54, KeyPeriod = 55, KeySlash = 56, KeyNonUsBackslash = 100;

constexpr int KeyCapsLock = 57, KeyScrollLock = 71, KeyNumLock = 83;

constexpr int KeyF1 = 58, KeyF2 = 59, KeyF3 = 60, KeyF4 = 61, KeyF5 = 62, KeyF6 = 63, KeyF7 = 64,
              KeyF8 = 65, KeyF9 = 66, KeyF10 = 67, KeyF11 = 68, KeyF12 = 69, KeyF13 = 104,
              KeyF14 = 105, KeyF15 = 106, KeyF16 = 107, KeyF17 = 108, KeyF18 = 109, KeyF19 = 110,
              KeyF20 = 111, KeyF21 = 112, KeyF22 = 113, KeyF23 = 114, KeyF24 = 115;

constexpr int KeyPrintScreen = 70, KeyPause = 72, KeyInsert = 73, KeyHome = 74, KeyPageUp = 75,
              KeyDelete = 76, KeyEnd = 77, KeyPageDown = 78;

// The keypad: its digits and operators are keys of their own, apart from the
// digit row and the punctuation keys.
constexpr int KeypadDivide = 84, KeypadMultiply = 85, KeypadMinus = 86, KeypadPlus = 87,
              KeypadEnter = 88, Keypad1 = 89, Keypad2 = 90, Keypad3 = 91, Keypad4 = 92,
              Keypad5 = 93, Keypad6 = 94, Keypad7 = 95, Keypad8 = 96, Keypad9 = 97, Keypad0 = 98,
              KeypadPeriod = 99, KeypadEquals = 103, KeypadComma = 133;

// The menu key, the Windows / Command keys, and the volume keys.
constexpr int KeyApplication = 101, KeyLeftGui = 227, KeyRightGui = 231, KeyMute = 127,
              KeyVolumeUp = 128, KeyVolumeDown = 129;

// One past the highest key number Input keeps.
constexpr int KeyCount = 512;
