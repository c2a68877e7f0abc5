// TileMap::Load and LoadFromMemory: the TMX and TSX files through pugixml,
// the layers' encodings (tile_map_decode.cpp), the tilesets' images through
// Image::Load. Every check that bounds the work comes before the work.
#include "game/tile_map_data.h"
#include "game/tile_map_decode.h"
#include "platform/files.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

using tile_map::Tileset;

// The largest file worth reading for `cells`: a cell written as an XML
// element takes about 26 bytes, and the rest of a map is small beside it.
std::int64_t FileLimit(std::int64_t cells)
{
    // One mebibyte for whatever is not a cell, such as properties and objects. It is the whole
    // allowance when the cell limit is zero or negative.
    constexpr std::int64_t kSlack = std::int64_t(1) << 20;
    if (cells <= 0) return kSlack;
    // The division tests for overflow before the multiplication can cause it. For 1000 cells the
    // limit is 32000 + 1048576 = 1080576 bytes.
    return cells > (INT64_MAX - kSlack) / 32 ? INT64_MAX : 32 * cells + kSlack;
}

// The type and size are asked of the open descriptor, not of the path, so they describe the very
// file that is read. Every exit after a successful open closes it.
bool ReadFile(const std::string& path, std::int64_t limit, std::string& bytes, std::string& why)
{
    const int fd = platform::OpenToRead(path.c_str());
    if (fd < 0) {
        const int code = errno;
        why = code == ENOENT   ? "missing (no such file)"
              : code == EISDIR ? "a folder, not a file"
                               : std::strerror(code);
        return false;
    }
    platform::FileFacts about;
    if (!platform::Facts(fd, about) || !about.regular) {
        platform::Close(fd);
        why = about.folder ? "a folder, not a file" : "not a regular file";
        return false;
    }
    // Comes before the resize, so an oversized file is refused without memory being set aside for
    // it.
    if (about.size > limit) {
        platform::Close(fd);
        why = "too large (a file of " + std::to_string(about.size) + " bytes)";
        return false;
    }
    bytes.resize(std::size_t(about.size));
    std::size_t done = 0;
    // Cleared so that, after the loop, zero means the file ended early and anything else is taken
    // as the reason for the failure.
    errno = 0;
    // A read may return fewer bytes than asked for, so the loop goes on from `done`. An
    // interrupted read is tried again; end of file or another error ends the loop.
    while (done < bytes.size()) {
        const long long n = platform::Read(fd, &bytes[done], bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // Saved before Close, which may change errno.
    const int code = errno;
    platform::Close(fd);
    if (done < bytes.size()) {
        why = std::string("cannot read (") +
              (code != 0 ? std::strerror(code) : "the file shrank while read") + ")";
        return false;
    }
    return true;
}

// `written` (a path from a file in `folder`, relative to the map's folder)
// as a path relative to the map's folder; false when it is absolute or
// leads out of that folder.
bool Resolve(const std::string& folder, const char* written, std::string& out, std::string& why)
{
    const std::string path = written;
    if (path.empty()) {
        why = "an empty file name";
        return false;
    }
    // The colon test covers drive letters such as "C:" and also refuses any relative name with a
    // colon in it. Both slashes count, since a map may have been written on Windows.
    if (path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) {
        why = "'" + path + "' is an absolute path (only paths inside the map's folder are read)";
        return false;
    }
    std::vector<std::string> parts;
    // The folder is joined on first, so ".." may climb out of a tileset's subfolder but not above
    // the map's. "maps/" with "../art/a.png" gives "art/a.png"; an empty folder with "../a.png" is
    // refused.
    const std::string whole = folder + path;
    std::size_t start = 0;
    while (start <= whole.size()) {
        std::size_t end = whole.find_first_of("/\\", start);
        if (end == std::string::npos) end = whole.size();
        const std::string part = whole.substr(start, end - start);
        if (part == "..") {
            if (parts.empty()) {
                why = "'" + path + "' leads out of the map's folder";
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        // Steps past the separator. After the last part `end` is the length of the text, so
        // `start` goes beyond it and the loop ends.
        start = end + 1;
    }
    out.clear();
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i > 0 ? "/" : "") + parts[i];
    return true;
}

// Keeps the trailing slash so that a file name can be appended directly: "maps/a.tmx" gives
// "maps/", and "a.tmx" gives an empty string.
std::string FolderOf(const std::string& relative)
{
    const std::size_t slash = relative.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

// A whole number in [low, high]; false for anything else (signs, spaces and
// fractions included, which Tiled never writes for these).
bool ReadInt(const char* text, std::int64_t low, std::int64_t high, std::int64_t& out)
{
    if (text == nullptr || *text == '\0') return false;
    const char* p = text;
    // A leading minus is parsed, and it is the range check at the end that refuses negative
    // numbers where `low` is 0 or more.
    const bool negative = *p == '-';
    if (negative) ++p;
    if (*p < '0' || *p > '9') return false;
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping at 2^40 keeps the next multiplication by ten well inside 64 bits, however many
        // digits follow.
        if (value > (std::int64_t(1) << 40)) return false;
    }
    if (*p != '\0') return false;
    out = negative ? -value : value;
    return out >= low && out <= high;
}

// Optional numbers never fail a load: a missing, empty, half-numeric or non-finite value gives
// `fallback`. So "12px" counts as absent, not as 12.
double ReadDouble(const pugi::xml_node& node, const char* name, double fallback)
{
    const char* text = node.attribute(name).value();
    if (*text == '\0') return fallback;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    return end != text && *end == '\0' && std::isfinite(value) ? value : fallback;
}

// The clamp to 2^30 either way comes before the rounding, since lround has no defined result for a
// value that does not fit in a long. Halves go away from zero: -2.5 gives -3.
int Rounded(double value)
{
    constexpr double kLimit = 1 << 30;
    return int(std::lround(std::max(-kLimit, std::min(kLimit, value))));
}

// Carries one load from the parsed XML into `map`. Map checks sizes, then reads the tilesets, then
// the layers, which need the tilesets to check their ids. Methods that can fail return false after
// filling `error`, so callers just pass the false on. `map` may be half filled by then, and
// LoadBytes discards it. File names passed around begin with `root`, which TilesetAt relies on.
struct Reader {
    TileMap::Data& map;
    std::string root;  // the map's folder as the caller named it ("" or ending in '/')
    std::int64_t cellLimit;
    std::string& error;

    bool Fail(const std::string& file, const std::string& what)
    {
        error = file + ": " + what;
        return false;
    }
    bool Fail(const std::string& file, const std::string& what, const std::string& detail)
    {
        error = file;
        error += ": ";
        error += what;
        error += ": ";
        error += detail;
        return false;
    }

    // `field` of `node` in [low, high] (or `fallback` when absent and allowed).
    bool Int(const pugi::xml_node& node, const char* field, std::int64_t low, std::int64_t high,
             const std::string& file, std::int64_t& out, const std::int64_t* fallback = nullptr)
    {
        const pugi::xml_attribute attribute = node.attribute(field);
        // The fallback stands in for a missing attribute only. One that is present but malformed
        // or out of range is still an error.
        if (!attribute && fallback != nullptr) {
            out = *fallback;
            return true;
        }
        if (!attribute) return Fail(file, std::string("<") + node.name() + "> has no " + field);
        if (ReadInt(attribute.value(), low, high, out)) return true;
        return Fail(file, std::string("<") + node.name() + "> " + field + "=\"" +
                              attribute.value() + "\" is not a whole number in " +
                              std::to_string(low) + ".." + std::to_string(high));
    }

    // load_buffer works on its own copy, so `bytes` is unchanged and can be searched for line
    // breaks afterwards.
    bool Parse(const std::string& bytes, const std::string& file, pugi::xml_document& doc)
    {
        const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
        if (parsed) return true;
        const std::size_t end = std::min<std::size_t>(
            std::size_t(std::max<std::ptrdiff_t>(parsed.offset, 0)), bytes.size());
        const long line =
            1 + long(std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(end), '\n'));
        return Fail(file, "malformed XML at line " + std::to_string(line) + " (" +
                              parsed.description() + ")");
    }

    // Values stay as text, whatever their type. A value with line breaks may be written as the
    // element's content instead of an attribute, hence the second source; a missing type means
    // "string".
    static void Properties(const pugi::xml_node& node, TileProperties& out)
    {
        for (const pugi::xml_node property : node.child("properties").children("property")) {
            TileProperties::Entry entry;
            entry.name = property.attribute("name").value();
            entry.type = property.attribute("type").value();
            if (entry.type.empty()) entry.type = "string";
            const pugi::xml_attribute value = property.attribute("value");
            entry.value = value ? value.value() : property.text().get();
            out.Add(std::move(entry));
        }
    }

    // `folder` is that of the file naming the image, relative to the map's folder. Resolve works
    // in those terms, and `root` is put in front only for the actual load.
    bool LoadImage(const pugi::xml_node& image, const std::string& folder, const std::string& file,
                   Image& out)
    {
        std::string relative, why;
        if (!Resolve(folder, image.attribute("source").value(), relative, why))
            return Fail(file, "tileset image: " + why);
        if (!out.Load((root + relative).c_str())) return Fail(file, out.Error());
        return true;
    }

    // Reads the per-tile extras in two passes: the first checks the ids and finds the highest, the
    // second fills `infoIds` and `infos`. Those two run in parallel, with ids ascending and
    // unique. `collection` means that each tile brings its own image instead of sharing one.
    bool Tiles(const pugi::xml_node& node, Tileset& set, const std::string& folder,
               const std::string& file, bool collection)
    {
        std::vector<std::pair<std::uint32_t, pugi::xml_node>> tiles;
        std::int64_t most = -1;
        for (const pugi::xml_node tile : node.children("tile")) {
            std::int64_t id = 0;
            if (!Int(tile, "id", 0, tile_map::kIdMask, file, id)) return false;
            most = std::max(most, id);
            tiles.emplace_back(std::uint32_t(id), tile);
        }
        // Ids in a collection may have gaps, so the count is the highest id plus one: ids 0, 1 and
        // 5 give 6. It must be set before the second pass, which checks animation frames against
        // it.
        if (collection) set.count = std::uint32_t(most + 1);
        if (tiles.empty()) return true;
        if (most >= std::int64_t(set.count))
            return Fail(file, "a <tile> id " + std::to_string(most) + " past the tileset's " +
                                  std::to_string(set.count) + " tiles");
        // Sorting brings repeated ids together for the test below, and a stable sort keeps their
        // entries in file order.
        std::stable_sort(tiles.begin(), tiles.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [id, tile] : tiles) {
            if (set.infoIds.empty() ||
                set.infoIds.back() != id) {  // a repeated id adds to its first
                set.infoIds.push_back(id);
                set.infos.emplace_back();
            }
            tile_map::TileInfo& info = set.infos.back();
            Properties(tile, info.properties);
            for (const pugi::xml_node frame : tile.child("animation").children("frame")) {
                std::int64_t local = 0, ms = 0;
                if (!Int(frame, "tileid", 0, std::int64_t(set.count) - 1, file, local) ||
                    !Int(frame, "duration", 0, 1 << 30, file, ms))
                    return false;
                info.frames.push_back(tile_map::Frame{std::uint32_t(local), ms});
                // The cycle is the sum of the frame times: frames of 100 and 150 ms make 250.
                info.cycle += ms;
            }
            if (info.cycle == 0) info.frames.clear();  // no time to show any frame in
            // Outside a collection, an image inside a tile is ignored.
            if (collection && tile.child("image")) {
                if (!LoadImage(tile.child("image"), folder, file, info.image)) return false;
                // Collection images differ in size, so the largest extents come from the images
                // themselves, not from the tileset's tile size.
                map.largestWidth = std::max(map.largestWidth, info.image.Width());
                map.largestHeight = std::max(map.largestHeight, info.image.Height());
            }
        }
        return true;
    }

    // One <tileset> element (in the map, or a TSX file's root).
    bool TilesetNode(const pugi::xml_node& node, const std::string& folder, const std::string& file,
                     Tileset& set)
    {
        std::int64_t tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, zero = 0;
        constexpr std::int64_t kSide = 1 << 16;
        if (!Int(node, "tilewidth", 1, kSide, file, tileWidth) ||
            !Int(node, "tileheight", 1, kSide, file, tileHeight) ||
            !Int(node, "spacing", 0, kSide, file, spacing, &zero) ||
            !Int(node, "margin", 0, kSide, file, margin, &zero))
            return false;
        set.tileWidth = int(tileWidth);
        set.tileHeight = int(tileHeight);
        set.spacing = int(spacing);
        set.margin = int(margin);
        const pugi::xml_node image = node.child("image");
        // No image on the tileset itself means a collection, where columns and spacing play no
        // part in finding a tile.
        if (!image) return Tiles(node, set, folder, file, true);
        if (!LoadImage(image, folder, file, set.image)) return false;
        // The last tile has no gap after it, so one spacing is added back before dividing. Sixteen
        // tiles of 16 with gaps of 1 take 271 pixels, and (271 + 1) / 17 = 16; without the
        // addition the result would be 15.
        const std::int64_t fitX = (set.image.Width() - margin + spacing) / (tileWidth + spacing);
        const std::int64_t fitY = (set.image.Height() - margin + spacing) / (tileHeight + spacing);
        std::int64_t columns = 0, count = 0;
        if (!Int(node, "columns", 0, kSide, file, columns, &fitX)) return false;
        // A column count written as 0 is treated like a missing one.
        if (columns == 0) columns = fitX;
        const std::int64_t rowsFit = std::max<std::int64_t>(fitY, 0);
        const std::int64_t gridCount = columns * rowsFit;
        if (!Int(node, "tilecount", 0, tile_map::kIdMask, file, count, &gridCount)) return false;
        // Rounds up so that a partly filled last row counts: 10 tiles in 4 columns need (10 + 3) /
        // 4 = 3 rows.
        const std::int64_t rows = columns > 0 ? (count + columns - 1) / columns : 0;
        // Handled before the grid check so that an image too small for even one column gets a
        // message of its own, not one about a grid of 0 columns.
        if (count > 0 && columns == 0)
            return Fail(file, "the tileset image (" + std::to_string(set.image.Width()) + "x" +
                                  std::to_string(set.image.Height()) +
                                  ") is smaller than one tile (" + std::to_string(tileWidth) + "x" +
                                  std::to_string(tileHeight) + ")");
        // Past this point the declared grid fits in the image. With 10 tiles in 4 columns, an
        // image with room for 2 rows is refused.
        if (count > 0 && (columns > fitX || rows > fitY))
            return Fail(file, "the tileset image (" + std::to_string(set.image.Width()) + "x" +
                                  std::to_string(set.image.Height()) +
                                  ") is smaller than its tile grid of " + std::to_string(columns) +
                                  "x" + std::to_string(rows) + " tiles");
        set.columns = int(columns);
        set.count = std::uint32_t(count);
        map.largestWidth = std::max(map.largestWidth, set.tileWidth);
        map.largestHeight = std::max(map.largestHeight, set.tileHeight);
        return Tiles(node, set, folder, file, false);
    }

    // Takes the first id from the map's own element even when the rest lies in a TSX file, because
    // that id belongs to this map's numbering.
    bool TilesetAt(const pugi::xml_node& node, const std::string& file)
    {
        std::int64_t first = 0;
        if (!Int(node, "firstgid", 1, tile_map::kIdMask, file, first)) return false;
        Tileset set;
        set.firstId = std::uint32_t(first);
        const pugi::xml_attribute source = node.attribute("source");
        if (!source) {
            // Cutting `root` off the front leaves the path relative to the map's folder, which is
            // the form Resolve expects.
            if (!TilesetNode(node, FolderOf(file.substr(root.size())), file, set)) return false;
        } else {
            std::string relative, why, bytes;
            if (!Resolve(FolderOf(file.substr(root.size())), source.value(), relative, why))
                return Fail(file, "tileset: " + why);
            const std::string tsx = root + relative;
            if (!ReadFile(tsx, FileLimit(cellLimit), bytes, why)) return Fail(tsx, why);
            // `top` is a handle into this document, so `doc` has to stay alive until TilesetNode
            // has returned.
            pugi::xml_document doc;
            if (!Parse(bytes, tsx, doc)) return false;
            const pugi::xml_node top = doc.child("tileset");
            if (!top) return Fail(tsx, "not a Tiled tileset (no <tileset> element)");
            // Images named in a TSX file are relative to that file, so its own folder is passed
            // on, and its name is used in errors.
            if (!TilesetNode(top, FolderOf(relative), tsx, set)) return false;
        }
        // Computed in 64 bits so the sum cannot wrap. First id 101 with 50 tiles ends at 150.
        if (std::int64_t(set.firstId) + set.count - 1 > std::int64_t(tile_map::kIdMask))
            return Fail(file, "a tileset's ids run past Tiled's largest global id");
        map.tilesets.push_back(std::move(set));
        return true;
    }

    // The layers of `parent` in order, groups flattened into their layers.
    bool Layers(const pugi::xml_node& parent, const TileLayer& group, const std::string& file)
    {
        // Other children, such as tilesets and properties, are passed over in silence.
        for (const pugi::xml_node node : parent.children()) {
            const std::string kind = node.name();
            if (kind != "layer" && kind != "objectgroup" && kind != "imagelayer" && kind != "group")
                continue;
            TileLayer layer;
            layer.name = node.attribute("name").value();
            // Visibility, opacity and offsets build up from the enclosing groups: a layer at 0.5
            // in a group at 0.5 ends at 0.25, and a hidden group hides everything inside it.
            layer.visible = group.visible && node.attribute("visible").as_int(1) != 0;
            layer.opacity =
                group.opacity * std::max(0.0, std::min(1.0, ReadDouble(node, "opacity", 1.0)));
            layer.offsetX = group.offsetX + Rounded(ReadDouble(node, "offsetx", 0));
            layer.offsetY = group.offsetY + Rounded(ReadDouble(node, "offsety", 0));
            Properties(node, layer.properties);
            // A group gets no entry of its own. Its combined values go down to its children, but
            // its name and properties do not.
            if (kind == "group") {
                if (!Layers(node, layer, file)) return false;
                continue;
            }
            // Stays empty for object and image layers, yet is still pushed below, so that
            // `map.cells` and `map.layers` share their indexes.
            std::vector<std::uint32_t> cells;
            if (kind == "layer") {
                layer.kind = TileLayerKind::Tiles;
                const std::string what = "layer '" + layer.name + "'";
                const pugi::xml_node data = node.child("data");
                if (!data) return Fail(file, what + " has no <data>");
                std::string why;
                if (!tile_map::DecodeLayer(data, std::size_t(map.width) * std::size_t(map.height),
                                           cells, why))
                    return Fail(file, what, why);
                for (const std::uint32_t raw : cells) {
                    // The flip flags are masked off for this check, while the stored cell keeps
                    // them. Id 0 is an empty cell and needs no tileset.
                    const std::uint32_t id = raw & tile_map::kIdMask;
                    const Tileset* set = map.TilesetOf(id);
                    if (id != 0 && set == nullptr)
                        return Fail(file, what + ": global id " + std::to_string(id) +
                                              " is beyond every tileset");
                }
            } else if (kind == "objectgroup") {
                layer.kind = TileLayerKind::Objects;
                // Called before the layer is pushed, so the present size is the index this layer
                // is about to get.
                Objects(node, int(map.layers.size()));
            } else {
                layer.kind = TileLayerKind::Image;
            }
            map.layers.push_back(std::move(layer));
            map.cells.push_back(std::move(cells));
        }
        return true;
    }

    void Objects(const pugi::xml_node& group, int layer)
    {
        for (const pugi::xml_node node : group.children("object")) {
            TileObject object;
            object.id = node.attribute("id").as_int();
            object.name = node.attribute("name").value();
            // The class attribute wins when it is there, since Tiled versions differ in which of
            // the two names they write.
            object.type = node.attribute(node.attribute("class") ? "class" : "type").value();
            object.x = ReadDouble(node, "x", 0);
            object.y = ReadDouble(node, "y", 0);
            object.width = ReadDouble(node, "width", 0);
            object.height = ReadDouble(node, "height", 0);
            object.rotation = ReadDouble(node, "rotation", 0);
            object.visible = node.attribute("visible").as_int(1) != 0;
            object.layer = layer;
            if (node.attribute("gid")) {
                // Read as unsigned because Tiled keeps the flip flags in the highest bits, beyond
                // the range of a signed int.
                const std::uint32_t raw = node.attribute("gid").as_uint();
                object.shape = TileShape::Tile;
                object.tile =
                    TileCell{raw & tile_map::kIdMask, (raw & tile_map::kFlipX) != 0,
                             (raw & tile_map::kFlipY) != 0, (raw & tile_map::kDiagonal) != 0};
            } else if (node.child("ellipse")) {
                object.shape = TileShape::Ellipse;
            } else if (node.child("point")) {
                object.shape = TileShape::Point;
            } else if (node.child("text")) {
                object.shape = TileShape::Text;
            } else {
                const pugi::xml_node polygon = node.child("polygon");
                const pugi::xml_node line = node.child("polyline");
                if (polygon || line) {
                    object.shape = polygon ? TileShape::Polygon : TileShape::Polyline;
                    const char* p = (polygon ? polygon : line).attribute("points").value();
                    // Reads pairs such as "0,0 32,16": a number, a comma right after it, then a
                    // second number and any white space. The first malformed pair ends the list
                    // without an error, and the points before it are kept.
                    while (*p != '\0') {
                        char* end = nullptr;
                        const double px = std::strtod(p, &end);
                        if (end == p || *end != ',') break;
                        p = end + 1;
                        const double py = std::strtod(p, &end);
                        if (end == p) break;
                        object.points.emplace_back(px, py);
                        p = end;
                        while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') ++p;
                    }
                }
            }
            Properties(node, object.properties);
            map.objects.push_back(std::move(object));
        }
    }

    // The tile layers in `parent` and its groups; -1 when groups nest more
    // than kDepth deep (the reading recurses once a group).
    static constexpr int kDepth = 64;
    static std::int64_t CountTileLayers(const pugi::xml_node& parent, int depth = 0)
    {
        // The map itself is depth 0, so 64 nested groups pass and a 65th gives -1, which each
        // caller hands up.
        if (depth > kDepth) return -1;
        std::int64_t count = 0;
        for (const pugi::xml_node node : parent.children()) {
            if (std::strcmp(node.name(), "layer") == 0) ++count;
            if (std::strcmp(node.name(), "group") == 0) {
                const std::int64_t inner = CountTileLayers(node, depth + 1);
                if (inner < 0) return -1;
                count += inner;
            }
        }
        return count;
    }

    // The dimension and layer checks come before the first tileset or layer is read, so a map over
    // the limit costs no more than its parsing.
    bool Map(const std::string& bytes, const std::string& file)
    {
        pugi::xml_document doc;
        if (!Parse(bytes, file, doc)) return false;
        const pugi::xml_node top = doc.child("map");
        if (!top) return Fail(file, "not a Tiled map (no <map> element)");
        const std::string orientation = top.attribute("orientation").as_string("orthogonal");
        if (orientation != "orthogonal")
            return Fail(file,
                        "a map of " + orientation + " orientation (only orthogonal maps are read)");
        if (top.attribute("infinite").as_int(0) != 0)
            return Fail(file, "an infinite map (save it from Tiled as a fixed-size map)");
        std::int64_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        constexpr std::int64_t kSide = 1 << 24;
        if (!Int(top, "width", 1, kSide, file, width) ||
            !Int(top, "height", 1, kSide, file, height) ||
            !Int(top, "tilewidth", 1, 1 << 16, file, tileWidth) ||
            !Int(top, "tileheight", 1, 1 << 16, file, tileHeight))
            return false;
        // Has to precede Layers, which recurses into groups without a depth check of its own.
        const std::int64_t layers = CountTileLayers(top);
        if (layers < 0)
            return Fail(file, "groups nested more than " + std::to_string(kDepth) + " deep");
        // Each side is at most 2^24, so the area fits in 64 bits; dividing the limit avoids a
        // further product with the layer count. With a limit of 1000 and 3 layers, 1000 / 3 = 333,
        // so 20x20 = 400 cells are refused, as 1200 would be over.
        if (width * height > cellLimit || (layers > 0 && width * height > cellLimit / layers))
            return Fail(
                file, std::to_string(width) + "x" + std::to_string(height) + " tiles in " +
                          std::to_string(layers) + (layers == 1 ? " tile layer" : " tile layers") +
                          ": more than the limit of " + std::to_string(cellLimit) + " cells");
        map.width = int(width);
        map.height = int(height);
        map.tileWidth = int(tileWidth);
        map.tileHeight = int(tileHeight);
        Properties(top, map.properties);
        for (const pugi::xml_node node : top.children("tileset"))
            if (!TilesetAt(node, file)) return false;
        // Tilesets may come in any order in the file. They are in ascending order of first id
        // before Layers looks ids up through TilesetOf.
        std::stable_sort(map.tilesets.begin(), map.tilesets.end(),
                         [](const Tileset& a, const Tileset& b) { return a.firstId < b.firstId; });
        for (Tileset& set : map.tilesets) {
            // Transposes for the diagonal flips, made once here: drawing allocates nothing.
            if (!set.image.Empty()) set.turned = tile_map::Transposed(set.image);
            for (tile_map::TileInfo& info : set.infos)
                if (!info.image.Empty()) info.turned = tile_map::Transposed(info.image);
        }
        // The default TileLayer stands for an outermost group, whose values the top layers start
        // from.
        return Layers(top, TileLayer{}, file);
    }
};

// Builds the map in a fresh object and hands it over only on success, so a failed load leaves the
// one in `into` as it was.
bool LoadBytes(const std::string& bytes, const std::string& root, const std::string& file,
               std::int64_t cellLimit, std::unique_ptr<TileMap::Data>& into, std::string& error)
{
    auto data = std::make_unique<TileMap::Data>();
    Reader reader{*data, root, cellLimit, error};
    if (!reader.Map(bytes, file)) return false;
    into = std::move(data);
    return true;
}

}  // namespace

// The file limit follows from the cell limit, so an overlarge file is refused before it is parsed.
// The map's folder, taken from `path`, becomes the root for tilesets and images.
bool TileMap::Load(const char* path)
{
    error_.clear();
    if (path == nullptr || path[0] == '\0') {
        error_ = "a tile map: no file name";
        return false;
    }
    const std::string file = path;
    std::string bytes, why;
    if (!ReadFile(file, FileLimit(cellLimit_), bytes, why)) {
        error_ = file + ": " + why;
        return false;
    }
    return LoadBytes(bytes, FolderOf(file), file, cellLimit_, data_, error_);
}

// `folder` is where tilesets and images are looked up; null or empty means that their paths are
// used as they stand. Null data with size 0 is let through and fails later as XML without content.
bool TileMap::LoadFromMemory(const void* data, std::size_t size, const char* folder)
{
    error_.clear();
    if (data == nullptr && size > 0) {
        error_ = "the tile map in memory: no data";
        return false;
    }
    // A size beyond the signed range could turn negative in the first comparison and slip past it,
    // which the second one catches.
    if (std::int64_t(size) > FileLimit(cellLimit_) || size > std::size_t(PTRDIFF_MAX)) {
        error_ = "the tile map in memory: too large (" + std::to_string(size) + " bytes)";
        return false;
    }
    std::string root = folder != nullptr ? folder : "";
    // The slash is needed because `root` is joined to relative paths by plain concatenation.
    if (!root.empty() && root.back() != '/' && root.back() != '\\') root += '/';
    const std::string bytes(static_cast<const char*>(data), data == nullptr ? 0 : size);
    // The made-up file name starts with `root`, as TilesetAt expects, and has no slash after it,
    // so the map's own relative folder comes out empty.
    return LoadBytes(bytes, root, root + "(the map in memory)", cellLimit_, data_, error_);
}
