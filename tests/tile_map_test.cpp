// TileMap against models of the tests' own: maps written here in every
// encoding Tiled has and every flip combination, drawn and compared pixel
// for pixel with tiles cut, turned and flipped by hand and blitted plainly;
// collisions against a brute force over the solid pixels; a table of bad
// files, each refused with one line naming the file and what is wrong.
#include "game/tile_map.h"

#include "display/blit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tile_map_bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>
#ifdef BC_TILE_MAP_ZSTD
#include <zstd.h>
#endif

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps every byte as given; a text stream on Windows would turn each line feed
    // into two characters. The stream closes as the function returns, so the file is complete on
    // disk before a test loads it.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Packs `raw` in a single deflate call. Z_FINISH can end the stream in one call because the output
// is sized from deflateBound beforehand. The result is the exact compressed stream, for Data to
// wrap in base64 or for a test to hand on directly.
std::string Deflate(const std::string& raw, bool gzip)
{
    z_stream s{};
    // The window bits also choose the wrapper: 15 writes a zlib header and checksum, and 31, which
    // is 15 + 16, writes a gzip one around the same deflate data.
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, gzip ? 31 : 15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&s, uLong(raw.size())) + 32, '\0');
    // zlib's next_in is a pointer to non-const bytes unless it is built otherwise, hence the
    // const_cast; deflate reads the input and does not write to it.
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    s.avail_in = uInt(raw.size());
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    // Cuts off the unused end of the buffer. Left in place, its zero bytes would follow the
    // stream's checksum and become part of the encoded layer.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// A layer's <data> element in `encoding`: "xml", "csv", "base64", "zlib",
// "gzip" or "zstd".
std::string Data(const std::vector<std::uint32_t>& ids, const std::string& encoding)
{
    if (encoding == "xml") {
        std::string out = "<data>\n";
        // The whole 32-bit value is written as one decimal number, flip bits included, so a
        // flipped tile has a gid above 500 million.
        for (const std::uint32_t id : ids) out += "  <tile gid=\"" + std::to_string(id) + "\"/>\n";
        return out + "</data>";
    }
    if (encoding == "csv") {
        std::string out = "<data encoding=\"csv\">\n";
        // A comma follows each id except the last, and each id stands on a line of its own, so the
        // reader has to take line breaks between numbers as well as commas.
        for (std::size_t i = 0; i < ids.size(); ++i)
            out += std::to_string(ids[i]) + (i + 1 < ids.size() ? ",\n" : "\n");
        return out + "</data>";
    }
    // The line breaks and spaces around the base64 text are deliberate input: the reader has to
    // skip them rather than refuse them as characters outside the alphabet.
    if (encoding == "base64")
        return "<data encoding=\"base64\">\n   " + Base64(Words(ids)) + "\n  </data>";
    std::string packed;
    if (encoding == "zstd") {
#ifdef BC_TILE_MAP_ZSTD
        const std::string raw = Words(ids);
        // The first resize makes room for the worst case. The second one's argument is the
        // compression itself, which runs before the string shrinks to the size it returns.
        packed.resize(ZSTD_compressBound(raw.size()));
        packed.resize(ZSTD_compress(&packed[0], packed.size(), raw.data(), raw.size(), 3));
#else
        // This is no zstd stream, and need not be: in a build without zstd the drawing test
        // expects the layer to be refused for its compression.
        packed = "not built";
#endif
    } else {
        // Whatever is left is "zlib" or "gzip". Any other name would also be packed as zlib but
        // labelled with that name below, so bad names are written by hand in the table of bad
        // files.
        packed = Deflate(Words(ids), encoding == "gzip");
    }
    return "<data encoding=\"base64\" compression=\"" + encoding + "\">" + Base64(packed) +
           "</data>";
}

// A w x h image of random pixels. The standard fixes the sequence mt19937 gives for a seed, so
// equal seeds and sizes give equal images in every run, and a tile taken from the wrong place in
// the sheet shows up as a difference.
Image Noise(int w, int h, std::uint32_t seed)
{
    Image image(w, h);
    std::mt19937 random(seed);
    for (int i = 0; i < w * h; ++i) image.Pixels()[i] = Color(std::uint32_t(random()));
    return image;
}

// The sheet's tile grid, for the model: 5 x 7 tiles, margin 2, spacing 1,
// 4 columns of 3 rows (12 tiles).
constexpr int kTw = 5, kTh = 7, kMargin = 2, kSpacing = 1, kColumns = 4, kRows = 3;

// Tile `local` of `sheet` turned and flipped as Tiled defines the bits:
// diagonal (x and y swapped) first, then horizontal, then vertical.
Image ModelTile(const Image& sheet, int local, bool flipX, bool flipY, bool diagonal)
{
    // Top left of the tile in the sheet. For local tile 5, column 1 and row 1, that is x = 2 + 1 *
    // 6 = 8 and y = 2 + 1 * 8 = 10.
    const int sx = kMargin + (local % kColumns) * (kTw + kSpacing);
    const int sy = kMargin + (local / kColumns) * (kTh + kSpacing);
    // A diagonal swap turns the 5 x 7 tile into one of 7 x 5, so the flips below work with the
    // turned size.
    const int w = diagonal ? kTh : kTw, h = diagonal ? kTw : kTh;
    Image tile(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The loop runs over the result and looks up the source, so the steps are undone last
            // to first: flips, then the swap. With diagonal and flipX, result pixel (0,0) gives u
            // = 6, v = 0, swapped to u = 0, v = 6. The tile's bottom left lands at the top left, a
            // quarter turn clockwise.
            int u = flipX ? w - 1 - x : x, v = flipY ? h - 1 - y : y;
            if (diagonal) std::swap(u, v);
            tile.Pixels()[y * w + x] = sheet.Pixels()[(sy + v) * sheet.Width() + sx + u];
        }
    return tile;
}

