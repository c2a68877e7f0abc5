// Sprites: bouncing sprites cut from a sprite sheet (SpriteSheet) and drawn
// with BlitRotated, turning and pulsing (or with Blit, still), in Mask,
// Blend or Add mode, at 640 x 480.
//
//   M / B / A     Mask / Blend / Add      left click   ten more sprites there
//   R             turning on / off        S            smooth sampling on / off
//   Escape        quit
//
// The sheet is a PNG this program draws itself: `sprites --make-sheet
// sheet.png` draws eight 32 x 32 cells with the toolkit and saves them
// (the build does this beside the program). Its top-left corner shows the
// frames per second of the latest second, the sprites and the mode, and
// once a second it prints them too; with --log it also prints "ready" and
// every change ("mode Add", "sprites 70", "turning off", "smooth on").
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"
#include "game/sprite_sheet.h"
#include "input/input.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kCell = 32, kColumns = 4, kRows = 2;
constexpr int kStartSprites = 60, kMostSprites = 100000;
const Color kBackground(16, 24, 40);
const Color kLabel(230, 235, 245), kLabelBackground(0, 0, 0);

const char kUsage[] =
    "usage: sprites [--log] SHEET.png    bouncing sprites from the sheet\n"
    "       sprites --make-sheet SHEET.png   draw the sheet and save it\n"
    "keys: M, B, A switch Mask, Blend and Add; R turning, S smooth sampling on and off;\n"
    "      a left click adds ten sprites; Escape quits\n";

// Eight cells: glowing discs (alpha falling off outwards), a ring, a
// star, a diamond and a chequered box with holes, for every mode to show.
Image MakeSheet()
{
    Image sheet(kCell * kColumns, kCell * kRows);
    const SpriteSheet cells(sheet.Canvas(), kCell, kCell);
    const Color hues[] = {Color(255, 90, 60), Color(80, 200, 255), Color(140, 255, 90),
                          Color(255, 210, 60)};
    for (int i = 0; i < kColumns; ++i) {
        const Canvas glow = cells.Cell(i, 0);
        const Color hue = hues[i];
        for (int r = 15; r >= 0; --r) {  // Copy stores each ring's alpha as it is
            const int alpha = 255 - r * 15;
            FillCircle(glow, 15, 15, r,
                       Color(hue.Red(), hue.Green(), hue.Blue(), std::uint8_t(alpha)));
        }
        FillCircle(glow, 15, 15, 4, Color(255, 255, 255, 230));
    }
    const Canvas ring = cells.Cell(0, 1);
    for (int r = 10; r <= 14; ++r) DrawCircle(ring, 15, 15, r, Color(255, 120, 220));
    const Canvas star = cells.Cell(1, 1);
    FillTriangle(star, 16, 1, 4, 24, 28, 24, Color(255, 230, 90));
    FillTriangle(star, 16, 31, 4, 8, 28, 8, Color(255, 170, 40, 200));
    const Canvas diamond = cells.Cell(2, 1);
    for (int y = 0; y < kCell; ++y) {
        const int half = y < 16 ? y : 31 - y;
        FillRect(diamond, 16 - half, y, 16 + half, y + 1,
                 Color(60, 230, 200, std::uint8_t(120 + half * 8)));
    }
    const Canvas box = cells.Cell(3, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0) FillRect(box, Rect{x * 8, y * 8, 8, 8}, Color(200, 200, 255));
    DrawRect(box, Rect{0, 0, kCell, kCell}, Color(255, 255, 255));
    return sheet;
}

struct Sprite {
    int x, y;    // position in 1/16 pixels
    int vx, vy;  // speed in 1/16 pixels a frame
    int cell;
    int spin;   // degrees a frame, either way
    int phase;  // where in its pulse it starts, in frames
};

std::uint32_t seed = 12345;
int Random(int n)  // a small generator of our own: the same run every time
{
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % std::uint32_t(n));
}

void Add(std::vector<Sprite>& sprites, int x, int y)
{
    if (sprites.size() >= std::size_t(kMostSprites)) return;
    int vx = Random(97) - 48, vy = Random(97) - 48;
    if (vx == 0) vx = 17;
    const int spin = Random(7) - 3;
    sprites.push_back(
        {x * 16, y * 16, vx, vy, Random(kColumns * kRows), spin == 0 ? 4 : spin, Random(120)});
}

void Move(Sprite& s)
{
    const int right = (kWidth - kCell) * 16, bottom = (kHeight - kCell) * 16;
    s.x += s.vx;
    s.y += s.vy;
    if (s.x < 0 || s.x > right) {
        s.vx = -s.vx;
        s.x = s.x < 0 ? -s.x : 2 * right - s.x;
    }
    if (s.y < 0 || s.y > bottom) {
        s.vy = -s.vy;
        s.y = s.y < 0 ? -s.y : 2 * bottom - s.y;
    }
}

