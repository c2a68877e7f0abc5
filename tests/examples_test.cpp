// Programs of one's own in a real X server: big pixels (a small buffer
// shown scaled, clicks in buffer pixels) and the sketch example driven by
// XTest, whose saved picture must be what its drawing calls draw.
#include "display/blit.h"
#include "display/ellipse.h"
#include "display/flood_fill.h"
#include "display/font.h"
#include "display/image.h"
#include "display/polygon.h"
#include "display/raster.h"
#include "display/text.h"
#include "game/tile_map.h"
#include "tests/support/png.h"
#include "tests/support/program_ends.h"
#include "tests/support/raster_reference.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Xserver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
        ASSERT_TRUE(client.Ok());
        ASSERT_TRUE(client.HasXTest());
    }

    static void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

    XvfbServer server;
    XClient client{server.Name()};
};

// Under Xvfb, whose OpenGL is Mesa's software rasterizer, the software
// renderer presents unless OpenGL is asked for; both show exact squares.
TEST_F(Xserver, BigPixelsAreExactSquaresAndClicksArriveInBufferPixels)
{
    struct PathCase {
        int scale;
        const char* driver;  // SDL_RENDER_DRIVER, null for unset
        const char* renderer;
    };
    const PathCase cases[] = {
        {1, nullptr, "software"}, {3, nullptr, "software"}, {5, nullptr, "software"},
        {1, "opengl", "opengl"},  {3, "opengl", "opengl"},  {3, "software", "software"},
    };
    for (const PathCase& c : cases) {
        const std::string where = std::to_string(c.scale) + (c.driver ? c.driver : " default");
        ChildProgram program(BC_BIG_PIXELS, {std::to_string(c.scale)},
                             {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER",
                              c.driver ? std::string("SDL_RENDER_DRIVER=") + c.driver
                                       : std::string("SDL_RENDER_DRIVER")});
        ASSERT_TRUE(WaitForOutput(program, "ready\n")) << where << program.Err();
        EXPECT_NE(program.Out().find(std::string("renderer ") + c.renderer + "\n"),
                  std::string::npos)
            << where << ": " << program.Out();
        int width = 0, height = 0;
        const std::vector<std::uint32_t> shot =
            client.CaptureSettled("Big pixels", width, height, std::chrono::seconds(10));
        ASSERT_EQ(width, 4 * c.scale) << where;
        ASSERT_EQ(height, 3 * c.scale) << where;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int bx = x / c.scale, by = y / c.scale;
                const std::uint32_t want = std::uint32_t(40 + 60 * bx) << 16 |
                                           std::uint32_t(60 + 80 * by) << 8 |
                                           std::uint32_t(200 - 15 * (bx + 4 * by));
                ASSERT_EQ(shot[std::size_t(x + y * width)], want)
                    << where << ": window pixel " << x << "," << y;
            }
        const XWindowId window = client.CurrentWindow("Big pixels");
        client.Focus(window);
        client.Click(window, 12 * c.scale / 5, 7 * c.scale / 5, 1);
        const std::string click = "click " + std::to_string(12 * c.scale / 5 / c.scale) + " " +
                                  std::to_string(7 * c.scale / 5 / c.scale) + "\n";
        EXPECT_TRUE(WaitForOutput(program, click)) << where << program.Out();
        EXPECT_TRUE(CloseAndWait(client, program, "Big pixels", std::chrono::seconds(5)));
        EXPECT_EQ(program.status(), 0) << where;
    }
}

