// The window calls and the gamepads against the recording stand-in: which
// media calls Screen's SetResizable, SetFullscreen, ShowCursor, SetTitle and
// the fitted Present make, in which order, and that a refusal is an answer,
// never the end; Input's gamepad calls under plugs no real pad makes.
#include "display/screen.h"
#include "input/input.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class WindowCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Reset();
        static const Screen unopened;  // static storage: every handle null, as before Open
        screen = unopened;
        screen.Open("calls", 64, 48);
        screen.CreateBuffer();
        standin::calls.clear();
    }
    void TearDown() override { screen.Close(); }
};

// The last argument of UpdateTexture is the row pitch: 64 pixels of 4 bytes make 256.
TEST_F(WindowCalls, WithoutTheWindowCallsPresentIsAsItWas)
{
    screen.Present();
    EXPECT_EQ(standin::calls,
              (Calls{"UpdateTexture(texture, null, pixels, 256)",
                     "RenderCopy(renderer, texture, null, null)", "RenderPresent(renderer)"}));
}

// Close ends the fit and the full screen: the next Open is a plain window.
TEST_F(WindowCalls, AfterCloseAndOpenTheWindowIsPlainAgain)
{
    screen.SetResizable(true);
    ASSERT_TRUE(screen.SetFullscreen(true));
    screen.Close();
    screen.Open("calls", 64, 48);
    screen.CreateBuffer();
    standin::calls.clear();
    screen.Present();
    EXPECT_EQ(standin::calls,
              (Calls{"UpdateTexture(texture, null, pixels, 256)",
                     "RenderCopy(renderer, texture, null, null)", "RenderPresent(renderer)"}));
    standin::calls.clear();
    // Turning full screen off when it is already off still answers true. rfind with position 0
    // matches at the start of the string alone, so the loop rejects any call beginning with
    // SetWindowSize, which would mean a size saved before Close had survived.
    EXPECT_TRUE(screen.SetFullscreen(false));
    for (const std::string& call : standin::calls)
        EXPECT_NE(call.rfind("SetWindowSize", 0), 0u) << "no earlier window to put back";
}

// The first SetResizable sets up nearest scaling and the logical size, whichever way it is asked;
// a second one changes just the window flag. From then on Present has to clear, because the scaled
// copy may not cover the whole output, and it must do so before the copy or the picture would be
// wiped.
TEST_F(WindowCalls, SetResizableFitsTheBufferAndPresentClearsTheBandsFirst)
{
    screen.SetResizable(true);
    EXPECT_EQ(
        standin::calls,
        (Calls{"SetHint(SDL_RENDER_SCALE_QUALITY, nearest)", "SetTextureScaleMode(texture, 0)",
               "RenderSetLogicalSize(renderer, 64, 48)", "SetWindowResizable(window, true)"}));
    standin::calls.clear();
    screen.SetResizable(false);
    EXPECT_EQ(standin::calls, Calls{"SetWindowResizable(window, false)"}) << "fitted once";
    standin::calls.clear();
    screen.Present();
    EXPECT_EQ(standin::calls,
              (Calls{"GetRendererOutputSize(renderer)", "RenderGetIntegerScale(renderer)",
                     "RenderSetIntegerScale(renderer, true)",
                     "SetRenderDrawColor(renderer, 0, 0, 0, 255)", "RenderClear(renderer)",
                     "UpdateTexture(texture, null, pixels, 256)",
                     "RenderCopy(renderer, texture, null, null)", "RenderPresent(renderer)"}));
}

