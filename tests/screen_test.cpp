// Screen and Color against the recording stand-in for the media wrapper:
// which media calls each operation makes, with which arguments, in order.
#include "display/screen.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_csdl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

namespace {

// The calls one plain Open at scale 1 makes, as the recorder spells them. In SDL's terms 0x21 is
// the timer bit 0x1 plus the video bit 0x20, 0x1fff0000 is an undefined window position, 0x4 is a
// shown window and 0x2 an accelerated renderer. Other tests build their expected lists from this
// one, some by position, so its length and order matter to them too.
const Calls kOpenCalls = {
    "Init(0x21)",
    "CreateWindow(Bresenham circle, 0x1fff0000, 0x1fff0000, 640, 480, 0x4)",
    "CreateRenderer(window, -1, 0x2)",
};

// The tests share one screen object that outlives each of them: lambdas here use it without
// capturing anything. SetUp therefore puts its fields back by hand instead of relying on a
// constructor, and TearDown closes whatever a test left open. A test that has already closed the
// screen may still end this way, because a second Close makes no media call.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::Reset();
        screen.width = 0;
        screen.height = 0;
        screen.window = nullptr;
        screen.renderer = nullptr;
        screen.texture = nullptr;
        screen.pixels = nullptr;
    }
    void TearDown() override { screen.Close(); }
    // Open, then forget those calls so a test sees only its own.
    void Opened(bool withBuffer)
    {
        screen.Open("Bresenham circle", 640, 480);
        if (withBuffer) screen.CreateBuffer();
        // Only the list of calls is emptied; the window, renderer and buffer made above stay open
        // for the test to use.
        standin::calls.clear();
    }
};

// One colour seen two ways: as the four bytes it occupies in memory and as what its channel
// accessors return. Checking both catches a layout change that the accessors would hide by
// changing along with it.
struct ColorCase {
    Color color;
    std::uint8_t bytes[4];  // memory order: blue, green, red, alpha
    std::uint8_t red, green, blue, alpha;
};

TEST(Color, LaysOutBlueGreenRedAlphaInMemory)
{
    // The packed word holds alpha in its top byte and blue in its lowest, so 0x44112233 lies in
    // memory as 33 22 11 44 on a little-endian machine. The row 1, 2, 3, 4 uses four different
    // values so that any two swapped channels show up; the default colour is opaque black, not all
    // zeros.
    const ColorCase cases[] = {
        {Color(), {0, 0, 0, 255}, 0, 0, 0, 255},
        {Color(255, 255, 255, 255), {255, 255, 255, 255}, 255, 255, 255, 255},
        {Color(1, 2, 3, 4), {3, 2, 1, 4}, 1, 2, 3, 4},
        {Color(0x44112233u), {0x33, 0x22, 0x11, 0x44}, 0x11, 0x22, 0x33, 0x44},
    };
    for (const ColorCase& c : cases) {
        std::uint8_t bytes[4];
        // Copying the bytes out reads the object's real memory, whatever accessors the type
        // offers.
        std::memcpy(bytes, &c.color, 4);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << "byte " << i;
        EXPECT_EQ(c.color.Red(), c.red);
        EXPECT_EQ(c.color.Green(), c.green);
        EXPECT_EQ(c.color.Blue(), c.blue);
        EXPECT_EQ(c.color.Alpha(), c.alpha);
    }
}

TEST_F(ScreenTest, OpenInitsTimerAndVideoThenShownWindowThenAcceleratedRenderer)
{
    screen.Open("Bresenham circle", 640, 480);
    EXPECT_EQ(standin::calls, kOpenCalls);
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 480);
    EXPECT_EQ(screen.window, standin::window);
    EXPECT_EQ(screen.renderer, standin::renderer);
    EXPECT_EQ(screen.pixels, nullptr);
}