// Replays the sketch's logged calls ("line x1 y1 x2 y2 0 0 colour", ...) on
// a 320 x 240 canvas: the paper above, cleared to the sketch's paper colour,
// and the latest status line in the strip of 14 rows below it.
std::vector<std::uint32_t> Replay(const std::string& log)
{
    raster_reference::GuardedScreen canvas(320, 240);
    const Canvas paper = screen.Canvas().Region(0, 0, 320, 226);
    const Canvas strip = screen.Canvas().Region(0, 226, 320, 14);
    Clear(paper, Color(250, 248, 240, 255));
    std::istringstream lines(log);
    std::string call;
    while (lines >> call) {
        if (call == "status") {
            unsigned swatch = 0;
            lines >> std::hex >> swatch >> std::dec;
            std::string text;
            std::getline(lines, text);
            Clear(strip, Color(40, 44, 52, 255));
            FillRect(strip, 2, 3, 10, 11, Color(swatch));
            DrawText(strip, 14, 1, text.substr(1), Color(230, 230, 220, 255));
            continue;
        }
        if (call == "size" || call == "width" || call == "saved" || call == "ready") {
            std::string rest;
            std::getline(lines, rest);
            continue;
        }
        if (call == "clear") {
            Clear(paper, Color(250, 248, 240, 255));
            continue;
        }
        if (call == "text") {  // "text x y size 0 0 0 colour TEXT", size 0: the built-in font
            int x = 0, y = 0, size = 0, unused = 0;
            unsigned colour = 0;
            lines >> x >> y >> size >> unused >> unused >> unused >> std::hex >> colour >> std::dec;
            std::string text;
            std::getline(lines, text);
            Font font;
            TextOptions options;
            if (size > 0) {
                EXPECT_TRUE(font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size))
                    << font.Error();
                options.font = &font;
            }
            DrawText(paper, x, y, text.substr(1), Color(colour), options);
            continue;
        }
        if (call == "polygon") {  // "polygon N x1 y1 ... xN yN colour"
            std::size_t n = 0;
            lines >> n;
            std::vector<Point> corners(n);
            for (Point& q : corners) lines >> q.x >> q.y;
            unsigned colour = 0;
            lines >> std::hex >> colour >> std::dec;
            FillPolygon(paper, corners.data(), int(n), Color(colour));
            continue;
        }
        int v[6];
        unsigned colour = 0;
        for (int& n : v) lines >> n;
        lines >> std::hex >> colour >> std::dec;
        const Color c(colour);
        if (call == "dot") FillRect(paper, v[0], v[1], v[0] + 1, v[1] + 1, c);
        if (call == "line") DrawLine(paper, v[0], v[1], v[2], v[3], c);
        if (call == "disc") FillCircle(paper, v[0], v[1], v[2], c);
        if (call == "triangle") FillTriangle(paper, v[0], v[1], v[2], v[3], v[4], v[5], c);
        if (call == "thickline") DrawThickLine(paper, v[0], v[1], v[2], v[3], v[4], c);
        if (call == "ellipse") DrawEllipse(paper, v[0], v[1], v[2], v[3], v[4], c);
        if (call == "fill") FloodFill(paper, v[0], v[1], c);
    }
    std::vector<std::uint32_t> out(std::size_t(320) * 240);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = screen.pixels[i].argb;
    return out;
}

