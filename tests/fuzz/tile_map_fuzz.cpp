// libFuzzer target for TileMap::LoadFromMemory: any bytes, read with the
// tiles example's folder as the map's (its TSX and PNG load, so inputs grown
// from its level reach the drawing). A load either fails with one line and
// the map as it was, or gives a map whose every layer draws, every cell
// reads and every box collides inside the buffers.
#include "game/tile_map.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TileMap map;
    map.SetCellLimit(1 << 16);  // small maps: many runs, within the malloc limit
    if (!map.LoadFromMemory(data, size, BC_TILE_MAP_FOLDER)) {
        const char* error = map.Error();
        if (error[0] == '\0' || std::strchr(error, '\n') != nullptr || map.Width() != 0)
            std::abort();
        return 0;
    }
    Image target(67, 45);
    for (const int at : {0, -13, -1000, 37}) {
        map.DrawAll(target.Canvas().With(DrawMode::Blend), at, at / 2, at * 97);
        for (std::size_t i = 0; i < map.Layers().size(); ++i)
            map.Draw(target.Canvas(), int(i), -at, at);
    }
    std::uint64_t sum = 0;
    for (std::size_t l = 0; l < map.Layers().size(); ++l)
        for (int r = 0; r < map.Height(); r += 3)
            for (int c = 0; c < map.Width(); c += 3) sum += map.TileAt(int(l), c, r).id;
    const Rect boxes[] = {{0, 0, 5, 9}, {-20, 30, 40, 3}, {map.TileWidth() * 2, 7, 1, 1}};
    for (const Rect& box : boxes) {
        sum += map.Solid(box) ? 1 : 0;
        const BoxMove move = map.MoveBox(box, 1000, -1000);
        if (move.box.w != box.w || move.box.h != box.h) std::abort();
    }
    for (const TileObject& object : map.Objects()) sum += object.properties.Entries().size();
    return sum == 0xFFFFFFFFFFFFFFFFull ? 1 : 0;
}
