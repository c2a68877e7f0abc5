// Keys, wheel and typed text through the real SDL event queue (dummy video
// driver): tables of drains, each with the state it must leave, and floods
// and hostile events that must leave the mouse and quit state untouched.
#include "input/input.h"
#include "media/csdl.h"
#include "tests/support/event_queue_test.h"
#include "tests/support/events.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds a key event for the real queue. The pressed state follows from the type, so a type other
// than SDL_KEYDOWN yields a release. The scancode is a plain int so that tests can send numbers
// such as -1 or INT_MAX.
SDL_Event Key(std::uint32_t type, int scancode, bool repeat = false)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    // Raw bytes: a queued event may carry numbers that are no SDL_Scancode.
    std::int32_t raw = scancode;
    // Copying the bytes avoids converting an out-of-range int to the SDL_Scancode enum. The copy
    // takes four bytes, so it relies on the enum being that wide.
    std::memcpy(&e.key.keysym.scancode, &raw, sizeof raw);
    return e;
}
SDL_Event Down(int scancode, bool repeat = false) { return Key(SDL_KEYDOWN, scancode, repeat); }
SDL_Event Up(int scancode) { return Key(SDL_KEYUP, scancode); }

// With `flipped` set, x and y still go into the event as given. Only the direction field tells the
// reader to negate them.
SDL_Event Wheel(int x, int y, bool flipped = false)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// A text event holding exactly `bytes` (at most 32, NUL-padded; all 32 used
// means no terminator at all).
SDL_Event Text(const std::string& bytes)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The length is clamped to the event's own array, so a longer string loses its tail silently
    // and may be cut inside a character. Callers keep each piece within 32 bytes.
    std::memcpy(e.text.text, bytes.data(), std::min(bytes.size(), sizeof e.text.text));
    return e;
}

SDL_Event Quit() { return Of(SDL_QUIT); }

using Keys = std::set<int>;

// The complete answer expected after one drain: a key missing from a set must read false for that
// question, so an empty set is a claim about every key.
struct KeyState {
    Keys held, pressed, released;
};

class InputKeys : public EventQueueTest {
protected:
    void SetUp() override
    {
        EventQueueTest::SetUp();
        // `input` is shared by all the tests, and held keys outlive a drain, so each test starts
        // from a fresh value.
        input = Input();
    }

    // Pushes the events, lets one Update consume them, then checks that nothing is left. The
    // assertion inside returns from this function only, so a caller carries on after a failed
    // push.
    static void Drain(const std::vector<SDL_Event>& events)
    {
        // The loop copies each event because SDL_PushEvent takes a non-const pointer. A result of
        // 1 means queued; a filtered event gives 0 and a failure, such as a full queue, a negative
        // number.
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        input.Update();
        SDL_PumpEvents();
        // With a null buffer the peek removes nothing and returns the number of events waiting.
        // The pump before it brings in whatever the video driver still had to deliver.
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0)
            << "the drain takes every event";
    }

    // Every key number, and numbers around and far outside the range.
    static void ExpectKeys(const KeyState& want)
    {
        // Runs two past each end, so with 512 keys it asks about -2 to 513. The expected sets hold
        // only valid keys, which makes the numbers outside the range demand false.
        for (int key = -2; key < KeyCount + 2; ++key) {
            EXPECT_EQ(input.KeyHeld(key), want.held.count(key) == 1) << "held " << key;
            EXPECT_EQ(input.KeyPressed(key), want.pressed.count(key) == 1) << "pressed " << key;
            EXPECT_EQ(input.KeyReleased(key), want.released.count(key) == 1) << "released " << key;
        }
        for (int key : {INT_MIN, INT_MIN + 1, -KeyCount, KeyCount * 8, INT_MAX - 1, INT_MAX})
            EXPECT_FALSE(input.KeyHeld(key) || input.KeyPressed(key) || input.KeyReleased(key))
                << key;
    }
};

using KeyDrain = DrainOf<KeyState>;
using KeyCase = DrainCase<KeyState>;