TEST_F(WindowCalls, WholeScalesWhereTheBufferFitsAFractionWhereItDoesNot)
{
    // Makes the buffer fitted, without which Present would not look at the output size at all.
    screen.SetResizable(true);
    struct Case {
        int w, h;
        bool whole;
    };
    // Each case's answer differs from the one before, so each is a change.
    const Case cases[] = {{64, 48, true},  {63, 48, false}, {1000, 48, true}, {64, 47, false},
                          {128, 96, true}, {1, 1, false},   {64, 4800, true}, {4800, 1, false}};
    // A whole scale needs both sides to fit: 1000x48 holds the 64x48 buffer once, while 63x48 is
    // one column short and 4800x1 has too few rows, so both of those take a fraction. The second
    // Present at each size must not set the scale again.
    for (const Case& c : cases) {
        standin::output = SDL_Rect{0, 0, c.w, c.h};
        screen.Present();
        EXPECT_EQ(standin::integerScale, c.whole) << c.w << "x" << c.h;
        standin::calls.clear();
        screen.Present();
        for (const std::string& call : standin::calls)
            EXPECT_NE(call.rfind("RenderSetIntegerScale", 0), 0u)
                << c.w << "x" << c.h << ": set again, unchanged";
    }
    // A renderer that cannot tell its size: the scale is left as it is, the
    // bands are cleared all the same.
    standin::failing = "CSDL::GetRendererOutputSize";
    standin::calls.clear();
    screen.Present();
    // Entry 0 is the refused size query. The draw colour follows it directly, so the integer scale
    // is neither read nor set, and it stays false from the last case, 4800x1.
    EXPECT_EQ(standin::calls[1], "SetRenderDrawColor(renderer, 0, 0, 0, 255)");
    EXPECT_FALSE(standin::integerScale);
}

TEST_F(WindowCalls, FullScreenIsABorderlessDesktopWindowThenSDLsAndOffPutsItBack)
{
    // A position other than 0, 0 shows that switching off restores the place as well as the size.
    standin::windowRect = SDL_Rect{100, 50, 64, 48};
    EXPECT_TRUE(screen.SetFullscreen(true));
    // The order matters: the old position and size are read before the border goes and the window
    // moves, since afterwards they would be the display's. The second pair of reads sees what the
    // window really became. 0x1001 is SDL_WINDOW_FULLSCREEN_DESKTOP.
    const Calls on = {"SetHint(SDL_RENDER_SCALE_QUALITY, nearest)",
                      "SetTextureScaleMode(texture, 0)",
                      "RenderSetLogicalSize(renderer, 64, 48)",
                      "GetWindowDisplayIndex(window)",
                      "GetDisplayBounds(0)",
                      "GetWindowPosition(window)",
                      "GetWindowSize(window)",
                      "SetWindowBordered(window, false)",
                      "SetWindowPosition(window, 0, 0)",
                      "SetWindowSize(window, 1920, 1080)",
                      "GetWindowPosition(window)",
                      "GetWindowSize(window)",
                      "SetWindowFullscreen(window, 0x1001)"};
    EXPECT_EQ(standin::calls, on);
    standin::calls.clear();
    EXPECT_TRUE(screen.SetFullscreen(true)) << "already";
    EXPECT_EQ(standin::calls, Calls{});
    EXPECT_TRUE(screen.SetFullscreen(false));
    EXPECT_EQ(standin::calls,
              (Calls{"SetWindowFullscreen(window, 0x0)", "SetWindowBordered(window, true)",
                     "SetWindowSize(window, 64, 48)", "SetWindowPosition(window, 100, 50)"}));
    EXPECT_EQ(standin::windowRect.x, 100);
    EXPECT_EQ(standin::windowRect.w, 64);
}