// A sprite's turn and size in frame `frame`: a pulse of two seconds at 60
// frames a second, from 0.8 to 1.3 times its size.
void Draw(const Canvas& target, const Sprite& s, const Canvas& cell, long frame, bool turning,
          bool smooth)
{
    if (!turning) {
        Blit(target, s.x / 16, s.y / 16, cell);
        return;
    }
    const double pulse = std::sin(double(frame + s.phase) * (3.14159265358979 / 60.0));
    BlitOptions options;
    options.smooth = smooth;
    BlitRotated(target, s.x / 16 + kCell / 2, s.y / 16 + kCell / 2, cell,
                double((frame * s.spin) % 360), 1.05 + 0.25 * pulse, options);
}

const char* Name(DrawMode mode)
{
    return mode == DrawMode::Mask ? "Mask" : mode == DrawMode::Blend ? "Blend" : "Add";
}

}  // namespace

int main(int argc, char* argv[])
{
    bool log = false;
    const char* sheetPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            (void)std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--make-sheet") == 0 && i + 1 < argc) {
            const Image sheet = MakeSheet();
            if (!sheet.SavePng(argv[i + 1])) {
                (void)std::fprintf(stderr, "sprites: %s\n", sheet.Error());
                return 1;
            }
            return 0;
        }
        if (std::strcmp(argv[i], "--log") == 0)
            log = true;
        else if (sheetPath == nullptr && argv[i][0] != '-')
            sheetPath = argv[i];
        else {
            (void)std::fprintf(stderr, "sprites: bad argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (sheetPath == nullptr) {
        (void)std::fputs(kUsage, stderr);
        return 2;
    }
    Image sheet;
    if (!sheet.Load(sheetPath)) {
        (void)std::fprintf(stderr, "sprites: %s\n", sheet.Error());
        return 1;
    }
    const SpriteSheet cells(sheet.Canvas(), kCell, kCell);

    screen.Open("Sprites", kWidth, kHeight);
    screen.CreateBuffer();
    std::vector<Sprite> sprites;
    for (int i = 0; i < kStartSprites; ++i)
        Add(sprites, Random(kWidth - kCell), Random(kHeight - kCell));
    DrawMode mode = DrawMode::Blend;
    input.StartTimer();
    int frames = 0;
    float second = input.ElapsedMs();
    double fps = -1;  // none before the first second
    TextOptions labelOptions;
    labelOptions.fillBackground = true;  // readable over the sprites
    labelOptions.background = kLabelBackground;
    bool ready = false;
    bool turning = true, smooth = false;
    long frame = 0;
    while (!input.QuitRequested() && !input.KeyPressed(KeyEscape)) {
        Clear(screen.Canvas(), kBackground);
        const Canvas target = screen.Canvas().With(mode);
        for (Sprite& s : sprites) {
            Move(s);
            Draw(target, s, cells.Cell(s.cell), frame, turning, smooth);
        }
        ++frame;
        char label[64];
        if (fps < 0)
            (void)std::snprintf(label, sizeof label, "fps --  %zu sprites  %s", sprites.size(),
                                Name(mode));
        else
            (void)std::snprintf(label, sizeof label, "fps %.1f  %zu sprites  %s", fps,
                                sprites.size(), Name(mode));
        DrawText(screen.Canvas(), 4, 4, label, kLabel, labelOptions);
        screen.Present();
        input.Update();
        if (!ready && log) std::printf("ready\n");
        ready = true;

        const DrawMode before = mode;
        if (input.KeyPressed(KeyM)) mode = DrawMode::Mask;
        if (input.KeyPressed(KeyB)) mode = DrawMode::Blend;
        if (input.KeyPressed(KeyA)) mode = DrawMode::Add;
        if (log && mode != before) std::printf("mode %s\n", Name(mode));
        if (input.KeyPressed(KeyR)) {
            turning = !turning;
            if (log) std::printf("turning %s\n", turning ? "on" : "off");
        }
        if (input.KeyPressed(KeyS)) {
            smooth = !smooth;
            if (log) std::printf("smooth %s\n", smooth ? "on" : "off");
        }
        if (input.pressed & ButtonLeft) {
            for (int i = 0; i < 10; ++i)
                Add(sprites, input.mouseX - kCell / 2, input.mouseY - kCell / 2);
            if (log) std::printf("sprites %zu\n", sprites.size());
        }
        ++frames;
        const float now = input.ElapsedMs();
        if (now - second >= 1000) {
            fps = double(frames) * 1000.0 / double(now - second);
            std::printf("fps %.1f, %zu sprites, %s\n", fps, sprites.size(), Name(mode));
            frames = 0;
            second = now;
        }
        (void)std::fflush(stdout);
    }
    screen.Close();
    return 0;
}
