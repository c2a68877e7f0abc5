// TileMap's queries, drawing and collisions; the reading is in
// tile_map_read.cpp.
#include "game/tile_map.h"

#include "display/blit.h"
#include "game/tile_map_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using tile_map::Tileset;

// Rounds toward minus infinity for b > 0, where plain division rounds toward zero. Pixel -1 with
// 16-pixel cells gives q = 0 and remainder -1, so the result is cell -1 and not cell 0; -16
// divides exactly and stays -1. The visible range and the collision cells depend on this left of
// and above the map's origin.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// One shared empty set, so getters that return a reference have something that outlives the call.
const TileProperties& NoProperties()
{
    static const TileProperties none;
    return none;
}

// A whole number, as written (no trailing text); false otherwise.
bool Whole(const std::string& text, long long& out)
{
    // strtoll would stop at the terminator of an empty string and let it pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

}  // namespace

// Properties.

void TileProperties::Add(Entry entry)
{
    // Keeps names unique, which lets Find stop at its first match. A replaced entry keeps its
    // place in the order.
    for (Entry& old : entries_)
        if (old.name == entry.name) {
            old = std::move(entry);
            return;
        }
    entries_.push_back(std::move(entry));
}

// The pointer goes into entries_, so it is good only until the next Add.
const TileProperties::Entry* TileProperties::Find(const char* name) const
{
    if (name == nullptr) return nullptr;
    for (const Entry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool TileProperties::Property(const char* name, bool fallback) const
{
    const Entry* entry = Find(name);
    if (entry == nullptr) return fallback;
    // The match is exact: "True" or "yes" gives the fallback.
    if (entry->value == "true" || entry->value == "1") return true;
    if (entry->value == "false" || entry->value == "0") return false;
    return fallback;
}

int TileProperties::Property(const char* name, int fallback) const
{
    const Entry* entry = Find(name);
    long long value = 0;
    // The order matters: Whole fills value before the range is tested. 2147483648 reads as a whole
    // number but does not fit an int, so it gives the fallback.
    if (entry == nullptr || !Whole(entry->value, value) || value < INT32_MIN || value > INT32_MAX)
        return fallback;
    return int(value);
}

double TileProperties::Property(const char* name, double fallback) const
{
    const Entry* entry = Find(name);
    if (entry == nullptr || entry->value.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(entry->value.c_str(), &end);
    // strtod also accepts "inf" and "nan" and turns an overflow into infinity; isfinite sends all
    // of these to the fallback.
    return *end == '\0' && std::isfinite(value) ? value : fallback;
}

std::string TileProperties::Property(const char* name, const char* fallback) const
{
    const Entry* entry = Find(name);
    if (entry != nullptr) return entry->value;
    // A std::string may not be built from a null pointer, so a null fallback becomes "".
    return fallback != nullptr ? fallback : "";
}

// The map's parts.

const Tileset* TileMap::Data::TilesetOf(std::uint32_t id) const
{
    // Finds the first tileset that starts above id; the one before it is the only candidate. With
    // firstIds 1 and 101, id 100 finds the second and steps back to the first. This needs the
    // tilesets sorted by firstId.
    auto after =
        std::upper_bound(tilesets.begin(), tilesets.end(), id,
                         [](std::uint32_t v, const Tileset& set) { return v < set.firstId; });
    if (after == tilesets.begin()) return nullptr;
    const Tileset& set = *(after - 1);
    // The subtraction cannot wrap, as set.firstId <= id here. An id in a gap after the set's last
    // tile gives null.
    return id - set.firstId < set.count ? &set : nullptr;
}

// Pixel (x, y) goes to column y of row x, and a row of the result is h pixels long. In a 3 x 2
// image, pixel (2, 0) moves from index 2 to index 2 * 2 + 0 = 4.
Image tile_map::Transposed(const Image& from)
{
    Image out(from.Height(), from.Width());
    const int w = from.Width(), h = from.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.Pixels()[std::size_t(x) * std::size_t(h) + std::size_t(y)] =
                from.Pixels()[std::size_t(y) * std::size_t(w) + std::size_t(x)];
    return out;
}

// Defaulted here and not in the header because unique_ptr needs the complete Data to destroy it.
TileMap::TileMap() = default;
TileMap::TileMap(TileMap&&) noexcept = default;
TileMap& TileMap::operator=(TileMap&&) noexcept = default;
TileMap::~TileMap() = default;

int TileMap::Width() const { return data_ ? data_->width : 0; }
int TileMap::Height() const { return data_ ? data_->height : 0; }
int TileMap::TileWidth() const { return data_ ? data_->tileWidth : 0; }
int TileMap::TileHeight() const { return data_ ? data_->tileHeight : 0; }
const TileProperties& TileMap::Properties() const
{
    return data_ ? data_->properties : NoProperties();
}

const std::vector<TileLayer>& TileMap::Layers() const
{
    static const std::vector<TileLayer> none;
    return data_ ? data_->layers : none;
}

int TileMap::Layer(const char* name) const
{
    if (!data_ || name == nullptr) return -1;
    for (std::size_t i = 0; i < data_->layers.size(); ++i)
        if (data_->layers[i].name == name) return int(i);
    return -1;
}

TileCell TileMap::TileAt(int layer, int column, int row) const
{
    if (!data_ || layer < 0 || std::size_t(layer) >= data_->cells.size() || column < 0 || row < 0 ||
        column >= data_->width || row >= data_->height)
        return TileCell{};
    const std::vector<std::uint32_t>& cells = data_->cells[std::size_t(layer)];
    // Object and image layers keep an empty cell list, so it must not be indexed.
    if (cells.empty()) return TileCell{};
    const std::uint32_t raw =
        cells[std::size_t(row) * std::size_t(data_->width) + std::size_t(column)];
    return TileCell{raw & tile_map::kIdMask, (raw & tile_map::kFlipX) != 0,
                    (raw & tile_map::kFlipY) != 0, (raw & tile_map::kDiagonal) != 0};
}

const TileProperties& TileMap::TileProps(std::uint32_t id) const
{
    const Tileset* set = data_ ? data_->TilesetOf(id) : nullptr;
    const tile_map::TileInfo* info = set != nullptr ? set->Info(id - set->firstId) : nullptr;
    return info != nullptr ? info->properties : NoProperties();
}

const std::vector<TileObject>& TileMap::Objects() const
{
    static const std::vector<TileObject> none;
    return data_ ? data_->objects : none;
}

// The pointers go into the map's own object list and are good only as long as that list is.
std::vector<const TileObject*> TileMap::ObjectsNamed(const char* name) const
{
    std::vector<const TileObject*> found;
    if (name == nullptr) return found;
    for (const TileObject& object : Objects())
        if (object.name == name) found.push_back(&object);
    return found;
}

// Drawing.

void TileMap::Draw(const Canvas& target, int layer, std::int64_t ms) const
{
    Draw(target, layer, 0, 0, ms);
}

void TileMap::Draw(const Canvas& target, int layer, int x, int y, std::int64_t ms) const
{
    if (!data_ || target.Empty() || layer < 0 || std::size_t(layer) >= data_->layers.size()) return;
    const Data& map = *data_;
    const std::vector<std::uint32_t>& cells = map.cells[std::size_t(layer)];
    if (cells.empty()) return;
    const TileLayer& about = map.layers[std::size_t(layer)];
    // Worked out in 64 bits, so adding the offsets cannot overflow an int.
    const std::int64_t ox = std::int64_t(x) + about.offsetX, oy = std::int64_t(y) + about.offsetY;
    const std::int64_t tw = map.tileWidth, th = map.tileHeight;
    // A tile reaches at most `big` pixels right of its cell's left edge and
    // up from its cell's bottom edge (turned ones included).
    const std::int64_t big = std::max(map.largestWidth, map.largestHeight);
    // Exactly the cells whose tiles can meet the target: a tile at column c
    // covers x from ox + c·tw for up to `big` pixels, one at row r covers y
    // up to `big` pixels above its cell's bottom, oy + (r + 1)·th. Those are
    // the target's coordinates; its pixels are those less its origin (a
    // camera's view), so the cells are chosen from px and py.
    const std::int64_t px = ox - target.originX, py = oy - target.originY;
    // The first column whose tile can end past the target's left edge. With px = -40, big = 16 and
    // tw = 16, FloorDiv(24, 16) + 1 = 2: column 2 covers -8 to 7, while column 1 ends at -9.
    const std::int64_t c0 = std::max<std::int64_t>(0, FloorDiv(-px - big, tw) + 1);
    const std::int64_t c1 =
        std::min<std::int64_t>(map.width - 1, FloorDiv(target.width - 1 - px, tw));
    const std::int64_t r0 = std::max<std::int64_t>(0, FloorDiv(-py, th));
    // The last row whose tile can begin above the target's lower edge. With height 100, py = 0,
    // big = 32 and th = 16, FloorDiv(131, 16) - 1 = 7: a tile in row 7 can reach up to y = 96, one
    // in row 8 only to 112.
    const std::int64_t r1 =
        std::min<std::int64_t>(map.height - 1, FloorDiv(target.height - 1 + big - py, th) - 1);
    BlitOptions options;
    options.tint = Color(255, 255, 255, std::uint8_t(std::lround(about.opacity * 255)));
    const Tileset* set = nullptr;
    for (std::int64_t r = r0; r <= r1; ++r) {
        const std::uint32_t* row = cells.data() + r * map.width;
        const std::int64_t bottom = oy + (r + 1) * th;
        for (std::int64_t c = c0; c <= c1; ++c) {
            const std::uint32_t raw = row[c];
            const std::uint32_t id = raw & tile_map::kIdMask;
            if (id == 0) continue;
            // The last tileset is kept between cells, as neighbours often share one. An id below
            // firstId wraps to a huge unsigned number, so one comparison checks both ends. The
            // result is used without a null test: a cell's id must belong to a tileset.
            if (set == nullptr || id - set->firstId >= set->count) set = map.TilesetOf(id);
            std::uint32_t local = id - set->firstId;
            const tile_map::TileInfo* info = nullptr;
            if (!set->infos.empty()) {
                info = set->Info(local);
                if (info != nullptr && !info->frames.empty()) {
                    // The remainder takes the sign of ms, so a negative time is brought back into
                    // the cycle: -50 in a cycle of 300 becomes 250. A tile with frames must have a
                    // cycle above 0.
                    std::int64_t t = ms % info->cycle;
                    if (t < 0) t += info->cycle;
                    // Takes each frame's time off t until t falls inside one. With frames of 100
                    // and 200 ms, t = 150 passes the first and leaves 50, which picks the second.
                    for (const tile_map::Frame& frame : info->frames) {
                        if (t < frame.ms) {
                            local = frame.tile;
                            break;
                        }
                        t -= frame.ms;
                    }
                    // The frame's tile has its own entry, and a tileset without a sheet takes its
                    // image from there.
                    info = set->Info(local);
                }
            }
            const bool diagonal = (raw & tile_map::kDiagonal) != 0;
            Canvas source;
            // No sheet means one image per tile; a tile without an entry then has nothing to draw.
            if (set->image.Empty()) {
                if (info == nullptr) continue;
                source = (diagonal ? info->turned : info->image).Canvas();
            } else {
                // Inside the sheet: the reader checked its grid against the image.
                const int sx = set->margin + int(local % std::uint32_t(set->columns)) *
                                                 (set->tileWidth + set->spacing);
                const int sy = set->margin + int(local / std::uint32_t(set->columns)) *
                                                 (set->tileHeight + set->spacing);
                const Canvas sheet = (diagonal ? set->turned : set->image).Canvas();
                // In the transposed sheet the cell at (sx, sy) lies at column sy of row sx, with
                // width and height swapped. The canvas is a view into the tileset's pixels,
                // nothing is copied.
                source = diagonal ? Canvas{sheet.pixels + std::ptrdiff_t(sx) * sheet.stride + sy,
                                           set->tileHeight, set->tileWidth, sheet.stride}
                                  : Canvas{sheet.pixels + std::ptrdiff_t(sy) * sheet.stride + sx,
                                           set->tileWidth, set->tileHeight, sheet.stride};
            }
            options.flipX = (raw & tile_map::kFlipX) != 0;
            options.flipY = (raw & tile_map::kFlipY) != 0;
            // Uses the height after any transposing, so a turned tile still stands on its cell's
            // bottom edge. A 32-pixel tile in row 0 of a 16-pixel grid starts at y = oy - 16.
            Blit(target, int(ox + c * tw), int(bottom - source.height), source, options);
        }
    }
}

void TileMap::DrawAll(const Canvas& target, std::int64_t ms) const { DrawAll(target, 0, 0, ms); }

void TileMap::DrawAll(const Canvas& target, int x, int y, std::int64_t ms) const
{
    const std::vector<TileLayer>& layers = Layers();
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].visible && layers[i].kind == TileLayerKind::Tiles)
            Draw(target, int(i), x, y, ms);
}

// Collisions.

namespace {

// The solid cells of one tile layer.
struct SolidLayer {
    // The references are borrowed from the map, and ForSolidLayers builds one of these for each
    // visit.
    const TileMap::Data& map;
    const std::vector<std::uint32_t>& cells;
    bool all;  // the layer's own property
    const char* property;
    std::int64_t ox, oy;

    // c and r must lie inside the map; callers clamp or reject them first. The cell's own tile
    // decides, not the animation frame on show, and the whole grid cell counts whatever the tile's
    // size or flips.
    bool At(std::int64_t c, std::int64_t r) const
    {
        const std::uint32_t id = cells[std::size_t(r * map.width + c)] & tile_map::kIdMask;
        if (id == 0) return false;
        if (all) return true;
        const Tileset* set = map.TilesetOf(id);
        const tile_map::TileInfo* info = set->Info(id - set->firstId);
        return info != nullptr && info->properties.Property(property, false);
    }
    // Cells [c0, c1] or rows [r0, r1] held to the map.
    std::int64_t Column(std::int64_t px) const { return FloorDiv(px - ox, map.tileWidth); }
    std::int64_t Row(std::int64_t py) const { return FloorDiv(py - oy, map.tileHeight); }
    std::int64_t ClampC(std::int64_t c) const
    {
        return std::max<std::int64_t>(0, std::min<std::int64_t>(map.width - 1, c));
    }
    std::int64_t ClampR(std::int64_t r) const
    {
        return std::max<std::int64_t>(0, std::min<std::int64_t>(map.height - 1, r));
    }

    // Whether any cell of column c meets pixel rows [top, bottom).
    bool ColumnSolid(std::int64_t c, std::int64_t top, std::int64_t bottom) const
    {
        // bottom is exclusive, hence the - 1: rows 0 to 15 with 16-pixel cells touch only row 0,
        // and without it row 1 would count too.
        const std::int64_t ra = Row(top), rb = Row(bottom - 1);
        // Must come before the clamping, which would pull a span wholly outside the map onto its
        // border row and report a hit there.
        if (rb < 0 || ra >= map.height) return false;
        for (std::int64_t r = ClampR(ra); r <= ClampR(rb); ++r)
            if (At(c, r)) return true;
        return false;
    }
    // ColumnSolid with the axes swapped; right is exclusive and r must be inside the map.
    bool RowSolid(std::int64_t r, std::int64_t left, std::int64_t right) const
    {
        const std::int64_t ca = Column(left), cb = Column(right - 1);
        if (cb < 0 || ca >= map.width) return false;
        for (std::int64_t c = ClampC(ca); c <= ClampC(cb); ++c)
            if (At(c, r)) return true;
        return false;
    }
};

template <typename Visit>
void ForSolidLayers(const TileMap::Data& map, const char* property, Visit visit)
{
    // Layer visibility is not looked at, so hidden tile layers collide as well.
    for (std::size_t i = 0; i < map.layers.size(); ++i) {
        if (map.cells[i].empty()) continue;
        const TileLayer& layer = map.layers[i];
        visit(SolidLayer{map, map.cells[i], layer.properties.Property(property, false), property,
                         layer.offsetX, layer.offsetY});
    }
}

// How far a box may go along one axis: `lead` is its first pixel column (or
// row) past its edge in the direction of travel, `span` its pixels across,
// `distance` the move's length (> 0). Returns the pixels it may go.
template <typename Layer>
std::int64_t Room(const Layer& layer, bool horizontal, bool forward, std::int64_t lead,
                  std::int64_t distance, std::int64_t across0, std::int64_t across1)
{
    // An earlier layer may already have cut the move to nothing. across0 and across1 are the box's
    // extent on the other axis, the second exclusive.
    if (distance <= 0) return 0;
    const std::int64_t size = horizontal ? layer.map.tileWidth : layer.map.tileHeight;
    const std::int64_t count = horizontal ? layer.map.width : layer.map.height;
    const std::int64_t origin = horizontal ? layer.ox : layer.oy;
    // The last pixel swept, lead itself being the first: lead 32 and distance 10 give 41 forward,
    // lead 31 gives 22 backward.
    const std::int64_t far = forward ? lead + distance - 1 : lead - distance + 1;
    std::int64_t first = FloorDiv(lead - origin, size), last = FloorDiv(far - origin, size);
    const std::int64_t step = forward ? 1 : -1;
    // Held to the map's cells: outside them nothing is solid.
    if (forward) {
        // A sweep wholly off the grid is free. It has to be caught before the clamping below,
        // which otherwise bounds the loop by the map however long the move is.
        if (last < 0 || first >= count) return distance;
        first = std::max<std::int64_t>(first, 0);
        last = std::min(last, count - 1);
    } else {
        if (first < 0 || last >= count) return distance;
        first = std::min(first, count - 1);
        last = std::max<std::int64_t>(last, 0);
    }
    // Goes outward from the box, so the first solid cell met is the nearest and sets the limit.
    // Cells behind lead are not tested, which lets a box that overlaps a wall move out of it.
    for (std::int64_t i = first; forward ? i <= last : i >= last; i += step) {
        const bool solid = horizontal ? layer.ColumnSolid(i, across0, across1)
                                      : layer.RowSolid(i, across0, across1);
        if (!solid) continue;
        // The solid cell's nearest pixel, held to lead. With 16-pixel cells and origin 0, moving
        // forward from lead 20 to solid cell 2 gives edge 32 and room 12; backward from lead 40 to
        // cell 1 gives 31 and room 9. When lead is already inside the solid cell, edge is lead and
        // the room is 0.
        const std::int64_t edge = forward ? std::max(origin + i * size, lead)
                                          : std::min(origin + (i + 1) * size - 1, lead);
        return forward ? edge - lead : lead - edge;
    }
    return distance;
}

}  // namespace

bool TileMap::Solid(const Rect& box, const char* property) const
{
    if (!data_ || box.Empty() || property == nullptr) return false;
    bool hit = false;
    ForSolidLayers(*data_, property, [&](const SolidLayer& layer) {
        // The visit over layers cannot be broken off, so after a hit the remaining layers return
        // at once.
        if (hit) return;
        const std::int64_t ca = layer.Column(box.x), cb = layer.Column(box.Right() - 1);
        // As in ColumnSolid, a box beside the map must be dropped before its columns are clamped.
        if (cb < 0 || ca >= data_->width) return;
        for (std::int64_t c = layer.ClampC(ca); c <= layer.ClampC(cb) && !hit; ++c)
            hit = layer.ColumnSolid(c, box.y, box.Bottom());
    });
    return hit;
}

BoxMove TileMap::MoveBox(const Rect& box, int dx, int dy, const char* property) const
{
    BoxMove move;
    move.box = box;
    // Without a map, a property name or any pixels in the box, the move is made in full and no
    // side is set.
    const bool check = data_ && !box.Empty() && property != nullptr;
    // The vertical pass starts from the box as the horizontal one left it, so a diagonal move
    // blocked sideways still slides up or down, and at an outer corner x goes first.
    for (int axis = 0; axis < 2; ++axis) {
        const bool horizontal = axis == 0;
        const std::int64_t d = horizontal ? dx : dy;
        if (d == 0) continue;
        const bool forward = d > 0;
        // In 64 bits the most negative int can be negated without overflow.
        const std::int64_t distance = forward ? d : -d;
        std::int64_t room = distance;
        if (check) {
            const Rect& b = move.box;
            // The first pixel column or row the box would enter; Right() and Bottom() are already
            // one past the box.
            const std::int64_t lead =
                horizontal ? (forward ? b.Right() : b.x - 1) : (forward ? b.Bottom() : b.y - 1);
            const std::int64_t across0 = horizontal ? b.y : b.x;
            const std::int64_t across1 = horizontal ? b.Bottom() : b.Right();
            ForSolidLayers(*data_, property, [&](const SolidLayer& layer) {
                // The room left so far is passed on as the distance, so each layer can only
                // shorten the move and later ones search no further than needed.
                room =
                    std::min(room, Room(layer, horizontal, forward, lead, room, across0, across1));
            });
        }
        const int moved = int(forward ? room : -room);
        move.box = horizontal ? move.box.Moved(moved, 0) : move.box.Moved(0, moved);
        // A side is set only when the move was cut short: a box ending exactly against a wall
        // after its full distance reports nothing. At x = 0, 16 wide, with dx = 30 and a wall at
        // 32, room is 16, the box stops at x = 16 and right is set.
        if (room < distance) {
            if (horizontal)
                (forward ? move.right : move.left) = true;
            else
                (forward ? move.down : move.up) = true;
        }
    }
    return move;
}
