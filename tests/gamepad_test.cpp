// Gamepads through the real SDL event queue, played on SDL's own virtual
// joysticks: plugged in, buttons pressed, held and released, sticks and
// triggers at rest and at full deflection, two pads, unplugged and plugged
// again; and any int asked of Input answered with false or 0.
#include "input/input.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/virtual_pad.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One virtual pad with every button and axis of SDL's game controller, in
// SDL's order (SDL gives such a pad a mapping of its own).
class VirtualPad {
public:
    VirtualPad()
    {
        index_ = AttachVirtualPad("virtual pad");
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ok() const { return joystick_ != nullptr; }
    void Button(int button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    void Axis(int axis, int value)
    {
        SDL_JoystickSetVirtualAxis(joystick_, axis, std::int16_t(value));
    }
    void Unplug()
    {
        if (joystick_ == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        // Its device index may have moved since it was plugged in.
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class Gamepads : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // No window of ours has the focus: without this SDL drops pad input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override
    {
        input = Input();
        EXPECT_EQ(input.Gamepads(), 0);  // the first question starts the pads
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
};

TEST_F(Gamepads, APluggedPadIsNumberedAndItsButtonsFollowTheRulesOfKeys)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    input.Update();
    ASSERT_EQ(input.Gamepads(), 1);

    // Each drain: what the pad does before it, then what pad 0 must answer
    // for A and for the d-pad's left.
    struct Drain {
        const char* what;
        std::vector<std::pair<int, bool>> before;  // (button, down); a pump between each
        bool held, pressed, released, leftHeld;
    };
    const Drain drains[] = {
        {"A down", {{GamepadA, true}}, true, true, false, false},
        {"A still down", {}, true, false, false, false},
        {"A up", {{GamepadA, false}}, false, false, true, false},
        {"nothing", {}, false, false, false, false},
        {"A down and up in one drain",
         {{GamepadA, true}, {GamepadA, false}},
         false,
         true,
         true,
         false},
        {"left down, A untouched", {{GamepadLeft, true}}, false, false, false, true},
        {"left up", {{GamepadLeft, false}}, false, false, false, false},
    };
    for (const Drain& drain : drains) {
        for (const auto& [button, down] : drain.before) {
            pad.Button(button, down);
            SDL_PumpEvents();
        }
        input.Update();
        EXPECT_EQ(input.GamepadHeld(0, GamepadA), drain.held) << drain.what;
        EXPECT_EQ(input.GamepadPressed(0, GamepadA), drain.pressed) << drain.what;
        EXPECT_EQ(input.GamepadReleased(0, GamepadA), drain.released) << drain.what;
        EXPECT_EQ(input.GamepadHeld(0, GamepadLeft), drain.leftHeld) << drain.what;
        EXPECT_FALSE(input.GamepadHeld(1, GamepadA)) << drain.what << ": no pad 1";
    }

    // Every named button arrives as itself, and as no other. SDL holds back
    // a quick release of the guide button for a moment (250 ms).
    for (int button = 0; button < GamepadButtonCount; ++button) {
        pad.Button(button, true);
        input.Update();
        for (int other = 0; other < GamepadButtonCount; ++other)
            EXPECT_EQ(input.GamepadPressed(0, other), other == button) << button << " " << other;
        pad.Button(button, false);
        input.Update();
        const Uint64 deadline = SDL_GetTicks64() + 2000;
        while (input.GamepadHeld(0, button) && SDL_GetTicks64() < deadline) {
            SDL_Delay(5);
            input.Update();
        }
        EXPECT_TRUE(input.GamepadReleased(0, button)) << button;
        EXPECT_FALSE(input.GamepadHeld(0, button)) << button;
    }
}

TEST_F(Gamepads, SticksAndTriggersAtRestAndAtFullDeflection)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    input.Update();
    ASSERT_EQ(input.Gamepads(), 1);
    for (int axis = 0; axis < GamepadAxisCount; ++axis)
        EXPECT_EQ(input.GamepadAxis(0, axis), 0.0f) << "axis " << axis << " at rest";

    struct Case {
        int axis, value;
        float expected;
    };
    const Case cases[] = {
        {GamepadLeftX, -32768, -1.0f},      {GamepadLeftX, 32767, 1.0f},
        {GamepadLeftY, -32768, -1.0f},      {GamepadLeftY, 32767, 1.0f},
        {GamepadRightX, 32767, 1.0f},       {GamepadRightY, -32768, -1.0f},
        {GamepadRightX, 0, 0.0f},           {GamepadLeftX, 16384, 16384.0f / 32767.0f},
        {GamepadLeftX, -16384, -0.5f},      {GamepadLeftTrigger, 32767, 1.0f},
        {GamepadRightTrigger, 32767, 1.0f}, {GamepadRightTrigger, -32768, 0.0f},
        {GamepadLeftTrigger, 0, 0.5f},  // a trigger's joystick axis runs -32768 to 32767
    };
    for (const Case& c : cases) {
        pad.Axis(c.axis, c.value);
        input.Update();
        if (c.axis == GamepadLeftTrigger && c.value == 0) {
            // SDL maps a trigger's whole axis onto 0 to 32767: half way.
            EXPECT_NEAR(input.GamepadAxis(0, c.axis), c.expected, 0.001f);
        } else {
            EXPECT_EQ(input.GamepadAxis(0, c.axis), c.expected) << c.axis << " at " << c.value;
        }
    }
    for (int value : {-32768, 0, 32767}) {
        pad.Axis(GamepadLeftX, value);
        input.Update();
        const float x = input.GamepadAxis(0, GamepadLeftX);
        EXPECT_TRUE(x >= -1.0f && x <= 1.0f) << x;
    }
}

TEST_F(Gamepads, TwoPadsKeepTheirNumbersAndAnUnpluggedOnesNumberGoesToTheNext)
{
    VirtualPad first;
    ASSERT_TRUE(first.Ok()) << SDL_GetError();
    input.Update();
    VirtualPad second;
    ASSERT_TRUE(second.Ok()) << SDL_GetError();
    input.Update();
    ASSERT_EQ(input.Gamepads(), 2);

    second.Button(GamepadB, true);
    second.Axis(GamepadRightX, 32767);
    input.Update();
    EXPECT_TRUE(input.GamepadHeld(1, GamepadB));
    EXPECT_FALSE(input.GamepadHeld(0, GamepadB)) << "pad 1's button on pad 0";
    EXPECT_EQ(input.GamepadAxis(1, GamepadRightX), 1.0f);
    EXPECT_EQ(input.GamepadAxis(0, GamepadRightX), 0.0f);

    first.Unplug();
    input.Update();
    EXPECT_EQ(input.Gamepads(), 1);
    EXPECT_FALSE(input.GamepadHeld(0, GamepadB)) << "nothing is pad 0 now";
    EXPECT_TRUE(input.GamepadHeld(1, GamepadB)) << "the other pad kept its number";
    EXPECT_EQ(input.GamepadAxis(1, GamepadRightX), 1.0f);

    VirtualPad again;
    ASSERT_TRUE(again.Ok()) << SDL_GetError();
    input.Update();
    EXPECT_EQ(input.Gamepads(), 2);
    again.Button(GamepadX, true);
    input.Update();
    EXPECT_TRUE(input.GamepadPressed(0, GamepadX)) << "the new pad took the free number 0";
    EXPECT_TRUE(input.GamepadHeld(1, GamepadB));

    second.Unplug();
    again.Unplug();
    input.Update();
    EXPECT_EQ(input.Gamepads(), 0);
    EXPECT_FALSE(input.GamepadHeld(0, GamepadX));
    EXPECT_FALSE(input.GamepadHeld(1, GamepadB));
}

TEST_F(Gamepads, AnyIntIsAnsweredWithFalseOrZero)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    for (int axis = 0; axis < GamepadAxisCount; ++axis) pad.Axis(axis, 32767);
    for (int button = 0; button < GamepadButtonCount; ++button) pad.Button(button, true);
    input.Update();
    ASSERT_EQ(input.Gamepads(), 1);
    const int pads[] = {INT_MIN, -1, 1, Input::gamepadCapacity, INT_MAX};
    const int numbers[] = {INT_MIN, -1, GamepadButtonCount, GamepadAxisCount, 31, 32, INT_MAX};
    for (int p : pads)
        for (int n : {0, GamepadA, GamepadRight, GamepadRightTrigger}) {
            EXPECT_FALSE(input.GamepadHeld(p, n)) << p << " " << n;
            EXPECT_FALSE(input.GamepadPressed(p, n)) << p << " " << n;
            EXPECT_FALSE(input.GamepadReleased(p, n)) << p << " " << n;
            EXPECT_EQ(input.GamepadAxis(p, n), 0.0f) << p << " " << n;
        }
    for (int n : numbers) {
        EXPECT_EQ(input.GamepadAxis(0, n), 0.0f) << n;
        if (n == GamepadAxisCount) continue;  // the same number is a button, GamepadStart
        EXPECT_FALSE(input.GamepadHeld(0, n)) << n;
        EXPECT_FALSE(input.GamepadPressed(0, n)) << n;
    }
    EXPECT_TRUE(input.GamepadHeld(0, GamepadRight)) << "held while plugged in: held";
    EXPECT_FALSE(input.GamepadPressed(0, GamepadRight)) << "held while plugged in: not pressed";
    EXPECT_EQ(input.GamepadAxis(0, GamepadLeftX), 1.0f) << "a stick held while plugged in";
}

// SDL drops pad input while windows exist and none has the keyboard focus;
// a headless driver's windows never get it. There the media wrapper lets pad
// input through, unless the user set SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS
// (then as set). In a child each: a fresh SDL, a window, a pad.
TEST(HeadlessGamepads, ReadTheirAxesAndButtonsBesideAWindowWithoutFocus)
{
    struct Case {
        const char* driver;
        const char* hint;  // the environment's SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS; null: unset
        const char* read;  // "axis button" after the pad's moves
    };
    const Case cases[] = {
        {"offscreen", nullptr, "1 1"}, {"dummy", nullptr, "1 1"}, {"offscreen", "1", "1 1"},
        {"offscreen", "0", "0 0"},     {"dummy", "0", "0 0"},
    };
    for (const Case& c : cases) {
        const ChildResult child = RunInChild([&] {
            SDL_Quit();  // what the tests before set up, hints included
            setenv("SDL_VIDEODRIVER", c.driver, 1);
            if (c.hint != nullptr)
                setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", c.hint, 1);
            else
                unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
            sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
            sdl.CreateWindow("pads", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
            input = Input();
            input.Gamepads();
            VirtualPad pad;
            if (!pad.Ok()) std::exit(3);
            input.Update();
            pad.Axis(GamepadLeftX, 32767);
            pad.Button(GamepadA, true);
            input.Update();
            std::printf("%g %d", double(input.GamepadAxis(0, GamepadLeftX)),
                        int(input.GamepadHeld(0, GamepadA)));
        });
        const std::string where = std::string(c.driver) + ", hint " + (c.hint ? c.hint : "unset");
        EXPECT_TRUE(child.exited && child.status == 0) << where << ": " << child.out << child.err;
        EXPECT_EQ(child.out, c.read) << where;
    }
}

}  // namespace
