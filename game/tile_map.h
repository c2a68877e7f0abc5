// TileMap: a level made in the Tiled map editor (orthogonal TMX maps of
// Tiled 1.x, tilesets in the map or in TSX files), drawn tile by tile with
// Blit, collided with boxes, and its objects and properties read.
#pragma once

#include "display/canvas.h"
#include "display/image.h"
#include "display/rect.h"
#include "game/collide.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Named, typed values as Tiled stores them on maps, layers, tiles and
// objects. Each getter gives the value of the property `name` read as the
// fallback's type, or the fallback when there is none or it does not read
// so: bool takes true/false (and 1/0), int and double a number written whole,
// the string form any value as written (colours as "#aarrggbb", files as the
// path written, objects as their id).
class TileProperties {
public:
    bool Has(const char* name) const { return Find(name) != nullptr; }
    bool Property(const char* name, bool fallback) const;
    int Property(const char* name, int fallback) const;
    double Property(const char* name, double fallback) const;
    std::string Property(const char* name, const char* fallback) const;

    struct Entry {
        std::string name, type, value;  // type as Tiled writes it ("string" when unnamed)
    };
    const std::vector<Entry>& Entries() const { return entries_; }
    void Add(Entry entry);  // replaces one of the same name

private:
    const Entry* Find(const char* name) const;
    std::vector<Entry> entries_;
};

enum class TileLayerKind : std::uint8_t { Tiles, Objects, Image };

// A layer in drawing order. Groups are flattened: a layer in a group has the
// group's offsets added, its opacity multiplied and its visibility and-ed.
struct TileLayer {
    std::string name;
    TileLayerKind kind = TileLayerKind::Tiles;
    bool visible = true;
    double opacity = 1.0;
    int offsetX = 0, offsetY = 0;  // pixels, rounded from Tiled's
    TileProperties properties;
};

// A cell of a tile layer: the global tile id without its flags (0: no
// tile) and the three flip bits as Tiled stores them.
struct TileCell {
    std::uint32_t id = 0;
    bool flipX = false, flipY = false, diagonal = false;
};

enum class TileShape : std::uint8_t { Rectangle, Ellipse, Point, Polygon, Polyline, Tile, Text };

// An object of an object layer, in map pixels as Tiled has them (a tile
// object's y is its bottom edge, as Tiled places it).
struct TileObject {
    int id = 0;
    std::string name, type;  // type: Tiled's "type", or "class" from Tiled 1.9 on
    TileShape shape = TileShape::Rectangle;
    double x = 0, y = 0, width = 0, height = 0, rotation = 0;
    bool visible = true;
    TileCell tile;                                  // Tile objects
    std::vector<std::pair<double, double>> points;  // Polygon and Polyline, relative to (x, y)
    int layer = 0;                                  // its index in Layers()
    TileProperties properties;
};

class TileMap {
public:
    TileMap();
    TileMap(TileMap&&) noexcept;
    TileMap& operator=(TileMap&&) noexcept;
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;
    ~TileMap();

    // Reads the map at `path`, its TSX files and tileset images (through
    // Image::Load), every path from a file taken relative to the file that
    // names it and refused when absolute or leading out of the map's folder.
    // Encodings: XML tiles, CSV, base64 plain, zlib, gzip and (where built
    // with libzstd) zstd. On failure: false, the map as it was, and one line
    // in Error() naming the file and what is wrong. Before any layer is
    // decoded, width x height x tile layers is held to CellLimit(), the file
    // to 32 bytes a cell and 1 MiB more, and a layer must decode to exactly
    // width x height x 4 bytes (a compressed layer is stopped there). Global
    // ids beyond every tileset are refused. Infinite, isometric, staggered
    // and hexagonal maps are refused by name.
    bool Load(const char* path);
    // The same from a map's bytes, relative paths taken from `folder` (null
    // or "" for the current folder).
    bool LoadFromMemory(const void* data, std::size_t size, const char* folder);
    const char* Error() const { return error_.c_str(); }

    static constexpr std::int64_t kDefaultCellLimit = std::int64_t(1) << 26;
    std::int64_t CellLimit() const { return cellLimit_; }
    void SetCellLimit(std::int64_t cells) { cellLimit_ = cells; }

    int Width() const;  // in tiles; 0 before a map is loaded
    int Height() const;
    int TileWidth() const;  // the grid's cell, in pixels
    int TileHeight() const;
    const TileProperties& Properties() const;

    const std::vector<TileLayer>& Layers() const;
    int Layer(const char* name) const;  // the first layer so named, or -1
    // Layer `layer`'s cell at (column, row); an empty cell outside the map
    // or for a layer that is not one of tiles.
    TileCell TileAt(int layer, int column, int row) const;
    // The properties Tiled gives tile `id` (a global id, flags off); empty
    // ones for an id without any.
    const TileProperties& TileProps(std::uint32_t id) const;

    const std::vector<TileObject>& Objects() const;
    std::vector<const TileObject*> ObjectsNamed(const char* name) const;

    // Layer `layer` with the map's (0, 0) at the target's (0, 0), or at
    // (x, y): each tile is Blit of its tileset cell at the target's mode,
    // bottom-left on its grid cell as Tiled places larger tiles, with its
    // flips (diagonal: the cell transposed, then flipX and flipY of that) and
    // the layer's opacity as the tint's alpha (round(opacity x 255)); an
    // animated tile shows the frame of `ms` (milliseconds, cycled). Only the
    // cells whose tiles can meet the target are visited. A hidden layer draws
    // when asked for by index; object and image layers, and indexes out of
    // range, draw nothing.
    void Draw(const Canvas& target, int layer, std::int64_t ms = 0) const;
    void Draw(const Canvas& target, int layer, int x, int y, std::int64_t ms = 0) const;
    // Every visible tile layer, in order.
    void DrawAll(const Canvas& target, std::int64_t ms = 0) const;
    void DrawAll(const Canvas& target, int x, int y, std::int64_t ms = 0) const;

    // True when a solid tile's grid cell (at its layer's offset) shares a
    // pixel with `box`: a tile is solid when its tile property `property`
    // is true, or its layer's is. Work bounded by the cells the box covers.
    bool Solid(const Rect& box, const char* property = "solid") const;
    // Moves `box` by dx, then by dy, each as far as it goes without entering
    // a solid tile's pixels (a box already overlapping one may move out of
    // it, never further in); the sides it was stopped on are set. A move of
    // any length stops at the first wall it meets. Work bounded by the cells
    // the box sweeps inside the map.
    BoxMove MoveBox(const Rect& box, int dx, int dy, const char* property = "solid") const;

    struct Data;  // the loaded map (tile_map_read.cpp)

private:
    std::unique_ptr<Data> data_;
    std::int64_t cellLimit_ = kDefaultCellLimit;
    std::string error_;
};