// Full screen can be reached by the borderless window or by SDL's own call, so one of them failing
// is still a true answer. The two display queries come before any change to the window, which is
// why their failure gives false and leaves the width at 64.
TEST_F(WindowCalls, FullScreenAnswersFalseOnlyWhenNothingMadeIt)
{
    struct Case {
        const char* failing;
        bool windowManager;
        bool done;
    };
    const Case cases[] = {
        {"", false, true},                          // no window manager: the borderless window
        {"CSDL::SetWindowFullscreen", true, true},  // SDL refuses: the borderless window
        {"CSDL::SetWindowSize", true, true},        // the window manager did it
        {"CSDL::GetDisplayBounds", true, false},    // no size to go to
        {"CSDL::GetWindowDisplayIndex", true, false},
    };
    for (const Case& c : cases) {
        // Every case needs a window that is not yet full screen, so the fixture is run again by
        // hand. The failure is set after SetUp, so that it hits SetFullscreen and not Open.
        TearDown();
        SetUp();
        standin::failing = c.failing;
        standin::windowManager = c.windowManager;
        EXPECT_EQ(screen.SetFullscreen(true), c.done) << c.failing;
        if (!c.done) {
            EXPECT_EQ(standin::windowRect.w, 64) << c.failing << ": the window was left as it was";
        }
        standin::failing.clear();
        // Off is expected to answer true even after a refused on, and the width must be 64 either
        // way.
        EXPECT_TRUE(screen.SetFullscreen(false)) << c.failing;
        EXPECT_EQ(standin::windowRect.w, 64) << c.failing;
    }
}

// A plain TEST, because the WindowCalls fixture would open a window. Here even switching full
// screen off answers false, unlike on an open window that is not full screen.
TEST(WindowCallsBeforeOpen, DoNothingAndFullScreenAnswersFalse)
{
    standin::Reset();
    static const Screen unopened;  // static storage, as the global's before Open
    screen = unopened;
    screen.SetResizable(true);
    EXPECT_FALSE(screen.SetFullscreen(true));
    EXPECT_FALSE(screen.SetFullscreen(false));
    screen.ShowCursor(false);
    screen.SetTitle("early");
    EXPECT_EQ(standin::calls, Calls{}) << "no media call without a window";
}

TEST_F(WindowCalls, CursorAndTitle)
{
    screen.ShowCursor(false);
    screen.ShowCursor(true);
    screen.SetTitle("Game, level 2");
    // A null title is passed on as an empty one.
    screen.SetTitle(nullptr);
    EXPECT_EQ(standin::calls,
              (Calls{"ShowCursor(0)", "ShowCursor(1)", "SetWindowTitle(window, Game, level 2)",
                     "SetWindowTitle(window, )"}));
    standin::failing = "CSDL::ShowCursor";
    screen.ShowCursor(false);  // refused: nothing to tell, and the program goes on
}

// For an added controller SDL puts the device index in which; for a removed one the same field
// holds the instance id. In these tests device n opens with id 100 + n, so Added(0) goes with
// Removed(100).
SDL_Event Added(int deviceIndex)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = deviceIndex;
    return e;
}
SDL_Event Removed(int id)
{
    SDL_Event e = Added(id);
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    return e;
}
// The state field stays 0 even for a press, so the event type alone says whether the button went
// down. The cast keeps numbers up to 255 as they are.
SDL_Event Button(int id, int button, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = id;
    e.cbutton.button = std::uint8_t(button);
    return e;
}

class GamepadCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Reset();
        input = Input();
    }
    // Replaces the whole event queue and handles it in one Update, so a press is still new when
    // the test asks GamepadPressed.
    static void Drain(const std::vector<SDL_Event>& events)
    {
        standin::events.assign(events.begin(), events.end());
        input.Update();
    }
};

// Gamepad support starts with the first question about a pad, not with Update. The three questions
// together make one WasInit and one InitSubSystem; 0x2000 is SDL_INIT_GAMECONTROLLER.
TEST_F(GamepadCalls, NoQuestionNoGamepadCallAndTheFirstStartsThemOnce)
{
    standin::Reset();
    input = Input();
    input.Update();
    EXPECT_EQ(standin::calls, Calls{"PollEvent()"});
    standin::calls.clear();
    EXPECT_EQ(input.Gamepads(), 0);
    EXPECT_FALSE(input.GamepadHeld(0, GamepadA));
    EXPECT_EQ(input.GamepadAxis(0, GamepadLeftX), 0.0f);
    EXPECT_EQ(standin::calls, (Calls{"WasInit(0x2000)", "InitSubSystem(0x2000)"}));

    // A subsystem that does not start is no pad, asked about again and again.
    standin::Reset();
    input = Input();
    standin::failing = "CSDL::InitSubSystem";
    // Three questions but one attempt in the record: a failed start is remembered and not retried.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(input.Gamepads(), 0);
    EXPECT_EQ(standin::calls, (Calls{"WasInit(0x2000)", "InitSubSystem(0x2000)"}));
}

