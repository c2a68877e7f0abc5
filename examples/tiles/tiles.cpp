// Tiles: a level made in the Tiled map editor (level.tmx, its tileset
// tiles.tsx and tiles.png, written by make_level.py), scrolling at 640 x
// 480 behind a box that the arrow keys move and the level's solid tiles stop.
//
//   arrow keys    move (hold Shift to go four times as fast)
//   Escape        quit
//
// The box starts at the level's object "start"; the view follows it. With
// --log it prints "ready", then "blocked SIDE at X,Y" each time the box is
// newly stopped on a side, and "view X" when the view has moved and settled.
#include "display/raster.h"
#include "display/screen.h"
#include "game/tile_map.h"
#include "input/input.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kBoxWidth = 12, kBoxHeight = 14, kSpeed = 4;
const Color kSky(110, 170, 230), kBox(240, 60, 60), kBoxEdge(60, 10, 10);

const char kUsage[] = "usage: tiles [--log] LEVEL.tmx    a box in a level made in Tiled\n"
                      "keys: the arrow keys move the box (Shift: faster); Escape quits\n";

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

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
    Rect box{0, 0, kBoxWidth, kBoxHeight};
    const std::vector<const TileObject*> start = level.ObjectsNamed("start");
    if (!start.empty()) {
        box.x = int(start[0]->x);
        box.y = int(start[0]->y);
    }
    const int levelWidth = level.Width() * level.TileWidth();
    const int levelHeight = level.Height() * level.TileHeight();

    screen.Open("Tiles", kWidth, kHeight);
    screen.CreateBuffer();
    input.StartTimer();
    BoxMove last;
    int shownX = -1;
    bool ready = false;
    while (!input.QuitRequested() && !input.KeyPressed(KeyEscape)) {
        // The view keeps the box in the middle, within the level.
        const int viewX = Clamp(box.x + kBoxWidth / 2 - kWidth / 2, 0,
                                levelWidth > kWidth ? levelWidth - kWidth : 0);
        const int viewY = Clamp(box.y + kBoxHeight / 2 - kHeight / 2, 0,
                                levelHeight > kHeight ? levelHeight - kHeight : 0);
        const Canvas target = screen.Canvas().With(DrawMode::Blend);
        Clear(screen.Canvas(), kSky);
        level.DrawAll(target, -viewX, -viewY, std::int64_t(input.ElapsedMs()));
        FillRect(screen.Canvas(), box.x - viewX, box.y - viewY, box.x - viewX + kBoxWidth,
                 box.y - viewY + kBoxHeight, kBox);
        DrawRect(screen.Canvas(), box.x - viewX, box.y - viewY, box.x - viewX + kBoxWidth - 1,
                 box.y - viewY + kBoxHeight - 1, kBoxEdge);
        screen.Present();
        input.Update();
        if (!ready && log) std::printf("ready\n");
        ready = true;

        const int speed =
            input.KeyHeld(KeyLeftShift) || input.KeyHeld(KeyRightShift) ? 4 * kSpeed : kSpeed;
        const int dx = (input.KeyHeld(KeyRight) ? speed : 0) - (input.KeyHeld(KeyLeft) ? speed : 0);
        const int dy = (input.KeyHeld(KeyDown) ? speed : 0) - (input.KeyHeld(KeyUp) ? speed : 0);
        const BoxMove move = level.MoveBox(box, dx, dy);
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
            if (dx == 0 && dy == 0 && viewX != shownX) {
                std::printf("view %d\n", viewX);
                shownX = viewX;
            }
        }
        last = move;
        (void)std::fflush(stdout);
    }
    screen.Close();
    return 0;
}