// The sketch run with --log in a folder of its own (removed however the
// test ends), where S saves sketch.png; its window focused.
class SketchRun : public Xserver {
protected:
    void StartSketch(const std::string& prefix)
    {
        temporary = std::make_unique<TempFolder>(prefix);
        folder = temporary->path();
        ASSERT_FALSE(folder.empty());
        sketch = std::make_unique<ChildProgram>(
            "/bin/sh",
            std::vector<std::string>{"-c", "cd '" + folder + "' && exec '" + BC_SKETCH + "' --log"},
            std::vector<std::string>{"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
        ASSERT_TRUE(WaitForOutput(*sketch, "ready\n")) << sketch->Err();
        window = client.CurrentWindow("Sketch");
        ASSERT_NE(window, 0u);
        client.Focus(window);
    }

    // S, then Escape: the picture saved and the program ended well; with a
    // `shot` path, the window as it is once saved is written there too.
    void SaveAndQuit(const char* shot = nullptr)
    {
        ASSERT_TRUE(client.Tap("s"));
        ASSERT_TRUE(WaitForOutput(*sketch, "saved " + folder + "/sketch.png\n")) << sketch->Out();
        if (shot != nullptr) {
            int w = 0, h = 0;
            const std::vector<std::uint32_t> pixels =
                client.CaptureSettled("Sketch", w, h, std::chrono::seconds(10));
            EXPECT_TRUE(!pixels.empty() && WritePng(shot, pixels, w, h)) << shot;
        }
        EndWithEscape(client, *sketch);
    }

    // The saved picture, which must be what the logged calls draw.
    void ReadSavedAsLogged(const std::string& log, std::vector<std::uint32_t>& saved) const
    {
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng(folder + "/sketch.png", saved, w, h));
        ASSERT_EQ(w, 320);
        ASSERT_EQ(h, 240);
        EXPECT_TRUE(saved == Replay(log)) << "the saved picture differs from the logged calls\n"
                                          << log;
    }

    std::unique_ptr<TempFolder> temporary;
    std::string folder;
    std::unique_ptr<ChildProgram> sketch;
    XWindowId window = 0;
};

TEST_F(SketchRun, TheSketchSavesWhatItsDragWheelAndClickDrew)
{
    ASSERT_NO_FATAL_FAILURE(StartSketch("bc-sketch"));
    ChildProgram& program = *sketch;
    // Colour 2, a drag from buffer (10, 10) to (50, 30) at scale 3.
    ASSERT_TRUE(client.Tap("2"));
    client.Press(window, 31, 31, 1);
    Pause();
    client.MoveTo(window, 91, 61);
    Pause();
    client.MoveTo(window, 151, 91);
    Pause();
    client.Release(1);
    Pause();
    // One wheel step up, then a right-click at buffer (100, 80): a disc of 13.
    client.Click(window, 301, 241, 4);
    ASSERT_TRUE(WaitForOutput(program, "size 13\n")) << program.Out();
    client.Click(window, 301, 241, 3);
    ASSERT_TRUE(WaitForOutput(program, "disc 100 80 13")) << program.Out();
    // A triangle in colour 3.
    ASSERT_TRUE(client.Tap("t"));
    ASSERT_TRUE(client.Tap("3"));
    client.Click(window, 601, 421, 3);
    ASSERT_TRUE(WaitForOutput(program, "triangle 200 127")) << program.Out();
    // The brush: two wheel steps make it 3 wide, a drag draws capsules; then
    // an ellipse with that outline at buffer (60, 150).
    ASSERT_TRUE(client.Tap("l"));
    client.Click(window, 301, 241, 4);
    client.Click(window, 301, 241, 4);
    ASSERT_TRUE(WaitForOutput(program, "width 3\n")) << program.Out();
    client.Press(window, 31, 361, 1);
    Pause();
    client.MoveTo(window, 121, 391);
    Pause();
    client.Release(1);
    Pause();
    ASSERT_TRUE(WaitForOutput(program, "thickline 10 120 40 130 3")) << program.Out();
    ASSERT_TRUE(client.Tap("e"));
    client.Click(window, 181, 451, 3);
    ASSERT_TRUE(WaitForOutput(program, "ellipse 60 150 19 13 3")) << program.Out();
    // scripts/pictures takes the guide's picture of the sketch from here.
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit(std::getenv("BC_SKETCH_SHOT")));

    const std::string log = program.Out();
    EXPECT_NE(log.find("dot 10 10 0 0 0 0 ffdc322f\n"), std::string::npos) << log;
    EXPECT_NE(log.find("status ff268bd2 blue  triangle  size 13\n"), std::string::npos) << log;
    EXPECT_NE(log.find("status ff268bd2 blue  brush  width 3\n"), std::string::npos) << log;
    EXPECT_NE(log.find("status ff268bd2 blue  ellipse  size 13\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 50 30 0 0 ffdc322f\n"), std::string::npos)
        << "the stroke ends at (50, 30)\n"
        << log;
    std::vector<std::uint32_t> saved;
    ASSERT_NO_FATAL_FAILURE(ReadSavedAsLogged(log, saved));
}

