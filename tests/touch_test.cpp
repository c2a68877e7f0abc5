// Touch through the real SDL event queue (dummy video driver): fingers down,
// moving and lifted, in buffer pixels through the window's scale and
// letterbox (SDL's renderer maps them, as it maps the mouse), and the edges:
// a tap within one drain, an id coming down again while held, more fingers
// than fit, the mouse's own touches, positions off the window or NaN.
#include "display/screen.h"
#include "input/input.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 100, kHeight = 50;

// A finger at the centre of buffer pixel (x, y) of a window showing the
// buffer at `scale` with `left` and `top` pixels of letterbox.
SDL_Event Finger(std::uint32_t type, std::int64_t id, double x, double y, int windowW = 2 * kWidth,
                 int windowH = 2 * kHeight, int scale = 2, int left = 0, int top = 0)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = id;
    e.tfinger.x = float((left + scale * x + scale / 2.0) / windowW);
    e.tfinger.y = float((top + scale * y + scale / 2.0) / windowH);
    return e;
}

void Push(std::vector<SDL_Event> events)
{
    for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

struct Seen {
    std::int64_t id;
    int x, y;
    bool pressed, released;
};

void ExpectTouches(const std::vector<Seen>& expected)
{
    ASSERT_EQ(input.TouchCount(), int(expected.size()));
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch t = input.GetTouch(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(t.id, expected[std::size_t(i)].id);
        EXPECT_EQ(t.x, expected[std::size_t(i)].x);
        EXPECT_EQ(t.y, expected[std::size_t(i)].y);
        EXPECT_EQ(t.pressed, expected[std::size_t(i)].pressed);
        EXPECT_EQ(t.released, expected[std::size_t(i)].released);
    }
    const Touch none = input.GetTouch(input.TouchCount());
    EXPECT_EQ(none.id, 0);
    EXPECT_FALSE(none.pressed || none.released);
    EXPECT_EQ(input.GetTouch(-1).x, 0);
}

class Touches : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        screen.Open("touch", kWidth, kHeight, 2);
        screen.CreateBuffer();
    }
    static void TearDownTestSuite() { screen.Close(); }
    void SetUp() override
    {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        input = Input();
    }
};

TEST_F(Touches, TwoFingersDownMovingAndLifted)
{
    Push({Finger(SDL_FINGERDOWN, 11, 10, 20), Finger(SDL_FINGERDOWN, 12, 99, 0)});
    input.Update();
    ExpectTouches({{11, 10, 20, true, false}, {12, 99, 0, true, false}});
    Push({Finger(SDL_FINGERMOTION, 12, 50, 49), Finger(SDL_FINGERMOTION, 11, 0, 3)});
    input.Update();
    ExpectTouches({{11, 0, 3, false, false}, {12, 50, 49, false, false}});
    Push({Finger(SDL_FINGERUP, 11, 1, 4)});
    input.Update();
    ExpectTouches({{11, 1, 4, false, true}, {12, 50, 49, false, false}});
    input.Update();  // the lifted one is listed once
    ExpectTouches({{12, 50, 49, false, false}});
    Push({Finger(SDL_FINGERUP, 12, 50, 49),
          Finger(SDL_FINGERUP, 12, 5, 5)});  // the second: no finger
    input.Update();
    ExpectTouches({{12, 50, 49, false, true}});
    input.Update();
    ExpectTouches({});
}

TEST_F(Touches, ATapAnIdReusedAndTheMousesOwnTouches)
{
    // Down and up in one drain: pressed and released, listed once.
    Push({Finger(SDL_FINGERDOWN, 3, 5, 6), Finger(SDL_FINGERUP, 3, 5, 6)});
    input.Update();
    ExpectTouches({{3, 5, 6, true, true}});
    input.Update();
    ExpectTouches({});
    // Down again under an id still held (its lift lost): pressed again where
    // it is now, not listed twice; lifted and down again in one drain: the
    // lifted one and a new one.
    Push({Finger(SDL_FINGERDOWN, 4, 1, 1)});
    input.Update();
    Push({Finger(SDL_FINGERDOWN, 4, 8, 9)});
    input.Update();
    ExpectTouches({{4, 8, 9, true, false}});
    Push({Finger(SDL_FINGERUP, 4, 8, 9), Finger(SDL_FINGERDOWN, 4, 30, 31)});
    input.Update();
    ExpectTouches({{4, 8, 9, false, true}, {4, 30, 31, true, false}});
    // The same id on another device is another finger; the mouse's touches
    // are none.
    SDL_Event other = Finger(SDL_FINGERDOWN, 4, 2, 2), mouse = Finger(SDL_FINGERDOWN, 9, 3, 3);
    other.tfinger.touchId = 8;
    mouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
    Push({other, mouse});
    input.Update();
    ExpectTouches({{4, 30, 31, false, false}, {4, 2, 2, true, false}});
}

