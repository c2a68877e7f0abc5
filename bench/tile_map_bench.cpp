// TileMap against what a user would write by hand, in one run: a 640 x 480
// screen of 16 x 16 tiles (1,200 of them) drawn from a map of 1024 x 1024
// by Draw, beside the same 1,200 Blits of precomputed tileset cells in a
// plain loop; and loading a 256 x 256 map of four zlib layers, beside
// inflating the same four layers alone. Each case is "Group/case/who".
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/target.h"
#include "display/blit.h"
#include "display/image.h"
#include "game/tile_map.h"
#include "tests/support/tile_map_bytes.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 64 tiles in 8 columns make 8 rows, a sheet of 128 x 128 pixels. MapText writes these numbers out
// as text, so a change here needs the same change there.
constexpr int kTile = 16, kSheetColumns = 8, kSheetTiles = 64;
constexpr int kBig = 1024;

// The first call makes the folder and its sheet.png; later calls return the same path. Whoever
// needs the sheet has to call this before reading it.
std::string Folder()
{
    static const std::string folder = [] {
        // mkdtemp overwrites the X's in place, so this must be a writable array, and the path is
        // read back from it.
        char pattern[] = "/tmp/bc-tile-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        Image sheet(kSheetColumns * kTile, kSheetTiles / kSheetColumns * kTile);
        // The fixed seed gives the same sheet on every run. Setting the top byte makes each pixel
        // opaque, so the blend cases blend opaque tiles only.
        std::mt19937 random(1);
        for (int i = 0; i < sheet.Width() * sheet.Height(); ++i)
            sheet.Pixels()[i] = Color(std::uint32_t(random()) | 0xFF000000u);
        if (!sheet.SavePng((std::string(pattern) + "/sheet.png").c_str())) std::abort();
        return std::string(pattern);
    }();
    return folder;
}

std::vector<std::uint32_t> Ids(int w, int h, std::uint32_t seed)
{
    std::vector<std::uint32_t> ids(std::size_t(w) * std::size_t(h));
    std::mt19937 random(seed);
    // Ids run from 1 to 64, never 0, which a tile map reads as an empty cell. So each visible cell
    // has a tile to draw, and ScreenByHand can subtract 1 without a check.
    for (std::uint32_t& id : ids) id = 1 + random() % kSheetTiles;
    return ids;
}

std::string Packed(const std::vector<std::uint32_t>& ids)
{
    const std::string raw = Words(ids);
    // size goes into compress2 as the room available, here zlib's worst case, and comes back as
    // the length written, to which the string is then cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        std::abort();
    out.resize(size);
    return out;
}

// A map of w x h tiles in `layers` zlib layers, its tileset in the map.
std::string MapText(int w, int h, int layers, std::vector<std::string>* packed = nullptr)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" "
                       "orientation=\"orthogonal\" width=\"" +
                       std::to_string(w) + "\" height=\"" + std::to_string(h) +
                       "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
                       " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" "
                       "tilecount=\"64\" columns=\"8\"><image source=\"sheet.png\" width=\"128\" "
                       "height=\"128\"/></tileset>\n";
    for (int l = 0; l < layers; ++l) {
        // Layer l is made from seed l + 2, so the first layer uses seed 2. ScreenByHand repeats
        // that seed to get the same tiles.
        const std::string layer = Packed(Ids(w, h, std::uint32_t(l + 2)));
        // The layer is handed out before Base64, so that LoadInflate times zlib without the text
        // decoding.
        if (packed != nullptr) packed->push_back(layer);
        text += " <layer id=\"" + std::to_string(l + 1) + "\" name=\"l" + std::to_string(l) +
                "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                "\"><data encoding=\"base64\" compression=\"zlib\">" + Base64(layer) +
                "</data></layer>\n";
    }
    return text + "</map>\n";
}

const TileMap& BigMap()
{
    static const TileMap map = [] {
        TileMap loaded;
        const std::string text = MapText(kBig, kBig, 1);
        // The map names its image only as sheet.png, so the folder has to be passed along; calling
        // Folder here also makes sure that the sheet exists.
        if (!loaded.LoadFromMemory(text.data(), text.size(), Folder().c_str())) {
            std::fprintf(stderr, "%s\n", loaded.Error());
            std::abort();
        }
        return loaded;
    }();
    return map;
}

// The view: tile-aligned, in the middle of the map (1,200 whole tiles).
constexpr int kViewColumn = 500, kViewRow = 700;

