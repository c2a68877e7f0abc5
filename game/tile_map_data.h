// What a loaded TileMap holds, shared by its reader (tile_map_read.cpp) and
// its drawing and collisions (tile_map.cpp). Not installed.
#pragma once

#include "game/tile_map.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tile_map {

// Tiled's flag bits on a global id; the fourth (hexagonal 120-degree turns)
// means nothing on an orthogonal map and is dropped with the others.
constexpr std::uint32_t kFlipX = 0x80000000u;
constexpr std::uint32_t kFlipY = 0x40000000u;
constexpr std::uint32_t kDiagonal = 0x20000000u;
constexpr std::uint32_t kIdMask = 0x0FFFFFFFu;

struct Frame {
    std::uint32_t tile = 0;  // local id in the same tileset
    std::int64_t ms = 0;
};

// What a tileset says of one of its tiles beyond its place in the grid.
struct TileInfo {
    TileProperties properties;
    std::vector<Frame> frames;  // an animation when not empty
    std::int64_t cycle = 0;     // the frames' total
    Image image, turned;        // a tileset of one image per tile
};

struct Tileset {
    std::uint32_t firstId = 1, count = 0;
    int tileWidth = 0, tileHeight = 0, margin = 0, spacing = 0, columns = 0;
    Image image, turned;  // the sheet, and its transpose (for diagonal flips)
    // The tiles the tileset says more of, by local id (increasing): a
    // search, not a table, so a sparse id costs nothing.
    std::vector<std::uint32_t> infoIds;
    std::vector<TileInfo> infos;

    const TileInfo* Info(std::uint32_t local) const
    {
        const auto at = std::lower_bound(infoIds.begin(), infoIds.end(), local);
        if (at == infoIds.end() || *at != local) return nullptr;
        return &infos[std::size_t(at - infoIds.begin())];
    }
};

}  // namespace tile_map

struct TileMap::Data {
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    TileProperties properties;
    std::vector<TileLayer> layers;
    std::vector<std::vector<std::uint32_t>> cells;  // per layer; empty for other kinds
    std::vector<TileObject> objects;
    std::vector<tile_map::Tileset> tilesets;  // by firstId, increasing
    int largestWidth = 0, largestHeight = 0;  // of any tile drawn (for the cells Draw visits)

    // The tileset holding global id `id`, or null.
    const tile_map::Tileset* TilesetOf(std::uint32_t id) const;
};

namespace tile_map {
// Transposes `from` (w x h) into a new h x w image.
Image Transposed(const Image& from);
}  // namespace tile_map