// Every named key is the media library's scancode of the key it names, as
// the library itself names it, and no two names share a number.
TEST(KeyNames, EachIsTheLibrarysScancodeOfThatKey)
{
    struct Named {
        int key;
        const char* name;  // SDL_GetScancodeName's
    };
    const Named keys[] = {
        {KeyA, "A"},
        {KeyM, "M"},
        {KeyZ, "Z"},
        {Key1, "1"},
        {Key9, "9"},
        {Key0, "0"},
        {KeyEnter, "Return"},
        {KeyEscape, "Escape"},
        {KeyBackspace, "Backspace"},
        {KeyTab, "Tab"},
        {KeySpace, "Space"},
        {KeyRight, "Right"},
        {KeyLeft, "Left"},
        {KeyDown, "Down"},
        {KeyUp, "Up"},
        {KeyLeftCtrl, "Left Ctrl"},
        {KeyLeftShift, "Left Shift"},
        {KeyLeftAlt, "Left Alt"},
        {KeyRightCtrl, "Right Ctrl"},
        {KeyRightShift, "Right Shift"},
        {KeyRightAlt, "Right Alt"},
        {KeyMinus, "-"},
        {KeyEquals, "="},
        {KeyLeftBracket, "["},
        {KeyRightBracket, "]"},
        {KeyBackslash, "\\"},
        {KeyNonUsHash, "#"},
        {KeySemicolon, ";"},
        {KeyApostrophe, "'"},
        {KeyGrave, "`"},
        {KeyComma, ","},
        {KeyPeriod, "."},
        {KeySlash, "/"},
        {KeyNonUsBackslash, ""},
        {KeyCapsLock, "CapsLock"},
        {KeyScrollLock, "ScrollLock"},
        {KeyNumLock, "Numlock"},
        {KeyF1, "F1"},
        {KeyF2, "F2"},
        {KeyF3, "F3"},
        {KeyF4, "F4"},
        {KeyF5, "F5"},
        {KeyF6, "F6"},
        {KeyF7, "F7"},
        {KeyF8, "F8"},
        {KeyF9, "F9"},
        {KeyF10, "F10"},
        {KeyF11, "F11"},
        {KeyF12, "F12"},
        {KeyF13, "F13"},
        {KeyF14, "F14"},
        {KeyF15, "F15"},
        {KeyF16, "F16"},
        {KeyF17, "F17"},
        {KeyF18, "F18"},
        {KeyF19, "F19"},
        {KeyF20, "F20"},
        {KeyF21, "F21"},
        {KeyF22, "F22"},
        {KeyF23, "F23"},
        {KeyF24, "F24"},
        {KeyPrintScreen, "PrintScreen"},
        {KeyPause, "Pause"},
        {KeyInsert, "Insert"},
        {KeyHome, "Home"},
        {KeyPageUp, "PageUp"},
        {KeyDelete, "Delete"},
        {KeyEnd, "End"},
        {KeyPageDown, "PageDown"},
        {KeypadDivide, "Keypad /"},
        {KeypadMultiply, "Keypad *"},
        {KeypadMinus, "Keypad -"},
        {KeypadPlus, "Keypad +"},
        {KeypadEnter, "Keypad Enter"},
        {Keypad1, "Keypad 1"},
        {Keypad2, "Keypad 2"},
        {Keypad3, "Keypad 3"},
        {Keypad4, "Keypad 4"},
        {Keypad5, "Keypad 5"},
        {Keypad6, "Keypad 6"},
        {Keypad7, "Keypad 7"},
        {Keypad8, "Keypad 8"},
        {Keypad9, "Keypad 9"},
        {Keypad0, "Keypad 0"},
        {KeypadPeriod, "Keypad ."},
        {KeypadEquals, "Keypad ="},
        {KeypadComma, "Keypad ,"},
        {KeyApplication, "Application"},
        {KeyLeftGui, "Left GUI"},
        {KeyRightGui, "Right GUI"},
        {KeyMute, "Mute"},
        {KeyVolumeUp, "VolumeUp"},
        {KeyVolumeDown, "VolumeDown"},
    };
    // Catches two names with one number: insert reports false in `second` when the number is
    // already there.
    std::set<int> seen;
    for (const Named& k : keys) {
        EXPECT_STREQ(SDL_GetScancodeName(SDL_Scancode(k.key)), k.name) << k.key;
        EXPECT_TRUE(seen.insert(k.key).second) << k.name << " shares its number " << k.key;
    }
    // The ISO key has no name of its own: its number, as SDL's header has it.
    EXPECT_EQ(KeyNonUsBackslash, SDL_SCANCODE_NONUSBACKSLASH);
}