// P, three right-clicks and Enter fill a triangle; F and a right-click
// inside a closed outline flood it, and one outside floods the paper around
// it, up to the status strip and no further.
TEST_F(SketchRun, TheSketchFillsPolygonsAndFloods)
{
    ASSERT_NO_FATAL_FAILURE(StartSketch("bc-sketch-regions"));
    ChildProgram& program = *sketch;
    // Corners at buffer (20, 20), (120, 30) and (60, 110), in colour 3.
    ASSERT_TRUE(client.Tap("3"));
    ASSERT_TRUE(client.Tap("p"));
    ASSERT_TRUE(WaitForOutput(program, "polygon  0 corners\n")) << program.Out();
    // One click a frame: each waits for the status line it brings.
    client.Click(window, 61, 61, 3);
    ASSERT_TRUE(WaitForOutput(program, "polygon  1 corner\n")) << program.Out();
    client.Click(window, 361, 91, 3);
    ASSERT_TRUE(WaitForOutput(program, "polygon  2 corners\n")) << program.Out();
    client.Click(window, 181, 331, 3);
    ASSERT_TRUE(WaitForOutput(program, "polygon  3 corners\n")) << program.Out();
    ASSERT_TRUE(client.Tap("Return"));
    ASSERT_TRUE(WaitForOutput(program, "polygon 3 20 20 120 30 60 110 ff268bd2\n"))
        << program.Out();
    // A closed outline of four lines in colour 2 (a square, 200..260 by
    // 40..100), flooded inside in colour 4, then the paper in colour 5.
    ASSERT_TRUE(client.Tap("2"));
    const Point square[] = {{200, 40}, {260, 40}, {260, 100}, {200, 100}, {200, 40}};
    client.Press(window, square[0].x * 3 + 1, square[0].y * 3 + 1, 1);
    Pause();
    for (const Point corner : square) {
        client.MoveTo(window, corner.x * 3 + 1, corner.y * 3 + 1);
        Pause();
    }
    client.Release(1);
    Pause();
    ASSERT_TRUE(client.Tap("f"));
    ASSERT_TRUE(client.Tap("4"));
    ASSERT_TRUE(WaitForOutput(program, "green  fill\n")) << program.Out();
    client.Click(window, 691, 211, 3);
    ASSERT_TRUE(WaitForOutput(program, "fill 230 70 0 0 0 0 ff859900\n")) << program.Out();
    ASSERT_TRUE(client.Tap("5"));
    client.Click(window, 901, 601, 3);
    ASSERT_TRUE(WaitForOutput(program, "fill 300 200 0 0 0 0 ffb58900\n")) << program.Out();
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    const std::string log = program.Out();
    std::vector<std::uint32_t> saved;
    ASSERT_NO_FATAL_FAILURE(ReadSavedAsLogged(log, saved));
    // The square's inside is colour 4, the paper outside it colour 5, the
    // status strip its own colour.
    EXPECT_EQ(saved[230 + 70 * 320] & 0xFFFFFFu, 0x859900u);
    EXPECT_EQ(saved[300 + 200 * 320] & 0xFFFFFFu, 0xB58900u);
    EXPECT_EQ(saved[310 + 230 * 320] & 0xFFFFFFu, 0x282C34u);
}

// X types a text: the keys type rather than choose tools, Backspace takes
// the last character back, Enter places the text at the pointer in DejaVu
// Sans, and Escape ends the typing without ending the program.
TEST_F(SketchRun, TheSketchTypesAndPlacesText)
{
    ASSERT_NO_FATAL_FAILURE(StartSketch("bc-sketch-text"));
    ChildProgram& program = *sketch;
    ASSERT_TRUE(client.Tap("2"));
    ASSERT_TRUE(client.Tap("x"));
    ASSERT_TRUE(WaitForOutput(program, "red  text  _\n")) << program.Out();
    // "To 3s" with a stray "c" taken back: neither 3, s nor c acts as a key.
    ASSERT_TRUE(client.Key("Shift_L", true));
    ASSERT_TRUE(client.Tap("t"));
    ASSERT_TRUE(client.Key("Shift_L", false));
    for (const char* key : {"o", "space", "3", "c", "BackSpace", "s"}) {
        Pause();
        ASSERT_TRUE(client.Tap(key));
    }
    ASSERT_TRUE(WaitForOutput(program, "red  text  To 3s_\n")) << program.Out();
    client.MoveTo(window, 91, 121);  // buffer (30, 40)
    Pause();
    ASSERT_TRUE(client.Tap("Return"));
    ASSERT_TRUE(WaitForOutput(program, "text 30 40 16 0 0 0 ffdc322f To 3s\n")) << program.Out();
    ASSERT_TRUE(client.Tap("Escape"));
    ASSERT_TRUE(WaitForOutput(program, "red  disc  size 12\n")) << program.Out();
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit());
    const std::string log = program.Out();
    EXPECT_EQ(log.find("clear\n"), std::string::npos) << log;
    std::vector<std::uint32_t> saved;
    ASSERT_NO_FATAL_FAILURE(ReadSavedAsLogged(log, saved));
    // The text is there, right of and below the pointer: inked pixels, some
    // of them wholly the colour.
    int inked = 0, whole = 0;
    for (int y = 40; y < 40 + 19; ++y)
        for (int x = 30; x < 90; ++x) {
            const std::uint32_t rgb = saved[std::size_t(y) * 320 + x] & 0xFFFFFFu;
            inked += rgb != 0xFAF8F0u;
            whole += rgb == 0xDC322Fu;
        }
    EXPECT_GT(inked, 100);
    EXPECT_GT(whole, 5);
}