// Gives each test a folder of its own, as GoogleTest builds a new fixture for every test. A test
// calls Sheets first, then writes a map made by Map into the same folder and loads it; the map
// names its images and tileset relative to that folder.
class TileMapTest : public testing::Test {
protected:
    TempFolder folder{"bc-tile-map"};
    std::string Path(const std::string& name) const { return folder.path() + "/" + name; }

    // Writes sheet.png (and the second sheet, other.png, of 3 tiles 5 x 7 in
    // a row) and returns the first.
    Image Sheets()
    {
        // The image is 29 x 27: margin 2, four columns of 6, 3 pixels over; margin 2, three rows
        // of 8, 1 over. The refusal messages further down quote this measured size, not the width
        // of 28 that Map writes.
        Image sheet = Noise(kMargin + kColumns * (kTw + kSpacing) + 3,
                            kMargin + kRows * (kTh + kSpacing) + 1, 7);
        EXPECT_TRUE(sheet.SavePng(Path("sheet.png").c_str())) << sheet.Error();
        // Kept in the fixture because the drawing test's model cuts its tiles for ids 13 to 15
        // from it.
        other = Noise(3 * kTw, kTh, 8);
        EXPECT_TRUE(other.SavePng(Path("other.png").c_str())) << other.Error();
        WriteFile(Path("other.tsx"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<tileset version=\"1.10\" name=\"other\" tilewidth=\"5\" tileheight=\"7\" "
                  "tilecount=\"3\" columns=\"3\">\n <image source=\"other.png\" width=\"15\" "
                  "height=\"7\"/>\n</tileset>\n");
        return sheet;
    }

    // Builds a map of 5 x 7 cells with two tilesets: global ids 1 to 12 are the sheet's, 13 to 15
    // other.tsx's, so a further tileset may start at 16. `extra` goes in before the tilesets and
    // `layers` after them. Global id is local id plus firstgid: tile 3, solid, is id 4 in a layer,
    // and tile 5, animated, is id 6.
    static std::string Map(int w, int h, const std::string& layers, const std::string& extra = "")
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" "
               "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\" tilewidth=\"5\" tileheight=\"7\" infinite=\"0\">\n" + extra +
               " <tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"5\" tileheight=\"7\" "
               "spacing=\"1\" margin=\"2\" tilecount=\"12\" columns=\"4\">\n"
               "  <image source=\"sheet.png\" width=\"28\" height=\"27\"/>\n"
               "  <tile id=\"3\"><properties><property name=\"solid\" type=\"bool\" "
               "value=\"true\"/></properties></tile>\n"
               "  <tile id=\"5\"><animation><frame tileid=\"6\" duration=\"100\"/>"
               "<frame tileid=\"7\" duration=\"50\"/></animation></tile>\n"
               " </tileset>\n <tileset firstgid=\"13\" source=\"other.tsx\"/>\n" +
               layers + "</map>\n";
    }

    // Empty until Sheets has run.
    Image other;
};

