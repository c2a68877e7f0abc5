// Tiles: a small game over a level made in the Tiled map editor (level.tmx,
// its tileset tiles.tsx and tiles.png, and the box's sprite sheet box.png,
// all written by make_level.py). The level is three screens wide; a camera
// follows the box, which walks with its sheet's animation and is stopped by
// the level's solid tiles.
//
//   arrow keys        move (hold Shift to go four times as fast)
//   a finger, or the left mouse button, held on the level
//                     the box walks to the point under it
//   the reset button  (top right, clicked or tapped) puts the box back
//   Escape            quit
//
// The box starts at the level's object "start". With --log it prints
// "ready", then "blocked SIDE at X,Y" each time the box is newly stopped on
// a side, "stopped at X,Y" where it stops after moving, "reset", and
// "view X" when the view has moved and settled.
#include "display/blit.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"
#include "game/camera.h"
#include "game/sprite_sheet.h"
#include "game/tile_map.h"
#include "input/input.h"
#include "platform/program_folder.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBoxWidth = 12, kBoxHeight = 14, kSpeed = 4;
const Color kSky(110, 170, 230), kButton(250, 240, 200), kButtonEdge(60, 50, 30);
// The camera moves only when the box's middle leaves this box in the middle
// of the screen. The button is drawn on the screen itself, over the world,
// and hit-tested in screen pixels.
const Rect kDeadZone{kWidth / 2 - 64, kHeight / 2 - 80, 128, 160};
const Rect kResetButton{kWidth - 88, 8, 80, 24};

const char kUsage[] = "usage: tiles [--log] LEVEL.tmx    a box in a level made in Tiled\n"
                      "keys: the arrow keys move the box (Shift: faster); Escape quits\n"
                      "a finger or the mouse held on the level walks the box there\n";

int Toward(int distance, int speed)
{
    return distance > speed ? speed : distance < -speed ? -speed : distance;
}

// Where the first finger down, or else the left mouse button, is held.
bool HeldAt(Point& at)
{
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch finger = input.GetTouch(i);
        if (!finger.released) {
            at = Point{finger.x, finger.y};
            return true;
        }
    }
    at = Point{input.mouseX, input.mouseY};
    return input.ButtonHeld(ButtonLeft);
}

// A click on the button, or a finger coming down on it (a tap is a click
// too, where SDL makes one of it: still one press).
bool ButtonPressed(const Rect& button)
{
    if (input.ButtonPressed(ButtonLeft) && button.Contains(input.mouseX, input.mouseY)) return true;
    for (int i = 0; i < input.TouchCount(); ++i) {
        const Touch finger = input.GetTouch(i);
        if (finger.pressed && button.Contains(finger.x, finger.y)) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    bool log = false;
    const char* levelPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            (void)std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--log") == 0)
            log = true;
        else if (levelPath == nullptr && argv[i][0] != '-')
            levelPath = argv[i];
        else {
            (void)std::fprintf(stderr, "tiles: bad argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (levelPath == nullptr) {
        (void)std::fputs(kUsage, stderr);
        return 2;
    }
    TileMap level;
    if (!level.Load(levelPath)) {
        (void)std::fprintf(stderr, "tiles: %s\n", level.Error());
        return 1;
    }
    // The box's sheet lies beside the program, wherever it is started from.
    Image boxImage;
    if (!boxImage.Load((platform::ProgramFolder() + "box.png").c_str())) {
        (void)std::fprintf(stderr, "tiles: %s\n", boxImage.Error());
        return 1;
    }
    const SpriteSheet boxCells(boxImage.Canvas(), kBoxWidth, kBoxHeight);
    const Animation walk({1, 2, 3, 2}, 120);  // cell 0 is the box standing

    Rect start{0, 0, kBoxWidth, kBoxHeight};
    const std::vector<const TileObject*> starts = level.ObjectsNamed("start");
    if (!starts.empty()) {
        start.x = int(starts[0]->x);
        start.y = int(starts[0]->y);
    }
    Rect box = start;
    const Rect world{0, 0, level.Width() * level.TileWidth(), level.Height() * level.TileHeight()};
    Camera camera(kWidth, kHeight);

    screen.Open("Tiles", kWidth, kHeight);
    screen.CreateBuffer();
    input.StartTimer();
    BoxMove last;
    bool walking = false, ready = false;
    int shownX = -1;
    while (!input.QuitRequested() && !input.KeyPressed(KeyEscape)) {
        camera.Follow(box.x + box.w / 2, box.y + box.h / 2, kDeadZone);
        camera.Clamp(world);
        // Everything in the world is drawn at its world place on the view.
        const Canvas view = camera.Apply(screen.Canvas()).With(DrawMode::Blend);
        const std::int64_t ms = std::int64_t(input.ElapsedMs());
        Clear(screen.Canvas(), kSky);
        level.DrawAll(view, ms);
        Blit(view, box.x, box.y, boxCells.Cell(walking ? walk.Frame(ms) : 0));
        FillRect(screen.Canvas(), kResetButton, kButton);
        DrawRect(screen.Canvas(), kResetButton, kButtonEdge);
        DrawText(screen.Canvas(), kResetButton.x + 20, kResetButton.y + 8, "reset", kButtonEdge);
        screen.Present();
        input.Update();
        if (!ready && log) std::printf("ready\n");
        ready = true;

        if (ButtonPressed(kResetButton)) {
            box = start;
            if (log) std::printf("reset\n");
        }
        const int speed =
            input.KeyHeld(KeyLeftShift) || input.KeyHeld(KeyRightShift) ? 4 * kSpeed : kSpeed;
        int dx = (input.KeyHeld(KeyRight) ? speed : 0) - (input.KeyHeld(KeyLeft) ? speed : 0);
        int dy = (input.KeyHeld(KeyDown) ? speed : 0) - (input.KeyHeld(KeyUp) ? speed : 0);
        // Held on the level, not on the button: the box's middle walks to the
        // world point under the finger or the mouse.
        Point held;
        if (HeldAt(held) && !kResetButton.Contains(held)) {
            const Point goal = camera.ToWorld(held);
            dx = Toward(goal.x - (box.x + box.w / 2), speed);
            dy = Toward(goal.y - (box.y + box.h / 2), speed);
        }
        const BoxMove move = level.MoveBox(box, dx, dy);
        const bool moved = move.box.x != box.x || move.box.y != box.y;
        box = move.box;
        if (log) {
            const struct {
                bool now, before;
                const char* side;
            } sides[] = {{move.left, last.left, "left"},
                         {move.right, last.right, "right"},
                         {move.up, last.up, "up"},
                         {move.down, last.down, "down"}};
            for (const auto& s : sides)
                if (s.now && !s.before) std::printf("blocked %s at %d,%d\n", s.side, box.x, box.y);
            if (walking && !moved) std::printf("stopped at %d,%d\n", box.x, box.y);
            if (!moved && camera.Left() != shownX) {
                std::printf("view %d\n", camera.Left());
                shownX = camera.Left();
            }
        }
        walking = moved;
        last = move;
        (void)std::fflush(stdout);
    }
    screen.Close();
    return 0;
}