// --help and a wrong argument are answered before any window is opened, so
// no display is needed.
TEST(SketchArguments, HelpPrintsTheUsageAndAnUnknownArgumentIsRefused)
{
    struct ArgumentCase {
        std::vector<std::string> args;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // the start of standard error
    };
    const ArgumentCase cases[] = {
        {{"--help"}, 0, "usage: sketch [--log] [--help]\n", ""},
        {{"-h"}, 0, "usage: sketch [--log] [--help]\n", ""},
        {{"--log", "--help"}, 0, "usage: sketch", ""},
        {{"--bogus"}, 2, "", "sketch: unknown argument '--bogus'\nusage: sketch"},
        {{"--log", "extra"}, 2, "", "sketch: unknown argument 'extra'\n"},
    };
    for (const ArgumentCase& c : cases) {
        ChildProgram program(BC_SKETCH, c.args, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        ASSERT_TRUE(program.Wait(std::chrono::seconds(5))) << c.args.back();
        EXPECT_EQ(program.status(), c.status) << c.args.back();
        EXPECT_EQ(program.Out().rfind(c.out, 0), 0u) << c.args.back() << ": " << program.Out();
        EXPECT_EQ(program.Err().rfind(c.err, 0), 0u) << c.args.back() << ": " << program.Err();
        EXPECT_EQ(program.Out().find("Escape") != std::string::npos, c.status == 0)
            << "the whole usage on standard output, only for --help";
    }
}

// The sprites example: sprites on its background in every mode, ten more
// for a click, a frame rate once a second, and Escape ends it cleanly.
TEST_F(Xserver, TheSpritesExampleBouncesSwitchesModesAndAddsSprites)
{
    ChildProgram program(BC_SPRITES, {"--log", BC_SPRITE_SHEET},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitForOutput(program, "ready\n")) << program.Err();
    const XWindowId window = client.CurrentWindow("Sprites");
    ASSERT_NE(window, 0u);
    client.Focus(window);
    // Sprite pixels: anything but the background, in many colours.
    auto spritePixels = [&](int& colours) {
        int w = 0, h = 0;  // the sprites never stop: one capture, not a settled one
        const std::vector<std::uint32_t> shot = client.Capture(window, w, h);
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        std::vector<std::uint32_t> seen;
        int count = 0;
        for (std::uint32_t p : shot) {
            if ((p & 0xFFFFFFu) == 0x101828u) continue;
            ++count;
            if (seen.size() < 64 && std::find(seen.begin(), seen.end(), p) == seen.end())
                seen.push_back(p);
        }
        colours = int(seen.size());
        return count;
    };
    int colours = 0;
    EXPECT_GT(spritePixels(colours), 20000) << "60 sprites of up to 32 x 32 pixels";
    EXPECT_GE(colours, 16);
    for (const char* key : {"a", "m", "b"}) {
        ASSERT_TRUE(client.Tap(key));
        const std::string mode = std::string(key) == "a"   ? "Add"
                                 : std::string(key) == "m" ? "Mask"
                                                           : "Blend";
        ASSERT_TRUE(WaitForOutput(program, "mode " + mode + "\n")) << program.Out();
        EXPECT_GT(spritePixels(colours), 20000) << mode;
    }
    // R stops the turning (plain Blit) and starts it again, S smooths it.
    for (const auto& [key, line] : {std::pair<const char*, const char*>{"r", "turning off\n"},
                                    {"r", "turning on\n"},
                                    {"s", "smooth on\n"}}) {
        ASSERT_TRUE(client.Tap(key));
        ASSERT_TRUE(WaitForOutput(program, line)) << program.Out();
        EXPECT_GT(spritePixels(colours), 20000) << line;
    }
    client.Click(window, 320, 240, 1);
    ASSERT_TRUE(WaitForOutput(program, "sprites 70\n")) << program.Out();
    ASSERT_TRUE(WaitForOutput(program, "sprites, Blend\n", std::chrono::seconds(5)))
        << program.Out();
    EXPECT_NE(program.Out().find("fps "), std::string::npos) << program.Out();
    // The top-left label shows what the latest line printed (one frame after
    // the print), exactly as DrawText draws it on its own background.
    auto labelShown = [&](std::string& label) {
        // "fps 59.9, 70 sprites, Blend\n" printed, "fps 59.9  70 sprites  Blend" shown.
        const std::string& out = program.Out();
        const std::size_t at = out.rfind("fps "), end = out.find('\n', at);
        if (at == std::string::npos || end == std::string::npos) return false;
        label = out.substr(at, end - at);
        for (std::size_t comma = label.find(", "); comma != std::string::npos;
             comma = label.find(", "))
            label.replace(comma, 2, "  ");
        TextOptions options;
        options.fillBackground = true;
        options.background = Color(0, 0, 0);
        const Size size = TextSize(label, options);
        Image want(size.width, size.height);
        DrawText(want.Canvas(), 0, 0, label, Color(230, 235, 245), options);
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot = client.Capture(window, w, h);
        if (w != 640 || h != 480) return false;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                if ((shot[std::size_t(4 + x) + std::size_t(4 + y) * std::size_t(w)] & 0xFFFFFFu) !=
                    (want.Pixels()[x + y * size.width].argb & 0xFFFFFFu))
                    return false;
        return true;
    };
    std::string label;
    const auto labelDeadline = Clock::now() + std::chrono::seconds(3);
    bool shown = labelShown(label);
    while (!shown && Clock::now() < labelDeadline) {
        program.Ended(std::chrono::milliseconds(20));  // keeps its output read
        shown = labelShown(label);
    }
    EXPECT_TRUE(shown) << "no label \"" << label << "\" in the top-left corner";
    EXPECT_NE(label.find(" 70 sprites  Blend"), std::string::npos) << label;
    // scripts/pictures takes the README's picture of the sprites from here.
    if (const char* shot = std::getenv("BC_SPRITES_SHOT")) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels = client.Capture(window, w, h);
        EXPECT_TRUE(!pixels.empty() && WritePng(shot, pixels, w, h)) << shot;
    }
    EndWithEscape(client, program);
}