// Every flip combination of every tile of both tilesets, an empty cell
// among them, in each encoding; one layer half transparent and moved.
TEST_F(TileMapTest, DrawsEveryEncodingAndFlipAsTheModelsBlits)
{
    const Image sheet = Sheets();
    constexpr int kW = 9, kH = 8;
    std::vector<std::uint32_t> ids(std::size_t(kW) * kH);
    std::mt19937 random(3);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::uint32_t id = std::uint32_t(i % 16);  // 0, the sheet's 12, other's 3
        // The flips sit in the top three bits: 31 horizontal, 30 vertical, 29 diagonal. For i = 13
        // the id is 13 and the flips are 5, binary 101: horizontal and diagonal. An empty cell
        // stays a plain 0.
        ids[i] = id == 0 ? 0 : id | std::uint32_t(i % 8) << 29;
    }
    for (const char* encoding : {"xml", "csv", "base64", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE(encoding);
        const std::string layers =
            " <layer id=\"1\" name=\"back\" width=\"9\" height=\"8\">" + Data(ids, encoding) +
            "</layer>\n <layer id=\"2\" name=\"front\" width=\"9\" height=\"8\" opacity=\"0.5\" "
            "offsetx=\"3\" offsety=\"-2\">" +
            Data(ids, encoding) + "</layer>\n";
        WriteFile(Path("map.tmx"), Map(kW, kH, layers));
        TileMap map;
#ifndef BC_TILE_MAP_ZSTD
        // Without zstd the refusal is the result to check. The loop then goes on, as there is no
        // map to draw.
        if (std::string(encoding) == "zstd") {
            EXPECT_FALSE(map.Load(Path("map.tmx").c_str()));
            EXPECT_EQ(map.Error(),
                      Path("map.tmx") +
                          ": layer 'back': zstd-compressed layer (not built with zstd)");
            continue;
        }
#endif
        ASSERT_TRUE(map.Load(Path("map.tmx").c_str())) << map.Error();
        ASSERT_EQ(map.Layers().size(), 2u);
        EXPECT_EQ(map.Layer("front"), 1);
        // Cell 3 was written with flips 3 in its top bits, so this also checks that the id comes
        // back without them.
        EXPECT_EQ(map.TileAt(0, 3, 0).id, 3u);
        // The map is 45 x 56 pixels and the target 40 x 50, so these origins make it run over the
        // left, top, right and bottom edges between them.
        for (const Point at : {Point{0, 0}, Point{-7, 5}, Point{11, -9}}) {
            // Both images start from the same noise, so blending is compared over varied
            // backgrounds and a pixel drawn by mistake outside the map is noticed too.
            Image drawn = Noise(40, 50, 5), model = drawn.Copy();
            const Canvas target = drawn.Canvas().With(DrawMode::Blend);
            map.DrawAll(target, at.x, at.y);
            for (int layer = 0; layer < 2; ++layer) {
                const int dx = at.x + (layer == 1 ? 3 : 0), dy = at.y + (layer == 1 ? -2 : 0);
                BlitOptions tint;
                // Opacity 0.5 of 255 is 127.5, which rounds to 128; truncating to 127 would put
                // the model off by one step in many pixels.
                tint.tint = Color(255, 255, 255, layer == 1 ? 128 : 255);
                for (int i = 0; i < kW * kH; ++i) {
                    // Clears the top four bits, which Tiled keeps for flags, to leave the plain
                    // global id.
                    const std::uint32_t id = ids[std::size_t(i)] & 0x0FFFFFFFu;
                    if (id == 0) continue;
                    const std::uint32_t f = ids[std::size_t(i)] >> 29;
                    const bool fx = (f & 4) != 0, fy = (f & 2) != 0, fd = (f & 1) != 0;
                    // Tile 5 is animated: at 0 ms it shows tile 6.
                    Image tile = id <= 12 ? ModelTile(sheet, id == 6 ? 6 : int(id - 1), fx, fy, fd)
                                          : Image();
                    if (id > 12) {  // other.png: one row, no margin
                        const int w = fd ? kTh : kTw, h = fd ? kTw : kTh;
                        tile = Image(w, h);
                        for (int y = 0; y < h; ++y)
                            for (int x = 0; x < w; ++x) {
                                int u = fx ? w - 1 - x : x, v = fy ? h - 1 - y : y;
                                if (fd) std::swap(u, v);
                                tile.Pixels()[y * w + x] =
                                    other.Pixels()[v * other.Width() + int(id - 13) * kTw + u];
                            }
                    }
                    // A tile stands on the bottom left of its cell. A turned tile is 7 wide and 5
                    // high, so it starts 2 pixels below the cell's top and covers 2 pixels of the
                    // next cell. Tiles therefore overlap, and the model has to blend them row by
                    // row, left to right, to match.
                    Blit(model.Canvas().With(DrawMode::Blend), dx + (i % kW) * kTw,
                         dy + (i / kW + 1) * kTh - tile.Height(), tile.Canvas(), tint);
                }
            }
            // The first wrong pixel ends the test, which keeps one fault from printing up to 2000
            // lines.
            for (int p = 0; p < 40 * 50; ++p)
                ASSERT_EQ(drawn.Pixels()[p].argb, model.Pixels()[p].argb)
                    << "pixel " << p % 40 << "," << p / 40 << " with the map at " << at.x << ","
                    << at.y;
        }
    }
}

// A camera's view: drawing through canvas.Offset(left, top) writes exactly
// what drawing with the map's origin at (-left, -top) writes, for each
// layer (moved, half transparent, animated) and all of them together.
TEST_F(TileMapTest, ThroughAnOffsetViewTheMapScrollsAsAtTheNegatedOrigin)
{
    Sheets();
    constexpr int kW = 11, kH = 9;
    std::vector<std::uint32_t> ids(std::size_t(kW) * kH);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = std::uint32_t(i % 16) | std::uint32_t(i % 8) << 29;  // 6: the animated one
    for (std::uint32_t& id : ids)
        if ((id & 0x0FFFFFFFu) == 0) id = 0;
    const std::string layers =
        " <layer id=\"1\" name=\"back\" width=\"11\" height=\"9\">" + Data(ids, "csv") +
        "</layer>\n <layer id=\"2\" name=\"front\" width=\"11\" height=\"9\" opacity=\"0.5\" "
        "offsetx=\"3\" offsety=\"-2\">" +
        Data(ids, "zlib") +
        "</layer>\n <layer id=\"3\" name=\"mist\" width=\"11\" height=\"9\" opacity=\"0.2\" "
        "offsetx=\"-6\" offsety=\"5\">" +
        Data(ids, "base64") + "</layer>\n";
    WriteFile(Path("map.tmx"), Map(kW, kH, layers));
    TileMap map;
    ASSERT_TRUE(map.Load(Path("map.tmx").c_str())) << map.Error();
    ASSERT_EQ(map.Layers().size(), 3u);
    // Beyond plain scrolling, 55,63 is exactly the map's size and -40,-50 puts its origin past the
    // target's right and bottom edges. At left 2147483647 the origin is -2147483647, and the third
    // layer's offset of -6 takes the sum below the range of int; the last view does the same
    // upwards with its offset of 5.
    const struct {
        int left, top;
        std::int64_t ms;
    } views[] = {{0, 0, 0},     {7, 3, 120}, {-9, -13, 40},      {31, 40, 100},      {55, 63, 0},
                 {-40, -50, 0}, {2, -1, -1}, {2147483647, 0, 0}, {0, -2147483647, 0}};
    for (const auto& view : views) {
        for (int layer = -1; layer < 3; ++layer) {  // -1: DrawAll
            SCOPED_TRACE(testing::Message()
                         << "view " << view.left << "," << view.top << ", layer " << layer);
            Image through = Noise(40, 30, 9), shifted = through.Copy();
            // The view's point (left, top) falls on the image's (0, 0), so the map can be drawn at
            // its own coordinates.
            const Canvas camera =
                through.Canvas().With(DrawMode::Blend).Offset(view.left, view.top);
            const Canvas plain = shifted.Canvas().With(DrawMode::Blend);
            if (layer < 0) {
                map.DrawAll(camera, view.ms);
                // The negation fits because the extreme views stop at 2147483647 either way;
                // -2147483648 has no positive counterpart in int.
                map.DrawAll(plain, -view.left, -view.top, view.ms);
            } else {
                map.Draw(camera, layer, view.ms);
                map.Draw(plain, layer, -view.left, -view.top, view.ms);
            }
            for (int p = 0; p < 40 * 30; ++p)
                ASSERT_EQ(through.Pixels()[p].argb, shifted.Pixels()[p].argb)
                    << "pixel " << p % 40 << "," << p / 40;
        }
    }
    // Offsets compose: two views are the one of their sum.
    Image twice = Noise(40, 30, 9), once = twice.Copy();
    // 20 - 8 = 12 and -5 + 11 = 6, so the single equivalent origin is -12,-6.
    map.DrawAll(twice.Canvas().With(DrawMode::Blend).Offset(20, -5).Offset(-8, 11));
    map.DrawAll(once.Canvas().With(DrawMode::Blend), -12, -6);
    for (int p = 0; p < 40 * 30; ++p)
        ASSERT_EQ(twice.Pixels()[p].argb, once.Pixels()[p].argb)
            << "pixel " << p % 40 << "," << p / 40;
}

