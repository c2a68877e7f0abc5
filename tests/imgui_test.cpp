// ImGuiBackend on the real SDL event queue (the dummy video driver):
// clicks, the wheel, keys and typed text reaching ImGui's widgets, and
// WantsMouse / WantsKeyboard; the calls out of order. The demo window's
// picture is imgui_picture_test's.
#include "display/image.h"
#include "display/raster.h"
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
        ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300, 150), ImGuiCond_Always);
        ImGui::Begin("Panel");
        if (ImGui::Button("press me", ImVec2(120, 30))) ++clicks;
        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        button = ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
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
