// ImGuiBackend on the real SDL event queue (the dummy video driver):
// clicks, the wheel, keys and typed text reaching ImGui's widgets, a finger
// pressing a button, and WantsMouse / WantsKeyboard; the calls out of order. The demo window's
// picture is imgui_picture_test's.
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"
#include "input/input.h"
#include "tests/support/events.h"
#include "ui/imgui_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class ImGuiBackendTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }

    // One frame: the events queued, drained by Input, handed to ImGui, the
    // windows built by `build`, drawn into `picture`.
    template <class Build> void Frame(const std::vector<SDL_Event>& events, Build build)
    {
        for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        input.Update();
        seconds += 1.0 / 60;
        ui.NewFrame(input, seconds);
        build();
        Clear(picture.Canvas(), Color(40, 44, 52));
        ui.Render(picture.Canvas());
    }

    ImGuiBackend ui;
    Input input;
    Image picture{kWidth, kHeight};
    double seconds = 0;
};

// Begins the window both suites build in: a panel at (20, 20) whose first
// widget is a button, counted into `clicks`; gives the button's middle.
ImVec2 PanelWithAButton(int& clicks)
{
    ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300, 150), ImGuiCond_Always);
    ImGui::Begin("Panel");
    if (ImGui::Button("press me", ImVec2(120, 30))) ++clicks;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    return ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
}

SDL_Event Key(std::uint32_t type, int scancode)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_Scancode(scancode);
    return e;
}

SDL_Event Text(const char* bytes)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, bytes, sizeof e.text.text - 1);
    return e;
}

SDL_Event Wheel(int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// A button clicked, a field typed into (and a character taken back), the
// wheel: each through SDL's queue and Input, as a program gets them.
TEST_F(ImGuiBackendTest, ClicksKeysTextAndTheWheelReachTheWidgets)
{
    ASSERT_TRUE(ui.Init());
    ImVec2 button, field;
    int clicks = 0;
    char text[64] = "";
    float scroll = 0;
    const auto build = [&] {
        button = PanelWithAButton(clicks);
        ImGui::InputText("name", text, sizeof text);
        const ImVec2 c = ImGui::GetItemRectMin();
        field = ImVec2(c.x + 10, c.y + 5);
        for (int i = 0; i < 20; ++i) ImGui::Text("line %d", i);  // something to scroll
        scroll = ImGui::GetScrollY();
        ImGui::End();
    };
    Frame({}, build);
    EXPECT_FALSE(ui.WantsKeyboard());
    Frame({Move(int(button.x), int(button.y))}, build);
    EXPECT_TRUE(ui.WantsMouse());
    Frame({MouseDown(SDL_BUTTON_LEFT, int(button.x), int(button.y))}, build);
    Frame({MouseUp(SDL_BUTTON_LEFT, int(button.x), int(button.y))}, build);
    EXPECT_EQ(clicks, 1);
    // Down and up within one drain is still a click.
    Frame({MouseDown(SDL_BUTTON_LEFT, int(button.x), int(button.y)),
           MouseUp(SDL_BUTTON_LEFT, int(button.x), int(button.y))},
          build);
    Frame({}, build);
    EXPECT_EQ(clicks, 2);

    Frame({MouseDown(SDL_BUTTON_LEFT, int(field.x), int(field.y))}, build);
    Frame({MouseUp(SDL_BUTTON_LEFT, int(field.x), int(field.y))}, build);
    Frame({Text("héllo")}, build);
    EXPECT_TRUE(ui.WantsKeyboard());
    Frame({Key(SDL_KEYDOWN, KeyBackspace)}, build);
    Frame({Key(SDL_KEYUP, KeyBackspace)}, build);
    EXPECT_STREQ(text, "héll");

    Frame({Wheel(-2)}, build);
    Frame({}, build);
    EXPECT_GT(scroll, 0);

    // Off every window: the game's.
    Frame({Move(500, 400)}, build);
    EXPECT_FALSE(ui.WantsMouse());
}

// A finger on a window of the buffer's size, as SDL_FINGER* events carry
// it (0 to 1 across the window), at the centre of pixel (x, y).
SDL_Event Finger(std::uint32_t type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 5;
    e.tfinger.x = float((x + 0.5) / kWidth);
    e.tfinger.y = float((y + 0.5) / kHeight);
    return e;
}

// Touch needs a window to map fingers into buffer pixels. The events are
// pushed as they come from a touch screen when SDL makes no mouse events of
// them, so ImGui gets the fingers from Input's touches alone.
class ImGuiTouchTest : public ImGuiBackendTest {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_RENDER_DRIVER", "software", 1);
        screen.Open("imgui touch", kWidth, kHeight);
        screen.CreateBuffer();
    }
    static void TearDownTestSuite() { screen.Close(); }
};