// The cycle is 150 ms, and the time is reduced to 0..149 also when negative: -1 becomes 149 and
// shows tile 7, -51 becomes 99 and shows tile 6. A plain % would leave -1 negative. 300149 is 2000
// whole cycles and 149 ms.
TEST_F(TileMapTest, AnimatedTilesShowTheFrameOfTheirTime)
{
    const Image sheet = Sheets();
    WriteFile(Path("map.tmx"), Map(1, 1,
                                   " <layer id=\"1\" name=\"a\" width=\"1\" height=\"1\">" +
                                       Data({6}, "csv") + "</layer>\n"));
    TileMap map;
    ASSERT_TRUE(map.Load(Path("map.tmx").c_str())) << map.Error();
    // Frames: tile 6 for 100 ms, tile 7 for 50, cycled; before 0 too.
    for (const auto& [ms, local] : std::vector<std::pair<std::int64_t, int>>{
             {0, 6}, {99, 6}, {100, 7}, {149, 7}, {150, 6}, {-1, 7}, {-51, 6}, {300149, 7}}) {
        Image drawn(kTw, kTh);
        // The canvas is drawn on without asking for Blend, and the tile's pixels are expected to
        // arrive unchanged, alpha included, so they compare directly with the sheet's.
        map.Draw(drawn.Canvas(), 0, ms);
        const Image tile = ModelTile(sheet, local, false, false, false);
        for (int p = 0; p < kTw * kTh; ++p)
            ASSERT_EQ(drawn.Pixels()[p].argb, tile.Pixels()[p].argb) << "at " << ms << " ms";
    }
}

// A map larger than any screen: the visited cells are those on the target.
TEST_F(TileMapTest, DrawingALargeMapTouchesOnlyTheTarget)
{
    Sheets();
    const Image sheet = Sheets();
    TileMap map;
    // Four million cells, 10000 x 14000 pixels, and still below the default limit of 67108864
    // cells that the table of bad files shows.
    std::vector<std::uint32_t> ids(std::size_t(2000) * 2000, 1);
    WriteFile(Path("big.tmx"), Map(2000, 2000,
                                   " <layer id=\"1\" name=\"a\" width=\"2000\" height=\"2000\">" +
                                       Data(ids, "zlib") + "</layer>\n"));
    ASSERT_TRUE(map.Load(Path("big.tmx").c_str())) << map.Error();
    // The map's (9990, 13990): column 1998's left edge, 4 rows into row 1998.
    Image small(8, 8);
    map.Draw(small.Canvas(), 0, -9990, -13990);
    // The window opens 4 rows into a tile, so y = 0..2 show tile rows 4 to 6 and y = 3 starts the
    // next cell at row 0; across, x = 5 starts the next column. Every cell holds tile 1, which
    // begins at the sheet's margin.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(
                small.Pixels()[y * 8 + x].argb,
                sheet.Pixels()[(kMargin + (4 + y) % kTh) * sheet.Width() + kMargin + x % kTw].argb)
                << x << "," << y;
}

// The pixels of solid tiles, one by one, in a map of two layers: tile 4 is
// solid by its property, every tile of the second layer by its layer's.
struct SolidPixels {
    // One row-major list of global ids per layer, w * h long and without flip bits, the same
    // numbers that are written to the map file.
    std::vector<std::vector<std::uint32_t>> layers;
    int w, h;
    int offsetX = 3, offsetY = -4;  // the second layer's
    // True if a solid tile of either layer covers map pixel (px, py). Outside a layer there is
    // nothing solid, so a box may leave the map freely.
    bool At(std::int64_t px, std::int64_t py) const
    {
        for (std::size_t l = 0; l < layers.size(); ++l) {
            const std::int64_t x = px - (l == 1 ? offsetX : 0), y = py - (l == 1 ? offsetY : 0);
            // The range test has to come before the division, which rounds towards zero: x = -1
            // would give column 0 and make the tiles at the edge reach 4 pixels too far.
            if (x < 0 || y < 0 || x >= std::int64_t(w) * kTw || y >= std::int64_t(h) * kTh)
                continue;
            // With w = 12, pixel (13, 15) is in column 2 of row 2, which is index 2 * 12 + 2 = 26.
            const std::uint32_t id = layers[l][std::size_t(y / kTh * w + x / kTw)];
            // Id 4 is the sheet's tile 3, the one Map marks as solid. In the second layer every
            // non-empty cell counts, whatever its tile.
            if (id != 0 && (l == 1 || id == 4)) return true;
        }
        return false;
    }
    // A box without width or height runs no loop and so touches nothing.
    bool Box(const Rect& box) const
    {
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (At(x, y)) return true;
        return false;
    }
    // One pixel at a time, stopped where the edge ahead would enter a solid pixel.
    BoxMove Move(Rect box, int dx, int dy) const
    {
        BoxMove move;
        if (box.Empty()) {  // no pixels to meet anything with
            move.box = box.Moved(dx, dy);
            return move;
        }
        // The whole horizontal move comes first and the vertical one starts from where it ended.
        // At a corner the order decides which side stops the box, so MoveBox has to use the same
        // one.
        for (int i = 0; i < std::abs(dx); ++i) {
            const int column = dx > 0 ? box.x + box.w : box.x - 1;
            // The strip about to be entered is the sole thing tested, not the box itself. A box
            // that already overlaps a solid tile can therefore move on as long as the next column
            // is free.
            if (Box(Rect{column, box.y, 1, box.h})) {
                (dx > 0 ? move.right : move.left) = true;
                break;
            }
            box.x += dx > 0 ? 1 : -1;
        }
        for (int i = 0; i < std::abs(dy); ++i) {
            const int row = dy > 0 ? box.y + box.h : box.y - 1;
            if (Box(Rect{box.x, row, box.w, 1})) {
                (dy > 0 ? move.down : move.up) = true;
                break;
            }
            box.y += dy > 0 ? 1 : -1;
        }
        move.box = box;
        return move;
    }
};