// The rules behind the table: held is the state after the last event, while pressed and released
// record that an event happened during this drain and start over at the next. So with W held, an
// up and a down in one drain set both pressed and released and leave W held. An up counts as
// released even with no press before it, and a repeat changes none of the three.
TEST_F(InputKeys, DrainsFoldIntoHeldPressedAndReleased)
{
    const std::vector<KeyCase> cases = {
        {"press, then release in the next drain",
         {{{Down(KeyA)}, {{KeyA}, {KeyA}, {}}},
          {{}, {{KeyA}, {}, {}}},
          {{Up(KeyA)}, {{}, {}, {KeyA}}},
          {{}, {{}, {}, {}}}}},
        {"down and up in one drain: pressed and released, not held",
         {{{Down(KeySpace), Up(KeySpace)}, {{}, {KeySpace}, {KeySpace}}}}},
        {"up, then down again in one drain: held",
         {{{Down(KeyW)}, {{KeyW}, {KeyW}, {}}},
          {{Up(KeyW), Down(KeyW)}, {{KeyW}, {KeyW}, {KeyW}}}}},
        {"auto-repeat changes nothing",
         {{{Down(KeyLeft)}, {{KeyLeft}, {KeyLeft}, {}}},
          {{Down(KeyLeft, true), Down(KeyLeft, true)}, {{KeyLeft}, {}, {}}}}},
        {"a repeat without a press before it is no press", {{{Down(KeyB, true)}, {{}, {}, {}}}}},
        {"up without down: released, not held", {{{Up(KeyEscape)}, {{}, {}, {KeyEscape}}}}},
        {"many keys at once",
         {{{Down(KeyLeftShift), Down(KeyA), Down(KeyUp), Down(KeyRightAlt)},
           {{KeyLeftShift, KeyA, KeyUp, KeyRightAlt},
            {KeyLeftShift, KeyA, KeyUp, KeyRightAlt},
            {}}},
          {{Up(KeyA), Up(KeyRightAlt)}, {{KeyLeftShift, KeyUp}, {}, {KeyA, KeyRightAlt}}}}},
        {"the first and last numbers kept, 0 and 511",
         {{{Down(0), Down(KeyCount - 1)}, {{0, KeyCount - 1}, {0, KeyCount - 1}, {}}}}},
        {"numbers out of range are ignored",
         {{{Down(-1), Down(KeyCount), Down(INT_MIN), Down(INT_MAX), Up(-8), Up(100000)},
           {{}, {}, {}}}}},
    };
    for (const KeyCase& c : cases) {
        // Several cases end with a key still down, such as W in the third. Without a new Input
        // that key would show up as held in the next case.
        input = Input();
        int step = 0;
        for (const KeyDrain& drain : c.drains) {
            Drain(drain.events);
            // ExpectKeys reports only the key number, so the trace adds which case and which
            // drain, counted from 1, a mismatch belongs to.
            SCOPED_TRACE(testing::Message() << c.name << ", drain " << ++step);
            ExpectKeys(drain.after);
        }
    }
}

TEST_F(InputKeys, WheelStepsAreSummedPerDrainWithOneMeaningForTheSign)
{
    struct WheelCase {
        const char* name;
        std::vector<SDL_Event> events;
        int x, y;
    };
    // Worked through, the flipped pair (2, 1) and (0, -4) becomes (-2, -1) and (0, 4), which sums
    // to (-2, 3). Negating INT_MIN does not fit in an int, so a flipped INT_MIN must come out as
    // INT_MAX.
    const std::vector<WheelCase> cases = {
        {"none", {}, 0, 0},
        {"away from the user is +y", {Wheel(0, 1)}, 0, 1},
        {"toward the user is -y", {Wheel(0, -1)}, 0, -1},
        {"right is +x, left -x", {Wheel(1, 0), Wheel(1, 0), Wheel(-3, 0)}, -1, 0},
        {"flipped events are turned back", {Wheel(2, 1, true), Wheel(0, -4, true)}, -2, 3},
        {"several summed", {Wheel(0, 1), Wheel(0, 1), Wheel(1, 2), Wheel(0, -1)}, 1, 3},
        {"sums saturate instead of overflowing",
         {Wheel(INT_MAX, INT_MIN), Wheel(INT_MAX, INT_MIN), Wheel(1, -1)},
         INT_MAX,
         INT_MIN},
        {"a flipped INT_MIN", {Wheel(INT_MIN, INT_MIN, true)}, INT_MAX, INT_MAX},
    };
    for (const WheelCase& c : cases) {
        Drain(c.events);
        EXPECT_EQ(input.wheelX, c.x) << c.name;
        EXPECT_EQ(input.wheelY, c.y) << c.name;
        // An empty drain must clear the sums. This also lets the cases share one Input without a
        // reset between them.
        Drain({});
        EXPECT_EQ(input.wheelX, 0) << c.name << ": the next drain starts from 0";
        EXPECT_EQ(input.wheelY, 0) << c.name << ": the next drain starts from 0";
    }
}