// A finger presses a button as the mouse does: down and up over it (in one
// drain or two) is a click; lifted off it, or while a mouse button is held
// elsewhere, is none.
TEST_F(ImGuiTouchTest, AFingerPressesAButton)
{
    ASSERT_TRUE(ui.Init());
    ImVec2 button;
    int clicks = 0;
    const auto build = [&] {
        button = PanelWithAButton(clicks);
        ImGui::End();
    };
    Frame({}, build);
    const int bx = int(button.x), by = int(button.y);
    const struct {
        const char* what;
        std::vector<std::vector<SDL_Event>> frames;
        int clicks;
    } cases[] = {
        {"down, then up", {{Finger(SDL_FINGERDOWN, bx, by)}, {Finger(SDL_FINGERUP, bx, by)}}, 1},
        {"a tap within one drain",
         {{Finger(SDL_FINGERDOWN, bx, by), Finger(SDL_FINGERUP, bx, by)}, {}},
         1},
        {"down, moved a little, up",
         {{Finger(SDL_FINGERDOWN, bx, by)},
          {Finger(SDL_FINGERMOTION, bx + 5, by + 3)},
          {Finger(SDL_FINGERUP, bx + 5, by + 3)}},
         1},
        {"down, moved off the button, up",
         {{Finger(SDL_FINGERDOWN, bx, by)},
          {Finger(SDL_FINGERMOTION, 500, 400)},
          {Finger(SDL_FINGERUP, 500, 400)}},
         0},
        {"while the mouse's button is down off the panel",
         {{MouseDown(SDL_BUTTON_LEFT, 500, 400)},
          {Finger(SDL_FINGERDOWN, bx, by)},
          {Finger(SDL_FINGERUP, bx, by)},
          {MouseUp(SDL_BUTTON_LEFT, 500, 400)}},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        for (const auto& events : c.frames) Frame(events, build);
        Frame({}, build);
        Frame({}, build);
        EXPECT_EQ(clicks, c.clicks);
    }
    // A finger over the panel is ImGui's, as the mouse there is.
    Frame({Finger(SDL_FINGERDOWN, 30, 100)}, build);
    EXPECT_TRUE(ui.WantsMouse());
    Frame({Finger(SDL_FINGERUP, 30, 100)}, build);
}

// Out of order or odd: nothing happens, nothing breaks.
TEST_F(ImGuiBackendTest, CallsOutOfOrderAndOddClocksAreHarmless)
{
    ui.Render(picture.Canvas());  // before Init
    ui.NewFrame(input, 1);
    EXPECT_FALSE(ui.WantsMouse());
    EXPECT_FALSE(ui.WantsKeyboard());
    ASSERT_TRUE(ui.Init());
    ASSERT_TRUE(ui.Init());       // a second time: the same context
    ui.Render(picture.Canvas());  // no frame started
    const double clocks[] = {std::numeric_limits<double>::quiet_NaN(), -5, -5, 1e300,
                             std::numeric_limits<double>::infinity(),  2};
    for (double s : clocks) {
        ui.NewFrame(input, s, -3, 0);  // a display of no size is one pixel
        ImGui::Text("hello");
        ui.Render(Canvas{});  // an empty target
        EXPECT_GT(ImGui::GetIO().DeltaTime, 0);
    }
    ui.Shutdown();
    ui.Shutdown();
    ASSERT_TRUE(ui.Init());  // again after Shutdown
    Frame({}, [] { ImGui::Text("again"); });
}

}  // namespace