TEST_F(TileMapTest, CollisionsMatchABruteForceOverSolidPixels)
{
    Sheets();
    SolidPixels model;
    model.w = 12;
    model.h = 10;
    std::mt19937 random(11);
    for (int l = 0; l < 2; ++l) {
        std::vector<std::uint32_t> ids(std::size_t(model.w * model.h));
        for (std::uint32_t& id : ids) {
            const std::uint32_t r = random() % 10;
            // On the ground r = 0..3 all give the solid id 4 (1 + 3 is 4 as well), r = 4 and 5
            // give ids 5 and 6, which are not solid, and the rest is empty. One wall cell in ten
            // holds id 2, solid through its layer alone.
            id = l == 0 ? (r < 3 ? 4 : r < 6 ? 1 + r : 0) : (r == 0 ? 2 : 0);
        }
        model.layers.push_back(ids);
    }
    const std::string layers =
        " <layer id=\"1\" name=\"ground\" width=\"12\" height=\"10\">" +
        Data(model.layers[0], "csv") +
        "</layer>\n <layer id=\"2\" name=\"walls\" width=\"12\" height=\"10\" offsetx=\"3\" "
        "offsety=\"-4\"><properties><property name=\"solid\" type=\"bool\" value=\"true\"/>"
        "</properties>" +
        Data(model.layers[1], "base64") + "</layer>\n";
    WriteFile(Path("map.tmx"), Map(model.w, model.h, layers));
    TileMap map;
    ASSERT_TRUE(map.Load(Path("map.tmx").c_str())) << map.Error();
    for (int trial = 0; trial < 3000; ++trial) {
        // The map is 60 x 70 pixels, and boxes start from -10 up to 69 and 79, so some lie partly
        // or wholly outside. Sizes of 0 occur and test empty boxes. Braces evaluate in order, so
        // the random numbers land in the same fields with every compiler.
        const Rect box{int(random() % 80) - 10, int(random() % 90) - 10, int(random() % 12),
                       int(random() % 12)};
        const int dx = int(random() % 61) - 30, dy = int(random() % 61) - 30;
        SCOPED_TRACE(testing::Message() << "box " << box.x << "," << box.y << " " << box.w << "x"
                                        << box.h << " by " << dx << "," << dy);
        ASSERT_EQ(map.Solid(box), model.Box(box));
        const BoxMove got = map.MoveBox(box, dx, dy), want = model.Move(box, dx, dy);
        ASSERT_EQ(got.box.x, want.box.x);
        ASSERT_EQ(got.box.y, want.box.y);
        ASSERT_EQ(got.box.w, box.w);
        ASSERT_EQ(got.left, want.left);
        ASSERT_EQ(got.right, want.right);
        ASSERT_EQ(got.up, want.up);
        ASSERT_EQ(got.down, want.down);
    }
    // A move of any length stops at the first wall: no tunnelling, and no
    // work beyond the map's cells.
    const BoxMove far = map.MoveBox(Rect{-1000000, 30, 4, 4}, 2000000000, 0);
    // The model walks pixel by pixel, so it starts close by at -200. Nothing is solid left of the
    // map, so both boxes meet the same first wall. Without one the far box ends at -1000000 +
    // 2000000000 = 1999000000.
    const BoxMove near = model.Move(Rect{-200, 30, 4, 4}, 1000, 0);
    EXPECT_EQ(far.right, near.right);
    EXPECT_EQ(far.box.x, near.right ? near.box.x : 1999000000);
    // The target x, -100 - 2147483648, is below the range of int and is expected to stop at the
    // lowest int without reporting a wall. The box is above the map, whose highest solid pixels
    // are at y = -4, so nothing is in its way.
    const BoxMove off = map.MoveBox(Rect{-100, -100, 4, 4}, -2147483647 - 1, 2147483647);
    EXPECT_EQ(off.box.x, -2147483647 - 1);
    EXPECT_FALSE(off.left);
}