TEST_F(Touches, MoreFingersThanFitAreLeftOutUntilOneLifts)
{
    std::vector<SDL_Event> downs;
    for (int i = 0; i <= Input::touchCapacity; ++i)
        downs.push_back(Finger(SDL_FINGERDOWN, 100 + i, i, i));
    Push(downs);
    input.Update();
    ASSERT_EQ(input.TouchCount(), Input::touchCapacity);
    EXPECT_EQ(input.GetTouch(Input::touchCapacity - 1).id, 100 + Input::touchCapacity - 1);
    const std::int64_t extra = 100 + Input::touchCapacity;
    Push({Finger(SDL_FINGERMOTION, extra, 1, 1), Finger(SDL_FINGERUP, extra, 1, 1),
          Finger(SDL_FINGERUP, 100, 0, 0)});
    input.Update();
    ASSERT_EQ(input.TouchCount(), Input::touchCapacity);
    EXPECT_TRUE(input.GetTouch(0).released);
    input.Update();
    Push({Finger(SDL_FINGERDOWN, extra, 40, 41)});
    input.Update();
    ASSERT_EQ(input.TouchCount(), Input::touchCapacity);
    EXPECT_EQ(input.GetTouch(Input::touchCapacity - 1).id, extra);
    EXPECT_EQ(input.GetTouch(Input::touchCapacity - 1).x, 40);
}

TEST_F(Touches, PositionsAreHeldToTheBufferAndNaNIsItsCorner)
{
    SDL_Event far = Finger(SDL_FINGERDOWN, 1, 0, 0), before = Finger(SDL_FINGERDOWN, 2, 0, 0),
              nan = Finger(SDL_FINGERDOWN, 3, 0, 0);
    far.tfinger.x = 7.5f;
    far.tfinger.y = 1.0f;
    before.tfinger.x = -3.0f;
    before.tfinger.y = -0.0f;
    nan.tfinger.x = std::nanf("");
    nan.tfinger.y = INFINITY;
    Push({far, before, nan});
    input.Update();
    ExpectTouches({{1, kWidth - 1, kHeight - 1, true, false},
                   {2, 0, 0, true, false},
                   {3, 0, kHeight - 1, true, false}});
}

// Systems give a finger at a window pixel's corner as its position over the
// window's size, a float that may fall just short of it (387 / 480 does):
// each corner is on its own pixel, none on the one before.
TEST_F(Touches, AFingerOnAPixelsCornerIsOnThatPixel)
{
    for (int wy = 0; wy < 2 * kHeight; ++wy)
        for (int wx : {0, 1, 2, 77, 2 * kWidth - 2, 2 * kWidth - 1}) {
            SDL_Event e = Finger(SDL_FINGERDOWN, 1, 0, 0);
            e.tfinger.x = float(wx) / float(2 * kWidth);
            e.tfinger.y = float(wy) / float(2 * kHeight);
            SDL_Event up = e;
            up.type = SDL_FINGERUP;
            Push({e, up});
            input.Update();
            ASSERT_EQ(input.TouchCount(), 1);
            ASSERT_EQ(input.GetTouch(0).x, wx / 2) << wx << ", " << wy;
            ASSERT_EQ(input.GetTouch(0).y, wy / 2) << wx << ", " << wy;
        }
}

// A wider window: the buffer shown at a whole scale of 2 in the middle, with
// bands either side. SDL's renderer maps the fingers into the buffer.
TEST_F(Touches, ThroughTheLetterboxOfAResizedWindow)
{
    screen.SetResizable(true);
    SDL_SetWindowSize(screen.window, 300, 100);
    screen.Present();  // the letterbox is set up as the frame is shown
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Push({Finger(SDL_FINGERDOWN, 1, 10, 20, 300, 100, 2, 50, 0),
          Finger(SDL_FINGERDOWN, 2, 99, 49, 300, 100, 2, 50, 0)});
    SDL_Event band = Finger(SDL_FINGERDOWN, 3, 0, 0, 300, 100, 2, 0, 0);  // in the left band
    Push({band});
    input.Update();
    ExpectTouches({{1, 10, 20, true, false}, {2, 99, 49, true, false}, {3, 0, 0, true, false}});
}

}  // namespace