// `program --help` prints its usage and exits 0; `program --bogus` exits 2,
// its standard error the bad argument and then the usage.
void HelpAndABadArgument(const char* program, const std::string& name)
{
    ChildProgram help(program, {"--help"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(help.Wait(std::chrono::seconds(5)));
    EXPECT_EQ(help.status(), 0);
    EXPECT_NE(help.Out().find("usage: " + name), std::string::npos) << help.Out();
    ChildProgram bad(program, {"--bogus"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(bad.Wait(std::chrono::seconds(5)));
    EXPECT_EQ(bad.status(), 2);
    EXPECT_EQ(bad.Err().rfind(name + ": bad argument '--bogus'\nusage: " + name, 0), 0u)
        << bad.Err();
}

TEST(SpritesExample, HelpAndBadArguments)
{
    ASSERT_NO_FATAL_FAILURE(HelpAndABadArgument(BC_SPRITES, "sprites"));
    ChildProgram missing(BC_SPRITES, {"/nonexistent/sheet.png"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(missing.Wait(std::chrono::seconds(5)));
    EXPECT_EQ(missing.status(), 1);
    EXPECT_NE(missing.Err().find("sprites: cannot load /nonexistent/sheet.png"), std::string::npos)
        << missing.Err();
}

// The tiles example: the level as TileMap draws it through the camera's
// view, the box's standing cell and the reset button; the box stopped by a
// pillar, the ceiling and the far wall, the view scrolled to the end, the box
// walked by the mouse to the world point under it there, and the button.
TEST_F(Xserver, TheTilesExampleScrollsStopsTheBoxAtWallsAndWalksItToTheMouse)
{
    TileMap level;
    ASSERT_TRUE(level.Load(BC_TILES_LEVEL)) << level.Error();
    Image box;
    ASSERT_TRUE(box.Load(BC_TILES_BOX)) << box.Error();
    const Canvas standing = box.Canvas().Region(0, 0, 12, 14);
    // The level is 120 x 30 tiles of 16: as high as the window, so the view
    // only ever moves across. What the window must show with the view's left
    // edge at viewX: the level at either frame of its coin (250 ms each), the
    // box standing at (x, y) of the level, the button on top.
    auto matches = [&](int viewX, int x, int y, std::string& why) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> shot = client.Capture(client.CurrentWindow("Tiles"), w, h);
        if (w != 640 || h != 480) {
            why = "a window of " + std::to_string(w) + "x" + std::to_string(h);
            return false;
        }
        Image frames[2] = {Image(640, 480), Image(640, 480)};
        for (int f = 0; f < 2; ++f) {
            const Canvas view = frames[f].Canvas().With(DrawMode::Blend).Offset(viewX, 0);
            Clear(frames[f].Canvas(), Color(110, 170, 230));
            level.DrawAll(view, std::int64_t(f) * 250);
            Blit(frames[f].Canvas().With(DrawMode::Blend), x - viewX, y, standing);
            FillRect(frames[f].Canvas(), 552, 8, 632, 32, Color(250, 240, 200));
            DrawRect(frames[f].Canvas(), 552, 8, 631, 31, Color(60, 50, 30));
            DrawText(frames[f].Canvas(), 572, 16, "reset", Color(60, 50, 30));
        }
        int wrong = 0;
        for (int i = 0; i < 640 * 480; ++i)
            if (shot[std::size_t(i)] != (frames[0].Pixels()[i].argb & 0xFFFFFFu) &&
                shot[std::size_t(i)] != (frames[1].Pixels()[i].argb & 0xFFFFFFu))
                ++wrong;
        why = std::to_string(wrong) + " pixels differ";
        return wrong == 0;
    };
    // The window catches up within a few frames.
    auto shows = [&](int viewX, int x, int y) {
        std::string why;
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        while (!matches(viewX, x, y, why) && Clock::now() < deadline) Pause();
        return ::testing::AssertionResult(matches(viewX, x, y, why)) << why;
    };
    ChildProgram program(BC_TILES, {"--log", BC_TILES_LEVEL},
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitForOutput(program, "ready\n")) << program.Err();
    const XWindowId window = client.CurrentWindow("Tiles");
    ASSERT_NE(window, 0u);
    client.Focus(window);
    EXPECT_TRUE(shows(0, 40, 380));
    // A pillar at column 18, the ceiling (row 0), the wall at column 119.
    ASSERT_TRUE(client.Key("Right", true));
    ASSERT_TRUE(WaitForOutput(program, "blocked right at 276,380\n")) << program.Out();
    ASSERT_TRUE(client.Key("Right", false));
    ASSERT_TRUE(client.Key("Up", true));
    ASSERT_TRUE(WaitForOutput(program, "blocked up at 276,16\n")) << program.Out();
    ASSERT_TRUE(client.Key("Up", false));
    ASSERT_TRUE(client.Key("Shift_L", true));
    ASSERT_TRUE(client.Key("Right", true));
    ASSERT_TRUE(WaitForOutput(program, "blocked right at 1892,16\n")) << program.Out();
    ASSERT_TRUE(client.Key("Right", false));
    ASSERT_TRUE(client.Key("Shift_L", false));
    // The view held at the level's right end: 1920 - 640.
    ASSERT_TRUE(WaitForOutput(program, "view 1280\n")) << program.Out();
    EXPECT_TRUE(shows(1280, 1892, 16));
    // The mouse held at window pixel (500, 300) is the world's (1780, 300):
    // the box's middle walks there, the view staying at the end.
    client.Press(window, 500, 300, 1);
    ASSERT_TRUE(WaitForOutput(program, "stopped at 1774,293\n")) << program.Out();
    client.Release(1);
    EXPECT_TRUE(shows(1280, 1774, 293));
    // The button puts the box back at the start and the view follows it.
    client.Click(window, 592, 20, 1);
    ASSERT_TRUE(WaitForOutput(program, "reset\n")) << program.Out();
    EXPECT_TRUE(shows(0, 40, 380));
    EndWithEscape(client, program);
}

TEST(TilesExample, HelpAndBadArguments)
{
    ASSERT_NO_FATAL_FAILURE(HelpAndABadArgument(BC_TILES, "tiles"));
    ChildProgram missing(BC_TILES, {"/nonexistent/level.tmx"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(missing.Wait(std::chrono::seconds(5)));
    EXPECT_EQ(missing.status(), 1);
    EXPECT_EQ(missing.Err(), "tiles: /nonexistent/level.tmx: missing (no such file)\n");
    // The box's sheet is looked for beside the program, not beside the level
    // or in the current folder: a copy of the program alone says so.
    const TempFolder folder("bc-tiles");
    const std::string copy = folder.path() + "/tiles";
    {
        std::ifstream in(BC_TILES, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    ChildProgram alone(copy, {BC_TILES_LEVEL}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(alone.Wait(std::chrono::seconds(5)));
    EXPECT_EQ(alone.status(), 1);
    EXPECT_EQ(alone.Err(),
              "tiles: cannot load " + folder.path() + "/box.png: missing (no such file)\n");
}

}  // namespace
