// Sketch: a small drawing program on a 320 x 240 buffer shown at 3x in a
// window of any size, with a status line (colour, shape, size) along the
// bottom.
//
//   left-drag        draw lines          right-click   place a shape
//   fingers          draw lines, each its own
//   wheel            shape size, or the brush's width after L
//   O / T / E        disc / triangle / ellipse (the wheel sets their size)
//   L                the brush: the wheel sets its width, for thick lines
//   P                polygon: right-clicks add corners, Enter fills it
//   F                flood fill: right-click fills the area under it
//   X                text: type, Enter places it at the pointer, Escape ends
//                    typing (DejaVu Sans when installed, else the built-in font)
//   1 ... 6          colour              C             clear
//   S                save sketch.png     Escape        quit
//
// With --log it prints "ready" once its window is up and then every drawing
// call it makes, one a line, and each new status line as "status SWATCH
// TEXT", so that a test can make the same calls and compare pictures.
// --help prints the usage.
#include "display/ellipse.h"
#include "display/flood_fill.h"
#include "display/font.h"
#include "display/polygon.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"
#include "input/input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 320, kHeight = 240, kScale = 3;
const Color kPaper(250, 248, 240, 255);
const Color kColours[] = {Color(20, 20, 20, 255),   Color(220, 50, 47, 255),
                          Color(38, 139, 210, 255), Color(133, 153, 0, 255),
                          Color(181, 137, 0, 255),  Color(108, 113, 196, 255)};
const char* const kColourNames[] = {"black", "red", "blue", "green", "yellow", "violet"};
const int kColourKeys[] = {Key1, Key2, Key3, Key4, Key5, Key6};
// The status line's strip: the drawing happens on the paper above it.
constexpr int kStatusHeight = kGlyphHeight + 1;
const char* const kTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kTextSize = 16;
const Color kStatusPaper(40, 44, 52, 255), kStatusInk(230, 230, 220, 255);

bool logCalls = false;

const char kUsage[] = "usage: sketch [--log] [--help]\n"
                      "A drawing program on a 320 x 240 buffer at 3x in a resizable window:\n"
                      "  left-drag  draw lines         right-click  place a disc (or a triangle)\n"
                      "  wheel      the shape's size   O / T / E    discs / triangles / ellipses\n"
                      "  L          the brush: the wheel sets its width, for thick lines\n"
                      "  P          polygon: right-clicks add corners, Enter fills it\n"
                      "  F          flood fill: a right-click fills the area under it\n"
                      "  X          text: type, Enter places it at the pointer, Escape ends\n"
                      "  1 ... 6    colour             C            clear\n"
                      "  S          save sketch.png in the current folder\n"
                      "  Escape     quit\n"
                      "--log prints \"ready\" once the window is up, then every drawing call\n"
                      "and each new status line.\n";

void Log(const char* call, int a, int b, int c, int d = 0, int e = 0, int f = 0,
         Color colour = Color())
{
    if (logCalls)
        std::printf("%s %d %d %d %d %d %d %08x\n", call, a, b, c, d, e, f, unsigned(colour.argb));
}

// What a right-click does: place the shape, add a polygon's corner, or
// flood-fill; or, for Text, the keys type a text that Enter places.
enum class Tool { Shape, Polygon, Fill, Text };
enum class Shape { Disc, Triangle, Ellipse };
const char* const kShapeNames[] = {"disc", "triangle", "ellipse"};