// Where the accelerated renderer's OpenGL runs on the processor, Open puts
// SDL's software renderer on the window's native framebuffer in its place;
// a renderer named in SDL_RENDER_DRIVER is taken as asked, and a real GPU
// changes nothing.
TEST_F(ScreenTest, OpenTakesTheSoftwareRendererWhereOpenGLIsItselfSoftware)
{
    const Calls gpu = kOpenCalls;
    // The accelerated renderer has to exist before its OpenGL name can be read, so this path makes
    // it first, then destroys it and makes the software one on the same window.
    Calls switched = kOpenCalls;
    switched.insert(switched.end(),
                    {"DestroyRenderer(renderer)", "SetHint(SDL_FRAMEBUFFER_ACCELERATION, 0)",
                     "TryCreateRenderer(window, -1, 0x1)"});
    Calls asked = kOpenCalls;
    // The hint lands at index 2, between CreateWindow and CreateRenderer. The renderer flag stays
    // 0x2 even though software was asked for by name.
    asked.insert(asked.begin() + 2, "SetHint(SDL_FRAMEBUFFER_ACCELERATION, 0)");
    // Direct3D's adapter known to be software before any renderer: the
    // accelerated one is never made.
    Calls straight(kOpenCalls.begin(), kOpenCalls.begin() + 2);
    straight.insert(straight.end(), {"SetHint(SDL_FRAMEBUFFER_ACCELERATION, 0)",
                                     "TryCreateRenderer(window, -1, 0x1)"});
    // One environment and the outcome expected in it. The expected list is held by reference, so
    // the lists above must outlive the table. Rows with four values leave adapter at its empty
    // default.
    struct ChoiceCase {
        const char* driver;      // SDL_RENDER_DRIVER, "" for unset
        const char* glRenderer;  // GL_RENDERER, "" for no OpenGL
        const Calls& calls;
        bool software;
        const char* adapter = "";  // what draws Direct3D, "" for none
    };
    const ChoiceCase cases[] = {
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", switched, true},
        {"", "softpipe", switched, true},
        {"", "Mesa X11 swrast", switched, true},
        {"", "Apple Software Rasterizer", switched, true},
        {"", "LLVMPIPE", switched, true},
        {"", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", gpu, false},
        {"", "NVIDIA GeForce RTX 3060/PCIe/SSE2", gpu, false},
        {"", "", gpu, false},  // no OpenGL under the renderer (Direct3D, Metal)
        {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", gpu, false},
        {"opengles2", "llvmpipe (LLVM 15.0.6, 256 bits)", gpu, false},
        {"software", "", asked, true},
        {"Software", "", asked, true},
        {"", "", straight, true, "llvmpipe (LLVM 15.0.6, 256 bits)"},  // Wine
        {"", "", straight, true, "Microsoft Basic Render Driver"},     // WARP
        {"", "", gpu, false, "NVIDIA GeForce RTX 3060"},
        {"direct3d", "", gpu, false, "llvmpipe (LLVM 15.0.6, 256 bits)"},
    };
    for (const ChoiceCase& c : cases) {
        // Reset comes before the settings of each row, and it also drops the calls recorded by the
        // Close that ended the previous row.
        standin::Reset();
        standin::renderDriver = c.driver;
        standin::glRenderer = c.glRenderer;
        standin::adapter = c.adapter;
        screen.Open("Bresenham circle", 640, 480);
        const std::string where = std::string(c.driver) + " / " + c.glRenderer + " / " + c.adapter;
        EXPECT_EQ(standin::calls, c.calls) << where;
        EXPECT_EQ(screen.renderer, standin::renderer) << where;
        // The list of calls shows what was requested; the renderer's own flags show what was
        // obtained. The two differ for a driver named "software", where the request carries 0x2
        // but the renderer reports itself as software.
        SDL_RendererInfo info{};
        ASSERT_EQ(sdl.GetRendererInfo(screen.renderer, &info), 0);
        EXPECT_EQ((info.flags & SDL_RENDERER_SOFTWARE) != 0, c.software) << where;
        screen.Close();
    }
    // SDL_RENDER_DRIVER set to nothing names no driver: chosen as unset.
    standin::Reset();
    // An empty driver string in the table stands for an unset variable, so a separate flag is
    // needed to say that the variable exists but is empty.
    standin::renderDriverSet = true;
    standin::glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    screen.Open("Bresenham circle", 640, 480);
    EXPECT_EQ(standin::calls, switched) << "SDL_RENDER_DRIVER=\"\"";
}

// When the software renderer cannot be made, the accelerated one serves and
// the program goes on; with big pixels the mapping goes to the renderer
// that stays.
TEST_F(ScreenTest, WithoutTheSoftwareRendererTheAcceleratedOneServes)
{
    standin::glRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // Only the attempt at the software renderer fails. CreateRenderer still works, which lets the
    // accelerated renderer be made a second time after the first was destroyed.
    standin::failing = "CSDL::TryCreateRenderer";
    screen.Open("Bresenham circle", 320, 240, 3);
    // The window is 960 by 720, from 320 * 3 and 240 * 3. The scale hint and the logical size
    // appear once, after the last CreateRenderer: set on the first renderer, the logical size
    // would have been lost when that one was destroyed.
    EXPECT_EQ(
        standin::calls,
        (Calls{"Init(0x21)",
               "CreateWindow(Bresenham circle, 0x1fff0000, 0x1fff0000, 960, 720, 0x4)",
               "CreateRenderer(window, -1, 0x2)", "DestroyRenderer(renderer)",
               "SetHint(SDL_FRAMEBUFFER_ACCELERATION, 0)", "TryCreateRenderer(window, -1, 0x1)",
               "CreateRenderer(window, -1, 0x2)", "SetHint(SDL_RENDER_SCALE_QUALITY, nearest)",
               "RenderSetLogicalSize(renderer, 320, 240)"}));
    EXPECT_EQ(screen.renderer, standin::renderer);
    screen.CreateBuffer();
    screen.Present();
    EXPECT_EQ(standin::calls.back(), "RenderPresent(renderer)");
}

TEST_F(ScreenTest, IndexIsRowMajorWithoutGaps)
{
    Opened(false);
    EXPECT_EQ(screen.Index(0, 0), 0);
    EXPECT_EQ(screen.Index(1, 0), 1);
    EXPECT_EQ(screen.Index(0, 1), 640);
    // The last pixel is 479 * 640 + 639 = 307199, one less than the pixel count, so the rows
    // follow each other with no padding.
    EXPECT_EQ(screen.Index(639, 479), 640 * 480 - 1);
}

TEST_F(ScreenTest, CreateBufferMakesStaticArgbTextureAndZeroedAlignedBuffer)
{
    Opened(false);
    screen.CreateBuffer();
    EXPECT_EQ(standin::calls, Calls{"CreateTexture(renderer, 0x16362004, 0, 640, 480)"});
    EXPECT_EQ(screen.texture, standin::texture);
    ASSERT_NE(screen.pixels, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(screen.pixels) % Screen::bufferAlignment, 0u);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(screen.pixels);
    // Mismatches are counted and checked once, so a bad buffer gives one failure instead of up to
    // 1,228,800 of them.
    std::size_t nonZero = 0;
    for (std::size_t i = 0; i < std::size_t(640) * 480 * 4; ++i) nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "every byte, alpha included, starts at 0";
}

TEST_F(ScreenTest, ClearWithBufferFillsEveryPixelAndCallsNothing)
{
    Opened(true);
    // Opaque black differs from the zeroed start in its alpha byte, so a Clear that wrote nothing
    // would leave every pixel counted as wrong.
    screen.Clear(Color(0, 0, 0, 255));
    EXPECT_TRUE(standin::calls.empty());
    std::size_t wrong = 0;
    for (int i = 0; i < 640 * 480; ++i) wrong += screen.pixels[i] != Color(0, 0, 0, 255);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(ScreenTest, ClearWithoutBufferSetsDrawColourChannelsThenClearsRenderer)
{
    Opened(false);
    screen.Clear(Color(0x44112233u));  // alpha 0x44, red 0x11, green 0x22, blue 0x33
    // The channels go out as red, green, blue, alpha in decimal: 0x11 is 17, 0x22 is 34, 0x33 is
    // 51 and 0x44 is 68. The extra parentheses around the list are needed because the macro would
    // otherwise split its arguments at the comma between the strings.
    EXPECT_EQ(standin::calls,
              (Calls{"SetRenderDrawColor(renderer, 17, 34, 51, 68)", "RenderClear(renderer)"}));
}

TEST_F(ScreenTest, PresentWithBufferUploadsWholeBufferCopiesThenPresents)
{
    Opened(true);
    screen.Present();
    // The pitch is the length of a row in bytes, 640 pixels * 4 = 2560. The upload must come
    // before the copy, or the frame shown would be the previous contents of the texture.
    EXPECT_EQ(standin::calls,
              (Calls{"UpdateTexture(texture, null, pixels, 2560)",
                     "RenderCopy(renderer, texture, null, null)", "RenderPresent(renderer)"}));
}

TEST_F(ScreenTest, PresentWithoutBufferOnlyPresents)
{
    Opened(false);
    screen.Present();
    EXPECT_EQ(standin::calls, Calls{"RenderPresent(renderer)"});
}

TEST_F(ScreenTest, CloseWithBufferDestroysTextureRendererWindowThenQuits)
{
    Opened(true);
    screen.Close();
    // Each object goes before the one it was made from: the texture belongs to the renderer and
    // the renderer to the window. SDL frees a renderer's textures along with it, so destroying the
    // texture afterwards would use a dead handle.
    EXPECT_EQ(standin::calls, (Calls{"DestroyTexture(texture)", "DestroyRenderer(renderer)",
                                     "DestroyWindow(window)", "Quit()"}));
    EXPECT_EQ(screen.pixels, nullptr);
}

TEST_F(ScreenTest, CloseWithoutBufferDestroysNoTexture)
{
    Opened(false);
    screen.Close();
    EXPECT_EQ(standin::calls,
              (Calls{"DestroyRenderer(renderer)", "DestroyWindow(window)", "Quit()"}));
}

// Calls out of order end the program with one line naming the call to make
// first, before any media call of their own: the calls the stand-in lists on
// standard error are those of the steps before, if any.
TEST_F(ScreenTest, CallsOutOfOrderEndWithOneLineBeforeAnyMediaCall)
{
    const std::string notOpen = " : the screen is not open (call Open first)\n";
    const std::string open = "Error in Screen::Open : already open (call Close first)\n";
    const Calls opened = {kOpenCalls.begin(), kOpenCalls.end()};
    Calls openedWithBuffer = opened;
    openedWithBuffer.push_back("CreateTexture(renderer, 0x16362004, 0, 640, 480)");
    const Calls closed = {"DestroyRenderer(renderer)", "DestroyWindow(window)", "Quit()"};
    Calls openedAndClosed = opened;
    openedAndClosed.insert(openedAndClosed.end(), closed.begin(), closed.end());
    // A sequence of calls with the line it must end on. The sequence is stored as a function
    // because it ends the process and so has to run in a child.
    struct Case {
        const char* what;
        std::function<void()> calls;
        std::string line;
        Calls before;  // media calls made before the line
    };
    auto open640 = [] { screen.Open("Bresenham circle", 640, 480); };
    const Case cases[] = {
        {"CreateBuffer before Open",
         [] { screen.CreateBuffer(); },
         "Error in Screen::CreateBuffer" + notOpen,
         {}},
        {"Clear before Open",
         [] { screen.Clear(Color(1, 2, 3)); },
         "Error in Screen::Clear" + notOpen,
         {}},
        {"Present before Open", [] { screen.Present(); }, "Error in Screen::Present" + notOpen, {}},
        {"CreateBuffer after Close",
         [&] {
             open640();
             screen.Close();
             screen.CreateBuffer();
         },
         "Error in Screen::CreateBuffer" + notOpen, openedAndClosed},
        {"Clear after Close",
         [&] {
             open640();
             screen.Close();
             screen.Clear(Color(1, 2, 3));
         },
         "Error in Screen::Clear" + notOpen, openedAndClosed},
        {"Present after Close",
         [&] {
             open640();
             screen.Close();
             screen.Present();
         },
         "Error in Screen::Present" + notOpen, openedAndClosed},
        {"Open while open",
         [&] {
             open640();
             open640();
         },
         open, opened},
        {"big pixels while open",
         [&] {
             open640();
             screen.Open("Bresenham circle", 320, 240, 2);
         },
         open, opened},
        {"Open while open with a buffer",
         [&] {
             open640();
             screen.CreateBuffer();
             screen.Open("Bresenham circle", 320, 240, 1);
         },
         open, openedWithBuffer},
        {"a bad size while open",
         [&] {
             // Being open is checked before the size: 0 by 0 is refused elsewhere with a line of
             // its own, but here the answer is "already open".
             open640();
             screen.Open("Bresenham circle", 0, 0);
         },
         open, opened},
    };
    for (const Case& c : cases) {
        // Each sequence needs a screen that is not yet open, so the table relies on the child's
        // changes never reaching this process.
        const ChildResult child = RunInChild(c.calls);
        EXPECT_TRUE(child.exited && child.status == 1) << c.what << ": " << child.out;
        EXPECT_EQ(child.out, c.line) << c.what;
        // The recorded calls are compared as a whole, one per line, so a media call made by the
        // refused operation, or any cleanup call after it, would fail the test.
        std::string before;
        for (const std::string& call : c.before) before += call + "\n";
        EXPECT_EQ(child.err, before) << c.what;
    }
}

// What does nothing out of order does nothing at all: no media call.
TEST_F(ScreenTest, CloseSetVsyncAndTheWindowCallsDoNothingBeforeOpenAndAfterClose)
{
    // The order false, then true matters: once the second pass has run, the screen can no longer
    // stand for one that was never opened.
    for (bool opened : {false, true}) {
        if (opened) {
            Opened(true);
            screen.Close();
            EXPECT_EQ(screen.pixels, nullptr);
        }
        // In the second pass this drops the calls of the opening Close, leaving only those made
        // below.
        standin::calls.clear();
        screen.Close();
        // The result is false for switching on and for switching off alike, so it does not simply
        // echo the requested state.
        EXPECT_FALSE(screen.SetVsync(true));
        EXPECT_FALSE(screen.SetVsync(false));
        screen.SetResizable(true);
        EXPECT_FALSE(screen.SetFullscreen(true));
        screen.ShowCursor(false);
        screen.SetTitle("late");
        EXPECT_EQ(standin::calls, Calls{}) << (opened ? "after Close" : "before Open");
    }
    Opened(false);
    EXPECT_EQ(screen.renderer, standin::renderer) << "and Open again after Close";
    screen.Close();
}

TEST_F(ScreenTest, SetPixelAndGetPixelMeetAtTheIndex)
{
    Opened(true);
    screen.SetPixel(639, 479, Color(1, 2, 3, 4));
    // This is index 640. With x and y swapped the write would land on index 1 instead, which the
    // corner pixel alone, checked below against the raw buffer, is less direct in showing.
    screen.SetPixel(0, 1, Color(5, 6, 7, 8));
    EXPECT_EQ(screen.pixels[640 * 480 - 1], Color(1, 2, 3, 4));
    EXPECT_EQ(screen.GetPixel(0, 1), Color(5, 6, 7, 8));
    // The neighbour must still hold its starting value. Color(0u) is the packed word zero, alpha
    // included, while Color() has alpha 255 and would not match.
    EXPECT_EQ(screen.GetPixel(1, 1), Color(0u));
}

// A buffer without pixels (the fields set by hand: Open refuses such sizes)
// is left alone by Clear.
TEST_F(ScreenTest, DegenerateSizesMakeAnEmptyBufferThatClearLeavesAlone)
{
    const struct {
        int width, height;
    } sizes[] = {{0, 480}, {640, 0}, {-640, 480}, {640, -1}};
    for (const auto& size : sizes) {
        // Open needs a valid size, so it gets 1 by 1 and the fields are changed afterwards. A
        // negative side gives a negative product, -640 * 480 = -307200, which must not be taken as
        // a huge unsigned count. Closing at the end of each round is required, since Open refuses
        // a screen that is already open.
        screen.Open("Bresenham circle", 1, 1);
        screen.width = size.width;
        screen.height = size.height;
        screen.CreateBuffer();
        screen.Clear(Color(255, 255, 255, 255));  // must write nothing
        screen.Close();
    }
}

// Each checked operation's failure ends the program with its own text, and
// nothing runs after it: the failing call is the last one made.
TEST_F(ScreenTest, EachCheckedFailureEndsTheRunAtThatCall)
{
    const char* operations[] = {
        "Init",        "CreateWindow",  "CreateRenderer", "SetRenderDrawColor",
        "RenderClear", "CreateTexture", "UpdateTexture",  "RenderCopy"};
    for (const char* operation : operations) {
        // Clear runs before CreateBuffer on purpose: with a buffer it makes no media call, and the
        // failures of SetRenderDrawColor and RenderClear would never be reached. CreateBuffer then
        // leads Present through UpdateTexture and RenderCopy.
        ChildResult child = RunInChild([&] {
            standin::failing = std::string("CSDL::") + operation;
            screen.Open("Bresenham circle", 640, 480);
            screen.Clear(Color(0, 0, 0, 255));
            screen.CreateBuffer();
            screen.Present();
            screen.Close();
        });
        EXPECT_TRUE(child.exited);
        EXPECT_EQ(child.status, 1) << operation;
        EXPECT_EQ(child.out, std::string("Error in CSDL::") + operation + " : stand-in failure\n");
        // The search starts just before the final newline and so finds the end of the line before
        // the last. With a single line, as when Init fails, nothing is found, and npos + 1 wraps
        // to 0, which takes the whole text.
        std::string lastCall = child.err.substr(child.err.rfind('\n', child.err.size() - 2) + 1);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the line begins with the name. The opening parenthesis keeps a longer name with the same
        // beginning from matching.
        EXPECT_EQ(lastCall.rfind(std::string(operation) + "(", 0), 0u)
            << operation << " was followed by " << lastCall;
    }
}

TEST_F(ScreenTest, ScaledOpenMakesTheWindowScaleTimesLargerAndMapsTheBufferOntoIt)
{
    screen.Open("Bresenham circle", 320, 240, 3);
    EXPECT_EQ(
        standin::calls,
        (Calls{"Init(0x21)",
               "CreateWindow(Bresenham circle, 0x1fff0000, 0x1fff0000, 960, 720, 0x4)",
               "CreateRenderer(window, -1, 0x2)", "SetHint(SDL_RENDER_SCALE_QUALITY, nearest)",
               "RenderSetLogicalSize(renderer, 320, 240)"}));
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    screen.Close();
    standin::Reset();
    screen.Open("Bresenham circle", 640, 480, 1);
    EXPECT_EQ(standin::calls, kOpenCalls) << "scale 1 is the three-argument Open";
    screen.Close();
    standin::Reset();
    // INT_MAX / 2 is 1073741823, and doubled it gives 2147483646, one below the largest int.
    screen.Open("Bresenham circle", INT_MAX / 2, 1, 2);  // the widest window an int holds
    EXPECT_EQ(standin::calls.at(1),
              "CreateWindow(Bresenham circle, 0x1fff0000, 0x1fff0000, 2147483646, 2, 0x4)");
}

// Sizes and scales no window can have end the program with their own line
// before any media call, in either form of Open (the stand-in lists the calls
// made on standard error).
TEST_F(ScreenTest, OpenRefusesBadSizesAndScalesBeforeAnyMediaCall)
{
    struct OpenCase {
        int width, height, scale;
        const char* line;
    };
    const char* const sizes = "the width and height must be 1 or more";
    const char* const scales = "the scale must be 1 or more";
    // The limits are taken one step past what fits: (INT_MAX / 2 + 1) * 2 is 2147483648 and
    // (INT_MAX / 3 + 1) * 3 is 2147483649, both above 2147483647. In the row with INT_MAX as width
    // and scale the height overflows too, and the line about the width is the one expected.
    const OpenCase cases[] = {
        {320, 240, 0, scales},
        {320, 240, -1, scales},
        {320, 240, INT_MIN, scales},
        {0, 240, 3, sizes},
        {320, 0, 1, sizes},
        {0, 240, 1, sizes},
        {-5, 240, 1, sizes},
        {320, -1, 1, sizes},
        {INT_MIN, INT_MIN, 1, sizes},
        {-320, 240, 2, sizes},
        {320, INT_MIN, 2, sizes},
        {INT_MAX / 2 + 1, 240, 2, "the scaled width is too large for an int"},
        {INT_MAX, 240, INT_MAX, "the scaled width is too large for an int"},
        {320, INT_MAX / 3 + 1, 3, "the scaled height is too large for an int"},
        {1, INT_MAX, 2, "the scaled height is too large for an int"},
    };
    for (const OpenCase& c : cases) {
        // Scale 1 through the three-argument form as well: the same check.
        ChildResult child = RunInChild([&] {
            if (c.scale == 1)
                screen.Open("Bresenham circle", c.width, c.height);
            else
                screen.Open("Bresenham circle", c.width, c.height, c.scale);
        });
        const std::string where = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                  " at " + std::to_string(c.scale);
        EXPECT_EQ(child.status, 1) << where;
        EXPECT_EQ(child.out, std::string("Error in Screen::Open : ") + c.line + "\n") << where;
        EXPECT_EQ(child.err, "") << where << ": media calls were made";
    }
}

TEST_F(ScreenTest, FailedBufferAllocationEndsWithOneLine)
{
    ChildResult child = RunInChild([] {
        // Each side fits an int, so Open accepts the size, but the product is 2^40 pixels. The
        // byte count therefore has to be worked out in a wider type for the allocation to fail as
        // it should.
        screen.Open("Bresenham circle", 1 << 20, 1 << 20);  // 4 TiB of pixels
        screen.CreateBuffer();
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Error in Screen::CreateBuffer : out of memory\n");
}

TEST_F(ScreenTest, DebugBuildsAssertPixelCoordinates)
{
#ifdef NDEBUG
    GTEST_SKIP() << "coordinates are unchecked in release builds";
#else
    Opened(true);
    // Column 640 of row 0 would be index 640, a real pixel at the start of row 1, so x has to be
    // checked by itself and not just the index. The empty pattern accepts any message, and each
    // death happens in a child process, leaving this screen open for TearDown.
    EXPECT_DEATH(screen.SetPixel(640, 0, Color()), "");
    EXPECT_DEATH(screen.GetPixel(0, -1), "");
#endif
}

}  // namespace