TEST_F(InputKeys, TextIsTheTypedCharactersOfTheDrainInOrder)
{
    const std::string euro = "\xE2\x82\xAC";      // U+20AC, 3 bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, 4 bytes
    struct TextCase {
        const char* name;
        std::vector<SDL_Event> events;
        std::string text;
    };
    // Some literals are split after a hex escape because such an escape takes every hex digit that
    // follows: "\x80b" would be read as one number, not as byte 0x80 and the letter b. The
    // full-event cases count bytes: "ab" and ten euro signs make 2 + 30 = 32, and eight clefs make
    // 8 * 4 = 32.
    const std::vector<TextCase> cases = {
        {"none", {}, ""},
        {"several events concatenated",
         {Text("a"), Text("bc"), Text(euro), Text("d")},
         "abc" + euro + "d"},
        {"a full 32-byte event without terminator",
         {Text(std::string(32, 'x'))},
         std::string(32, 'x')},
        {"a full 32-byte event of multi-byte characters ends on its last byte",
         {Text("ab" + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro),
          Text(clef + clef + clef + clef + clef + clef + clef + clef)},
         "ab" + euro + euro + euro + euro + euro + euro + euro + euro + euro + euro + clef + clef +
             clef + clef + clef + clef + clef + clef},
        {"lead bytes 0xF5 to 0xF7 (past U+10FFFF) are left out",
         {Text("a\xF5\x80\x80\x80"
               "b\xF6\x8F\xBF\xBF"
               "c\xF7\xBF\xBF\xBF"
               "d")},
         "abcd"},
        {"stray continuation and bad lead bytes are left out",
         {Text("a\x80"
               "b\xFF"
               "c\xC0\xAF"
               "d")},
         "abcd"},
        {"a character cut short is left out", {Text("ab\xE2\x82"), Text("c")}, "abc"},
        {"surrogates and code points past U+10FFFF are left out",
         {Text("\xED\xA0\x80"
               "a\xF4\x90\x80\x80"
               "b")},
         "ab"},
        {"overlong forms are left out",
         {Text("\xE0\x80\xAF"
               "a\xF0\x80\x80\xAF")},
         "a"},
        {"every well-formed length kept",
         {Text("\x7F\xC2\x80" + euro + clef)},
         "\x7F\xC2\x80" + euro + clef},
    };
    for (const TextCase& c : cases) {
        Drain(c.events);
        EXPECT_EQ(std::string(input.Text()), c.text) << c.name;
        Drain({});
        EXPECT_STREQ(input.Text(), "") << c.name << ": the next drain starts empty";
    }
}

// textCapacity counts text bytes without the terminator: the second half expects exactly that many
// from Text(). Once a character does not fit, the rest of the drain's text is dropped too, even
// what would still fit.
TEST_F(InputKeys, TextBeyondTheStorageIsDroppedWholeCharactersAtATime)
{
    ASSERT_GE(Input::textCapacity, 255);
    const std::string euro = "\xE2\x82\xAC";
    // One byte short of full, then a character that does not fit and ASCII
    // that would: the text stops before the euro sign, with no hole.
    std::vector<SDL_Event> events;
    std::string expected;
    // Fills to one byte short of the capacity in 31-byte events. With a capacity of 255 the goal
    // is 254: eight events give 248, and `rest` supplies the last 6. The remainder is always under
    // 31, so it fits in a single event.
    while (expected.size() + 31 <= std::size_t(Input::textCapacity - 1)) {
        events.push_back(Text(std::string(31, 'a')));
        expected += std::string(31, 'a');
    }
    const std::string rest(std::size_t(Input::textCapacity - 1) - expected.size(), 'b');
    events.push_back(Text(rest));
    expected += rest;
    // Three bytes are needed and one is free. The "z" that follows would fit in that byte, so
    // finding it in the result would mean text continued after a gap.
    events.push_back(Text(euro));
    events.push_back(Text("z"));
    Drain(events);
    EXPECT_EQ(std::string(input.Text()), expected);
    EXPECT_EQ(std::strlen(input.Text()), std::size_t(Input::textCapacity - 1));

    // Exactly full: the last character ends on the last byte.
    events.clear();
    expected.clear();
    // Starts again from nothing, since the next drain discards the earlier text. Whole euro signs
    // leave a tail of 0 to 2 bytes: a capacity of 255 takes 85 of them and no tail, 256 would take
    // one "c". The "d" after that finds no room.
    while (expected.size() + 3 <= std::size_t(Input::textCapacity)) {
        events.push_back(Text(euro));
        expected += euro;
    }
    const std::string tail(std::size_t(Input::textCapacity) - expected.size(), 'c');
    events.push_back(Text(tail));
    expected += tail;
    events.push_back(Text("d"));
    Drain(events);
    EXPECT_EQ(std::string(input.Text()), expected);
}