TEST_F(TileMapTest, ReadsPropertiesObjectsGroupsAndImageCollections)
{
    Sheets();
    // The two images differ in size from each other and from the 5 x 7 cell, so an error in
    // placing them shows.
    Image a = Noise(4, 9, 1), b = Noise(6, 3, 2);
    ASSERT_TRUE(a.SavePng(Path("a.png").c_str()));
    ASSERT_TRUE(b.SavePng(Path("b.png").c_str()));
    const std::string objects =
        " <group id=\"7\" name=\"g\" offsetx=\"10\" offsety=\"20\" opacity=\"0.5\" visible=\"0\">\n"
        "  <layer id=\"3\" name=\"inner\" width=\"2\" height=\"1\" opacity=\"0.5\" offsetx=\"1\">" +
        Data({16, 17}, "csv") +
        "</layer>\n </group>\n"
        " <objectgroup id=\"4\" name=\"things\">\n"
        "  <object id=\"1\" name=\"start\" type=\"spawn\" x=\"12.5\" y=\"30\" width=\"8\" "
        "height=\"9\" rotation=\"45\"><properties><property name=\"lives\" type=\"int\" "
        "value=\"3\"/><property name=\"speed\" type=\"float\" value=\"1.5\"/>"
        "<property name=\"note\">two\nlines</property><property name=\"tint\" type=\"color\" "
        "value=\"#ff102030\"/></properties></object>\n"
        "  <object id=\"2\" name=\"ring\" class=\"hazard\" x=\"1\" y=\"2\" width=\"3\" "
        "height=\"4\"><ellipse/></object>\n"
        "  <object id=\"3\" name=\"start\" x=\"5\" y=\"6\"><point/></object>\n"
        "  <object id=\"4\" x=\"0\" y=\"0\"><polygon points=\"0,0 10,-2.5 4,8\"/></object>\n"
        "  <object id=\"5\" x=\"0\" y=\"0\"><polyline points=\"1,1 2,2\"/></object>\n"
        "  <object id=\"6\" gid=\"2147483651\" x=\"4\" y=\"14\" width=\"5\" height=\"7\"/>\n"
        " </objectgroup>\n";
    // With columns 0 and no image of its own, the tileset takes an image from each tile. It starts
    // at 16, the first id free after Map's two tilesets.
    const std::string collection =
        " <tileset firstgid=\"16\" name=\"pics\" tilewidth=\"6\" tileheight=\"9\" tilecount=\"2\" "
        "columns=\"0\">\n  <tile id=\"0\"><image source=\"a.png\" width=\"4\" "
        "height=\"9\"/></tile>\n"
        "  <tile id=\"1\"><image source=\"b.png\" width=\"6\" height=\"3\"/></tile>\n </tileset>\n";
    WriteFile(
        Path("map.tmx"),
        Map(2, 1, collection + objects,
            " <properties><property name=\"title\" value=\"Level 1\"/><property name=\"dark\" "
            "type=\"bool\" value=\"true\"/></properties>\n"));
    TileMap map;
    ASSERT_TRUE(map.Load(Path("map.tmx").c_str())) << map.Error();
    EXPECT_EQ(map.Properties().Property("title", ""), "Level 1");
    EXPECT_TRUE(map.Properties().Property("dark", false));
    EXPECT_EQ(map.Properties().Property("missing", 7), 7);
    EXPECT_TRUE(map.TileProps(4).Property("solid", false));
    EXPECT_FALSE(map.TileProps(5).Property("solid", false));
    // The group is not an entry itself; what is left is its layer and the object group, in the
    // file's order.
    ASSERT_EQ(map.Layers().size(), 2u);
    const TileLayer& inner = map.Layers()[0];
    EXPECT_EQ(inner.name, "inner");
    // The layer has no visible attribute; it is hidden through its group. Opacities multiply, 0.5
    // * 0.5 = 0.25, and offsets add up, 10 + 1 = 11 and 20 + 0 = 20.
    EXPECT_FALSE(inner.visible);
    EXPECT_DOUBLE_EQ(inner.opacity, 0.25);
    EXPECT_EQ(inner.offsetX, 11);
    EXPECT_EQ(inner.offsetY, 20);
    EXPECT_EQ(map.Layers()[1].kind, TileLayerKind::Objects);
    ASSERT_EQ(map.Objects().size(), 6u);
    const TileObject& start = map.Objects()[0];
    EXPECT_EQ(start.type, "spawn");
    EXPECT_DOUBLE_EQ(start.x, 12.5);
    EXPECT_DOUBLE_EQ(start.rotation, 45);
    EXPECT_EQ(start.properties.Property("lives", 0), 3);
    EXPECT_DOUBLE_EQ(start.properties.Property("speed", 0.0), 1.5);
    // This property has its value as the element's text and not in an attribute, and the line
    // break has to survive.
    EXPECT_EQ(start.properties.Property("note", ""), "two\nlines");
    EXPECT_EQ(start.properties.Property("tint", ""), "#ff102030");
    EXPECT_EQ(start.properties.Property("lives", false), false);  // not a bool: the fallback
    // This object gives its type in a class attribute where the first one uses type; both are read
    // into the same field.
    EXPECT_EQ(map.Objects()[1].type, "hazard");
    EXPECT_EQ(map.Objects()[1].shape, TileShape::Ellipse);
    EXPECT_EQ(map.Objects()[2].shape, TileShape::Point);
    EXPECT_EQ(map.Objects()[3].shape, TileShape::Polygon);
    ASSERT_EQ(map.Objects()[3].points.size(), 3u);
    EXPECT_DOUBLE_EQ(map.Objects()[3].points[1].second, -2.5);
    EXPECT_EQ(map.Objects()[4].shape, TileShape::Polyline);
    EXPECT_EQ(map.Objects()[5].shape, TileShape::Tile);
    // 2147483651 is 2147483648 + 3: the horizontal flip bit and global id 3.
    EXPECT_EQ(map.Objects()[5].tile.id, 3u);
    EXPECT_TRUE(map.Objects()[5].tile.flipX);
    EXPECT_EQ(map.ObjectsNamed("start").size(), 2u);
    // A tileset of one image per tile: each drawn bottom-left on its cell.
    Image drawn(30, 30), model(30, 30);
    map.Draw(drawn.Canvas(), 0);  // hidden layers draw when asked for by index
    BlitOptions tint;
    // 0.25 * 255 is 63.75, rounded to 64.
    tint.tint = Color(255, 255, 255, 64);
    // Bottom left on the cell: y is 20 + 7 - 9 = 18 for the 9 pixel high image and 20 + 7 - 3 = 24
    // for the other. Columns step by the map's 5 pixels, not by the tileset's 6.
    Blit(model.Canvas(), 11, 20 + kTh - 9, a.Canvas(), tint);
    Blit(model.Canvas(), 11 + kTw, 20 + kTh - 3, b.Canvas(), tint);
    for (int p = 0; p < 30 * 30; ++p)
        ASSERT_EQ(drawn.Pixels()[p].argb, model.Pixels()[p].argb) << p;
    Image none(30, 30);
    map.DrawAll(none.Canvas());  // ... and not among the visible ones
    for (int p = 0; p < 30 * 30; ++p) ASSERT_EQ(none.Pixels()[p].argb, 0u);
}