void ScreenOurs(benchmark::State& state, DrawMode mode)
{
    const TileMap& map = BigMap();
    const Canvas target = Target().Canvas().With(mode);
    for (auto _ : state) {
        // The map's corner is put at (-8000, -11200), which brings column 500, row 700 to the
        // target's corner. The view ends at column 539, row 729, well inside the map.
        map.Draw(target, 0, -kViewColumn * kTile, -kViewRow * kTile);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1200);
}

// A careful user's loop: the tileset's cells cut once, the visible cells
// read straight from the layer and blitted.
void ScreenByHand(benchmark::State& state, DrawMode mode)
{
    // The benchmark library may call this function many times while it settles on an iteration
    // count; being static, the sheet is loaded on the first call only.
    static Image sheet;
    if (sheet.Empty() && !sheet.Load((Folder() + "/sheet.png").c_str())) std::abort();
    std::vector<Canvas> cells;
    cells.reserve(kSheetTiles);
    // Tile 10, for example, is in column 2 of row 1, so its cell starts at (32, 16).
    for (int i = 0; i < kSheetTiles; ++i)
        cells.push_back(sheet.Canvas().Region(i % kSheetColumns * kTile, i / kSheetColumns * kTile,
                                              kTile, kTile));
    const std::vector<std::uint32_t> ids = Ids(kBig, kBig, 2);  // the map's own layer
    const Canvas target = Target().Canvas().With(mode);
    for (auto _ : state) {
        for (int r = 0; r < 30; ++r) {
            // The ids are stored row by row, kBig to a row: the first visible one is at 700 * 1024
            // + 500 = 717300.
            const std::uint32_t* row = ids.data() + std::size_t(kViewRow + r) * kBig + kViewColumn;
            for (int c = 0; c < 40; ++c) Blit(target, c * kTile, r * kTile, cells[row[c] - 1]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1200);
}

void LoadOurs(benchmark::State& state)
{
    const std::string text = MapText(256, 256, 4);
    const std::string folder = Folder();
    for (auto _ : state) {
        // The map is made and destroyed inside the loop, so each pass loads from nothing and its
        // time includes freeing the map.
        TileMap map;
        if (!map.LoadFromMemory(text.data(), text.size(), folder.c_str())) std::abort();
        benchmark::DoNotOptimize(map.TileAt(3, 255, 255));
    }
}

// The zlib part alone: the four layers inflated into their cells.
void LoadInflate(benchmark::State& state)
{
    std::vector<std::string> packed;
    // Only the packed layers are wanted and the text is dropped. The seeds are those of LoadOurs,
    // so both cases inflate the same bytes.
    MapText(256, 256, 4, &packed);
    std::vector<unsigned char> cells(std::size_t(256) * 256 * 4);
    for (auto _ : state) {
        for (const std::string& layer : packed) {
            // uncompress replaces size with the length it wrote, so it is set to the full 262,144
            // bytes again for each layer. Every layer overwrites the one before.
            uLongf size = uLongf(cells.size());
            if (uncompress(cells.data(), &size, reinterpret_cast<const Bytef*>(layer.data()),
                           uLong(layer.size())) != Z_OK)
                std::abort();
        }
        benchmark::DoNotOptimize(cells.data());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Add("TileMap/copy-640x480-16px/ours", ScreenOurs, DrawMode::Copy);
    Add("TileMap/copy-640x480-16px/by-hand", ScreenByHand, DrawMode::Copy);
    Add("TileMap/blend-640x480-16px/ours", ScreenOurs, DrawMode::Blend);
    Add("TileMap/blend-640x480-16px/by-hand", ScreenByHand, DrawMode::Blend);
    // The load cases are registered directly, with milliseconds as their unit; Best works out the
    // figure reported as min over the repetitions.
    benchmark::RegisterBenchmark("TileMap/load-256x256-4-zlib/ours", LoadOurs)
        ->ComputeStatistics("min", Best)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TileMap/load-256x256-4-zlib/inflate", LoadInflate)
        ->ComputeStatistics("min", Best)
        ->Unit(benchmark::kMillisecond);
    // The status is held while the folder is cleared. The sheet goes first, since rmdir removes
    // only an empty directory.
    const int status = RunBenchmarks(argc, argv);
    (void)std::remove((Folder() + "/sheet.png").c_str());
    (void)rmdir(Folder().c_str());
    return status;
}