// The mouse and quit fold, written plainly, to compare with.
struct MouseState {
    std::uint8_t held = 0, pressed = 0, released = 0;
    int x = 0, y = 0;
    bool quit = false;
    // A field added to this struct must be compared here and copied in Mouse() as well, or a
    // difference in it goes unnoticed.
    bool operator==(const MouseState& o) const
    {
        return held == o.held && pressed == o.pressed && released == o.released && x == o.x &&
               y == o.y && quit == o.quit;
    }
};

// Takes a snapshot of the shared input, so that the state after one drain can be kept while later
// drains change it.
MouseState Mouse()
{
    MouseState s;
    s.held = input.held;
    s.pressed = input.pressed;
    s.released = input.released;
    s.x = input.mouseX;
    s.y = input.mouseY;
    s.quit = input.QuitRequested();
    return s;
}

// Key, text and wheel events mixed into mouse drains leave the mouse and quit
// state exactly as the mouse events alone do.
TEST_F(InputKeys, KeysTextAndWheelLeaveTheMouseAndQuitStateAlone)
{
    // Nested as runs, then drains, then events. No expected states are listed: playing each run
    // without noise supplies them, so this test compares two plays and does not judge the mouse
    // fold itself.
    const std::vector<std::vector<std::vector<SDL_Event>>> mouseRuns = {
        {{MouseDown(SDL_BUTTON_LEFT, 10, 20), Move(30, 40), MouseUp(SDL_BUTTON_LEFT, 0, 0)}},
        {{Move(1, 2), Move(3, 4)}, {MouseDown(SDL_BUTTON_MIDDLE, 7, 8), Move(9, 10)}},
        {{MouseDown(SDL_BUTTON_RIGHT, 1, 1)}, {Move(5, 5), MouseUp(SDL_BUTTON_RIGHT, 0, 0)}},
        {{MouseDown(SDL_BUTTON_RIGHT, 1, 2), Move(3, 4), MouseDown(SDL_BUTTON_MIDDLE, 5, 6)}},
        {{MouseDown(SDL_BUTTON_LEFT, 4, 4), Quit(), MouseUp(SDL_BUTTON_LEFT, 0, 0), Move(7, 7)},
         {Move(8, 8)}},
    };
    // Besides ordinary input this holds a scancode out of range, a byte that is never valid UTF-8,
    // a flipped wheel step and a repeat without a press.
    const std::vector<SDL_Event> noise = {
        Down(KeyA), Text("q"),    Wheel(0, 1),        Up(KeyA),
        Down(-7),   Text("\xFF"), Wheel(3, -2, true), Down(KeyEscape, true)};
    for (std::size_t run = 0; run < mouseRuns.size(); ++run) {
        std::vector<MouseState> alone;
        input = Input();
        for (const auto& drain : mouseRuns[run]) {
            Drain(drain);
            alone.push_back(Mouse());
        }
        input = Input();
        // Counts across the drains of a run, so a later drain continues in the noise list and
        // meets other neighbours. In the last run the first drain has four mouse events and uses
        // noise 0 to 4; the second begins with noise 5.
        std::size_t n = 0;
        for (std::size_t d = 0; d < mouseRuns[run].size(); ++d) {
            std::vector<SDL_Event> mixed;
            for (const SDL_Event& e : mouseRuns[run][d]) {
                // One noise event goes before each mouse event and one more after the last, so
                // every gap, including both ends of the drain, is covered.
                mixed.push_back(noise[n++ % noise.size()]);
                mixed.push_back(e);
            }
            mixed.push_back(noise[n++ % noise.size()]);
            Drain(mixed);
            EXPECT_TRUE(Mouse() == alone[d]) << "run " << run << ", drain " << d;
        }
    }
}