TEST_F(GamepadCalls, PlugsNoPadMakesLeaveNothingBehind)
{
    // This question starts the gamepads before the events arrive.
    EXPECT_EQ(input.Gamepads(), 0);
    // A pad gone before it could be opened, the same pad twice, a removal
    // and buttons of pads we never had, hostile button numbers.
    standin::failing = "CSDL::GameControllerOpen";
    Drain({Added(3)});
    EXPECT_EQ(input.Gamepads(), 0);
    standin::failing.clear();
    // Of these seven events two have an effect: the first Added(0), which becomes pad 0, and the
    // press of GamepadB. GamepadButtonCount is the first number past the valid buttons, and 999
    // belongs to no open pad.
    Drain({Added(0), Added(0), Removed(999), Button(999, GamepadA, true), Button(100, 255, true),
           Button(100, GamepadButtonCount, true), Button(100, GamepadB, true)});
    EXPECT_EQ(input.Gamepads(), 1);
    EXPECT_TRUE(input.GamepadPressed(0, GamepadB));
    EXPECT_FALSE(input.GamepadHeld(0, GamepadA));
    int closes = 0;
    for (const std::string& call : standin::calls)
        closes += call == "GameControllerClose(controller 0)";
    EXPECT_EQ(closes, 1) << "the second open of the same pad is given back";

    // A flood of pads: gamepadCapacity of them numbered, the rest given back.
    std::vector<SDL_Event> flood;
    // Devices 1 to 39 join the one already open, 40 in all, so everything beyond gamepadCapacity
    // must be closed again.
    for (int i = 1; i < 40; ++i) flood.push_back(Added(i));
    standin::calls.clear();
    Drain(flood);
    EXPECT_EQ(input.Gamepads(), Input::gamepadCapacity);
    closes = 0;
    for (const std::string& call : standin::calls)
        closes += call.rfind("GameControllerClose", 0) == 0;
    EXPECT_EQ(closes, 40 - Input::gamepadCapacity);

    // Unplugged, each closes its controller and frees its number.
    standin::calls.clear();
    // The first removal looks up the controller and closes it; the second finds no such pad and
    // adds nothing but its PollEvent. The third PollEvent finds the queue empty.
    Drain({Removed(100), Removed(100)});
    EXPECT_EQ(input.Gamepads(), Input::gamepadCapacity - 1);
    EXPECT_EQ(standin::calls,
              (Calls{"PollEvent()", "GameControllerFromInstanceID(100)",
                     "GameControllerClose(controller 0)", "PollEvent()", "PollEvent()"}));
    EXPECT_FALSE(input.GamepadPressed(0, GamepadB));
    // The table was full but for number 0, so device 50 can go nowhere else; its buttons then
    // arrive under id 150.
    Drain({Added(50)});
    EXPECT_EQ(input.Gamepads(), Input::gamepadCapacity);
    Drain({Button(150, GamepadY, true)});
    EXPECT_TRUE(input.GamepadPressed(0, GamepadY)) << "the new pad took number 0";
    // Pad numbers far outside the table, on either side, must answer false instead of being used
    // as an index.
    EXPECT_FALSE(input.GamepadHeld(INT_MIN, GamepadY));
    EXPECT_FALSE(input.GamepadHeld(INT_MAX, GamepadY));
}

}  // namespace