// One bad file each, refused with one line naming the file and what is
// wrong; the map loaded before stays as it was.
TEST_F(TileMapTest, RefusesBadFilesWithOneLine)
{
    Sheets();
    const std::string one = Data({1}, "csv");
    // An empty `size` leaves out the layer's own width and height. The map's size then decides how
    // many tiles are due, as the expected "1 of 2 tiles" shows.
    const auto layer = [](const std::string& data,
                          const std::string& size = "width=\"1\" height=\"1\"") {
        return " <layer id=\"1\" name=\"l\" " + size + ">" + data + "</layer>\n";
    };
    // 64 MiB of zeros packed into a few KiB, for a 1 x 1 map.
    const std::string bomb = "<data encoding=\"base64\" compression=\"zlib\">" +
                             Base64(Deflate(std::string(std::size_t(64) << 20, '\0'), false)) +
                             "</data>";
    // The one-tile map with its first `from` made `to`.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string map = Map(1, 1, layer(one));
        map.replace(map.find(from), from.size(), to);
        return map;
    };
    // The first tilewidth in the text is the <map> element's, so the tilesets keep theirs.
    const std::string tiny = edited("tilewidth=\"5\"", "tilewidth=\"0\"");
    const std::string isometric = edited("orthogonal", "isometric");
    const std::string infinite = edited("infinite=\"0\"", "infinite=\"1\"");
    const std::string absolute = edited("sheet.png", "/etc/passwd");
    const std::string outside = edited("other.tsx", "../x/../../other.tsx");
    const std::string noTsx = edited("other.tsx", "gone.tsx");
    const std::string noImage = edited("sheet.png", "gone.png");
    // Twelve tiles in 9 columns need 2 rows, and 9 tiles of 5 with 8 gaps and the margin need 55
    // pixels where the image has 29.
    const std::string smallImage = edited("columns=\"4\"", "columns=\"9\"");
    std::string bigTiles = edited("columns=\"4\"", "columns=\"0\"");
    const std::string narrow = "name=\"sheet\" tilewidth=\"5\"";
    // The search includes the tileset's name because the plain attribute occurs first in <map>. A
    // tile 50 wide cannot fit in an image of 29.
    bigTiles.replace(bigTiles.find(narrow), narrow.size(), "name=\"sheet\" tilewidth=\"50\"");
    std::string nested;
    // One level more than the 64 that are allowed.
    for (int i = 0; i < 65; ++i) nested += "<group>";
    nested += layer(one);
    for (int i = 0; i < 65; ++i) nested += "</group>";
    const std::string badXml = "<?xml version=\"1.0\"?>\n<map>\n\n <layer>\n</map>\n";
    struct Case {
        const char* name;
        std::string file;
        std::string what;  // the line after "path: "
    } const cases[] = {
        {"malformed XML", badXml, "malformed XML at line 5"},
        {"not a map", "<tileset/>", "not a Tiled map (no <map> element)"},
        {"unknown encoding", Map(1, 1, layer("<data encoding=\"hex\">01</data>")),
         "layer 'l': an unknown encoding 'hex'"},
        {"unknown compression",
         Map(1, 1, layer("<data encoding=\"base64\" compression=\"lz4\">AQAAAA==</data>")),
         "layer 'l': an unknown compression 'lz4'"},
        {"truncated CSV", Map(2, 1, layer(one, "width=\"2\" height=\"1\"")),
         "layer 'l': a truncated layer (1 of 2 tiles)"},
        {"truncated XML tiles", Map(2, 1, layer(Data({1}, "xml"), "")),
         "layer 'l': a truncated layer (1 of 2 tiles)"},
        {"truncated base64", Map(2, 1, layer(Data({1}, "base64"), "")),
         "layer 'l': a truncated layer (1 of 2 tiles)"},
        {"zlib short", Map(2, 1, layer(Data({1}, "zlib"), "")),
         "layer 'l': a zlib layer that decodes to 4 bytes, not 8 bytes"},
        {"gzip cut", Map(1, 1, layer(Data({1}, "gzip").substr(0, 60) + "</data>")),
         "layer 'l': a truncated gzip layer"},
        {"zip bomb", Map(1, 1, layer(bomb)),
         "layer 'l': a zlib layer that decodes to more than 4 bytes"},
        {"not base64", Map(1, 1, layer("<data encoding=\"base64\">AQ*AAA==</data>")),
         "layer 'l': not base64 (a '*' in the data)"},
        {"CSV junk", Map(1, 1, layer("<data encoding=\"csv\">1;</data>")),
         "layer 'l': a CSV layer with ';' where a number should be"},
        {"id beyond tilesets", Map(1, 1, layer(Data({16}, "csv"))),
         "layer 'l': global id 16 is beyond every tileset"},
        {"negative width", Map(-3, 1, layer(one)),
         "<map> width=\"-3\" is not a whole number in 1..16777216"},
        {"huge", Map(16777216, 16777216, layer(one)),
         "16777216x16777216 tiles in 1 tile layer: more than the limit of 67108864 cells"},
        {"tile size 0", tiny, "<map> tilewidth=\"0\" is not a whole number in 1..65536"},
        {"isometric", isometric, "a map of isometric orientation (only orthogonal maps are read)"},
        {"infinite", infinite, "an infinite map (save it from Tiled as a fixed-size map)"},
        {"absolute image", absolute,
         "tileset image: '/etc/passwd' is an absolute path (only paths inside the map's folder are "
         "read)"},
        {"TSX outside", outside, "tileset: '../x/../../other.tsx' leads out of the map's folder"},
        {"missing TSX", noTsx, ""},
        {"missing image", noImage, ""},
        {"groups too deep", Map(1, 1, nested), "groups nested more than 64 deep"},
        {"image smaller than a tile", bigTiles,
         "the tileset image (29x27) is smaller than one tile (50x7)"},
        {"image smaller than its grid", smallImage,
         "the tileset image (29x27) is smaller than its tile grid of 9x2 tiles"},
    };
    // One map object serves all the cases, so each refusal also has to leave the good map's tile 2
    // in place for the check at the end of the loop.
    TileMap map;
    WriteFile(Path("good.tmx"), Map(1, 1, layer(Data({2}, "csv"))));
    ASSERT_TRUE(map.Load(Path("good.tmx").c_str())) << map.Error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path("bad.tmx"), c.file);
        EXPECT_FALSE(map.Load(Path("bad.tmx").c_str()));
        const std::string error = map.Error();
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The two missing files are compared as a whole line, so their `what` is empty in the
        // table: a missing tileset is reported under its own path, a missing image under the map's
        // path followed by its own. The other cases compare the start of the message.
        if (std::string(c.name) == "missing TSX")
            EXPECT_EQ(error, Path("gone.tsx") + ": missing (no such file)");
        else if (std::string(c.name) == "missing image")
            EXPECT_EQ(error, Path("bad.tmx") + ": cannot load " + Path("gone.png") +
                                 ": missing (no such file)");
        else  // malformed XML: then pugixml's own words
            EXPECT_EQ(error.rfind(Path("bad.tmx") + ": " + c.what, 0), 0u) << error;
        EXPECT_EQ(map.TileAt(0, 0, 0).id, 2u);  // the good map, as it was
    }
    EXPECT_FALSE(map.Load(Path("nothing.tmx").c_str()));
    EXPECT_EQ(map.Error(), Path("nothing.tmx") + ": missing (no such file)");
    // Opening a folder can succeed on some systems, so it gets a message of its own instead of a
    // read error.
    EXPECT_FALSE(map.Load(folder.path().c_str()));
    EXPECT_EQ(map.Error(), folder.path() + ": a folder, not a file");
    // Two layers of 11 x 10: the limit counts every layer's cells.
    WriteFile(Path("wide.tmx"),
              Map(11, 10,
                  layer(Data(std::vector<std::uint32_t>(110, 1), "zlib"), "") +
                      layer(Data(std::vector<std::uint32_t>(110, 2), "csv"), "")));
    // Two layers of 110 cells make 220, so 219 has to refuse the file and 220 accept it: the limit
    // itself is still allowed. It stays set on the map from one Load to the next.
    map.SetCellLimit(219);
    EXPECT_FALSE(map.Load(Path("wide.tmx").c_str()));
    EXPECT_EQ(map.Error(), Path("wide.tmx") +
                               ": 11x10 tiles in 2 tile layers: more than the limit of 219 cells");
    map.SetCellLimit(220);
    EXPECT_TRUE(map.Load(Path("wide.tmx").c_str())) << map.Error();
    // The last cell of the second layer, which shows that the layer was read to its end.
    EXPECT_EQ(map.TileAt(1, 10, 9).id, 2u);
}