// 50,000 key, text and wheel events in one drain, with scancodes anywhere in
// the int range and text of random bytes: the state is the plain fold of what
// could be kept, and the mouse is untouched.
TEST_F(InputKeys, AFloodOf50000KeyAndTextEventsIsFoldedInOneDrain)
{
    // The seed is fixed, but standard libraries may map the generator's numbers to ranges
    // differently. The expected state is built along with the events, so it holds for whatever
    // sequence comes out.
    std::mt19937 random(8);
    std::uniform_int_distribution<int> kind(0, 99), small(-20, KeyCount + 20), byte(0, 255);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    std::vector<SDL_Event> events;
    // The press comes first and a move comes last, with the whole flood in between. If any event
    // in the flood disturbed the pinned position, the final move could show through.
    events.push_back(MouseDown(SDL_BUTTON_LEFT, 5, 6));
    std::vector<bool> held(KeyCount), pressed(KeyCount), released(KeyCount);
    std::int64_t wheelY = 0;
    while (events.size() < 50000) {
        // One draw picks both the kind of event and its options. Below 70 is a key, 70 to 89 is
        // text, the rest is wheel. For example, 14 is a press with a code from the whole int
        // range, and 22 is a repeated press with a code near the valid range.
        const int k = kind(random);
        if (k < 70) {
            const int code = k % 7 == 0 ? any(random) : small(random);
            const bool down = k % 2 == 0, repeat = k % 11 == 0;
            events.push_back(down ? Down(code, repeat) : Up(code));
            // The model skips what Input must ignore. A repeat matters only for presses, because
            // Up() never sets the flag: a draw of 33 is an ordinary release and has to be counted.
            if (code < 0 || code >= KeyCount || (down && repeat)) continue;
            (down ? pressed : released)[std::size_t(code)] = true;
            held[std::size_t(code)] = down;
        } else if (k < 90) {
            // Draws of 70 to 89 give lengths of 7 to 26 bytes. The random bytes can include NUL,
            // which ends the event's text early.
            std::string bytes(std::size_t(1 + k % 32), '\0');
            for (char& c : bytes) c = char(byte(random));
            events.push_back(Text(bytes));
        } else {
            // Steps are -1, 0 or 1: 90 gives -1, 91 gives 0, 92 gives 1. The sum stays far inside
            // the int range, so saturation plays no part here.
            events.push_back(Wheel(0, k % 3 - 1));
            wheelY += k % 3 - 1;
        }
    }
    events.push_back(Move(100, 100));  // pinned by the press
    Drain(events);
    for (int key = 0; key < KeyCount; ++key) {
        // Asserts instead of expecting, so that a broken fold stops at the first wrong key and
        // does not print a message for each of the others.
        ASSERT_EQ(input.KeyHeld(key), held[std::size_t(key)]) << key;
        ASSERT_EQ(input.KeyPressed(key), pressed[std::size_t(key)]) << key;
        ASSERT_EQ(input.KeyReleased(key), released[std::size_t(key)]) << key;
    }
    EXPECT_EQ(input.wheelY, wheelY);
    const std::size_t length = std::strlen(input.Text());
    EXPECT_LE(length, std::size_t(Input::textCapacity));
    // Text stops at the first character that does not fit, and a character has at most 4 bytes, so
    // at most 3 bytes can stay free.
    EXPECT_GT(length, std::size_t(Input::textCapacity) - 4) << "filled up to the last character";
    // Whatever was kept is well-formed UTF-8, so fed back in pieces cut
    // before lead bytes it comes through whole.
    const std::string kept = input.Text();
    std::vector<SDL_Event> pieces;
    // Each piece is one character: `end` moves past the continuation bytes, then `start = end++`
    // begins the next piece. For "a" and a euro sign the pieces are bytes 0 to 1 and 1 to 4.
    // `kept` is a copy because the coming drain replaces the text in `input`.
    for (std::size_t start = 0, end = 1; start < kept.size(); start = end++) {
        while (end < kept.size() && (kept[end] & 0xC0) == 0x80) ++end;
        pieces.push_back(Text(kept.substr(start, end - start)));
    }
    Drain(pieces);
    EXPECT_EQ(std::string(input.Text()), kept);
    // Checked after the second drain, which had no mouse events, so this also shows that the held
    // button and the position last from one drain to the next.
    EXPECT_EQ(input.held, ButtonLeft);
    EXPECT_EQ(input.mouseX, 5);
    EXPECT_EQ(input.mouseY, 6);
    EXPECT_FALSE(input.QuitRequested());
}

}  // namespace