// The bottom strip: "red  disc  size 13" ("red  polygon  2 corners", "red
// fill", "red  text  Hello_" while typing, or "red  brush  width 3" while the wheel sets the
// brush's width), in the colour's own colour as a swatch first.
void DrawStatus(const Canvas& strip, int colourIndex, Shape shape, int size, Tool tool,
                std::size_t corners, bool brush, int width, const std::string& typed)
{
    Clear(strip, kStatusPaper);
    FillRect(strip, 2, 3, 10, 11, kColours[colourIndex]);
    std::string what = std::string(kShapeNames[int(shape)]) + "  size " + std::to_string(size);
    if (tool == Tool::Polygon)
        what = "polygon  " + std::to_string(corners) + (corners == 1 ? " corner" : " corners");
    if (tool == Tool::Fill) what = "fill";
    if (tool == Tool::Text) what = "text  " + typed + "_";
    if (brush) what = "brush  width " + std::to_string(width);
    const std::string text = std::string(kColourNames[colourIndex]) + "  " + what;
    DrawText(strip, 14, 1, text, kStatusInk);
    if (logCalls)
        std::printf("status %08x %s\n", unsigned(kColours[colourIndex].argb), text.c_str());
}

}  // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) {
            logCalls = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
        } else {
            (void)std::fprintf(stderr, "sketch: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    screen.Open("Sketch", kWidth, kHeight, kScale);
    screen.SetResizable(true);  // at whole scales, centred on black
    screen.CreateBuffer();
    const Canvas paper = screen.Canvas().Region(0, 0, kWidth, kHeight - kStatusHeight);
    const Canvas strip = screen.Canvas().Region(0, kHeight - kStatusHeight, kWidth, kStatusHeight);
    Clear(paper, kPaper);
    // The text tool's font; the built-in one where DejaVu Sans is not installed.
    Font dejaVu;
    TextOptions textOptions;
    if (dejaVu.Load(kTextFont, kTextSize)) textOptions.font = &dejaVu;
    std::string typed;
    int colourIndex = 0;
    Shape shape = Shape::Disc;
    int size = 12;
    Tool tool = Tool::Shape;
    std::vector<Point> corners;  // the polygon's so far
    bool brush = false;          // the wheel sets the brush's width, not the shape's size
    int width = 1;
    int lastX = 0, lastY = 0;
    std::vector<Touch> fingers;  // where each finger down was last frame
    DrawStatus(strip, colourIndex, shape, size, tool, corners.size(), brush, width, typed);
    screen.Present();
    input.Update();
    if (logCalls) std::printf("ready\n");
    bool typingEnded = false;  // by this frame's Escape, which then quits nothing
    for (;;) {
        if (input.QuitRequested()) break;
        if (input.KeyPressed(KeyEscape) && tool != Tool::Text && !typingEnded) break;
        typingEnded = false;
        screen.Present();
        input.Delay(10);
        input.Update();

        const int was[] = {colourIndex,         int(shape),    size, int(tool),
                           int(corners.size()), brush ? 1 : 0, width};
        const std::string typedBefore = typed;
        if (tool == Tool::Text) {
            // Every key types: none of them picks a tool or a colour now.
            if (input.KeyPressed(KeyEscape)) {
                tool = Tool::Shape;
                typed.clear();
                typingEnded = true;
            } else if (input.KeyPressed(KeyEnter) || input.KeyPressed(KeypadEnter)) {
                DrawText(paper, input.mouseX, input.mouseY, typed, kColours[colourIndex],
                         textOptions);
                if (logCalls)
                    std::printf("text %d %d %d 0 0 0 %08x %s\n", input.mouseX, input.mouseY,
                                textOptions.font != nullptr ? kTextSize : 0,
                                unsigned(kColours[colourIndex].argb), typed.c_str());
                typed.clear();
            } else if (input.KeyPressed(KeyBackspace) && !typed.empty()) {
                // One character off the end, continuation bytes and all.
                std::size_t end = typed.size() - 1;
                while (end > 0 && (static_cast<unsigned char>(typed[end]) & 0xC0) == 0x80) --end;
                typed.erase(end);
            } else {
                typed += input.Text();
            }
        }
        const bool typing = tool == Tool::Text;
        for (int i = 0; i < 6 && !typing; ++i)
            if (input.KeyPressed(kColourKeys[i])) colourIndex = i;
        const Color colour = kColours[colourIndex];
        const struct {
            int key;
            Shape shape;
        } shapeKeys[] = {{KeyO, Shape::Disc}, {KeyT, Shape::Triangle}, {KeyE, Shape::Ellipse}};
        for (const auto& k : shapeKeys)
            if (!typing && input.KeyPressed(k.key))
                shape = k.shape, tool = Tool::Shape, brush = false;
        if (!typing && input.KeyPressed(KeyX)) {
            tool = Tool::Text;  // the x typed with it is not part of the text
            typed.clear();
            brush = false;
        }
        if (!typing && input.KeyPressed(KeyP)) {
            tool = Tool::Polygon;
            corners.clear();
            brush = false;
        }
        if (!typing && input.KeyPressed(KeyF)) tool = Tool::Fill, brush = false;
        if (!typing && input.KeyPressed(KeyL)) brush = true;
        if (input.wheelY != 0 && brush) {
            width += input.wheelY;
            width = width < 1 ? 1 : width > 40 ? 40 : width;
            if (logCalls) std::printf("width %d\n", width);
        } else if (input.wheelY != 0) {
            size += input.wheelY;
            size = size < 1 ? 1 : size > 100 ? 100 : size;
            if (logCalls) std::printf("size %d\n", size);
        }
        if (tool == Tool::Polygon &&
            (input.KeyPressed(KeyEnter) || input.KeyPressed(KeypadEnter))) {
            FillPolygon(paper, corners.data(), int(corners.size()), colour);
            if (logCalls) {
                std::printf("polygon %zu", corners.size());
                for (const Point& p : corners) std::printf(" %d %d", p.x, p.y);
                std::printf(" %08x\n", unsigned(colour.argb));
            }
            corners.clear();
        }
        if (!typing && input.KeyPressed(KeyC)) {
            Clear(paper, kPaper);
            if (logCalls) std::printf("clear\n");
        }

        // While a button is held the window system goes on reporting the
        // mouse past the window's edges, so x and y may be negative or past
        // the buffer: the primitives clip, and nothing here indexes pixels.
        const int x = input.mouseX, y = input.mouseY;
        // Width 1 is the thin line; a wider brush draws capsules, which
        // meet without gaps at each mouse position.
        const auto stroke = [&](bool start, int fromX, int fromY, int toX, int toY) {
            if (start && width > 1) {
                DrawThickLine(paper, toX, toY, toX, toY, width, colour);
                Log("thickline", toX, toY, toX, toY, width, 0, colour);
            } else if (start) {  // a dot where the stroke starts
                FillRect(paper, toX, toY, toX + 1, toY + 1, colour);
                Log("dot", toX, toY, 0, 0, 0, 0, colour);
            } else if (width > 1) {
                DrawThickLine(paper, fromX, fromY, toX, toY, width, colour);
                Log("thickline", fromX, fromY, toX, toY, width, 0, colour);
            } else {
                DrawLine(paper, fromX, fromY, toX, toY, colour);
                Log("line", fromX, fromY, toX, toY, 0, 0, colour);
            }
        };
        // Each finger draws as the left button does. The first one also
        // moves the mouse (SDL's default), which then draws nothing.
        const bool touching = input.TouchCount() > 0;
        if (!touching && (input.pressed & ButtonLeft))
            stroke(true, x, y, x, y);
        else if (!touching && (input.held & ButtonLeft) && (x != lastX || y != lastY))
            stroke(false, lastX, lastY, x, y);
        std::vector<Touch> fingersNow;
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch t = input.GetTouch(i);
            const auto before = std::find_if(fingers.begin(), fingers.end(),
                                             [&](const Touch& f) { return f.id == t.id; });
            if (t.pressed || before == fingers.end())
                stroke(true, t.x, t.y, t.x, t.y);
            else if (t.x != before->x || t.y != before->y)
                stroke(false, before->x, before->y, t.x, t.y);
            if (!t.released) fingersNow.push_back(t);
        }
        fingers = fingersNow;
        if ((input.pressed & ButtonRight) && tool == Tool::Polygon) {
            // The outline so far shows where the polygon goes.
            if (corners.empty()) {
                FillRect(paper, x, y, x + 1, y + 1, colour);
                Log("dot", x, y, 0, 0, 0, 0, colour);
            } else {
                DrawLine(paper, corners.back().x, corners.back().y, x, y, colour);
                Log("line", corners.back().x, corners.back().y, x, y, 0, 0, colour);
            }
            corners.push_back({x, y});
        } else if ((input.pressed & ButtonRight) && tool == Tool::Fill) {
            FloodFill(paper, x, y, colour);
            Log("fill", x, y, 0, 0, 0, 0, colour);
        } else if ((input.pressed & ButtonRight) && tool != Tool::Text) {
            if (shape == Shape::Triangle) {
                FillTriangle(paper, x, y - size, x + size, y + size, x - size, y + size, colour);
                Log("triangle", x, y - size, x + size, y + size, x - size, y + size, colour);
            } else if (shape == Shape::Ellipse) {
                // Half again as wide as tall, the outline as thick as the brush.
                DrawEllipse(paper, x, y, size + size / 2, size, width, colour);
                Log("ellipse", x, y, size + size / 2, size, width, 0, colour);
            } else {
                FillCircle(paper, x, y, size, colour);
                Log("disc", x, y, size, 0, 0, 0, colour);
            }
        }
        lastX = x;
        lastY = y;
        const int now[] = {colourIndex,         int(shape),    size, int(tool),
                           int(corners.size()), brush ? 1 : 0, width};
        if (!std::equal(was, was + 7, now) || typed != typedBefore)
            DrawStatus(strip, colourIndex, shape, size, tool, corners.size(), brush, width, typed);

        if (!typing && input.KeyPressed(KeyS)) {
            char folder[4096];
            const std::string where =
                getcwd(folder, sizeof folder) ? std::string(folder) + "/sketch.png" : "sketch.png";
            if (screen.SavePng("sketch.png"))
                std::printf("saved %s\n", where.c_str());
            else
                std::printf("not saved: %s\n", screen.SaveError());
        }
        if (std::fflush(stdout) != 0) break;  // nobody reads us any more
    }
    screen.Close();
    return 0;
}