TEST_F(TileMapTest, LoadsFromMemoryWithItsFolder)
{
    Sheets();
    const std::string text = Map(1, 1,
                                 " <layer id=\"1\" name=\"l\" width=\"1\" height=\"1\">" +
                                     Data({14}, "base64") + "</layer>\n");
    TileMap map;
    // Text in memory has no path, so the folder passed along is where sheet.png and other.tsx are
    // looked up. Id 14 is the second tile of other.tsx, so the external tileset has to be found as
    // well.
    ASSERT_TRUE(map.LoadFromMemory(text.data(), text.size(), folder.path().c_str())) << map.Error();
    EXPECT_EQ(map.TileAt(0, 0, 0).id, 14u);
    EXPECT_EQ(map.Width(), 1);
    EXPECT_EQ(map.TileHeight(), 7);
    // A null pointer is refused although the size says 3. With no file to name, the message begins
    // with a fixed description instead of a path.
    EXPECT_FALSE(map.LoadFromMemory(nullptr, 3, nullptr));
    EXPECT_STREQ(map.Error(), "the tile map in memory: no data");
    // The text is good but its tilesets cannot be found in this folder. The load fails, and the
    // map from the first call is kept.
    EXPECT_FALSE(map.LoadFromMemory(text.data(), text.size(), "/nonexistent"));
    EXPECT_EQ(map.TileAt(0, 0, 0).id, 14u);
}

}  // namespace
